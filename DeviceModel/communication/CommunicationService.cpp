/*
 * Carries out parameter reads and writes by choosing the command for a parameter and running it. A
 * write first reads the unknown values that travel in the same request, puts its own value back,
 * sends, and then refreshes the dependants. Failures of both directions end in ReportFailure,
 * which tells them and throws on. The action hooks walk a transaction's items, response items for
 * reads and request items for writes, and the hook before a read can start further reads for
 * units. The parameter store's lock is taken for short looks at values and marks and released
 * before a command is run.
 */
#include "DeviceModel/communication/CommunicationService.h"

#include <algorithm>
#include <vector>

#include "DeviceModel/communication/AutoFlag.h"
#include "DeviceModel/communication/Command.h"
#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/CommunicationRequest.h"
#include "DeviceModel/communication/CommunicationTexts.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/interfaces/IControlNotices.h"

namespace {
constexpr auto kError = DeviceModelSeverity::Error;
constexpr const wchar_t* kSynchronizerError = L"Error during communication with synchronizer!";

CTransaction* TransactionOf(CCommand* command, std::int32_t transaction)
{
    return command ? command->GetTransaction(transaction) : nullptr;
}

// Tells whether the identifier itself sets this parameter, in which case its stored value need not
// be read. A preset id of 0 means there is none, so it does not match a parameter with id 0.
bool IsPreset(const CCommandIdentifier& identifier, std::int32_t parameterId)
{
    if (identifier.GetPresetParameterId() != 0 && identifier.GetPresetParameterId() == parameterId) return true;
    const CCommandIdentifier::Presets& presets = identifier.GetWritePresets();
    return std::any_of(presets.begin(), presets.end(), [&](const auto& preset) { return preset.first == parameterId; });
}

// While the reads before a write run, the value to be written keeps their answers off, as a
// user's value waiting for its write does (a read command often answers with it too). A value
// that already waits keeps its own mark.
class HeldValue {
public:
    HeldValue(CParameters& store, std::int32_t parameterId) : store_(store), id_(parameterId)
    {
        // The lock covers the check and the marking as one step and ends with the constructor, so
        // the reads that follow run without it. For a negative id, an absent parameter or one
        // already marked, mark_ stays 0 and the destructor clears nothing.
        CAutoLock lock(store_.GetLock());
        if (parameterId >= 0 && store_.ExistsParameter(parameterId) && store_.GetPendingWrite(parameterId) == 0)
            mark_ = store_.MarkPendingWrite(parameterId);
    }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
    ~HeldValue()
    {
        if (mark_ == 0) return;
        CAutoLock lock(store_.GetLock());
        store_.ClearPendingWrite(id_, mark_);
    }

private:
    CParameters& store_;
    std::int32_t id_;
    std::uint32_t mark_ = 0;
};
}  // namespace

// Callers test the result for being empty. A refusal that has no text also gives an empty string
// and is then handled like any other failure.
std::wstring DeviceRefusalOf(const CBaseException& error)
{
    return error.GetErrorCode() == ErrorCode::RefusedByDevice ? error.GetText().str() : std::wstring();
}

// The assembler and the optimizer come later through their setters. Until then the code that looks
// up transactions finds none, and reads are not recorded.
CCommunicationService::CCommunicationService(CParameters* parameters, IDTMNotification* dtmBase,
                                             ICommonServices* commonServices, IContainerServices* containerServices,
                                             IControlNotices* uiManager)
    : parameters_(parameters),
      dtmBase_(dtmBase),
      userDialog_(containerServices),
      selector_(std::make_unique<CCommandSelector>(commonServices)),
      commonServices_(commonServices),
      uiManager_(uiManager)
{
}

CCommunicationService::~CCommunicationService() = default;

void CCommunicationService::SetCommandAssembler(std::unique_ptr<CCommandAssembler> assembler)
{
    assembler_ = std::move(assembler);
}

void CCommunicationService::SetOptimizer(ICommunicationOptimizer* optimizer)
{
    // Takes ownership; an optimizer set earlier is destroyed here.
    optimizer_.reset(optimizer);
}

void CCommunicationService::Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& text)
{
    if (commonServices_ && commonServices_->GetLogger()) commonServices_->GetLogger()->Log(severity, description, text);
}

