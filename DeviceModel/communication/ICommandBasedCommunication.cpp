#include "DeviceModel/communication/ICommandBasedCommunication.h"

#include <algorithm>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/Transaction.h"

std::vector<std::int32_t> CarriedParameters(ICommandBasedCommunication& commands, std::int32_t parameterId, bool write)
{
    std::vector<std::int32_t> carried;
    CCommandSelector* selector = commands.GetCommandSelector();
    CCommandAssembler* assembler = commands.GetCommandAssembler();
    if (!selector || !assembler ||
        !(write ? selector->HasWriteCommand(parameterId) : selector->HasReadCommand(parameterId)))
        return carried;
    const CTransaction* transaction =
        assembler->FindTransaction(selector->GetCommandIdentifierForParameter(parameterId, write));
    if (!transaction) return carried;
    for (const CTransactionItem& item : write ? transaction->GetRequestItems() : transaction->GetResponseItems())
        if (item.GetKind() == EItemParameter &&
            std::find(carried.begin(), carried.end(), item.GetId()) == carried.end())
            carried.push_back(item.GetId());
    return carried;
}
