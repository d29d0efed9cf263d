// Doubles around the DTM class: a service object over a real state machine, and device DTMs
// whose hooks record and throw on demand and whose decoupler window the test can see.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dtm/core/DTMBase.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/interfaces/IDTMServiceObject.h"
#include "dtm/runtime/apartments/MessageDecoupler.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/BaseExceptionAdapter.h"

// What the service object double was asked, and what it answers. Owned by the test, so that it
// outlives the service object.
struct ServiceScript {
    // Kept here and not in the service object, so that a test can still read the state after the
    // DTM has destroyed its service object. GetStateMachine hands out its address, and the
    // fixture's Force and State go to it directly.
    CDTMStateMachine machine;
    CPersistenceManager* persistence = nullptr;
    // Makes Initialize refuse. The DTM's creation then ends in E_FAIL, and the service object
    // already made is still terminated and destroyed once.
    bool failInitialize = false;
    // Set by the test or by the DTM: IsBusy reads this same field and SetBusy overwrites it, so an
    // arranged value holds only until the DTM sets its own.
    bool busy = false;
    IFdtChannelCollection* channels = nullptr;
    // Empty unless a test sets it. Calling an empty std::function throws std::bad_function_call,
    // so it has to be tested before it is called.
    std::function<void()> onGetChannelCollection;

    int initializeCalls = 0;
    // Counts the calls that reach the service object, not those of CDTMBase::Terminate. An
    // ordinary release logs two of the latter and leaves 1 here.
    int terminateCalls = 0;
    int destroyed = 0;
    IDTMBaseCallback* callback = nullptr;
    IDTMBaseCustomization* customization = nullptr;
    HINSTANCE module = nullptr;
    // The decoupler that was handed to Initialize. A test compares it with the one in DeviceScript
    // to see that the DTM passed on the one it had made.
    CMessageDecoupler* decoupler = nullptr;
    // In order of arrival. Most entries are the bare method name, but SignalError and
    // CloseActiveXRequest append their arguments, so a comparison must include them, as in
    // "CloseActiveXRequest ctrl-7 direct".
    std::vector<std::wstring> events;  // notifications and requests, by name
    // Raw pointers in the order they were set, null included. No reference is taken, so they serve
    // for comparison and must not be called through once the test has released the object.
    std::vector<IFdtCommunication*> communications;
    std::wstring userInformation;
    std::wstring language;
    bool privateDialog = false;
};

// Keeps no data of its own: what it is told goes into the ServiceScript, and what it answers comes
// from there or is a fixed value. A method with an empty body leaves no trace, so a test cannot
// tell from the script whether it was called.
class FakeServiceObject : public IDTMServiceObject {
public:
    // Stores a reference and not a copy, so the script has to live longer than this object; even
    // the destructor writes to it.
    explicit FakeServiceObject(ServiceScript& script) : m_script(script) {}
    ~FakeServiceObject() override { m_script.destroyed++; }