CCommandIdentifier CCommunicationService::GetCommandIdentifierForParameterRead(std::int32_t parameterId)
{
    return selector_->GetCommandIdentifierForParameter(parameterId, false);
}

CCommandIdentifier CCommunicationService::GetCommandIdentifierForParameterWrite(std::int32_t parameterId)
{
    return selector_->GetCommandIdentifierForParameter(parameterId, true);
}

bool CCommunicationService::IsVisible(std::int32_t parameterId)
{
    return parameters_->FindPrimitiveParameter(parameterId)->IsVisible();
}

bool CCommunicationService::HasHandling(std::int32_t parameterId, std::int32_t handling)
{
    const std::int32_t actual = parameters_->FindPrimitiveParameter(parameterId)->GetHandling();
    // A parameter handled in both directions satisfies a question about either one.
    return actual == handling || actual == EParameterHandlingBoth;
}

void CCommunicationService::ReadParameter(std::int32_t parameterId)
{
    try {
        const bool hasCommand = selector_->HasReadCommand(parameterId);
        // A parameter that has a command but is not in the store is read without asking for
        // visibility or handling, and the short circuit keeps IsVisible from looking it up. One
        // that exists must be visible and have read handling.
        if ((hasCommand && !parameters_->ExistsParameter(parameterId)) ||
            (IsVisible(parameterId) && hasCommand && HasHandling(parameterId, EParameterHandlingRead))) {
            ExecuteReadCommand(GetCommandIdentifierForParameterRead(parameterId));
        }
        // Reached also when the conditions sent nothing, so a hidden or write-only parameter
        // counts as read too. An exception above skips the mark.
        if (optimizer_) optimizer_->SetParameterRead(parameterId);
    } catch (...) {
        ReportFailure(false, parameterId);
    }
}

void CCommunicationService::WriteParameter(std::int32_t parameterId, bool refreshDependants)
{
    try {
        const bool hasCommand = selector_->HasWriteCommand(parameterId);
        const bool absent = hasCommand && !parameters_->ExistsParameter(parameterId);
        // A hidden or read-only parameter ends here silently. A visible, writable one without a
        // write command goes on, and the selector's lookup further down throws, so that a write
        // that cannot be sent is reported.
        if (!absent && !(IsVisible(parameterId) && HasHandling(parameterId, EParameterHandlingWrite))) return;
        // Taken before the reads, which may overwrite the value. An empty vector stands for an
        // absent parameter, for which there is nothing to put back.
        const std::vector<std::uint8_t> given = absent ? std::vector<std::uint8_t>() : AppliedBytes(parameterId);
        if (hasCommand) ReadCarriedValues(selector_->GetCommandIdentifierForParameter(parameterId, true), parameterId);
        // What is written is the value as it stood when the write began, whatever the reads before it
        // brought in meanwhile.
        if (!given.empty()) RestoreAppliedBytes(parameterId, given);
        ExecuteWriteCommand(GetCommandIdentifierForParameterWrite(parameterId));
        if (!absent && refreshDependants) RefreshDependants(parameterId);
    } catch (...) {
        ReportFailure(true, parameterId);
    }
}

// The copy is made under the store's lock and is independent of the parameter, so answers decoded
// later do not change it.
std::vector<std::uint8_t> CCommunicationService::AppliedBytes(std::int32_t parameterId)
{
    CAutoLock lock(parameters_->GetLock());
    const CPrimitiveParameter* parameter = parameters_->FindPrimitiveParameter(parameterId);
    const std::uint8_t* bytes = parameter->GetTransmitData();
    return std::vector<std::uint8_t>(bytes, bytes + parameter->GetTransmitSize());
}

void CCommunicationService::RestoreAppliedBytes(std::int32_t parameterId, const std::vector<std::uint8_t>& bytes)
{
    CAutoLock lock(parameters_->GetLock());
    CPrimitiveParameter* parameter = parameters_->FindPrimitiveParameter(parameterId);
    // Unchanged bytes return early, so the value is not set again without need. The comparison
    // covers as many bytes as were saved, which relies on the transmit size being the same as in
    // AppliedBytes.
    if (std::equal(bytes.begin(), bytes.end(), parameter->GetTransmitData())) return;
    parameter->GetValueWrapper()->SetRaw(bytes.data());
}

