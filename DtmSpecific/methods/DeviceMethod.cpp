/*
 * Gives the device methods their common steps: texts cut to length, commands sent and judged,
 * failure exits, and access to the store and to local variables. A command goes out through
 * SendForCode, its code goes through Judge, and SendAndJudge joins the two; the stricter senders
 * build on that and leave through FailureExit. Methods register their abort method before the work
 * it has to undo or close, because failures and cancels end the run from deep inside these
 * helpers.
 */
#include "DtmSpecific/methods/DeviceMethod.h"

#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/methods/BuiltInDisplayResponseStatus.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/methods/MethodStore.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/MethodIds.h"
#include "DtmSpecific/methods/ParameterId.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "platform/win32/Synchronization.h"

using namespace QuillonContent;

// One instance serves all methods, handed out by reference, so a change made through it is seen by
// later callers.
DeviceMethodSettings& GetDeviceMethodSettings()
{
    static DeviceMethodSettings settings;
    return settings;
}

CDeviceMethod::CDeviceMethod(CMethodEnvironment* environment, std::int32_t id, const std::wstring& name,
                             std::int32_t bufferLength)
    : CHARTMethodBase(environment, id, name, L"", L"", false), m_bufferLength(bufferLength)
{
}

// With response codes ignored, a refusal comes back as a code the method can judge and show
// itself, instead of ending the method during the send.
void CDeviceMethod::UseUsualMasks()
{
    Masks().IgnoreAllDeviceStatus();
    Masks().IgnoreAllResponseCodes();
    Masks().IgnoreAllMoreStatusDeviceStatus();
}

void CDeviceMethod::AddReturnToNormal()
{
    AddAbortMethod(GetEnvironment()->GetMethodStore()->GetMethod(QuillonContent::kReturnToNormal));
}

// Replaces the usual abort method rather than adding to it: the leaving method closes with the
// same page about automatic control, which the user would otherwise see twice.
void CDeviceMethod::LeaveFixedCurrentModeOnAbort()
{
    RemoveAbortMethod(QuillonContent::kReturnToNormal);
    AddAbortMethod(GetEnvironment()->GetMethodStore()->GetMethod(QuillonContent::kLeaveFixedCurrentMode));
}

std::wstring CDeviceMethod::DictionaryText(const std::wstring& key) const
{
    return CutText(key, m_bufferLength);
}

// Lists have their own limit, whatever the method's buffer length: a method built with 135 still
// gets at most 60 characters of a list.
std::wstring CDeviceMethod::ListText(const std::wstring& key)
{
    constexpr std::int32_t kListBufferLength = 60;
    return CutText(key, kListBufferLength);
}

// A text shorter than the limit comes back whole, and an empty one stays empty, since 0 is a valid
// start for substr.
std::wstring CDeviceMethod::CutText(const std::wstring& key, std::int32_t length)
{
    return LanguageText(key.c_str()).substr(0, static_cast<std::size_t>(length));
}

