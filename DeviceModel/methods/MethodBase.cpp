/*
 * Carries a method run from store selection to the final notification. Execute prepares the store,
 * local variables and library, and RunGuarded turns whatever the start screen or body raises into
 * a RunEnd. That value decides whether the abort methods run and which text the control receives.
 * Abort methods are run through their own Execute with this method as caller, so they take over
 * its control key and send no end notification. The running abort method and the list's size are
 * atomics, because other threads ask for them during a run.
 */
#include "DeviceModel/methods/MethodBase.h"

#include <stdexcept>

#include "DeviceModel/methods/BuiltInLibraryBase.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/model/CommonServices.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/initializers/HARTParameterInitializer.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/IUIManager.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/text/LanguageSupport.h"

namespace {

// Registry ids are not StoreKind values: OfflineStore is 0 but its registry id is 1, and
// OnlineStore is 1 but its id is 2.
constexpr std::int32_t kOfflineStoreId = 1;
constexpr std::int32_t kOnlineStoreId = 2;
constexpr std::int32_t kListFull = 3;

}  // namespace

CMethodBase::CMethodBase(CMethodEnvironment* environment, std::int32_t id, std::wstring name, std::wstring label,
                         std::wstring help, bool workingCopy, std::int32_t storeKind)
    : m_environment(environment),
      m_name(std::move(name)),
      m_label(std::move(label)),
      m_help(std::move(help)),
      m_id(id),
      m_workingCopyFlag(workingCopy),
      m_storeKind(storeKind)
{
}

CMethodBase::~CMethodBase() = default;

void CMethodBase::SetLabel(const std::wstring& key)
{
    m_label = key;
    // The library keeps a title of its own, so a new label has to be passed on.
    if (m_library) m_library->SetTitle(key);
}

void CMethodBase::SetFirstText(const std::wstring& text)
{
    m_firstText = text;
    // Set even for an empty text, so the flag tells an empty first text from one that was not
    // given.
    m_firstTextSet = true;
}

void CMethodBase::LogError(const std::wstring& description, const std::wstring& detail)
{
    if (ICommonServices* services = m_environment->GetCommonServices())
        services->GetLogger()->Log(DeviceModelSeverity::Error, description, detail);
}

// ---- a run -----------------------------------------------------------------------------------

std::wstring CMethodBase::Execute(const std::wstring& input, const std::wstring& controlKey, IMethod* callingMethod)
{
    if (!m_library) throw std::logic_error("The method has no built-in library");
    m_callingMethod = callingMethod;
    // A nested run talks to the control of its caller; the key passed in counts for a top-level
    // run alone.
    m_controlKey = callingMethod ? callingMethod->GetControlKey() : controlKey;
    // Read before the reset: the flag holds for one run, so a later ordinary run of the same
    // method shows its start screen again.
    const bool abortRun = IsAbortMethodRun();
    SetAbortMethodRun(false);

    if (m_workingCopyFlag)
        SelectWorkingCopy();
    else
        SelectStore();

    // Local variables are made anew for each run, so no value carries over from the previous one.
    m_localBuffer = std::make_unique<CBinaryBuffer>();
    m_localVariables = std::make_unique<CMethodVariableVM>(m_localBuffer.get(), m_environment->GetCommonServices());
    m_library->SetLocalVariableAccess(m_localVariables.get());
    m_library->Prepare(m_store, m_sourceStore, m_workingCopyFlag, abortRun);
    m_library->SetControlKey(m_controlKey);

    std::wstring result;
    const RunEnd end = RunGuarded(input, callingMethod, result, abortRun);

    // The library lets go of the variables before they are destroyed, and the variables go before
    // the buffer they were built on.
    m_library->SetLocalVariableAccess(nullptr);
    m_localVariables.reset();
    m_localBuffer.reset();

    // Everything but a normal return goes through the abort methods, including a body that ended
    // itself as completed.
    if (end.kind != RunEnd::Returned)
        RunAbortMethods();
    else
        m_library->OnMethodEnd();
    // The list lasts for one run; a body has to add its abort methods again the next time.
    m_abortMethods.clear();
    m_abortMethodCount = 0;
    NotifyEnd(callingMethod, end);
    // From here on answers go to this method's own library again.
    m_runningAbortMethod = nullptr;
    return result;
}

