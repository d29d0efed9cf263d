// IStorage: named streams inside one object, as a container keeps a control's state. Only the
// stream calls a control's persistence makes are here, over a storage in memory.
#pragma once

#include "platform/com/Stream.h"

constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;

struct IStorage : IUnknown {
    QUILLON_INTERFACE(IStorage, IUnknown, "0000000B-0000-0000-C000-000000000046");
    // STGM_CREATE replaces a stream of that name; without it an existing one is
    // STG_E_FILEALREADYEXISTS. The stream is positioned at 0.
    virtual HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                 IStream** stream) = 0;
    // STG_E_FILENOTFOUND when there is none; the stream is positioned at 0.
    virtual HRESULT OpenStream(const OLECHAR* name, void* reserved1, DWORD mode, DWORD reserved2, IStream** stream) = 0;
};

HRESULT CreateMemoryStorage(IStorage** storage);