bool CCommunicationService::IsKnownValue(std::int32_t parameterId)
{
    CAutoLock lock(parameters_->GetLock());
    // A value waiting for its own write counts as known whatever its validity or origin, so no
    // read is sent for it.
    if (parameters_->GetPendingWrite(parameterId) != 0) return true;
    const CPrimitiveParameter* parameter = parameters_->FindPrimitiveParameter(parameterId);
    // Every store starts with valid defaults: only where the value came from tells them apart.
    return parameter->IsValueValid() && parameter->GetValueOrigin() != EValueOriginNone;
}

// Makes sure a write does not send defaults for the other parameters in its request. If the
// request carries 10, 11 and 12, 10 is being written, 11 is known and 12 is not, then the read
// command of 12 goes out, and the write is refused if 12 is still unknown afterwards. Offline, or
// without a transaction, nothing is checked.
void CCommunicationService::ReadCarriedValues(const CCommandIdentifier& identifier, std::int32_t given)
{
    if (!parameters_->IsOnline()) return;
    CTransaction* transaction = assembler_ ? assembler_->FindTransaction(identifier) : nullptr;
    if (!transaction) return;
    std::vector<std::int32_t> unknown;
    for (const CTransactionItem& item : transaction->GetRequestItems()) {
        const std::int32_t id = item.GetId();
        if (item.GetKind() != EItemParameter || id == given || IsPreset(identifier, id)) continue;
        // A parameter without a read command cannot be fetched, so it is passed over here and does
        // not block the write.
        if (!selector_->HasReadCommand(id) || !parameters_->ExistsParameter(id) || IsKnownValue(id)) continue;
        if (std::find(unknown.begin(), unknown.end(), id) == unknown.end()) unknown.push_back(id);
    }
    if (unknown.empty()) return;
    {
        // The enclosing block bounds the hold: the mark is cleared before the final check, and
        // also when one of the reads throws.
        const HeldValue held(*parameters_, given);
        // One read often answers for several of them, and each read command goes out once.
        std::vector<std::int32_t> sent;
        for (const std::int32_t id : unknown) {
            // Asked again, because an earlier read in this loop may have brought the value.
            if (IsKnownValue(id)) continue;
            const CCommandIdentifier read = GetCommandIdentifierForParameterRead(id);
            // Compared by command number alone. If 12 and 13 are both read by command 15 and its
            // answer fills only 12, then 13 is not read a second time and is refused below.
            if (std::find(sent.begin(), sent.end(), read.GetCommandNumber()) != sent.end()) continue;
            sent.push_back(read.GetCommandNumber());
            // Run directly rather than through ReadParameter, so a failure is told by
            // WriteParameter as a failed write, before the write command has gone out.
            ExecuteReadCommand(read);
        }
    }
    for (const std::int32_t id : unknown)
        if (!IsKnownValue(id)) RefuseUnknownValue(identifier, id);
}

std::wstring CCommunicationService::LabelOf(std::int32_t parameterId)
{
    const CParameterBase* parameter = parameters_->GetParameter(parameterId);
    // The label is a key into the language texts; a parameter without one is shown by its name.
    return parameter->GetLabel().empty() ? parameter->GetName() : GetLanguageText(parameter->GetLabel().c_str()).str();
}

// Gives the id of the parameter an item stands for, or -1 for a constant, a parameter not in the
// store, or a path that does not end at a primitive parameter.
std::int32_t CCommunicationService::CarriedParameterId(const CTransactionItem& item)
{
    try {
        if (item.GetKind() == EItemParameter) return parameters_->ExistsParameter(item.GetId()) ? item.GetId() : -1;
        if (item.GetKind() != EItemIndexedParameter) return -1;
        CParameterBase* reached = GetParameterByPath(parameters_, item.GetId(), item.GetPath());
        return reached && reached->GetKind() == EPrimitive ? reached->GetID() : -1;
    } catch (...) {
        return -1;  // a path that leads nowhere names no value
    }
}

