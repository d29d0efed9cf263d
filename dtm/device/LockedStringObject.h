// A persisted text that several threads read and write: the device DTM's tag, which the worker
// changes when the device reports a new one while the frame's thread reads and stores it.
#pragma once

#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/text/StringObject.h"

class CLockedStringObject : public IPersistence {
public:
    void ReadFromXML(const _bstr_t& text) override;
    _bstr_t WriteToXML() override;
    bool IsDirty() override;
    void ClearDirty() override;
    // Takes the text and marks the object modified only when the text differs.
    void Update(const _bstr_t& text);

private:
    Threading::CCriticalSection m_lock;
    CStringObject m_text;
};
