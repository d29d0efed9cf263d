/*
 * Carries out HART commands for parameter reads, parameter writes and communication requests. A
 * command passes through ExecuteCommand, which builds the request, exchanges it under the HART
 * access, decodes or invalidates the response values, repeats a busy command and then tells
 * controls and user about the answer. RequireAccepted afterwards turns an answer that was not
 * carried out into an exception, while ExecuteCommandRaw leaves the verdict to its caller. An
 * identifier's preset is written under lock_ right before encoding and again before decoding. The
 * counters for busy retries and failures live in the object, across nested calls.
 */
#include "DeviceModel/communication/HARTCommunicationService.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <string_view>

#include "DeviceModel/communication/AutoHARTAccessRelease.h"
#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandIdentifierHelper.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/CommunicationOptimizer.h"
#include "DeviceModel/communication/CommunicationRequest.h"
#include "DeviceModel/communication/CommunicationTexts.h"
#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/communication/HARTResponseCode.h"
#include "DeviceModel/model/HartBaseLibraryInterfaces.h"
#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/HART/HartAccessSynchron.h"
#include "dtm/interfaces/IControlNotices.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/DecimalText.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/PlainAttributeText.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/win32/Threads.h"
#include "platform/xml/XmlNamedNodeMap.h"

namespace {
constexpr auto kError = DeviceModelSeverity::Error;
constexpr auto kWarning = DeviceModelSeverity::Warning;
constexpr auto kTrace = DeviceModelSeverity::Trace;
constexpr auto kDetailTrace = DeviceModelSeverity::DetailTrace;
constexpr std::int32_t kDeviceStatusParameter = 0;
constexpr BYTE kMoreStatusAvailable = 0x10;
// Command byte sent for a number above 255; the number itself then leads the data as two bytes.
constexpr std::int32_t kExtendedCommand = 31;
constexpr wchar_t kResponseCodeInfo[] =
    L"<ResponseCodeInfo commandNumber='' commandTransaction='' responseCode='' responseCodeType='' "
    L"responseCodeDescription='' responseCodeHelp=''/>";

// The notice of a response code: the template's attributes, the help's left empty, in its order.
// Every answer of the device sends one: with plain values it is written as its document writes
// itself, without one; other values are set in the document's own attributes.
std::wstring ResponseCodeInfo(std::initializer_list<std::wstring> values)
{
    // Paired with the values by position, so a caller passes at most five values, in this order.
    static constexpr const wchar_t* kNames[] = {L"commandNumber", L"commandTransaction", L"responseCode",
                                                L"responseCodeType", L"responseCodeDescription"};
    // A value is taken up to its first NUL, as the document takes it.
    const auto cut = [](const std::wstring& value) { return std::wstring_view(value.c_str()); };
    const wchar_t* const* name = kNames;
    if (std::all_of(values.begin(), values.end(),
                    [&](const std::wstring& v) { return IsPlainAttributeText(cut(v)); })) {
        std::wstring text = L"<ResponseCodeInfo";
        text.reserve(192);
        for (const std::wstring& value : values)
            text.append(L" ").append(*name++).append(L"=\"").append(cut(value)) += L'"';
        return text + L" responseCodeHelp=\"\"/>\r\n";
    }
    XmlDocument document = GetXMLLoader()->LoadFromString(kResponseCodeInfo, false, GetNullNamespaceManager());
    const XmlNamedNodeMap attributes = document.documentElement().attributes();
    for (const std::wstring& value : values) attributes.getNamedItem(*name++).setNodeValue(_variant_t(value.c_str()));
    return document.xml();
}

std::wstring Text(const wchar_t* pattern, std::int32_t command, std::int32_t transaction)
{
    // The patterns take the command and then the transaction. The longest one passed has 88
    // characters and each number at most 11, so 160 is enough with the terminator.
    wchar_t text[160];
    std::swprintf(text, 160, pattern, command, transaction);
    return text;
}

}  // namespace