    // Both interface pointers lead to the same DTM object but to different bases of it, so each is
    // recorded under its own type and compared after a cast to that type.
    void Initialize(IDTMBaseCallback* callback, IDTMBaseCustomization* customization, HINSTANCE module,
                    CMessageDecoupler* decoupler) override;
    void Terminate() override { m_script.terminateCalls++; }
    void SetDeviceType(CDeviceType&) override {}
    void SetFdtVersion(LONG) override {}
    void SetContainer(IFdtContainer*) override {}
    void SetCommunication(IFdtCommunication* communication) override { m_script.communications.push_back(communication); }
    void SetSystemTag(const _bstr_t&) override {}
    void SetInformationXML(const _bstr_t&) override {}
    void SetUserInfo(const _bstr_t& text) override { m_script.userInformation = text.str(); }
    // The last language wins and is what GetLanguage returns. It stays as it was when the DTM
    // gives up a language before passing it on.
    void SetLanguage(const _bstr_t& language) override { m_script.language = language.str(); }
    _bstr_t GetXmlSchemaPath() override { return L""; }
    CPersistenceManager* GetPersistenceManager() override { return m_script.persistence; }
    CDTMParameterDocument* GetParameterDocument() override { return nullptr; }
    CFunctionManagerImpl* GetFunctionManager() override { return nullptr; }
    // The address of the script's machine, so a state forced by the test is at once the state the
    // DTM sees, without a call to SetState on this object.
    CDTMStateMachine* GetStateMachine() override { return &m_script.machine; }
    CUIManager* GetUIManager() override { return nullptr; }
    CUserInfo* GetUserInfo() override { return nullptr; }
    CDeviceType* GetDeviceType() override { return nullptr; }
    CFdtVersionExtenderBase* GetFdtVersionExtender() override { return nullptr; }
    IFdtChannelCollection* GetChannelCollection() override;
    void AddChannel(const _bstr_t&, IFdtChannel*) override {}
    void ClearChannelCollection() override {}
    IFdtChannel* CreateChannel(DWORD, CDTMBase*, IChannelCallHandler*, IChannelParameterHandler*, DWORD) override
    {
        return nullptr;
    }

    // IDTMNotification
    void SignalParameterChanged() override { Event(L"SignalParameterChanged"); }
    // The comma operator records the event first and then yields the answer, which is true
    // whatever was recorded.
    bool SignalSaveRequest() override { return Event(L"SignalSaveRequest"), true; }
    void SignalFunctionChanged() override { Event(L"SignalFunctionChanged"); }
    void SignalFunctionFinished(const _bstr_t&, bool) override { Event(L"SignalFunctionFinished"); }
    void SingalApplicationClosed(const _bstr_t&) override { Event(L"SingalApplicationClosed"); }
    void SignalPreparedToRelease() override { Event(L"SignalPreparedToRelease"); }
    void SignalScanResponse(const _bstr_t&, const _bstr_t&) override { Event(L"SignalScanResponse"); }
    void SignalError(const _bstr_t& message) override { Event(L"SignalError " + message.str()); }
    void SignalOnlineStateChanged(bool) override { Event(L"SignalOnlineStateChanged"); }
    void SignalPreparedToReleaseCommunication() override { Event(L"SignalPreparedToReleaseCommunication"); }
    void SignalProgress(const _bstr_t&, LONG, bool) override { Event(L"SignalProgress"); }
    void SignalUploadFinished(const _bstr_t&, bool) override { Event(L"SignalUploadFinished"); }
    void SignalDownloadFinished(const _bstr_t&, bool) override { Event(L"SignalDownloadFinished"); }
    void SignalPrint(LONG, bool) override { Event(L"SignalPrint"); }
    bool SignalAuditTrailTransaction(bool) override { return Event(L"SignalAuditTrailTransaction"), true; }
    void SignalAuditTrailEvent(const _bstr_t&) override { Event(L"SignalAuditTrailEvent"); }
    void SignalExplorerView1(const _bstr_t&, const _bstr_t&) override { Event(L"SignalExplorerView1"); }
    void SignalExplorerView2(const _bstr_t&, const _bstr_t&) override { Event(L"SignalExplorerView2"); }
    void SignalExplorerView3(const _bstr_t&, const _bstr_t&) override { Event(L"SignalExplorerView3"); }