std::wstring CDeviceMethod::LanguageText(const wchar_t* key)
{
    const _bstr_t text = GetLanguageText(key);
    // An empty _bstr_t may hold a null pointer, from which no wstring may be built; the length
    // test keeps it out.
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

// Returns false and leaves the parameter as it was when the value cannot be taken. Negative values
// are refused before the cast, which would turn -1 into 4294967295. The lock spans both the check
// and the write.
bool CDeviceMethod::AssignEnumeration(std::int32_t parameterId, std::int32_t value)
{
    CVirtualMemory* store = GetStore();
    if (store == nullptr || value < 0) return false;
    CAutoLock lock(store->GetLock());
    auto* enumeration = dynamic_cast<CEnumParameter*>(store->GetPrimitiveParameter(parameterId));
    if (enumeration == nullptr || !enumeration->IsPossibleValue(static_cast<std::uint32_t>(value))) return false;
    enumeration->SetValue(static_cast<std::uint32_t>(value));
    return true;
}

std::uint8_t CDeviceMethod::SendForCode(std::int32_t command)
{
    std::uint8_t status[3] = {};
    Library().Send(CCommandIdentifier(command, 0), status);
    // The first status byte is the response code; the other two are dropped here.
    return status[0];
}

// Shows the abort page, then fails with the reason above that page's text, or with the text alone
// when there is no reason. Callers count on it not returning.
void CDeviceMethod::FailureExit(const std::wstring& reason)
{
    const std::wstring text = DictionaryText(L"abort_last_error");
    Library().Delay(2, text);
    MethodFail(reason.empty() ? text : reason + L"\n" + text);
}

// Repeats the command only while the device is busy; any other refusal fails at once. The bound
// counts sends, not repeats: with busyTries at 3 there are at most three sends and two pauses.
void CDeviceMethod::SendWhileBusy(std::int32_t command)
{
    const DeviceMethodSettings settings = GetDeviceMethodSettings();
    for (int tries = 1;; ++tries) {
        const CDeviceAnswer answer = SendAndJudge(command);
        if (answer.IsCarriedOut()) return;
        // The page says only that the command failed; the method's message names the code.
        if (!answer.IsBusy() || tries >= settings.busyTries) FailureExit(ResponseStatusText(command, answer.GetCode()));
        Pause(settings.busyPause);
    }
}

// Busy counts as a failure here too, without another try.
void CDeviceMethod::SendOrShowAndAbort(std::int32_t command)
{
    const CDeviceAnswer answer = SendAndJudge(command);
    if (answer.IsCarriedOut()) return;
    Library().DisplayResponseStatus(command, answer.GetCode());
    FailureExit(ResponseStatusText(command, answer.GetCode()));
}

// Shows the page for a warning itself, so callers need to show a status only for an answer that
// was not carried out.
CDeviceAnswer CDeviceMethod::SendAndJudge(std::int32_t command)
{
    const CDeviceAnswer answer = Judge(command, SendForCode(command));
    if (answer.GetVerdict() == EAnswerVerdict::Warning) Library().DisplayResponseStatus(command, answer.GetCode());
    return answer;
}

CDeviceAnswer CDeviceMethod::Judge(std::int32_t command, std::uint8_t code) const
{
    auto* commands = dynamic_cast<ICommandBasedCommunication*>(GetEnvironment()->GetCommunicationService());
    return CDeviceAnswer::JudgeCode(commands ? commands->GetCommandAssembler() : nullptr, command, code);
}

std::wstring CDeviceMethod::ResponseStatusText(std::int32_t command, std::uint8_t code) const
{
    return CBuiltInDisplayResponseStatus::FailureText(GetEnvironment()->GetCommunicationService(), command, code);
}

namespace {

// Command 48's own code: the device is still updating what it reports, and is read again.
constexpr std::uint8_t kUpdating = 8;
constexpr int kMoreStatusReads = 10;

}  // namespace

// Does not return to its caller: success, too, leaves through the abort list, which then shows the
// return to normal added here.
void CDeviceMethod::RunPolledCommand(std::int32_t command, const PolledCommandTexts& texts)
{
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    AddReturnToNormal();
    Library().Acknowledge(DictionaryText(texts.warning));
    Library().PutMessage(DictionaryText(texts.progress));
    SendOrShowAndAbort(command);
    std::uint8_t status[3] = {};
    std::uint8_t data[8] = {};
    int reads = 0;
    // Captures by reference, so each call judges the latest read, both in the loop and after it.
    auto stillWorking = [&] {
        return Judge(CommandNumber::kReadAdditionalStatus, status[0]).IsBusy() || status[0] == kUpdating;
    };
    do {
        Library().GetMoreStatus(status, data, sizeof data);
        ++reads;
    } while (stillWorking() && reads < kMoreStatusReads);
    // True here only when the last allowed read still found the device at work.
    if (stillWorking()) {
        const std::wstring stuck = DictionaryText(texts.stuck);
        Library().Acknowledge(stuck);
        MethodFail(stuck);
    }
    if (!Judge(CommandNumber::kReadAdditionalStatus, status[0]).IsCarriedOut()) {
        Library().DisplayResponseStatus(CommandNumber::kReadAdditionalStatus, status[0]);
        FailureExit(ResponseStatusText(CommandNumber::kReadAdditionalStatus, status[0]));
    }
    if (data[0] != 0) {
        // One page for each set bit: 0x05 shows 0x01 and 0x04. The counter is wider than a byte so
        // that it can reach 0x100 and end the loop; in a byte it would fall to 0 and never end.
        for (std::int32_t bit = 0x01; bit <= 0x80; bit <<= 1)
            if (data[0] & bit) Library().DisplayXmtrStatus(ParameterId::device_specific_status_0, bit);
    } else {
        Library().Acknowledge(DictionaryText(texts.success));
    }
    EndThroughAbortList();
}

// Only a full timeout returns. A cancel by the user or the closing of the environment wakes the
// wait early and throws, so no retry follows.
void CDeviceMethod::Pause(std::chrono::milliseconds pause)
{
    const HANDLE handles[] = {Library().GetAbortEvent(), GetEnvironment()->GetClosingEvent()};
    const DWORD wait = static_cast<DWORD>(pause.count());
    if (WaitForMultipleObjects(2, handles, FALSE, wait) != WAIT_TIMEOUT) throw cancel_exception();
}

// The reference points into the shared store, so the caller takes the store's lock first and holds
// it while using the value.
CValueWrapper& CDeviceMethod::StoreValue(std::int32_t parameterId)
{
    CPrimitiveParameter* parameter = GetStore() ? GetStore()->GetPrimitiveParameter(parameterId) : nullptr;
    if (!parameter || !parameter->GetValueWrapper()) MethodAbort();
    return *parameter->GetValueWrapper();
}

double CDeviceMethod::GetStoreNumber(std::int32_t parameterId)
{
    CAutoLock lock(GetStore() ? GetStore()->GetLock() : nullptr);
    return StoreValue(parameterId).GetDouble();
}

void CDeviceMethod::SetStoreByte(std::int32_t parameterId, std::uint8_t value)
{
    CAutoLock lock(GetStore() ? GetStore()->GetLock() : nullptr);
    StoreValue(parameterId).SetUInt8(value);
}

// Has to run before SetLocalFloat or GetLocalFloat use the name, as LocalValue aborts the method
// on a variable it cannot find.
void CDeviceMethod::CreateLocalFloat(std::int32_t id, const std::wstring& name)
{
    CParameterFactory factory(GetLocalVariables(), nullptr);
    if (!GetLocalVariables() || !factory.CreateNumericParameter(id, name, EFloat)) MethodAbort();
}

CValueWrapper& CDeviceMethod::LocalValue(const std::wstring& name)
{
    CPrimitiveParameter* variable = GetLocalVariables() ? GetLocalVariables()->GetLocalNumericParameter(name) : nullptr;
    if (!variable || !variable->GetValueWrapper()) MethodAbort();
    return *variable->GetValueWrapper();
}

void CDeviceMethod::SetLocalFloat(const std::wstring& name, float value) { LocalValue(name).SetFloat(value); }

float CDeviceMethod::GetLocalFloat(const std::wstring& name) { return LocalValue(name).GetFloat(); }
