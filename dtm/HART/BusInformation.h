// The base of the bus-address records: the BusInformation element of a DTM parameter document,
// which tells where a device sits on its bus. A record is stored as its XML text and keeps a
// modified flag, set at construction, by every parse and by every change of its address.
#pragma once

#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/text/Persistence.h"
#include "dtm/xml/IBusInformation.h"
#include "platform/xml/XmlNode.h"

// The lock of one record; a copy of a record gets a lock of its own.
class CRecordLock : public Threading::CCriticalSection {
public:
    CRecordLock() = default;
    CRecordLock(const CRecordLock&) : Threading::CCriticalSection() {}
    CRecordLock& operator=(const CRecordLock&) { return *this; }
};

class CBusInformation : public IPersistence, public IBusInformation {
public:
    CBusInformation() = default;
    ~CBusInformation() override = default;

    // Parse, then the record counts as unmodified. A failure passes on with this method's
    // location added; the flag then stays as it was.
    void ReadFromXML(const _bstr_t& text) override;
    _bstr_t WriteToXML() override { return CreateXML(); }
    bool IsDirty() override;
    void ClearDirty() override;

    // Resets the record and reads it from any text that holds a BusInformation element (a
    // whole parameter document or the element alone); sets the modified flag.
    void Parse(const _bstr_t& xml) override = 0;
    // The BusInformation element as text.
    virtual _bstr_t CreateXML() = 0;
    // True when the other record is of the same kind and stands for the same address; never
    // raises.
    virtual bool IsEqual(CBusInformation& other) = 0;
    // A new record of the same kind with the same values, modified; the caller owns it.
    virtual CBusInformation* Clone() = 0;
    // The BusInformation element in a document of its own.
    XmlNode GetClonedNode() override = 0;

protected:
    void SetModified();

    // Guards the record's values and its modified flag: the DTM's worker stores the record
    // while the frame's thread may set it. Re-entrant; nothing calls out of the record under it.
    mutable CRecordLock m_lock;

private:
    bool m_modified = true;
};
