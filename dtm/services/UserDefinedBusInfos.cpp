/*
 * Chooses the record class for a protocol id, falling back from the built-in classes to prototypes
 * kept in one shared registry.
 */
#include "dtm/services/UserDefinedBusInfos.h"

#include "dtm/HART/SlaveAddressInfo.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/services/Profibus/MasterSlaveBusInfo.h"

CUserDefinedBusInfos& CUserDefinedBusInfos::GetInstance()
{
    static CUserDefinedBusInfos registry;
    return registry;
}

CBusInformation* CUserDefinedBusInfos::FindBusInformation(const std::wstring& protocolId) const
{
    const auto found = m_prototypes.find(protocolId);
    return found == m_prototypes.end() ? nullptr : found->second.get();
}

void CUserDefinedBusInfos::AddBusInformation(const std::wstring& protocolId,
                                             std::unique_ptr<CBusInformation> prototype)
{
    // Replacing destroys the old prototype, so pointers FindBusInformation gave out for this id
    // become invalid.
    m_prototypes[protocolId] = std::move(prototype);
}

std::unique_ptr<CBusInformation> CreateBusInformation(const _bstr_t& protocolId)
{
    // Built-in ids win: a prototype registered under one of them is not reached.
    if (CStringUtilities::Compare(protocolId, kMasterSlaveProtocolId, true))
        return std::make_unique<CMasterSlaveBusInfo>();
    if (CStringUtilities::Compare(protocolId, kHartProtocolId, true)) return std::make_unique<CSlaveAddressInfo>();
    // Cloning leaves the prototype itself with the registry.
    if (CBusInformation* prototype = CUserDefinedBusInfos::GetInstance().FindBusInformation(protocolId.str()))
        return std::unique_ptr<CBusInformation>(prototype->Clone());
    return nullptr;
}
