/*
 * Answers questions about a command's data by number: the request as hex text, the response
 * length, the decoding of a response and the invalidation of its parameters. Each of these finds
 * the transaction through FindTransaction and treats a missing one as nothing to do. Encoding,
 * measuring and decoding are left to the two coders, which share one parameter registry with this
 * class.
 */
#include "DeviceModel/communication/CommandAssembler.h"

#include "DeviceModel/communication/Command.h"
#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/interfaces/NotificationIds.h"

namespace {
constexpr std::uint32_t kRequestCapacity = 100;

IDeviceModelLogger* LoggerOf(ICommonServices* commonServices)
{
    // The coders take a null logger as no trace, so absent common services need no other handling.
    return commonServices ? commonServices->GetLogger() : nullptr;
}
}  // namespace

CCommandAssembler::CCommandAssembler(ICommonServices* commonServices, CParameters* parameters,
                                     ICommunication* service)
    : parameters_(parameters),
      store_(commonServices),
      assembler_(parameters, LoggerOf(commonServices)),
      disassembler_(parameters, service, LoggerOf(commonServices))
{
}

CCommandAssembler::~CCommandAssembler() = default;

CTransaction* CCommandAssembler::FindTransaction(const CCommandIdentifier& identifier) const
{
    CCommand* command = store_.GetCommand(identifier.GetCommandNumber());
    // Null covers both misses, an unknown command and an unknown transaction within a known one.
    return command ? command->GetTransaction(identifier.GetTransactionNumber()) : nullptr;
}

std::wstring CCommandAssembler::GetRequestHexString(std::int32_t commandNumber, std::int32_t transactionNumber)
{
    CTransaction* transaction = FindTransaction({commandNumber, transactionNumber});
    if (!transaction || transaction->GetRequestItems().empty()) return {};
    CBinaryBuffer request(kRequestCapacity);
    assembler_.AssembleData(transaction->GetRequestItems(), request);
    return request.ToHexString();
}

std::uint32_t CCommandAssembler::GetExpectedResponseLength(const CCommandIdentifier& identifier)
{
    CTransaction* transaction = FindTransaction(identifier);
    if (!transaction) return 0;
    // Worked out anew on each call, because the path of an indexed item is followed in the current
    // store and may lead to another parameter than before.
    return disassembler_.GetDataLength(transaction->GetResponseItems());
}

void CCommandAssembler::AnalyseHexStringByteArray(const std::wstring& responseHex,
                                                  const CCommandIdentifier& identifier)
{
    CTransaction* transaction = FindTransaction(identifier);
    // This returns before the text is parsed, so malformed hex raises nothing when no response
    // items exist.
    if (!transaction || transaction->GetResponseItems().empty()) return;
    disassembler_.DisassembleData(transaction->GetResponseItems(), responseHex);
}

void CCommandAssembler::InvalidateResponseParameters(const CCommandIdentifier& identifier)
{
    CTransaction* transaction = FindTransaction(identifier);
    if (!transaction) return;
    for (const CTransactionItem& item : transaction->GetResponseItems()) {
        if (item.GetKind() == EItemConstant) continue;
        // The coders' Resolve would raise for a whole parameter the store lacks; here such an item
        // is skipped and the rest are still marked. A parameter that fills several masked items is
        // marked and told once for each.
        CParameterBase* found = item.GetKind() == EItemParameter
                                    ? parameters_->LookupParameter(item.GetId())
                                    : GetParameterByPath(parameters_, item.GetId(), item.GetPath());
        auto* parameter = found && found->GetKind() == EPrimitive ? found->AsPrimitive() : nullptr;
        if (!parameter) continue;
        {
            // The inner block ends the lock before the notice below goes out, so this guard does
            // not hold up other threads while receivers run.
            CAutoLock guard(parameters_->GetLock());
            parameter->SetValueValid(false);
        }
        parameters_->NotifyParameterChanged(NotificationId::ParameterNotice, parameter->GetID());
    }
}
