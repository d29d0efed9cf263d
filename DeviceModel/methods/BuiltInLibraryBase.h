// The built-in library of one device method: the entries its body calls, and the exchange with
// the controls for the built-ins that talk to the user.
//
// A user-interface built-in's page goes to the control that started the method (to every open
// control for a run without one) as notification 5000; the method's thread then waits for the
// control's answer, a cancel, or the closing of the DTM. The answer arrives on the frame's
// thread (SetResponse) and is handed over under the library's lock.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/Event.h"

class CBuiltInBasicBase;
class CBuiltinComBase;
class CBuiltInUIBase;
class CMethodEnvironment;
class CVirtualMemory;
class IBuiltInMasks;
class ILocalVariableAccess;

class CBuiltInLibraryBase {
public:
    CBuiltInLibraryBase(std::wstring title, CMethodEnvironment* environment);
    virtual ~CBuiltInLibraryBase() = default;
    CBuiltInLibraryBase(const CBuiltInLibraryBase&) = delete;
    CBuiltInLibraryBase& operator=(const CBuiltInLibraryBase&) = delete;

    // After a body that ended normally.
    virtual void OnMethodEnd() {}
    virtual void SetMasks(IBuiltInMasks* masks) { m_masks = masks; }
    virtual void ExecuteBasicBuiltIn(CBuiltInBasicBase& builtIn);
    virtual void ExecuteCommunicationBuiltIn(CBuiltinComBase& builtIn);
    // Shows the page and, when the built-in expects one, waits for the answer; cancel_exception
    // when the page was cancelled, the method was cancelled or the DTM closes.
    virtual void ExecuteUIBuiltIn(CBuiltInUIBase& builtIn);

    // ---- set by the method run ----
    void SetTitle(const std::wstring& key) { m_title = key; }
    void SetControlKey(const std::wstring& key) { m_controlKey = key; }
    const std::wstring& GetControlKey() const { return m_controlKey; }
    void SetLocalVariableAccess(ILocalVariableAccess* access) { m_locals = access; }
    // Before each run; a cancel left over from an earlier run is forgotten here.
    void Prepare(CVirtualMemory* store, CVirtualMemory* sourceStore, bool workingCopy, bool abortMethodRun);
    // The method's cancel: the page that is shown (or the delay that runs) ends as cancelled; a
    // cancel that arrives between pages (while the method talks to the device) ends the run's
    // next page that waits, at once.
    void SignalAbort() { m_abort.Set(); }
    // A control's answer for the pending page; dropped when none is pending. An answer that does
    // not load raises and the page stays pending.
    void SetResponse(const std::wstring& answer);

    // ---- the entries a method body calls ----
    // 1 when the value was written; 0 for a missing or non-numeric parameter, or a value the
    // parameter's type or range refuses.
    std::int32_t AssignDouble(std::int32_t parameterId, double value);
    std::int32_t AssignInt(std::int32_t parameterId, std::int32_t value);
    std::int32_t AssignFloat(std::int32_t parameterId, float value);
    // The key's text in at most length - 1 bytes followed by a zero; whether the key is known.
    bool GetDictionaryString(const std::wstring& key, char* buffer, std::int32_t length);
    void PutMessage(const std::wstring& message, const VariableIds& ids = {});
    std::int32_t Acknowledge(const std::wstring& message, const VariableIds& ids = {});
    void Delay(std::int32_t seconds, const std::wstring& message, const VariableIds& ids = {});
    // The list opens on the entry of `initial`.
    std::int32_t SelectFromList(const std::wstring& prompt, const VariableIds& ids, const std::wstring& choices,
                                std::int32_t initial = 0);
    std::int32_t GetLocalVarValue(const std::wstring& prompt, const VariableIds& ids, const std::wstring& name);
    std::int32_t GetDevVarValue(const std::wstring& prompt, const VariableIds& ids, std::int32_t parameterId);

    CMethodEnvironment* GetEnvironment() const { return m_environment; }
    CVirtualMemory* GetStore() const { return m_store; }
    CVirtualMemory* GetSourceStore() const { return m_sourceStore; }
    IBuiltInMasks* GetMasks() const { return m_masks; }
    const std::wstring& GetTitle() const { return m_title; }
    ILocalVariableAccess* GetLocalVariableAccess() const { return m_locals; }
    // Sends the page to the control of the run, or to every control for a run without one.
    void SendPage(CBuiltInUIBase& builtIn);
    // Guards the pending page; a built-in that rewrites its page while it is pending takes it.
    Threading::CCriticalSection& GetLock() { return m_lock; }
    HANDLE GetAbortEvent() const { return m_abort.GetHandle(); }

private:
    // The answer's values into the page's variables; an answer the page cannot take ends the run
    // as failed.
    void TakeAnswer(CBuiltInUIBase& builtIn);
    // Ends the pending page; under the lock.
    void ClearPendingPage();
    // True when the wait ended through a cancel or the DTM's closing.
    bool WaitForAnswer();

    std::wstring m_title;
    CMethodEnvironment* m_environment;
    std::wstring m_controlKey;
    CVirtualMemory* m_store = nullptr;
    CVirtualMemory* m_sourceStore = nullptr;
    ILocalVariableAccess* m_locals = nullptr;
    bool m_workingCopy = false;
    bool m_abortMethodRun = false;
    IBuiltInMasks* m_masks = nullptr;
    Threading::CEvent m_response{false, false};
    Threading::CEvent m_abort{false, false};
    Threading::CCriticalSection m_lock;
    CBuiltInUIBase* m_pendingPage = nullptr;
};