CHARTCommunicationService::CHARTCommunicationService(CParameters* parameters, IDTMNotification* dtmBase,
                                                     ICommonServices* commonServices,
                                                     IContainerServices* containerServices,
                                                     IControlNotices* uiManager)
    : CCommunicationService(parameters, dtmBase, commonServices, containerServices, uiManager)
{
    // The optimizer is handed the assembler, so the assembler has to be set first.
    SetCommandAssembler(std::make_unique<CCommandAssembler>(commonServices, parameters, this));
    SetOptimizer(new CCommunicationOptimizer(GetCommandSelector(), GetCommandAssembler(), parameters, this));
}

CHARTCommunicationService::~CHARTCommunicationService() = default;

void CHARTCommunicationService::SetLibraryInterfaces(CBaseLibraryInterfaces* libraryInterfaces)
{
    if (CHartAccessSynchron* access = CHartBaseLibraryInterfaces::HartAccessOf(libraryInterfaces))
        hartAccess_ = access;
}

void CHARTCommunicationService::ReportCommunicating(bool communicating)
{
    if (GetUIManager() && GetReportCommunicating()) SetIsCommunicating(communicating);
}

// ---- one command ----

CDataExchangeStatus CHARTCommunicationService::ExecuteCommand(const CCommandIdentifier& identifier)
{
    // Sends one command and returns the last answer to it, whatever its verdict. A refusal is
    // returned like a success; an exception means that the command is not in the table, the
    // request could not be built or the exchange failed. A busy answer makes RetryWhileBusy call
    // this method again, so the steps below may run nested.
    Log(kDetailTrace, L"Command execution started with Command number:",
        DecimalText(static_cast<std::uint32_t>(identifier.GetCommandNumber())));
    Log(kDetailTrace, L"Command execution started with Transaction number:",
        DecimalText(identifier.GetTransactionNumber()));
    RequireInTable(identifier, FixedLocation(L"CHARTCommunicationService::ExecuteCommand"));
    ReportCommunicating(true);
    std::wstring request;
    try {
        request = BuildRequest(identifier);
    } catch (...) {
        // No exchange took place, so only the notice is undone; the failure is not counted and the
        // error goes on unchanged.
        ReportCommunicating(false);
        throw;
    }
    if (request.empty()) Log(kDetailTrace, L"No data sent to the device", L"");
    else Log(kDetailTrace, L"Raw Data Sent to the device", request);

    CDataExchangeStatus status;
    try {
        Exchange(identifier, request, status);
    } catch (...) {
        // FailCommand ends by throwing, so the code below runs only with the status of a completed
        // exchange.
        FailCommand(identifier);
    }
    const CDataExchangeStatus result = RetryWhileBusy(status, identifier);
    // Back to 0 before the analysis, which may run the further-status command with a full set of
    // retries of its own.
    busyRetryCount_ = 0;
    ReportCommunicating(false);
    // The result is the last repetition's answer, which the nested run has analysed already; this
    // call analyses the one it received itself.
    AnalyseDataExchangeStatus(status, identifier);
    failureCount_ = 0;
    return result;
}

void CHARTCommunicationService::RequireInTable(const CCommandIdentifier& identifier, LocationLine where)
{
    if (GetCommandAssembler()->FindTransaction(identifier)) return;
    throw CBaseException(where, ErrorCode::InvalidArgument,
                         _bstr_t(Text(L"Command %d, transaction %d is not in the command table",
                                      identifier.GetCommandNumber(), identifier.GetTransactionNumber())
                                     .c_str()));
}

std::wstring CHARTCommunicationService::BuildRequest(const CCommandIdentifier& identifier)
{
    // The lock covers presetting and encoding together, so that no other preset made under it gets
    // between the two. It is released before the exchange.
    CAutoLock guard(lock_);
    ApplyPreset(identifier);
    std::wstring request;
    // Command 768, for example, gives the prefix 0300 and is sent with command byte 31.
    if (identifier.GetCommandNumber() > 255) {
        wchar_t prefix[8];
        std::swprintf(prefix, 8, L"%04X", static_cast<unsigned>(identifier.GetCommandNumber()) & 0xFFFF);
        request = prefix;
    }
    return request + GetCommandAssembler()->GetRequestHexString(identifier.GetCommandNumber(),
                                                                identifier.GetTransactionNumber());
}