    // IContainerServices and IFdtInterfaceAccess
    bool OpenActiveXRequest(const _bstr_t&) override { return false; }
    bool CloseActiveXRequest(const _bstr_t& invokeId, bool decoupled) override
    {
        // Records which value the caller gave for the flag, as a word at the end: "decoupled" for
        // true, "direct" for false. Without it the two kinds of request would look alike in the
        // events.
        Event(L"CloseActiveXRequest " + invokeId.str() + (decoupled ? L" decoupled" : L" direct"));
        return true;
    }
    bool LockDataSet() override { return false; }
    bool UnlockDataSet() override { return false; }
    IDtm* GetDTMForSystemTag(const _bstr_t&) override { return nullptr; }
    bool ReleaseDTMForSystemTag(const _bstr_t&) override { return false; }
    bool IsProtocolRequired(const _bstr_t&, const _bstr_t&) override { return false; }
    void GetLinkedDTMs(const _bstr_t&, const _bstr_t&, std::list<_bstr_t>&) override {}
    _bstr_t UserDialog(const _bstr_t&) override { return L""; }
    IFdtContainer* GetContainer() override { return nullptr; }
    void GetChildren(const _bstr_t&, std::list<_bstr_t>&) override {}
    void DeleteChild(const _bstr_t&, const _bstr_t&) override {}
    _bstr_t CreateChild(const _bstr_t&, const _bstr_t&) override { return L""; }
    IFdtCommunication* GetCommunication() override { return nullptr; }
    IDtmEvents* GetDtmEvents() override { return nullptr; }
    IDtmEvents2* GetDtmEvents2() override { return nullptr; }
    IDtmScanEvents* GetDtmScanEvents() override { return nullptr; }
    IDtmAuditTrailEvents* GetDtmAuditTrailEvents() override { return nullptr; }

    // IDTMStatus, as the service object keeps it over its state machine
    void SetState(LONG newState, bool force, const _bstr_t& text) override;
    void SetDataSetState(LONG) override {}
    void SetIsCommunicating(LONG) override {}
    void SetIsCommunicating(bool) override {}
    LONG GetState() override { return m_script.machine.GetState(); }
    // Stays 0 whatever SetDataSetState was given, because that method drops its argument.
    LONG GetDataSetState() override { return 0; }
    // Accepts any condition, so an outgoing call is not held back here whatever state the machine
    // is in.
    void VerifyOutgoingCondition(DWORD) override {}
    void VerifyCondition(DWORD condition) override;
    bool IsBusy() override { return m_script.busy; }
    void SetBusy(bool busy) override { m_script.busy = busy; }
    // A telltale text: if the DTM took the tag from its service object instead of from
    // Callback_GetTag, this sentence would turn up where a test expects "TT-101".
    _bstr_t GetTag() override { return L"not asked: the DTM class answers its own tag"; }
    _bstr_t GetSystemTag() override { return L""; }
    _bstr_t GetVersionInfo() override { return L"not asked"; }
    bool IsPrivateDialogEnabled() override { return m_script.privateDialog; }
    void CanOpenPrivateDialog(bool enabled) override { m_script.privateDialog = enabled; }
    LONG GetFdtVersion() override { return 0; }
    _bstr_t GetStatusText() override { return L""; }
    void SetStatusText(const _bstr_t&) override {}
    void SetIsModifiedInDevice(bool) override {}
    bool GetIsModifiedInDevice() override { return false; }
    _bstr_t GetLanguage() override { return m_script.language; }

private:
    // Appends without removing duplicates, so a notification sent twice shows up twice and fails
    // an exact comparison.
    void Event(const std::wstring& name) { m_script.events.push_back(name); }

    ServiceScript& m_script;
};

// How a hook of the device DTM double fails.
enum class Thrown { Nothing, BaseException, ComError, Text, StdException, Adapter, Other };

// An exception known only by the adapter interface. Its code, location and text are fixed, so a
// test can look for exactly these values in what was made of it.
class TestAdapterException : public IBaseExceptionAdapter {
public:
    WORD GetErrorCode() const override { return 560; }
    _bstr_t GetLocation() const override { return L"OtherModule::Work (./Other.cpp:7)"; }
    _bstr_t GetText() const override { return L"adapter detail"; }
};

// Must leave by an exception: returning from a [[noreturn]] function is undefined behaviour. The
// caller therefore decides beforehand whether the hook is to fail at all.
[[noreturn]] void Throw(Thrown kind);

