/*
 * Keeps two maps from parameter id to command identifiers, one per direction, and answers a query
 * from the front of the list for that direction. A query that finds nothing throws, so a caller
 * that can do without a command asks HasReadCommand or HasWriteCommand first.
 */
#include "DeviceModel/communication/CommandSelector.h"

#include "DeviceModel/communication/CommunicationTexts.h"
#include "DeviceModel/model/ICommonServices.h"
#include "dtm/runtime/errors/BaseException.h"

namespace {
constexpr auto kError = DeviceModelSeverity::Error;
}

// The first registration creates the list, which is what makes the Has queries answer true.
// Duplicates are not filtered; they are appended behind the one in use.
void CCommandSelector::RegisterCommand(std::int32_t parameterId, const CCommandIdentifier& identifier, bool write)
{
    (write ? writes_ : reads_)[parameterId].push_back(identifier);
}

void CCommandSelector::RegisterCommand(std::int32_t parameterId, std::int32_t commandNumber,
                                       std::int32_t transactionNumber, bool write)
{
    RegisterCommand(parameterId, CCommandIdentifier(commandNumber, transactionNumber), write);
}

CCommandIdentifier CCommandSelector::GetCommandIdentifierForParameter(std::int32_t parameterId, bool write) const
{
    const Map& map = write ? writes_ : reads_;
    auto found = map.find(parameterId);
    if (found != map.end() && !found->second.empty()) return found->second.front();
    if (commonServices_) {
        commonServices_->GetLogger()->Log(kError,
                                          (write ? L"No command to write parameter with ID "
                                                 : L"No command to read parameter with ID ") +
                                              std::to_wstring(parameterId),
                                          L"");
    }
    const ParameterText& text = write ? CommunicationTexts::kNoWriteCommand : CommunicationTexts::kNoReadCommand;
    throw CBaseException(CurrentLocation(), _bstr_t(text.Text().c_str()), _bstr_t());
}