void CHARTCommunicationService::Exchange(const CCommandIdentifier& identifier, const std::wstring& request,
                                         CDataExchangeStatus& status)
{
    // The access is released explicitly once the answer is in, so that storing and decoding do not
    // hold it.
    CAutoHARTAccessRelease access(hartAccess_, kAccessTimeout);
    if (!hartAccess_->IsConnected()) hartAccess_->Reconnect();
    const std::int32_t number = identifier.GetCommandNumber();
    const BYTE commandByte = static_cast<BYTE>(number > 255 ? kExtendedCommand : number);
    const std::wstring answer = hartAccess_->DataExchange(commandByte, status, request.c_str()).str();
    Log(kDetailTrace,
        status.kind == CDataExchangeStatus::CommunicationStatus ? L"Communication Status:" : L"Response Code:",
        DecimalText(status.code));
    Log(kDetailTrace, L"Device Status:", DecimalText(status.deviceStatus));
    Log(kDetailTrace, L"Raw data received from device", answer);
    access.Release();

    // Stored before the verdict is known, so a refused command updates it too.
    StoreDeviceStatus(status.deviceStatus);
    // A warning comes with the command carried out: its data is the device's as much as that of
    // a plain success.
    if (Judge(identifier, status).IsCarriedOut()) {
        // The answer to an extended command starts with its number again: 0300 followed by 0A
        // leaves 0A. An answer of fewer than four digits stays whole and is left to the length
        // check.
        CheckAndDecode(identifier, number > 255 && answer.size() >= 4 ? answer.substr(4) : answer);
    } else {
        Invalidate(identifier);
    }
}

CDeviceAnswer CHARTCommunicationService::Judge(const CCommandIdentifier& identifier, const CDataExchangeStatus& status)
{
    return CDeviceAnswer::Judge(GetCommandAssembler(), identifier, status);
}

void CHARTCommunicationService::CheckAndDecode(const CCommandIdentifier& identifier, std::wstring answer)
{
    // An answer of a carried-out command without any data is checked too: for a command whose
    // answer carries data it is an answer cut short, not one that has nothing to say.
    const std::uint32_t expected = GetCommandAssembler()->GetExpectedResponseLength(identifier);
    const std::uint32_t actual = static_cast<std::uint32_t>(answer.size() / 2);
    // With 5 bytes expected, 3 are an error that ends in FailCommand, while 7 are logged and still
    // decoded. The values are invalidated in both cases, so that a throw leaves no old value
    // valid.
    if (expected != actual) {
        wchar_t detail[96];
        std::swprintf(detail, 96, L"Expected data length:%d, actual data length: %d, response:", expected, actual);
        Log(kWarning, L"Retrieved data length does not equal the expected data length:", detail + answer);
        Invalidate(identifier);
        if (actual < expected) {
            throw CBaseException(FixedLocation(L"CHARTCommunicationService::ExecuteCommand"),
                                 L"Length of data received from device does not match the expected data length",
                                 _bstr_t());
        }
    }
    // Empty here means that no data was expected, since a missing answer has thrown above.
    if (answer.empty()) return;
    CAutoLock guard(lock_);
    // lock_ was free during the exchange, so another command may have changed the preset; it has
    // to be set again before the response is decoded.
    ApplyPreset(identifier);
    GetCommandAssembler()->AnalyseHexStringByteArray(answer, identifier);
}