// The test's view of the device DTM: its service object and decoupler, its hooks' answers and
// what the hooks were asked.
struct DeviceScript {
    ServiceScript* service = nullptr;  // null: no service object can be made
    // False makes the creation of the DTM fail before a service object is made, and window below
    // stays null.
    bool windowCreatable = true;
    CMessageDecoupler* decoupler = nullptr;  // the decoupler the DTM made, and its window
    // Not reset when the window is destroyed, so a test has to ask IsWindow as well as compare
    // with null.
    HWND window = nullptr;
    std::wstring tag = L"TT-101";
    // The name as passed to Hook, without the Callback_ prefix, for example "SetLanguage". Set it
    // together with failure, and before the object is created if the hook runs during creation.
    std::string failingHook;  // the hook that throws
    Thrown failure = Thrown::Nothing;
    CLSID classId{};
    bool setCommunicationAnswer = true;
    bool prepareToReleaseCommunicationAnswer = true;
    bool signalLater = false;
    bool releaseCommunicationAnswer = true;
    bool deviceTypeSupported = false;
    _variant_t item;

    // Shared by the callbacks that go through Hook and by the device methods of TestDeviceDTM, so
    // calls of both kinds stand in one order.
    std::vector<std::string> hooks;  // the hooks called, in order
    // Not parallel to hooks, since a hook without a text adds nothing here. After a creation hooks
    // holds "ConfigureLogger" and "SetLanguage", while this holds the single entry "1033".
    std::vector<std::wstring> hookTexts;  // the text argument of each hook that has one
    int destroyed = 0;
};

// A device DTM with only the DTM class's interfaces.
class TestDTM : public CDTMBase {
public:
    // Static because the object is made by CreateInstance, which has no parameter for a script.
    // The constructor dereferences it, so it must not be null at that moment.
    static DeviceScript* script;  // set by the test before it creates an object

    // Binds to the script that is current now. Pointing the static member elsewhere later does not
    // affect an object that already exists.
    TestDTM() : m_script(*script) {}
    // Runs before the destructor of CDTMBase, so the count goes up while the base part of the
    // object still exists.
    ~TestDTM() override { m_script.destroyed++; }

    bool CreateMessageDecoupler() override;
    // Takes the ServiceScript from the device script. With none there the creation fails, though
    // the decoupler's window has been made by then.
    IDTMServiceObject* CreateServiceObject() override;

    // Called during creation before the service object is made: an exception from here leaves a
    // window to clean up but no service object.
    void Callback_ConfigureLogger() override { Hook("ConfigureLogger"); }
    // As the device DTM does, the language it takes becomes the process's.
    void Callback_SetLanguage(const _bstr_t& language) override;
    // Does not go through Hook. The DTM reads its tag for log entries too, and recording that
    // would disturb the exact lists of hooks that tests compare.
    _bstr_t Callback_GetTag() override { return m_script.tag.c_str(); }
    // Hook runs first, so when it throws the version is not returned. The callbacks below that use
    // the comma operator work the same way.
    _bstr_t Callback_GetVersionInfo() override { return Hook("GetVersionInfo"), L"1.0.0.1"; }
    CLSID Callback_GetClassID() override { return Hook("GetClassID"), m_script.classId; }
    bool Callback_SetCommunication() override { return Hook("SetCommunication"), m_script.setCommunicationAnswer; }
    bool Callback_PrepareToReleaseCommunication(bool& signalLater) override;
    bool Callback_ReleaseCommunication() override
    {
        return Hook("ReleaseCommunication"), m_script.releaseCommunicationAnswer;
    }
    void Callback_GetItem(const _bstr_t& name, VARIANT& value) override;
    bool Callback_SetItem(const _bstr_t& name, const VARIANT& value) override;
    void Callback_OnChildParameterChanged(const _bstr_t& systemTag) override
    {
        Hook("OnChildParameterChanged", systemTag);
    }
    // Like the tag, this is answered without being recorded, so it cannot be made to fail through
    // failingHook.
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return m_script.deviceTypeSupported; }

