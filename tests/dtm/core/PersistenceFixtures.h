// Data-set images written by hand, field by field, in every version the DTM reads: the
// device type, the data-set state, the modified-in-device flag, a repository of two channel
// properties and the three participant texts (tag, bus information, device model).
#pragma once

#include <string>

#include "StreamBytes.h"

namespace persist_test {

inline constexpr char16_t kDeviceTypeXml[] =
    u"<fdt:DtmDeviceType xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:VersionInformation "
    u"name=\"Quillon GD\" vendor=\"Dorwick\" version=\"1.0\" date=\"2024-05-01\"/></fdt:DtmDeviceType>";
inline constexpr char16_t kTagText[] = u"GD101";
inline constexpr char16_t kBusText[] =
    u"<BusInformation><SlaveAddress slaveAddress=\"3\"/></BusInformation>";
inline constexpr char16_t kDeviceModelText[] =
    u"<DeviceModel version=\"3\"><OnlineData/><OfflineData/><TestData/><AdditionalData/></DeviceModel>";

inline constexpr char16_t kProtectedName[] = u"ChannelProperty::CH1::protectedByChannelAssignment";
inline constexpr char16_t kTagName[] = u"ChannelProperty::CH1::tag";
inline constexpr wchar_t kProtectedNameW[] = L"ChannelProperty::CH1::protectedByChannelAssignment";
inline constexpr wchar_t kTagNameW[] = L"ChannelProperty::CH1::tag";
inline constexpr long kProtectedValue = 1;
inline constexpr char16_t kChannelTag[] = u"TT-101";

inline constexpr unsigned long kFixtureDataSetState = 1;  // validModified

// Fields 1 to 3: magic, version, participant count.
Bytes Header(unsigned long version, unsigned long participants);
// The three participant texts.
Bytes ParticipantTexts();
// The repository of the fixture: two entries in the order of their names.
Bytes FixtureRepository();
// The image of the given version (0 to 4) with the fixture's content.
Bytes Fixture(int version);

}  // namespace persist_test