void CHARTCommunicationService::FailCommand(const CCommandIdentifier& identifier)
{
    // Works only inside a catch block, as it converts the exception being handled.
    CBaseException error = ConvertCurrentException(FixedLocation(L"CHARTCommunicationService::ExecuteCommand"));
    // The first and second failure in a row only count; the third aborts the access and the count
    // starts again at 0.
    if (++failureCount_ > 2) {
        if (hartAccess_) hartAccess_->Abort();
        failureCount_ = 0;
    }
    RuntimeLog(LOG_LEVEL_ERROR, _bstr_t(), error.GetLocation(), error.GetDescription(), error.GetText());
    // What was read before the failure must no longer count as up to date, so the optimizer starts
    // afresh.
    if (GetOptimizer()) GetOptimizer()->Reset();
    // Set directly and not through ReportCommunicating, so the flag falls even where reporting is
    // switched off.
    SetIsCommunicating(false);
    try {
        Invalidate(identifier);
    } catch (...) {
        // A second failure is logged only, so that the caller gets the first one.
        LogCaughtException(1, _bstr_t(), FixedLocation(L"CHARTCommunicationService::ExecuteCommand"));
    }
    // The frame gets the general text; the cause goes to the log and, by the throw, to the caller.
    if (GetDTMBase()) GetDTMBase()->SignalError(CommunicationTexts::kCommSyncError.Text().c_str());
    throw error;
}

void CHARTCommunicationService::StoreDeviceStatus(BYTE deviceStatus)
{
    CAutoLock guard(GetParameters()->GetLock());
    if (GetParameters()->ExistsParameter(kDeviceStatusParameter))
        GetParameters()->SetTransmittedData(kDeviceStatusParameter, &deviceStatus, 1);
}

void CHARTCommunicationService::Invalidate(const CCommandIdentifier& identifier)
{
    GetCommandAssembler()->InvalidateResponseParameters(identifier);
    GetParameters()->RunUpdaters(true);
}

// ---- presets ----

void CHARTCommunicationService::ApplyPreset(const CCommandIdentifier& identifier)
{
    const std::int32_t presetId = identifier.GetPresetParameterId();
    if (presetId == 0) return;
    CTransaction* transaction = GetCommandAssembler()->FindTransaction(identifier);
    if (!transaction) return;
    // The preset is written only if this transaction sends the parameter; otherwise its value
    // stays untouched.
    for (const CTransactionItem& item : transaction->GetRequestItems()) {
        if (item.GetKind() == EItemParameter && item.GetId() == presetId) {
            SetPresetValue(presetId, identifier.GetPresetValue());
            return;
        }
    }
}

void CHARTCommunicationService::SetPresetValue(std::int32_t parameterId, std::int32_t value)
{
    CAutoLock guard(GetParameters()->GetLock());
    CParameterBase* parameter = GetParameters()->GetParameter(parameterId);
    CValueWrapper* wrapper = parameter ? parameter->GetValueWrapper() : nullptr;
    if (!wrapper) return;
    // The value is cut to the parameter's size in bytes: 300 in one byte becomes 44. Three bytes
    // go through the 32-bit setter, and a size outside 1 to 4 is left without a change or a
    // commit.
    switch (wrapper->GetSize()) {
    case 1:
        wrapper->SetUInt8(static_cast<std::uint8_t>(value));
        break;
    case 2:
        wrapper->SetUInt16(static_cast<std::uint16_t>(value));
        break;
    case 3:
    case 4:
        wrapper->SetUInt32(static_cast<std::uint32_t>(value));
        break;
    default:
        return;
    }
    wrapper->CommitValue();
}

CCommandIdentifier CHARTCommunicationService::PresetIdentifier(std::int32_t parameterId, bool write)
{
    // lock_ is taken before the parameters' lock inside SetPresetValue, as in BuildRequest and
    // CheckAndDecode; the opposite order elsewhere could deadlock.
    CAutoLock guard(lock_);
    CCommandIdentifier identifier = GetCommandSelector()->GetCommandIdentifierForParameter(parameterId, write);
    ApplyPreset(identifier);
    // These presets are written whether or not the request carries them, unlike the single one
    // above. ApplyPreset does not repeat them at encoding.
    const CCommandIdentifier::Presets& presets = write ? identifier.GetWritePresets() : identifier.GetReadPresets();
    for (const auto& [id, value] : presets) SetPresetValue(id, value);
    // Only write presets are applied through the administration; read presets stay as committed.
    if (write && !presets.empty()) GetParameters()->GetAdministration()->Apply();
    return identifier;
}

