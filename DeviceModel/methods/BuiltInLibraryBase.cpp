/*
 * Runs a method's built-ins and carries pages and answers between the method's thread and the user
 * interface. Each entry creates its built-in on the stack; ExecuteUIBuiltIn makes it the pending
 * page, sends it and waits, while SetResponse hands an arriving answer to that page and wakes the
 * wait. m_lock guards the pending page and its content. Prepare has to come before a run, since it
 * sets the stores and clears an old cancel.
 */
#include "DeviceModel/methods/BuiltInLibraryBase.h"

#include "DeviceModel/methods/BuiltInAcknowledge.h"
#include "DeviceModel/methods/BuiltinComBase.h"
#include "DeviceModel/methods/BuiltInDelay.h"
#include "DeviceModel/methods/BuiltInGetDevVarValue.h"
#include "DeviceModel/methods/BuiltInGetDictionaryString.h"
#include "DeviceModel/methods/BuiltInGetLocalVarValue.h"
#include "DeviceModel/methods/BuiltInPutMessage.h"
#include "DeviceModel/methods/BuiltInSelectFromList.h"
#include "DeviceModel/methods/BuiltInValueAssign.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "DeviceModel/parameters/IUIManager.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "platform/win32/Synchronization.h"

CBuiltInLibraryBase::CBuiltInLibraryBase(std::wstring title, CMethodEnvironment* environment)
    : m_title(std::move(title)), m_environment(environment)
{
}

void CBuiltInLibraryBase::Prepare(CVirtualMemory* store, CVirtualMemory* sourceStore, bool workingCopy,
                                  bool abortMethodRun)
{
    m_store = store;
    m_sourceStore = sourceStore;
    m_workingCopy = workingCopy;
    m_abortMethodRun = abortMethodRun;
    // A cancel of an earlier run must not end this one.
    m_abort.Reset();
}

void CBuiltInLibraryBase::ExecuteBasicBuiltIn(CBuiltInBasicBase& builtIn) { builtIn.Execute(); }

void CBuiltInLibraryBase::ExecuteCommunicationBuiltIn(CBuiltinComBase& builtIn) { builtIn.Execute(); }

void CBuiltInLibraryBase::SendPage(CBuiltInUIBase& builtIn)
{
    IUIManager* manager = m_environment->GetUIManager();
    // Without a manager nothing is shown, but a built-in that expects an answer still waits, until
    // an answer, a cancel or the closing.
    if (!manager) return;
    // The page is read under the lock: an answer may replace it on the frame's thread.
    CAutoLock lock(m_lock);
    const std::wstring page = builtIn.GetPageXml().str();
    // Without a control key the page goes to everyone, otherwise only to the control with that
    // key.
    if (m_controlKey.empty())
        manager->NotifyAll(NotificationId::MethodPage, page);
    else
        manager->Notify(m_controlKey, NotificationId::MethodPage, page);
}

// Both steps happen under one lock: an answer arrives either before them and is cleared, or after
// them and finds no page. A leftover signal would otherwise end the next page's wait at once.
void CBuiltInLibraryBase::ClearPendingPage()
{
    CAutoLock lock(m_lock);
    m_pendingPage = nullptr;
    m_response.Reset();
}

bool CBuiltInLibraryBase::WaitForAnswer()
{
    const HANDLE handles[] = {m_response.GetHandle(), m_abort.GetHandle(), m_environment->GetClosingEvent()};
    // True for a cancel, the closing or a failed wait. When several events are set the lowest
    // index wins, so an answer goes before a cancel, which then stays signalled for the next wait.
    return WaitForMultipleObjects(3, handles, FALSE, INFINITE) != WAIT_OBJECT_0;
}

void CBuiltInLibraryBase::ExecuteUIBuiltIn(CBuiltInUIBase& builtIn)
{
    {
        // Set before the page is sent, because a control may answer as soon as it has the page,
        // and SetResponse drops answers while none is pending.
        CAutoLock lock(m_lock);
        // A cancel signalled since the run began stays pending: the user cancelled this run.
        m_pendingPage = &builtIn;
    }
    bool cancelled = false;
    try {
        SendPage(builtIn);
        if (builtIn.ExpectsAnswer())
            cancelled = WaitForAnswer();
        else
            builtIn.ProcessAnswer();
    } catch (...) {
        // The built-in lives on its caller's stack, so the pointer to it must be gone before an
        // exception leaves.
        ClearPendingPage();
        throw;
    }
    // The page stops taking answers before its answer is read: a control that answers again
    // before the next page comes must not change the answer the method goes on with.
    ClearPendingPage();
    // The answer code is also checked for built-ins that do not wait: a delay ended by a cancel
    // answer returns normally and becomes a cancel here.
    if (cancelled || builtIn.GetAnswerCode() == CBuiltInUIBase::Cancel) throw cancel_exception();
    // The others have already run ProcessAnswer above, in place of the wait.
    if (builtIn.ExpectsAnswer()) TakeAnswer(builtIn);
}