protected:
    // Records the call under the given name and is where a scripted failure is thrown. Callbacks
    // call it before they answer, and those without a text rely on the default argument.
    void Hook(const char* name, const _bstr_t& text = _bstr_t());
    DeviceScript& m_script;
};

// A device DTM that also answers the device's own interfaces.
class TestDeviceDTM : public TestDTM {
public:
    // These methods have the signatures of the device's interfaces but are new in this class.
    // CDTMCoreT forwards to them when the device class has them; over plain TestDTM the same
    // interface calls give E_NOTIMPL. They leave their output arguments untouched.
    HRESULT CancelAction(BSTR, VARIANT_BOOL*) { return Answer("CancelAction"); }
    HRESULT DownloadRequest(BSTR, BSTR, VARIANT_BOOL*) { return Answer("DownloadRequest"); }
    HRESULT UploadRequest(BSTR, BSTR, VARIANT_BOOL*) { return Answer("UploadRequest"); }
    // The interface method is GetDocumentation; the device's counterpart has a leading underscore.
    // ManageEditSession below is paired in the same way, so the recorded names carry the
    // underscore too.
    HRESULT _GetDocumentation(BSTR, BSTR*) { return Answer("_GetDocumentation"); }
    HRESULT GetLayoutDescription(BSTR, LONG, BSTR*) { return Answer("GetLayoutDescription"); }
    HRESULT GetViewDataEx(BSTR, LONG, LONG, BSTR*) { return Answer("GetViewDataEx"); }
    HRESULT GetViewData(LONG, BSTR, BSTR*) { return Answer("GetViewData"); }
    HRESULT GetParameterDescription(LONG, LONG, LONG*, BSTR*) { return Answer("GetParameterDescription"); }
    HRESULT SetEngineeringValue(LONG, LONG, BSTR, BSTR*) { return Answer("SetEngineeringValue"); }
    HRESULT RequestParameterRead(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL*) { return Answer("RequestParameterRead"); }
    HRESULT RequestParameterWrite(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL*) { return Answer("RequestParameterWrite"); }
    HRESULT CancelParameterReads(BSTR, VARIANT_BOOL, VARIANT_BOOL*) { return Answer("CancelParameterReads"); }
    HRESULT CancelParameterWrites(BSTR, VARIANT_BOOL, VARIANT_BOOL*) { return Answer("CancelParameterWrites"); }
    HRESULT _ManageEditSession(LONG, LONG, BSTR, VARIANT_BOOL*) { return Answer("_ManageEditSession"); }
    HRESULT GetFunctionIdOfCall(BSTR, LONG*) { return Answer("GetFunctionIdOfCall"); }
    HRESULT GetControlLayoutDescription(BSTR, LONG, LONG, BSTR*) { return Answer("GetControlLayoutDescription"); }
    HRESULT ShowUserMessage(LONG, BSTR, BSTR) { return Answer("ShowUserMessage"); }
    HRESULT ShowUserQuestion(LONG, BSTR, BSTR, LONG, LONG, LONG*) { return Answer("ShowUserQuestion"); }
    HRESULT StartMethod(BSTR, BSTR, VARIANT_BOOL*) { return Answer("StartMethod"); }
    HRESULT CancelMethod(BSTR, VARIANT_BOOL*) { return Answer("CancelMethod"); }
    HRESULT SendMethodResponse(BSTR, VARIANT_BOOL*) { return Answer("SendMethodResponse"); }
    HRESULT GetObserveUIParams(BSTR*) { return Answer("GetObserveUIParams"); }

    // Each device method answers its own HRESULT, so that the test sees which one answered.
    static HRESULT AnswerOf(const std::string& method);

private:
    // Writes to the list directly and not through Hook, so failingHook has no effect on the device
    // methods.
    HRESULT Answer(const char* method)
    {
        m_script.hooks.push_back(method);
        return AnswerOf(method);
    }
};