CCommandIdentifier CHARTCommunicationService::GetCommandIdentifierForParameterRead(std::int32_t parameterId)
{
    return IdentifierWithPresets(parameterId, false);
}

CCommandIdentifier CHARTCommunicationService::GetCommandIdentifierForParameterWrite(std::int32_t parameterId)
{
    return IdentifierWithPresets(parameterId, true);
}

CCommandIdentifier CHARTCommunicationService::IdentifierWithPresets(std::int32_t parameterId, bool write)
{
    try {
        return PresetIdentifier(parameterId, write);
    } catch (...) {
        // The parameter's name is added after the error's own text, so the cause stays in front.
        // Without common services the name is empty.
        CBaseException error = ConvertCurrentException(
            write ? FixedLocation(L"CHARTCommunicationService::GetCommandIdentifierForParameterWrite")
                  : FixedLocation(L"CHARTCommunicationService::GetCommandIdentifierForParameterRead"));
        const std::wstring name =
            GetCommonServices() ? GetCommonServices()->GetNameLookup()->GetNameForID(parameterId) : L"";
        const std::wstring text = write ? L"\nCan't find an identifier to write parameter: " + name + L"."
                                        : L"\nCan't find an identifier to read parameter: " + name;
        error.SetText(error.GetText() + _bstr_t(text.c_str()));
        RuntimeLog(LOG_LEVEL_ERROR, _bstr_t(), error.GetLocation(), error.GetDescription(), error.GetText());
        throw error;
    }
}

// ---- reads, writes and requests ----

void CHARTCommunicationService::ExecuteReadCommand(const CCommandIdentifier& identifier)
{
    CCommand* command = GetCommandAssembler()->GetCommand(identifier.GetCommandNumber());
    // The actions frame the exchange: RequireAccepted throws on a refusal, so the post-read
    // actions run only after a command that was carried out.
    ExecutePossiblePreReadActions(command, identifier.GetTransactionNumber());
    RequireAccepted(ExecuteJudgedCommand(identifier), identifier, false);
    ExecutePossiblePostReadActions(command, identifier.GetTransactionNumber());
}

void CHARTCommunicationService::ExecuteWriteCommand(const CCommandIdentifier& identifier)
{
    CCommand* command = GetCommandAssembler()->GetCommand(identifier.GetCommandNumber());
    ExecutePossiblePreWriteActions(command, identifier.GetTransactionNumber());
    const CDeviceAnswer answer = RequireAccepted(ExecuteJudgedCommand(identifier), identifier, true);
    // Reached only for a carried-out write, warning included. The status interface is optional;
    // without it, or without a frame, nothing is marked.
    if (auto* dtmStatus = dynamic_cast<IDTMStatus*>(GetDTMBase())) dtmStatus->SetIsModifiedInDevice(true);
    ExecutePossiblePostWriteActions(command, identifier.GetTransactionNumber());
    // The device took the command but not as it was sent ("set to nearest possible value"): what
    // it holds now is read from it.
    if (answer.GetVerdict() == EAnswerVerdict::Warning) ReadWrittenValues(identifier);
}

CDataExchangeStatus CHARTCommunicationService::ExecuteJudgedCommand(const CCommandIdentifier& identifier)
{
    // The caller tells a device that stayed busy with its refusal, naming what it asked for.
    const CCommandIdentifier outer = busyToldByCaller_;
    // RetryWhileBusy compares its command with this mark and, on a match, does not signal the
    // frame itself. A command run within, such as the further-status one, has another number and
    // signals for itself.
    busyToldByCaller_ = identifier;
    try {
        const CDataExchangeStatus status = ExecuteCommand(identifier);
        busyToldByCaller_ = outer;
        return status;
    } catch (...) {
        // The outer mark comes back on failure too; a stale one would silence a later busy device.
        busyToldByCaller_ = outer;
        throw;
    }
}

