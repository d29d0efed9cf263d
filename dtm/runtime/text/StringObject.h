// One persisted text value with a modified flag.
#pragma once

#include "dtm/runtime/text/Persistence.h"

class CStringObject : public IPersistence {
public:
    CStringObject() = default;

    void ReadFromXML(const _bstr_t& text) override;  // takes the text and clears the flag
    _bstr_t WriteToXML() override { return value_; }
    bool IsDirty() override { return dirty_; }
    void ClearDirty() override { dirty_ = false; }

    // Takes the text and marks the object modified only when the text differs.
    void Update(const _bstr_t& text);

private:
    _bstr_t value_;
    bool dirty_ = true;
};
