// Storing and restoring an object through a stream, as the frame does with every DTM of its project.
#pragma once

#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

struct IPersist : IUnknown {
    QUILLON_INTERFACE(IPersist, IUnknown, "0000010C-0000-0000-C000-000000000046");
    virtual HRESULT GetClassID(CLSID* classId) = 0;
};

// IsDirty answers S_OK when the object changed since its last save with clearDirty, else S_FALSE.
// GetSizeMax gives the byte count of the image the next Save writes.
struct IPersistStreamInit : IPersist {
    QUILLON_INTERFACE(IPersistStreamInit, IPersist, "7FD52380-4E07-101B-AE2D-08002B2EC713");
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
    virtual HRESULT InitNew() = 0;
};