void CHARTCommunicationService::HandleCommunicationRequest(CCommunicationRequest* request)
{
    // Cleared first so that the answer to an earlier request does not remain.
    unknownRefusal_.reset();
    if (!request || request->GetKind() != ECommunicationExecuteCommand) {
        CCommunicationService::HandleCommunicationRequest(request);
        return;
    }
    CCommandIdentifierHelper helper;
    helper.ReadFromXML(request->GetCommandIdentifierText());
    const CCommandIdentifier identifier = helper.GetIdentifier();
    // The order matters, as IsAccessAllowed uses the transaction without a check.
    if (!GetCommandAssembler()->FindTransaction(identifier) || !IsAccessAllowed(identifier)) {
        const std::wstring detail = Text(L"Command %d, transaction %d may not be executed on request",
                                         identifier.GetCommandNumber(), identifier.GetTransactionNumber());
        Log(kError, L"Request denied", detail);
        throw CBaseException(CurrentLocation(), ErrorCode::RequestDenied, _bstr_t(detail.c_str()));
    }
    // The request names no value: every value it carries must be the device's own.
    ReadCarriedValues(identifier, -1);
    // No action methods run here and the device is not marked as modified. Passing false makes a
    // refusal name the response values.
    RequireAccepted(ExecuteJudgedCommand(identifier), identifier, false);
}

bool CHARTCommunicationService::IsAccessAllowed(const CCommandIdentifier& identifier)
{
    CTransaction* transaction = GetCommandAssembler()->FindTransaction(identifier);
    auto allows = [this](const TransactionItems& items, std::int32_t handling) {
        for (const CTransactionItem& item : items) {
            if (item.GetKind() != EItemParameter) continue;
            auto* parameter = dynamic_cast<CPrimitiveParameter*>(GetParameters()->LookupParameter(item.GetId()));
            if (!parameter) return false;
            const std::int32_t actual = parameter->GetHandling();
            if (actual != handling && actual != EParameterHandlingBoth) return false;
        }
        return true;
    };
    // Sent values must be writable and received ones readable. An empty list passes, so a command
    // without request items is judged by its response alone.
    return allows(transaction->GetRequestItems(), EParameterHandlingWrite) &&
           allows(transaction->GetResponseItems(), EParameterHandlingRead);
}

std::wstring CHARTCommunicationService::ExecuteCommandRaw(const CCommandIdentifier& identifier,
                                                          CDataExchangeStatus& status)
{
    // Exchanges once and hands status and answer to the caller; an answer that was not carried out
    // returns normally too. Presets, busy retries, the length check, invalidation and the
    // response-code notices belong to ExecuteCommand alone.
    const std::int32_t number = identifier.GetCommandNumber();
    // The raw path has no extended form: 255 is the highest number it sends.
    if (number < 0 || number > 255) {
        throw CBaseException(CurrentLocation(), ErrorCode::InvalidArgument,
                             _bstr_t(Text(L"Command %d, transaction %d has no one-byte command number", number,
                                          identifier.GetTransactionNumber())
                                         .c_str()));
    }
    RequireInTable(identifier);
    ReportCommunicating(true);
    std::wstring answer;
    try {
        const std::wstring request =
            GetCommandAssembler()->GetRequestHexString(number, identifier.GetTransactionNumber());
        CAutoHARTAccessRelease access(hartAccess_, kRawAccessTimeout);
        if (!hartAccess_->IsConnected()) hartAccess_->Reconnect();
        answer = hartAccess_->DataExchange(static_cast<BYTE>(number), status, request.c_str()).str();
        access.Release();
        StoreDeviceStatus(status.deviceStatus);
        // A refused or empty answer leaves the response values as they were.
        if (Judge(identifier, status).IsCarriedOut() && !answer.empty())
            GetCommandAssembler()->AnalyseHexStringByteArray(answer, identifier);
    } catch (...) {
        const CBaseException error = ConvertCurrentException(CurrentLocation());
        const std::wstring name = GetCommonServices() ? GetCommonServices()->GetNameLookup()->GetNameForID(
                                                            CCommandStore::LookupId(number))
                                                      : L"";
        wchar_t detail[160];
        std::swprintf(detail, 160, L"Error during execution of command %ls; number %u transaction %u \n",
                      name.c_str(), static_cast<unsigned>(number),
                      static_cast<unsigned>(identifier.GetTransactionNumber()));
        Log(kError, L"Error reading from device.", detail);
        // Does not return: it reports the end of communication itself and raises its own error in
        // place of the original.
        SignalSyncronizerCommunicationError(error);
    }
    ReportCommunicating(false);
    return answer;
}

