// The HART bus-address record: the device's slave (polling) address as decimal text, with the
// optional read and write access texts of the FDT bus information. The DTM keeps its own
// address in one and stores it with its data. Every operation holds the record's lock, so that
// the worker may store the record while the frame's thread sets it.
#pragma once

#include "dtm/HART/BusInformation.h"
#include "platform/com/Bstr.h"

class CSlaveAddressInfo : public CBusInformation {
public:
    CSlaveAddressInfo() = default;

    void Parse(const _bstr_t& xml) override;
    _bstr_t CreateXML() override;
    // Equal slave-address texts; the access texts are not compared.
    bool IsEqual(CBusInformation& other) override;
    CBusInformation* Clone() override;
    XmlNode GetClonedNode() override;

    // The address text as a number 0 to 255; raises 550 with the conversion's message.
    BYTE GetSlaveAddress();
    // Marks the record modified only when the decimal text of the address changes it.
    void SetSlaveAddress(int address);

    _bstr_t GetSlaveAddressText() const;
    _bstr_t GetReadAccess() const;
    _bstr_t GetWriteAccess() const;

private:
    _bstr_t m_slaveAddress{L""};
    _bstr_t m_readAccess{L""};
    _bstr_t m_writeAccess{L""};
};