// Lists the labels of the values a command carries, from the request for a write and from the
// response for a read. Repeated ids are named once, in order of first appearance, so labels A and
// B are passed on as "A, B". Without a transaction or a usable item the text is empty.
std::wstring CCommunicationService::CarriedValuesText(const CCommandIdentifier& identifier, bool write)
{
    CTransaction* transaction = assembler_ ? assembler_->FindTransaction(identifier) : nullptr;
    if (!transaction) return {};
    std::vector<std::int32_t> ids;
    for (const CTransactionItem& item : write ? transaction->GetRequestItems() : transaction->GetResponseItems()) {
        const std::int32_t id = CarriedParameterId(item);
        if (id >= 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    std::wstring labels;
    for (const std::int32_t id : ids) labels += (labels.empty() ? L"" : L", ") + LabelOf(id);
    if (labels.empty()) return {};
    return CommunicationTexts::kCommandCarries.Format({labels});
}

// Reads back what the command's request carried. Unlike ReadCarriedValues it also reads values
// that are already known, since those are the ones the device may now hold differently.
void CCommunicationService::ReadWrittenValues(const CCommandIdentifier& identifier)
{
    CTransaction* transaction = assembler_ ? assembler_->FindTransaction(identifier) : nullptr;
    if (!transaction) return;
    std::vector<std::int32_t> sent;
    for (const CTransactionItem& item : transaction->GetRequestItems()) {
        const std::int32_t id = item.GetId();
        if (item.GetKind() != EItemParameter || IsPreset(identifier, id) || !selector_->HasReadCommand(id)) continue;
        if (!parameters_->ExistsParameter(id)) continue;
        const std::int32_t command = selector_->GetCommandIdentifierForParameter(id, false).GetCommandNumber();
        if (std::find(sent.begin(), sent.end(), command) != sent.end()) continue;
        sent.push_back(command);
        // Takes the parameter and the others its read command carries out of the read set, so that
        // they do not count as read from before the write.
        if (optimizer_) optimizer_->ForgetParameter(id);
        ReadAlongside(id);
    }
}

// For reads that accompany another operation, such as units, dependants and values just written. A
// failed one ends here, so the loop around it goes on to the next parameter.
void CCommunicationService::ReadAlongside(std::int32_t parameterId)
{
    try {
        ReadParameter(parameterId);
    } catch (const CBaseException&) {
        // Told by the read itself, under its own command.
    }
}

void CCommunicationService::RefuseUnknownValue(const CCommandIdentifier& identifier, std::int32_t parameterId)
{
    const std::wstring message = CommunicationTexts::kCarriedValueNotRead.Format(
        {static_cast<std::uint32_t>(identifier.GetCommandNumber()), LabelOf(parameterId)});
    Log(kError, L"Write refused", message);
    if (dtmBase_) dtmBase_->SignalError(message.c_str());
    // From WriteParameter this passes through ReportFailure, which adds its own message naming the
    // parameter that was to be written.
    throw CBaseException(CurrentLocation(), message.c_str(), _bstr_t());
}

// Asking also records the text, so the same text gives false until the optimizer is reset. Without
// an optimizer nothing is remembered, and each refusal counts as the first.
bool CCommunicationService::IsToldFirst(const std::wstring& text)
{
    return !optimizer_ || optimizer_->SetRefusalSaid(text);
}

// Must be called from inside a catch block, because it converts the exception being handled. It
// tells the failure and throws it on, so callers do not continue after it.
void CCommunicationService::ReportFailure(bool write, std::int32_t parameterId, LocationLine where)
{
    CBaseException error = ConvertCurrentException(where);
    // A command the device refused: its own words say why, once in a run of reads however often
    // the command is asked again. The device answered, so what was read stays read; the refused
    // command's values are asked of the device again on the next read.
    const std::wstring refusal = DeviceRefusalOf(error);
    if (!refusal.empty()) {
        if (optimizer_) optimizer_->ForgetParameter(parameterId);
        // A refusal told before is thrown on without another log entry or signal; the caller still
        // learns that the command failed.
        if (!IsToldFirst(refusal)) error.Throw(where);
    }
    std::wstring message;
    // Finding the label can itself fail. The message then falls back to the bare parameter id, so
    // the original error is still reported.
    try {
        if (parameters_->ExistsParameter(parameterId)) {
            const std::wstring label = GetLanguageText(parameters_->GetParameter(parameterId)->GetLabel().c_str()).str();
            message = (write ? CommunicationTexts::kErrorWriting : CommunicationTexts::kErrorReading).Format({label});
        } else {
            message = CommunicationTexts::kParameterMissing.Format({parameterId});
        }
    } catch (...) {
        message = CommunicationTexts::kParameterMissing.Format({parameterId});
    }
    if (!refusal.empty()) message += L" " + refusal;
    Log(kError, write ? L"Error writing parameter" : L"Error reading parameter", message);
    if (dtmBase_) dtmBase_->SignalError(message.c_str());
    // Reset also clears the refusal texts. Doing it for a refusal would make IsToldFirst answer
    // true each time and repeat the message.
    if (optimizer_ && refusal.empty()) optimizer_->Reset();
    error.Throw(where);
}

void CCommunicationService::HandleCommunicationRequest(CCommunicationRequest* request)
{
    if (!request) return;
    switch (request->GetKind()) {
    case ECommunicationRead:
        ReadParameter(request->GetParameterId());
        break;
    case ECommunicationWrite:
        WriteParameter(request->GetParameterId(), true);
        break;
    // ECommunicationExecuteCommand has no case here, so it is treated like an unknown kind:
    // logged, with no exception to the caller.
    default:
        Log(kError, L"Unknown request", FixedLocation(L"CCommunicationService::HandleCommunicationRequest").Function());
        break;
    }
}

// True means that nothing stands in the way: no operations object, no primitive parameter, a
// method id of 0, or a method that returned true. False comes from the method itself or from an
// exception, which is logged here and not passed on. The action argument is a pointer to the
// getter that supplies the method id, so the four wrappers share this code.
bool CCommunicationService::ExecuteAction(std::int32_t parameterId, ActionGetter action, LocationLine where)
{
    try {
        if (!operations_) return true;
        // The primitive parameters are the ones with actions.
        CParameterBase* found = parameters_->LookupParameter(parameterId);
        IParameterAction* actions = found ? found->AsPrimitive() : nullptr;
        if (!actions) return true;
        const std::int32_t methodId = (actions->*action)();
        if (methodId == 0) return true;
        return operations_->RunMethod(methodId, L"");
    } catch (...) {
        const CBaseException error = ConvertCurrentException(where);
        Log(kError, L"Error executing action", error.GetDescription().str());
        return false;
    }
}

bool CCommunicationService::ExecutePreReadAction(std::int32_t parameterId)
{
    return ExecuteAction(parameterId, &IParameterAction::GetPreReadAction);
}

bool CCommunicationService::ExecutePostReadAction(std::int32_t parameterId)
{
    return ExecuteAction(parameterId, &IParameterAction::GetPostReadAction);
}

bool CCommunicationService::ExecutePreWriteAction(std::int32_t parameterId)
{
    return ExecuteAction(parameterId, &IParameterAction::GetPreWriteAction);
}

bool CCommunicationService::ExecutePostWriteAction(std::int32_t parameterId)
{
    return ExecuteAction(parameterId, &IParameterAction::GetPostWriteAction);
}

// Turns a false result into an exception and stops at that item; actions of the items before it
// have already run. A path that raises an error leaves through here as well.
void CCommunicationService::ExecuteActions(const TransactionItems& items,
                                           bool (CCommunicationService::*action)(std::int32_t),
                                           const wchar_t* firstDescription)
{
    for (const CTransactionItem& item : items) {
        if (item.GetKind() == EItemParameter) {
            if (!(this->*action)(item.GetId())) {
                throw CBaseException(CurrentLocation(), firstDescription ? firstDescription : L"", _bstr_t());
            }
        } else if (item.GetKind() == EItemIndexedParameter) {
            CParameterBase* reached = GetParameterByPath(parameters_, item.GetId(), item.GetPath());
            // An indexed item that leads to something other than a primitive parameter is passed
            // over, not treated as a failure.
            if (reached && reached->GetKind() == EPrimitive && !(this->*action)(reached->GetID())) {
                throw CBaseException(CurrentLocation(), L"", _bstr_t());
            }
        }
    }
}

void CCommunicationService::ExecutePossiblePreReadActions(CCommand* command, std::int32_t transaction)
{
    if (CTransaction* found = TransactionOf(command, transaction)) {
        ExecuteActions(found->GetResponseItems(), &CCommunicationService::ExecutePreReadAction,
                       L"Error executing action");
        // Runs after the pre-read actions have succeeded. While RefreshDependants is at work the
        // flag is set and the units are left out, so that each dependant's read does not bring
        // further unit reads with it.
        if (!refreshingDependants_) ReadUnitParameters(found->GetResponseItems());
    }
}

void CCommunicationService::ExecutePossiblePostReadActions(CCommand* command, std::int32_t transaction)
{
    if (CTransaction* found = TransactionOf(command, transaction))
        ExecuteActions(found->GetResponseItems(), &CCommunicationService::ExecutePostReadAction, nullptr);
}

void CCommunicationService::ExecutePossiblePreWriteActions(CCommand* command, std::int32_t transaction)
{
    if (CTransaction* found = TransactionOf(command, transaction))
        ExecuteActions(found->GetRequestItems(), &CCommunicationService::ExecutePreWriteAction, nullptr);
}

void CCommunicationService::ExecutePossiblePostWriteActions(CCommand* command, std::int32_t transaction)
{
    if (CTransaction* found = TransactionOf(command, transaction))
        ExecuteActions(found->GetRequestItems(), &CCommunicationService::ExecutePostWriteAction, nullptr);
}

// Reads the units belonging to the values in a response. All items are gone through first, because
// a unit may stand behind its value in the same response. If 20 and 21 both use unit 22, it is
// read once, or not at all when 22 is itself among the response items.
void CCommunicationService::ReadUnitParameters(const TransactionItems& items)
{
    std::set<std::int32_t> responseIds;
    std::set<std::int32_t> unitIds;
    for (const CTransactionItem& item : items) {
        if (item.GetKind() != EItemParameter) continue;
        responseIds.insert(item.GetId());
        CParameterBase* found = parameters_->LookupParameter(item.GetId());
        CPrimitiveParameter* parameter = found ? found->AsPrimitive() : nullptr;
        if (parameter && parameter->HasUnitRelation()) unitIds.insert(parameter->GetUnitRelation()->GetID());
    }
    for (std::int32_t id : unitIds) {
        if (responseIds.count(id) != 0) continue;
        if (optimizer_ && optimizer_->IsReadNeeded(id)) optimizer_->SetPrimitiveParameterRead(id);
        ReadAlongside(id);
    }
}

void CCommunicationService::RefreshDependants(std::int32_t parameterId)
{
    CAutoFlag refreshing(refreshingDependants_);
    CPrimitiveParameter* parameter = parameters_->FindPrimitiveParameter(parameterId);
    if (!parameter->HasDependants()) return;
    std::set<std::int32_t> collected;
    for (CPrimitiveParameter* dependant : parameter->GetDependants()) {
        // A dependant whose value has this origin is left as it is and not read over.
        if (dependant->GetValueOrigin() == EValueOriginText) continue;
        if (!optimizer_) {
            // Without an optimizer there is no record of shared commands, so each remaining
            // dependant gets its own read.
            ReadAlongside(dependant->GetID());
        } else if (optimizer_->IsReadNeeded(dependant->GetID())) {
            optimizer_->SetPrimitiveParameterRead(dependant->GetID());
            collected.insert(dependant->GetID());
        }
    }
    // Sent after all dependants have been asked. A failed read can reset the optimizer, and a
    // later dependant of the same command would then count as needed again.
    for (std::int32_t id : collected) ReadAlongside(id);
}

void CCommunicationService::SetIsCommunicating(bool communicating)
{
    // Listeners are told of changes, not of repeated calls with the same state.
    if (communicating == isCommunicating_) return;
    // Stored before the notice goes out, so the new state holds even when the notice fails; that
    // failure is logged and does not disturb the communication.
    isCommunicating_ = communicating;
    try {
        if (uiManager_) {
            uiManager_->NotifyAll(NotificationId::StatusNotice, communicating ? L"<DTMInfo isCommunicating='1' />"
                                                                              : L"<DTMInfo isCommunicating='0' />");
        }
    } catch (...) {
        Log(kError, L"Unknown Error", FixedLocation(L"CCommunicationService::SetIsCommunicating").Function());
    }
}

// Ends a failed exchange and does not return normally. The details of the error go to the log,
// while the user message and the new exception carry general texts. The read set is emptied and
// the communicating state ended before the throw, so the next attempt starts afresh.
void CCommunicationService::SignalSyncronizerCommunicationError(const CBaseException& error)
{
    Log(kError, kSynchronizerError, error.Format(L"%s %m %d").str());
    if (dtmBase_) dtmBase_->SignalError(CommunicationTexts::kDeviceCommunicationError.Text().c_str());
    if (optimizer_) optimizer_->Reset();
    SetIsCommunicating(false);
    throw CBaseException(CurrentLocation(), kSynchronizerError, _bstr_t());
}