// ---- busy retries and the analysis of an answer ----

CDataExchangeStatus CHARTCommunicationService::RetryWhileBusy(const CDataExchangeStatus& status,
                                                              const CCommandIdentifier& identifier)
{
    const std::int32_t command = identifier.GetCommandNumber();
    const std::int32_t transaction = identifier.GetTransactionNumber();
    const CDeviceAnswer answer = Judge(identifier, status);
    const bool busy = answer.GetVerdict() == EAnswerVerdict::Busy;
    // The count is checked before it grows: with a limit of 2 the counts 0, 1 and 2 lead to a
    // repetition, so the command is sent four times at most.
    if (busy && busyRetryCount_ <= busyRetryLimit_) {
        Log(kWarning,
            Text(L"HART Command %d, Transaction %d failed because the device is busy. Retry to communicate.", command,
                 transaction),
            L"");
        // The pause blocks this thread, but Exchange has already given the HART access back.
        Sleep(kBusyPause);
        ++busyRetryCount_;
        // The nested call builds the request anew and returns the final answer through all levels.
        return ExecuteCommand(identifier);
    }
    if (busy) {
        const std::wstring message = answer.Words();
        // A match means that ExecuteJudgedCommand is running this command and a refusal naming its
        // values will follow, so the frame is not told twice.
        const bool toldByCaller =
            busyToldByCaller_.GetCommandNumber() == command && busyToldByCaller_.GetTransactionNumber() == transaction;
        if (GetDTMBase() && !toldByCaller) GetDTMBase()->SignalError(message.c_str());
        Log(kError, message, L"");
        return status;
    }
    if (busyRetryCount_ > 0 && answer.IsCarriedOut())
        Log(kWarning, Text(L"HART Command %d, Transaction %d: Retry of communication successful.", command, transaction),
            L"");
    return status;
}

void CHARTCommunicationService::AnalyseDataExchangeStatus(const CDataExchangeStatus& status,
                                                          const CCommandIdentifier& identifier)
{
    // The exchange is finished by now, so an error while telling about it is logged and does not
    // fail the command. It does skip the handlers that follow.
    try {
        HandleMoreStatusAvailable(status, identifier);
        HandleCommunicationError(status);
        // In method mode neither the notice nor the dialog of a response code appears.
        if (!methodMode_) HandleResponseCode(status, identifier);
    } catch (...) {
        LogCaughtException(1, _bstr_t(), FixedLocation(L"CHARTCommunicationService::AnalyseDataExchangeStatus"));
    }
}

void CHARTCommunicationService::HandleMoreStatusAvailable(const CDataExchangeStatus& status,
                                                          const CCommandIdentifier& identifier)
{
    // The first test stops the further-status command from asking for itself without end. A device
    // status of 0x50 has the bit 0x10 and leads on; 0x40 does not.
    if (identifier.GetCommandNumber() == kMoreStatusCommand || !(status.deviceStatus & kMoreStatusAvailable) ||
        !moreStatusEnabled_ || !GetCommandAssembler()->GetCommand(kMoreStatusCommand))
        return;
    // The returned status is not judged, so a refusal of this command raises nothing.
    ExecuteCommand(CCommandIdentifier(kMoreStatusCommand, 0));
}

