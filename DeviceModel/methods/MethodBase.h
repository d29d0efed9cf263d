// A device method: everything around its body. A run selects the store the method works on
// (a store of the registry, or a fresh working copy of one), gives the body a store of local
// variables, shows the start screen, maps the exception that ends the body, runs the abort
// methods after a cancelled, aborted or failed body, and tells the control that started the
// run that it ended and how (notification 5001).
//
// Runs happen on the DTM worker; Cancel and Response arrive from the frame's thread and only
// reach the built-in library, which hands them over under its own lock.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "DeviceModel/model/IMethod.h"
#include "DeviceModel/parameters/BinaryBuffer.h"

class CBuiltInLibraryBase;
class CMethodEnvironment;
class CMethodVariableVM;
class CVirtualMemory;

class CMethodBase : public IMethod {
public:
    // Which store a run works on: the offline store, the online store, or the registry's
    // current store for any other kind.
    enum StoreKind : std::int32_t { OfflineStore = 0, OnlineStore = 1, CurrentStore = 2 };
    static constexpr std::size_t kMaxAbortMethods = 20;

    CMethodBase(CMethodEnvironment* environment, std::int32_t id, std::wstring name, std::wstring label,
                std::wstring help, bool workingCopy, std::int32_t storeKind);
    ~CMethodBase() override;

    // Errors of the preparation (store selection, local variables) leave to the caller; what
    // the start screen and the body raise is mapped and never leaves.
    std::wstring Execute(const std::wstring& input, const std::wstring& controlKey, IMethod* callingMethod) override;
    void Cancel() override;
    IMethod* GetCallingMethod() override { return m_callingMethod; }
    IMethod* GetRunningAbortMethod() override { return m_runningAbortMethod.load(); }
    void Response(const std::wstring& answer) override;
    std::int32_t GetID() override { return m_id; }
    std::wstring GetName() override { return m_name; }
    std::wstring GetLabel() override { return m_label; }
    void SetLabel(const std::wstring& key) override;
    std::wstring GetHelp() override { return m_help; }
    void SetHelp(const std::wstring& key) override { m_help = key; }
    std::int32_t AddAbortMethod(IMethod* method) override;
    // Also asked from the frame's thread while the method runs.
    bool HasAbortMethods() override { return m_abortMethodCount.load() != 0; }
    bool GetSpareFlag() override { return m_spareFlag; }
    void SetSpareFlag(bool flag) override { m_spareFlag = flag; }
    std::wstring GetControlKey() override { return m_controlKey; }
    bool IsAbortMethodRun() override { return m_abortMethodRun; }
    void SetAbortMethodRun(bool flag) override { m_abortMethodRun = flag; }
    bool IsFirstTextSet() override { return m_firstTextSet; }
    std::wstring GetFirstText() override { return m_firstText; }
    void SetFirstText(const std::wstring& text) override;
    void SetSecondText(const std::wstring& text) override { m_secondText = text; }
    std::wstring GetSecondText() override { return m_secondText; }
    bool HasSecondText() override { return !m_secondText.empty(); }
    void SetShowStartScreen(bool show) override { m_showStartScreen = show; }
    bool GetShowStartScreen() override { return m_showStartScreen; }

    // Removes the first entry of the abort-method list with the id.
    void RemoveAbortMethod(std::int32_t methodId);
    // The method_abort built-in: ends the body as aborted, before its work is done.
    [[noreturn]] void MethodAbort();
    // Ends a body that has done its work through its abort methods all the same, so that they
    // return the device to normal operation; the run counts as completed.
    [[noreturn]] void EndThroughAbortList();
    // Ends the body as failed, through its abort methods; the message says why and reaches the
    // control that started the run.
    [[noreturn]] void MethodFail(const std::wstring& message);

    CMethodEnvironment* GetEnvironment() const { return m_environment; }
    CVirtualMemory* GetStore() const { return m_store; }
    CMethodVariableVM* GetLocalVariables() const { return m_localVariables.get(); }

protected:
    // The derived class owns its library and hands it over in its constructor.
    void SetBuiltInLibrary(CBuiltInLibraryBase* library) { m_library = library; }
    CBuiltInLibraryBase* GetBuiltInLibrary() const { return m_library; }

private:
    // How the start screen and the body ended, and the method's word for why when it failed.
    struct RunEnd {
        enum Kind { Returned, CompletedThroughAbortList, Aborted, Failed, Cancelled } kind = Returned;
        std::wstring message;
    };

    void SelectStore();
    void SelectWorkingCopy();
    CVirtualMemory* ChooseStore() const;
    std::unique_ptr<CVirtualMemory> CreateWorkingVM(CVirtualMemory& source);
    void ShowStartScreen();
    // The start screen and the body inside the one guard; the body's text or empty.
    RunEnd RunGuarded(const std::wstring& input, IMethod* callingMethod, std::wstring& result, bool abortRun);
    void RunAbortMethods();
    void NotifyEnd(IMethod* callingMethod, const RunEnd& end);
    static std::wstring EndText(const RunEnd& end);
    void LogError(const std::wstring& description, const std::wstring& detail);

    std::atomic<IMethod*> m_runningAbortMethod{nullptr};
    IMethod* m_callingMethod = nullptr;
    CMethodEnvironment* m_environment;
    std::wstring m_name;
    std::wstring m_label;
    std::wstring m_help;
    std::int32_t m_id;
    CVirtualMemory* m_store = nullptr;
    std::unique_ptr<CBinaryBuffer> m_workingBuffer;
    std::unique_ptr<CVirtualMemory> m_workingCopy;
    bool m_workingCopyFlag;
    CVirtualMemory* m_sourceStore = nullptr;
    std::vector<IMethod*> m_abortMethods;
    std::atomic<std::size_t> m_abortMethodCount{0};
    bool m_spareFlag = true;
    CBuiltInLibraryBase* m_library = nullptr;
    std::wstring m_controlKey;
    std::int32_t m_storeKind;
    std::unique_ptr<CBinaryBuffer> m_localBuffer;
    std::unique_ptr<CMethodVariableVM> m_localVariables;
    bool m_abortMethodRun = false;
    bool m_firstTextSet = false;
    std::wstring m_firstText;
    std::wstring m_secondText;
    bool m_showStartScreen = true;
};
