/*
 * Files a command's transactions by number and fills their item lists. The adders and the two item
 * queries reach a transaction through one checked lookup, so PutTransaction has to file it before
 * an item can be added. Items go to the end of their list, which makes the order of the adder
 * calls the order in which the coders walk them.
 */
#include "DeviceModel/communication/Command.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"


CTransaction* CCommand::GetTransaction(std::int32_t number) const
{
    auto found = transactions_.find(number);
    // A number that is not filed is an ordinary answer here; callers that need the transaction go
    // through Existing.
    return found == transactions_.end() ? nullptr : found->second.get();
}

// Turns the null of GetTransaction into an exception, so callers can use the reference unchecked.
// With only transaction 0 filed, AddRequestConstant(5, 1) throws before it touches a list.
CTransaction& CCommand::Existing(std::int32_t number) const
{
    CTransaction* transaction = GetTransaction(number);
    if (!transaction) {
        throw CBaseException(
            CurrentLocation(), ErrorCode::InvalidArgument,
            _bstr_t((L"Command " + name_ + L" has no transaction " + std::to_wstring(number)).c_str()));
    }
    return *transaction;
}

bool CCommand::HasRequestItems(std::int32_t transaction) const
{
    return !Existing(transaction).GetRequestItems().empty();
}

bool CCommand::HasResponseItems(std::int32_t transaction) const
{
    return !Existing(transaction).GetResponseItems().empty();
}

void CCommand::AddRequestParameter(std::int32_t parameterId, std::int32_t transaction, std::uint32_t mask,
                                   std::int32_t reserved, std::int32_t width)
{
    Existing(transaction).GetRequestItems().push_back(CTransactionItem::Parameter(parameterId, mask, reserved, width));
}

void CCommand::AddResponseParameter(std::int32_t parameterId, std::int32_t transaction, std::uint32_t mask,
                                    std::int32_t reserved, std::int32_t width)
{
    Existing(transaction).GetResponseItems().push_back(
        CTransactionItem::Parameter(parameterId, mask, reserved, width));
}

void CCommand::AddRequestConstant(std::uint8_t byte, std::int32_t transaction)
{
    Existing(transaction).GetRequestItems().push_back(CTransactionItem::Constant(byte));
}

// The byte is only a starting value: decoding a response overwrites it with the byte received.
void CCommand::AddResponseConstant(std::uint8_t byte, std::int32_t transaction)
{
    Existing(transaction).GetResponseItems().push_back(CTransactionItem::Constant(byte));
}

void CCommand::AddResponseIndexedParameter(std::int32_t rootId, MemberPath path, std::int32_t transaction,
                                           std::uint32_t mask, std::int32_t reserved, std::int32_t width)
{
    Existing(transaction).GetResponseItems().push_back(
        CTransactionItem::IndexedParameter(rootId, std::move(path), mask, reserved, width));
}

// The pointer must not be null, as its number is read first. Replacing a filed transaction
// destroys it, so pointers that GetTransaction gave out for it dangle.
void CCommand::PutTransaction(std::unique_ptr<CTransaction> transaction)
{
    const std::int32_t number = transaction->GetNumber();
    transactions_[number] = std::move(transaction);
}
