/*
 * Finds which parameters travel together in the commands of a given list of parameters. For each
 * parameter the selector names its read or write command, the assembler finds that command's
 * transaction, and the transaction's items give the ids.
 */
#include "DeviceModel/communication/ICommandBasedCommunication.h"

#include <algorithm>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/Transaction.h"

namespace {

// Adds to `carried` the parameters the one parameter's command carries, each once.
void AddCarried(ICommandBasedCommunication& commands, std::int32_t parameterId, bool write,
                std::vector<std::int32_t>& carried)
{
    CCommandSelector* selector = commands.GetCommandSelector();
    CCommandAssembler* assembler = commands.GetCommandAssembler();
    // Testing for a command first matters, because asking for the identifier comes next and needs
    // one to exist.
    if (!selector || !assembler ||
        !(write ? selector->HasWriteCommand(parameterId) : selector->HasReadCommand(parameterId)))
        return;
    const CTransaction* transaction =
        assembler->FindTransaction(selector->GetCommandIdentifierForParameter(parameterId, write));
    if (!transaction) return;
    // A write looks at what is sent, a read at what is answered. Constants and indexed parameters
    // are passed over.
    for (const CTransactionItem& item : write ? transaction->GetRequestItems() : transaction->GetResponseItems())
        if (item.GetKind() == EItemParameter &&
            std::find(carried.begin(), carried.end(), item.GetId()) == carried.end())
            carried.push_back(item.GetId());
}

}  // namespace

std::vector<std::int32_t> CarriedParameters(ICommandBasedCommunication& commands,
                                            const std::vector<std::int32_t>& parameterIds, bool write)
{
    std::vector<std::int32_t> carried;
    // One list is shared by all calls, so a parameter carried by two commands is listed once,
    // where it first appeared.
    for (const std::int32_t id : parameterIds) AddCarried(commands, id, write, carried);
    return carried;
}
