// Named values that the DTM keeps in its persistence stream (the channel objects' properties),
// ordered by the UTF-16 code units of their names, with a modified flag. The channels change
// entries on the frame's thread while the image is written on the DTM's worker, so every
// operation takes the repository's own lock.
#pragma once

#include <map>
#include <string>

#include "dtm/runtime/threading/CriticalSection.h"
#include "platform/com/Variant.h"

class CStreamWrapper;

class IRepository {
public:
    virtual ~IRepository() = default;
    // Stores a copy under the name, replacing any previous value, and marks the repository
    // modified. A value that cannot be copied, or that the stream cannot hold (an object
    // reference, a text too long to be read back), raises the _com_error of that failure.
    virtual void SetItem(const _bstr_t& name, const VARIANT& value) = 0;
    // A copy of the stored value; std::runtime_error "CRepository: Item not found" without one.
    virtual _variant_t GetItem(const _bstr_t& name) = 0;
    // The entry count and the pairs of name and value; the modified flag stays.
    virtual void Save(CStreamWrapper& stream) = 0;
    // Reads a count and as many pairs and stores them over the present entries; then clears the
    // modified flag. A failure changes nothing.
    virtual void Load(CStreamWrapper& stream) = 0;
    virtual bool IsModified() = 0;
    virtual void ClearModified() = 0;
};

class CRepository : public IRepository {
public:
    CRepository() = default;
    CRepository(const CRepository&) = delete;
    CRepository& operator=(const CRepository&) = delete;

    void SetItem(const _bstr_t& name, const VARIANT& value) override;
    _variant_t GetItem(const _bstr_t& name) override;
    void Save(CStreamWrapper& stream) override;
    void Load(CStreamWrapper& stream) override;
    bool IsModified() override;
    void ClearModified() override;

    // Clears the modified flag unless an entry was set after the last Save began, so that a
    // change made while an image is written is not taken as written.
    void ClearModifiedIfSaved();
    // What Load does once its pairs are read: the entries of loaded replace equal names here,
    // the others stay; the modified flag is cleared. loaded is left empty.
    void MergeLoaded(CRepository& loaded);
    size_t GetCount();

private:
    Threading::CCriticalSection lock_;
    std::map<std::u16string, _variant_t> entries_;
    bool modified_ = true;
    ULONGLONG changes_ = 0;  // SetItem calls so far
    ULONGLONG saved_ = 0;    // changes_ when the last Save began
};
