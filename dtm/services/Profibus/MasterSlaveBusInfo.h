// The bus information of a master-slave bus: the device's bus address, the bus master's
// configuration part, and the read and write access the frame states.
#pragma once

#include "dtm/HART/BusInformation.h"
#include "platform/com/Bstr.h"

class CMasterSlaveBusInfo : public CBusInformation {
public:
    CMasterSlaveBusInfo() = default;

    // The bus address is required and kept as its unsigned decimal text (007 reads as 7), the
    // configuration part is required, the access values are optional. 526 for a text that is
    // not XML, 558 for a missing required attribute, 550 for an address that is not an unsigned
    // decimal number; the fields then hold what was read before the failure.
    void Parse(const _bstr_t& xml) override;
    _bstr_t CreateXML() override;
    // The same bus address and configuration part; the access values are not compared.
    bool IsEqual(CBusInformation& other) override;
    CBusInformation* Clone() override;
    XmlNode GetClonedNode() override;

    // The bus address as a byte; 550 when it is not a decimal number below 256.
    BYTE GetBusAddress() const;

    _bstr_t GetBusMasterConfigurationPart() const { return m_busMasterConfigurationPart; }
    _bstr_t GetReadAccess() const { return m_readAccess; }
    _bstr_t GetWriteAccess() const { return m_writeAccess; }

private:
    _bstr_t m_busAddress = L"";
    _bstr_t m_busMasterConfigurationPart = L"";
    _bstr_t m_readAccess = L"";
    _bstr_t m_writeAccess = L"";
};