CMethodBase::RunEnd CMethodBase::RunGuarded(const std::wstring& input, IMethod* callingMethod, std::wstring& result,
                                            bool abortRun)
{
    try {
        // Inside the guard, so a cancel at the start screen ends the run as a cancel in the body
        // does. Abort runs and runs without a control key skip the screen.
        if (GetShowStartScreen() && !m_controlKey.empty() && !abortRun) ShowStartScreen();
        result = ExecuteBody(input, callingMethod);
        return {RunEnd::Returned, L""};
    } catch (const cancel_exception&) {
        return {RunEnd::Cancelled, L""};
    } catch (const method_failure_exception& failure) {
        return {RunEnd::Failed, failure.GetMessage()};
    } catch (const method_abort_exception& abort) {
        // EndThroughAbortList throws with true and is reported as completed, MethodAbort with the
        // default and is reported as aborted; both lead to the abort methods.
        return {abort.IsCompleted() ? RunEnd::CompletedThroughAbortList : RunEnd::Aborted, L""};
    } catch (const CBuiltInAbortException& abort) {
        // A command the masks refuse, too many retries or a broken link: the step failed.
        return {RunEnd::Failed, abort.GetText()};
    } catch (const method_text_exception& error) {
        return {RunEnd::Failed, error.GetText()};
    } catch (const std::exception& error) {
        return {RunEnd::Failed, _bstr_t(error.what()).str()};
    } catch (...) {
        // Catches what does not derive from std::exception, so that Execute still reaches its
        // cleanup and the abort methods.
        return {RunEnd::Failed, ConvertCurrentException(L"").GetDescription().str()};
    }
}

// The control learns how the run ended, so that a failure is not taken for success.
void CMethodBase::NotifyEnd(IMethod* callingMethod, const RunEnd& end)
{
    // Nested runs and abort methods have a caller and stay silent, so the control hears of one end
    // per top-level run.
    if (callingMethod || m_controlKey.empty()) return;
    if (IOperations* operations = m_environment->GetOperations()) operations->OnRunEnding(this);
    if (IUIManager* manager = m_environment->GetUIManager())
        manager->Notify(m_controlKey, NotificationId::MethodEnded, EndText(end));
}

std::wstring CMethodBase::EndText(const RunEnd& end)
{
    std::wstring text;
    switch (end.kind) {
    case RunEnd::Returned:
    case RunEnd::CompletedThroughAbortList: text = MethodEndText::kCompleted; break;
    case RunEnd::Aborted: text = MethodEndText::kAborted; break;
    case RunEnd::Failed: text = MethodEndText::kFailed; break;
    case RunEnd::Cancelled: text = MethodEndText::kCancelled; break;
    }
    // The message follows on a line of its own: a failure with the message "No answer" gives
    // kFailed, a line break and "No answer". Without a message the bare end text is sent.
    if (!end.message.empty()) text += L"\n" + end.message;
    return text;
}

void CMethodBase::ShowStartScreen()
{
    // The help is a key into the language texts, not the text to show; without one a standard note
    // takes its place.
    std::wstring text = m_help.empty() ? GetLanguageText(L"METHOD_START_NO_HELP_AVAILABLE").str()
                                       : GetLanguageText(m_help.c_str()).str();
    text += L"\n\n";
    text += GetLanguageText(L"METHOD_START_SCREEN_NOTE").str();
    m_library->Acknowledge(text);
}

// ---- stores ----------------------------------------------------------------------------------

CVirtualMemory* CMethodBase::ChooseStore() const
{
    CParameters* registry = m_environment->GetParameters();
    // Without a registry the run goes on with a null store; a store that is not a CVirtualMemory
    // gives null as well.
    if (!registry) return nullptr;
    CAutoLock lock(registry->GetLock());  // the current store may change on the frame's thread
    IVirtualMemory* store = m_storeKind == OnlineStore    ? registry->GetVirtualMemory(kOnlineStoreId)
                            : m_storeKind == OfflineStore ? registry->GetVirtualMemory(kOfflineStoreId)
                                                          : registry->GetCurrentVirtualMemory();
    return dynamic_cast<CVirtualMemory*>(store);
}

void CMethodBase::SelectStore() { m_store = ChooseStore(); }

