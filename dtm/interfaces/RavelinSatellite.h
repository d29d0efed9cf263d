// The outside satellite library that provides the DTM's channel-collection class: the identity
// of that class and the file that registers it.
#pragma once

#include "platform/base/BaseTypes.h"

// The channel-collection class: a COM object with IFdtChannelCollection (looking a channel up)
// and IChannelCollectionAdministration (adding and emptying).
constexpr CLSID CLSID_ChannelDictionary = MakeGuid("3C0B4E57-8F21-4D6A-9B5E-2A7D61C4F0B3");
constexpr wchar_t kChannelDictionaryProgId[] = L"RavelinSatellite.ChannelDictionary";

// The satellite library's file, searched for in the system's library folders and then beside the
// DTM library; its DllRegisterServer registers the channel-collection class.
constexpr wchar_t kRavelinSatelliteLibrary[] = L"libRavelinSatellite_01.so";