void CBuiltInLibraryBase::TakeAnswer(CBuiltInUIBase& builtIn)
{
    try {
        // An exception that carries a text for the user passes unchanged; any other is replaced by
        // the general text below.
        builtIn.ProcessAnswer();
    } catch (const method_text_exception&) {
        throw;
    } catch (...) {
        // An answer without the value the page asks for, or one that is no value at all: the
        // method cannot go on, and says why rather than naming the reading that broke.
        throw method_failure_exception(GetLanguageText(L"METHOD_ANSWER_WITHOUT_VALUE").str());
    }
}

void CBuiltInLibraryBase::SetResponse(const std::wstring& answer)
{
    CAutoLock lock(m_lock);
    // A late or repeated answer finds no page and is dropped.
    if (!m_pendingPage) return;
    // Stored before the event is set, so the woken thread finds the complete answer.
    m_pendingPage->TakeAnswer(answer.c_str());
    m_response.Set();
}

// ---- entries ---------------------------------------------------------------------------------

std::int32_t CBuiltInLibraryBase::AssignDouble(std::int32_t parameterId, double value)
{
    CAutoLock lock(m_store ? m_store->GetLock() : nullptr);
    CBuiltInValueAssign builtIn(m_store, parameterId, value);
    ExecuteBasicBuiltIn(builtIn);
    return builtIn.GetResult();
}

std::int32_t CBuiltInLibraryBase::AssignInt(std::int32_t parameterId, std::int32_t value)
{
    // A double holds every 32-bit integer exactly, so the detour loses nothing.
    return AssignDouble(parameterId, static_cast<double>(value));
}

std::int32_t CBuiltInLibraryBase::AssignFloat(std::int32_t parameterId, float value)
{
    // Widening a float to a double is exact too.
    return AssignDouble(parameterId, static_cast<double>(value));
}

bool CBuiltInLibraryBase::GetDictionaryString(const std::wstring& key, char* buffer, std::int32_t length)
{
    return CBuiltInGetDictionaryString(key).Fill(buffer, length);
}

void CBuiltInLibraryBase::PutMessage(const std::wstring& message, const VariableIds& ids)
{
    CBuiltInPutMessage builtIn(m_title, m_environment, m_locals, message, ids);
    ExecuteUIBuiltIn(builtIn);
}

std::int32_t CBuiltInLibraryBase::Acknowledge(const std::wstring& message, const VariableIds& ids)
{
    CBuiltInAcknowledge builtIn(m_title, m_environment, m_locals, message, ids);
    ExecuteUIBuiltIn(builtIn);
    // The result carries no choice: a cancel leaves ExecuteUIBuiltIn as cancel_exception, so
    // coming back means the user confirmed.
    return 0;
}

void CBuiltInLibraryBase::Delay(std::int32_t seconds, const std::wstring& message, const VariableIds& ids)
{
    // The delay gets the library itself, for its lock, its abort event and SendPage. With zero or
    // fewer seconds the page is still sent once before the delay returns.
    CBuiltInDelay builtIn(m_title, *this, message, ids, seconds);
    ExecuteUIBuiltIn(builtIn);
}

std::int32_t CBuiltInLibraryBase::SelectFromList(const std::wstring& prompt, const VariableIds& ids,
                                                 const std::wstring& choices, std::int32_t initial)
{
    CBuiltInSelectFromList builtIn(m_title, m_environment, m_locals, prompt, ids, choices, initial);
    ExecuteUIBuiltIn(builtIn);
    return builtIn.GetSelection();
}

std::int32_t CBuiltInLibraryBase::GetLocalVarValue(const std::wstring& prompt, const VariableIds& ids,
                                                   const std::wstring& name)
{
    CBuiltInGetLocalVarValue builtIn(m_title, m_environment, m_locals, prompt, ids, name);
    ExecuteUIBuiltIn(builtIn);
    return builtIn.GetReturnValue();
}

std::int32_t CBuiltInLibraryBase::GetDevVarValue(const std::wstring& prompt, const VariableIds& ids,
                                                 std::int32_t parameterId)
{
    CPrimitiveParameter* parameter = nullptr;
    {
        // Held only for the lookup. Keeping it while the page waits for the user would block every
        // other thread that needs the store; the page's constructor and ProcessAnswer take the
        // parameter's lock for themselves.
        CAutoLock lock(m_store ? m_store->GetLock() : nullptr);
        if (!m_store) throw std::runtime_error("The method has no parameter store");
        parameter = m_store->FindPrimitiveParameter(parameterId);
    }
    CBuiltInGetDevVarValue builtIn(m_title, m_environment, m_locals, prompt, ids, *parameter);
    ExecuteUIBuiltIn(builtIn);
    return builtIn.GetReturnValue();
}