void CMethodBase::SelectWorkingCopy()
{
    // The pointer is cleared first because it may still point at the last run's copy, which is
    // destroyed next, ahead of the buffer it was built on.
    m_store = nullptr;
    m_workingCopy.reset();
    m_workingBuffer.reset();
    m_sourceStore = ChooseStore();
    // Without a source no copy is made, and the method's store stays null.
    if (m_sourceStore) m_workingCopy = CreateWorkingVM(*m_sourceStore);
    m_store = m_workingCopy.get();
}

std::unique_ptr<CVirtualMemory> CMethodBase::CreateWorkingVM(CVirtualMemory& source)
{
    // Kept in a member because the copy works on this buffer through a raw pointer and must not
    // outlive it.
    m_workingBuffer = std::make_unique<CBinaryBuffer>();
    auto copy = std::make_unique<CVirtualMemory>(m_workingBuffer.get(), m_environment->GetCommonServices(),
                                                 L"WorkingVM", source.IsOnline());
    {
        // The copy is laid out as the device stores are (the standard HART parameters first), so
        // that the source's bytes land on the parameters they belong to. Its names are its own.
        CCommonServices ownNames;
        CHARTParameterInitializer(copy.get(), &ownNames, m_environment->GetOperations(), m_environment->GetDeviceContent())
            .Initialize();
    }
    {
        // Held just for the copying, so the source cannot change halfway through, and released
        // before the updaters run.
        CAutoLock lock(source.GetLock());
        source.GetAdministration()->CopyOut(*copy->GetBuffer(false));
    }
    // Runs after the bytes are in place, so that the updaters work on the source's values and not
    // on the initial ones.
    copy->RunUpdaters(true);
    copy->AddObserver(m_controlKey);
    copy->SetUIManager(m_environment->GetUIManager());
    return copy;
}

// ---- cancel, answers and abort methods -------------------------------------------------------

void CMethodBase::Cancel()
{
    if (m_library) m_library->SignalAbort();
}

void CMethodBase::Response(const std::wstring& answer)
{
    // Loaded once into a local, so the test and the call use the same pointer even if the run
    // moves on in between. While an abort method runs, the answer belongs to its dialog.
    if (IMethod* abortMethod = m_runningAbortMethod.load())
        abortMethod->Response(answer);
    else if (m_library)
        m_library->SetResponse(answer);
}

std::int32_t CMethodBase::AddAbortMethod(IMethod* method)
{
    // With 20 entries the list is full: a further call returns 3 and changes nothing. Duplicates
    // are not filtered, so a method added twice also runs twice.
    if (m_abortMethods.size() >= kMaxAbortMethods) return kListFull;
    m_abortMethods.push_back(method);
    // Mirrors the size for HasAbortMethods, which another thread may ask while the vector changes.
    m_abortMethodCount = m_abortMethods.size();
    return 0;
}

void CMethodBase::RemoveAbortMethod(std::int32_t methodId)
{
    try {
        for (auto it = m_abortMethods.begin(); it != m_abortMethods.end(); ++it) {
            if ((*it)->GetID() == methodId) {
                m_abortMethods.erase(it);
                m_abortMethodCount = m_abortMethods.size();
                // Leaves at once, since the erase has invalidated the iterator; a second entry
                // with the same id stays in the list.
                return;
            }
        }
    } catch (...) {
        LogError(L"RemoveAbortMethod failed.", DescribeCurrentException(L"").description.str());
    }
}

// Leaves the body by exception, so the statements after the call do not run; RunGuarded catches it
// and chooses the end.
void CMethodBase::MethodAbort() { throw method_abort_exception(); }

void CMethodBase::EndThroughAbortList() { throw method_abort_exception(true); }

void CMethodBase::MethodFail(const std::wstring& message) { throw method_failure_exception(message); }

void CMethodBase::RunAbortMethods()
{
    try {
        for (IMethod* abortMethod : m_abortMethods) {
            // Published before the abort method starts, so that an answer to its first dialog
            // already reaches it.
            m_runningAbortMethod = abortMethod;
            // Set before each Execute, which takes the flag and clears it; this keeps the abort
            // method's start screen away.
            abortMethod->SetAbortMethodRun(true);
            abortMethod->Execute(L"", L"", this);
        }
    } catch (...) {
        LogError(L"There is an exception while processing abort method list.",
                 DescribeCurrentException(L"").description.str());
    }
}
