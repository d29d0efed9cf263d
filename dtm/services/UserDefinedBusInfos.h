// Bus-information records by protocol: the factory that makes the record of a protocol, and the
// registry of records for protocols beyond the built-in ones. The records derive from the
// bus-information base of the HART layer.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "dtm/HART/BusInformation.h"

// The protocols whose records this library makes.
constexpr wchar_t kMasterSlaveProtocolId[] = L"036D1499-387B-11D4-86E1-00E0987270B9";
constexpr wchar_t kHartProtocolId[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// The records of protocols other than the built-in ones, by protocol id (compared exactly). The
// registry owns its prototypes; it lives as long as the library.
class CUserDefinedBusInfos {
public:
    static CUserDefinedBusInfos& GetInstance();

    // The prototype of the protocol, still owned by the registry; null when there is none.
    CBusInformation* FindBusInformation(const std::wstring& protocolId) const;
    // Keeps the prototype for the protocol, replacing one kept before.
    void AddBusInformation(const std::wstring& protocolId, std::unique_ptr<CBusInformation> prototype);

private:
    std::map<std::wstring, std::unique_ptr<CBusInformation>> m_prototypes;
};

// A new record for the protocol (the built-in protocol ids in any letter case), or null.
std::unique_ptr<CBusInformation> CreateBusInformation(const _bstr_t& protocolId);
