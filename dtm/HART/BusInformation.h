// The base of the bus-address records: the BusInformation element of a DTM parameter document,
// which tells where a device sits on its bus. A record is stored as its XML text and keeps a
// modified flag, set at construction, by every parse and by every change of its address.
#pragma once

#include "dtm/runtime/Persistence.h"
#include "dtm/xml/IBusInformation.h"
#include "platform/xml/XmlNode.h"

class CBusInformation : public IPersistence, public IBusInformation {
public:
    CBusInformation() = default;
    ~CBusInformation() override = default;

    // Parse, then the record counts as unmodified. A failure passes on with this method's
    // location added; the flag then stays as it was.
    void ReadFromXML(const _bstr_t& text) override;
    _bstr_t WriteToXML() override { return CreateXML(); }
    bool IsDirty() override { return m_modified; }
    void ClearDirty() override { m_modified = false; }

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
    void SetModified() { m_modified = true; }

private:
    bool m_modified = true;
};
