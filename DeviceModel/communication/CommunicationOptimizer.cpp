/*
 * Remembers which parameters have been read and decides from that whether a read command still has
 * something new to bring. A query finds the parameter's read command, looks up its transaction,
 * lists the parameters in the response items and enters them in the read set. Asking therefore
 * also marks: the answer is true when at least one of them was new. Reset empties the set, and
 * ForgetParameter takes out what one command carries.
 */
#include "DeviceModel/communication/CommunicationOptimizer.h"

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/Parameters.h"
#include "dtm/runtime/errors/BaseException.h"

CCommunicationOptimizer::CCommunicationOptimizer(CCommandSelector* selector, CCommandAssembler* assembler,
                                                 CParameters* parameters, ICommandBasedCommunication* service)
    : selector_(selector), assembler_(assembler), parameters_(parameters), service_(service)
{
}

void CCommunicationOptimizer::SetParameterRead(std::int32_t parameterId)
{
    CAutoLock guard(lock_);
    read_.insert(parameterId);
}

void CCommunicationOptimizer::SetPrimitiveParameterRead(std::int32_t parameterId)
{
    CAutoLock guard(lock_);
    try {
        CParameterBase* parameter = parameters_->LookupParameter(parameterId);
        // An id that is unknown, not primitive or fails to look up is left out of the set without
        // an error.
        if (parameter && parameter->GetKind() == EPrimitive) read_.insert(parameterId);
    } catch (...) {
    }
}

// A true answer has already marked everything the command carries, so the caller is expected to
// send the read. Asked twice in a row, a command whose items all resolve gives false the second
// time.
bool CCommunicationOptimizer::IsReadNeeded(std::int32_t parameterId)
{
    // A parameter no read command brings needs no read; asked for every value a control shows,
    // that answer must not cost an exception.
    if (selector_ && !selector_->HasReadCommand(parameterId)) return false;
    try {
        CTransaction& transaction = ReadTransaction(parameterId);
        CAutoLock guard(lock_);
        return MarkCarried(transaction);
    } catch (...) {
        return false;
    }
}

void CCommunicationOptimizer::Reset()
{
    CAutoLock guard(lock_);
    // The refusal texts go with the read set, so a refusal already told is told again in the next
    // run of reads.
    read_.clear();
    refusalsSaid_.clear();
}

bool CCommunicationOptimizer::SetRefusalSaid(const std::wstring& words)
{
    CAutoLock guard(lock_);
    return refusalsSaid_.insert(words).second;
}

void CCommunicationOptimizer::SetCommandRead(std::int32_t parameterId)
{
    try {
        CTransaction& transaction = ReadTransaction(parameterId);
        CAutoLock guard(lock_);
        MarkCarried(transaction);
    } catch (...) {
    }
}

bool CCommunicationOptimizer::IsParameterRead(std::int32_t parameterId)
{
    CAutoLock guard(lock_);
    return read_.count(parameterId) != 0;
}

CTransaction& CCommunicationOptimizer::ReadTransaction(std::int32_t parameterId)
{
    const CCommandIdentifier identifier = service_ ? service_->GetCommandIdentifierForParameterRead(parameterId)
                                                   : selector_->GetCommandIdentifierForParameter(parameterId, false);
    CTransaction* transaction = assembler_->FindTransaction(identifier);
    if (!transaction) {
        // The callers in this class catch this: they answer "not needed", mark nothing or return
        // an empty list.
        throw CBaseException(CurrentLocation(), L"The read command is not in the command table", _bstr_t());
    }
    return *transaction;
}

CParameterBase* CCommunicationOptimizer::ResolvePath(const CTransactionItem& item)
{
    try {
        return GetParameterByPath(parameters_, item.GetId(), item.GetPath());
    } catch (...) {
        return nullptr;
    }
}

bool CCommunicationOptimizer::CollectCarried(CTransaction& transaction, std::vector<std::int32_t>& ids)
{
    bool complete = true;
    for (const CTransactionItem& item : transaction.GetResponseItems()) {
        std::int32_t id = item.GetId();
        // A constant names no parameter, so it does not make the list incomplete.
        if (item.GetKind() == EItemConstant) continue;
        if (item.GetKind() == EItemIndexedParameter) {
            CParameterBase* resolved = ResolvePath(item);
            if (!resolved || resolved->GetKind() != EPrimitive) {
                // An item that cannot be tracked keeps the result false, and MarkCarried then
                // reports the command as needed on each call.
                complete = false;
                continue;
            }
            id = resolved->GetID();
        } else if (item.GetKind() != EItemParameter) {
            complete = false;
            continue;
        }
        ids.push_back(id);
    }
    return complete;
}

// The caller must hold the lock, since the read set is changed here.
bool CCommunicationOptimizer::MarkCarried(CTransaction& transaction)
{
    std::vector<std::int32_t> ids;
    bool needed = !CollectCarried(transaction, ids);
    // The insert stands left of the || so that it runs for each id even once needed is true. With
    // 5 already read and 7 new, 5 leaves needed false, 7 turns it true, and both are in the set
    // afterwards.
    for (const std::int32_t id : ids) needed = read_.insert(id).second || needed;
    return needed;
}

void CCommunicationOptimizer::ForgetParameter(std::int32_t parameterId)
{
    const std::vector<std::int32_t> carried = GetReadCommandParameters(parameterId);
    CAutoLock guard(lock_);
    // Erased separately, because the carried list is empty when the read command cannot be found.
    read_.erase(parameterId);
    for (const std::int32_t id : carried) read_.erase(id);
}

std::vector<std::int32_t> CCommunicationOptimizer::GetReadCommandParameters(std::int32_t parameterId)
{
    std::vector<std::int32_t> ids;
    try {
        CollectCarried(ReadTransaction(parameterId), ids);
    } catch (...) {
        // A list cut short by an exception is dropped rather than returned as if it were whole.
        ids.clear();
    }
    return ids;
}
