// The interface of every object that the DTM stores as text.
#pragma once

#include "platform/com/Bstr.h"

class IPersistence {
public:
    virtual ~IPersistence() = default;
    virtual void ReadFromXML(const _bstr_t& text) = 0;
    virtual _bstr_t WriteToXML() = 0;
    virtual bool IsDirty() = 0;
    virtual void ClearDirty() = 0;
};