void CHARTCommunicationService::HandleCommunicationError(const CDataExchangeStatus& status)
{
    if (status.kind != CDataExchangeStatus::CommunicationStatus || status.code == 0 || !GetUIManager()) return;
    GetUIManager()->NotifyAll(NotificationId::CommunicationStatus, DecimalText(status.code).c_str());
}

void CHARTCommunicationService::HandleResponseCode(const CDataExchangeStatus& status,
                                                   const CCommandIdentifier& identifier)
{
    if (status.kind != CDataExchangeStatus::CommandResponse) return;
    if (!GetCommandAssembler()->FindTransaction(identifier)) return;
    const CDeviceAnswer answer = Judge(identifier, status);
    const CHARTResponseCode* code = answer.GetDefinition();
    const std::uint32_t commandNumber = static_cast<std::uint32_t>(identifier.GetCommandNumber());
    const std::int32_t transactionNumber = identifier.GetTransactionNumber();
    // Logged only; for a judged command the refusal comes from RequireAccepted.
    if (!code) {
        wchar_t detail[160];
        std::swprintf(detail, 160, L"No response code defined for Command %d Transaction %d. Command response was: %d",
                      identifier.GetCommandNumber(), transactionNumber, static_cast<int>(status.code));
        Log(kWarning, L"Unknown response code received", detail);
        return;
    }
    const std::wstring description = answer.Description();
    // Controls also learn of code 0; the message below is for other codes.
    if (GetUIManager()) {
        const std::wstring info =
            ResponseCodeInfo({DecimalText(commandNumber), DecimalText(transactionNumber), DecimalText(status.code),
                              DecimalText(code->GetType()), description});
        GetUIManager()->NotifyAll(NotificationId::ResponseCodeInformation, info.c_str());
    }
    if (status.code == 0) return;
    const std::wstring message = CommunicationTexts::kResponseCodeMessage.Format(
        {commandNumber, transactionNumber, static_cast<std::int32_t>(status.code), description});
    // A command asked again in one run of reads (the unit every value measured in it asks for)
    // shows its answer once.
    if (answer.GetVerdict() != EAnswerVerdict::Busy && IsToldFirst(L"RESPONSE_CODE " + message))
        ShowResponseCodeMessage(code->GetType(), message);
    // Logged for each answer, also when the dialog was left out because the device was busy or the
    // same message had been shown.
    Log(kTrace, message, L"");
}

CDeviceAnswer CHARTCommunicationService::RequireAccepted(const CDataExchangeStatus& status,
                                                         const CCommandIdentifier& identifier, bool write)
{
    const CDeviceAnswer answer = Judge(identifier, status);
    if (answer.IsCarriedOut()) return answer;
    if (answer.GetVerdict() == EAnswerVerdict::Undefined) unknownRefusal_ = answer;
    // Not empty at this point, as Words is empty only for an accepted answer; back() below relies
    // on it.
    std::wstring refusal = answer.Words();
    // One sentence after the other: the device's words may end without a full stop.
    if (const std::wstring values = CarriedValuesText(identifier, write); !values.empty())
        refusal += (refusal.back() == L'.' ? L" " : L". ") + values;
    Log(kError, L"Command refused by the device", refusal);
    // DeviceRefusalOf recognises the refusal by this error code.
    throw CBaseException(FixedLocation(L"CHARTCommunicationService::RequireAccepted"), ErrorCode::RefusedByDevice,
                         _bstr_t(refusal.c_str()));
}

void CHARTCommunicationService::ShowResponseCodeMessage(std::int32_t type, const std::wstring& message)
{
    // Types that match neither case return before the dialog, so the variable is set whenever
    // ShowDialog runs.
    MessageType messageType;
    // A data-entry warning shows nothing: the value read back after the write shows what the
    // device holds.
    if (type == EResponseMiscWarning)
        messageType = MessageType::Information;
    else if (IsErrorResponseType(type))
        messageType = MessageType::Stop;
    else return;
    GetUserDialog().ShowDialog(messageType, CommunicationTexts::kResponseCodeTitle.Text().c_str(), message.c_str());
}
