// Doubles around the service object: a scripted frame container that records every call it
// receives, a service object that records its notices to the controls, and a device DTM whose
// hooks the service object asks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dtm/core/DTMBase.h"
#include "dtm/services/DTMBaseImpl.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/Fdt.h"
#include "tests/dtm/core/LogRecorder.h"
#include "tests/platform/win32/ThreadTestSupport.h"

namespace servicetest {

// A new object of a COM class of the test, with one reference.
template <class T>
ComPtr<T> Make()
{
    return ComPtr<T>(new T());
}

// The level-1 entries of the log whose description is the text.
std::vector<LogEntry> ErrorsNamed(const LogRecorder& log, const std::wstring& description);

// Text of a BSTR for the records: "<null>" for a null one.
std::wstring Text(BSTR text);

// One recorded argument: a text as Text writes it, or a value already written.
struct Arg {
    Arg(BSTR text) : value(Text(text)) {}
    Arg(std::wstring written) : value(std::move(written)) {}
    std::wstring value;
};

// The frame's container with every service a frame may offer. Each call is recorded as
// "Method(argument,...)" (a null text as "<null>"); each method answers the HRESULT scripted
// under its name (S_OK when none is) and, where it has an out flag, the scripted flag
// (VARIANT_TRUE when none is). Interfaces listed in `missing` are not offered; a query for an
// interface listed in `queryFailures` fails with that HRESULT.
class FakeFrame : public ComObject<FakeFrame, IFdtContainer>,
                  public IDtmEvents,
                  public IDtmEvents2,
                  public IDtmAuditTrailEvents,
                  public IFdtActiveX,
                  public IFdtDialog,
                  public IFdtTopology,
                  public IExplorerView {
public:
    std::vector<std::wstring> calls;
    std::map<std::wstring, HRESULT> results;
    std::map<std::wstring, VARIANT_BOOL> answers;
    std::set<IID> missing;
    std::map<IID, HRESULT> queryFailures;
    std::wstring schemaPath = L"/frame/schemas";
    std::wstring dialogAnswer = L"<answer/>";
    IDtm* lentDtm = nullptr;
    // The answers of the topology: the children document and the created child's text.
    std::wstring childrenAnswer = L"<FDT><DtmSystemTagList/></FDT>";
    std::wstring createdChild = L"CHILD-1";
    // Runs in each call, after it is recorded: what the frame does while it serves the call.
    std::function<void(const std::wstring& call)> onCall;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    void* QueryExtraInterface(REFIID riid);
    ULONG AddRef() override { return ComObject::AddRef(); }
    ULONG Release() override { return ComObject::Release(); }

    // The calls whose text starts with the method's name.
    std::vector<std::wstring> CallsOf(const std::wstring& method) const;

    // IFdtContainer
    HRESULT GetXMLSchemaPath(BSTR* path) override;
    HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* result) override { return Ask(L"LockDataSet", result, {systemTag}); }
    HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result) override
    {
        return Ask(L"UnlockDataSet", result, {systemTag});
    }
    HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* result) override { return Ask(L"SaveRequest", result, {systemTag}); }
    // IDtmEvents
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameter) override
    {
        return Tell(L"OnParameterChanged", {systemTag, parameter});
    }
    HRESULT OnErrorMessage(BSTR systemTag, BSTR message) override { return Tell(L"OnErrorMessage", {systemTag, message}); }
    HRESULT OnProgress(BSTR systemTag, BSTR title, LONG percent, VARIANT_BOOL show) override;
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return Tell(L"OnUploadFinished", {invokeId, Flag(success)});
    }
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return Tell(L"OnDownloadFinished", {invokeId, Flag(success)});
    }
    HRESULT OnApplicationClosed(BSTR invokeId) override { return Tell(L"OnApplicationClosed", {invokeId}); }
    HRESULT OnFunctionChanged(BSTR systemTag) override { return Tell(L"OnFunctionChanged", {systemTag}); }
    HRESULT OnPrint(BSTR systemTag, BSTR functionCall) override { return Tell(L"OnPrint", {systemTag, functionCall}); }
    HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override
    {
        return Tell(L"OnOnlineStateChanged", {systemTag, Flag(online)});
    }
    HRESULT OnPreparedToRelease(BSTR systemTag) override { return Tell(L"OnPreparedToRelease", {systemTag}); }
    HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) override
    {
        return Tell(L"OnPreparedToReleaseCommunication", {systemTag});
    }
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return Tell(L"OnInvokedFunctionFinished", {invokeId, Flag(success)});
    }
    HRESULT OnScanResponse(BSTR invokeId, BSTR response) override { return Tell(L"OnScanResponse", {invokeId, response}); }
    // IDtmEvents2
    HRESULT OnStateChanged(BSTR systemTag, BSTR stateTransition) override
    {
        return Tell(L"OnStateChanged", {systemTag, stateTransition});
    }
    // IDtmAuditTrailEvents
    HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) override
    {
        return Ask(L"OnStartTransaction", result, {systemTag});
    }
    HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent) override
    {
        return Tell(L"OnAuditTrailEvent", {systemTag, auditTrailEvent});
    }
    HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) override
    {
        return Ask(L"OnEndTransaction", result, {systemTag});
    }
    // IFdtActiveX
    HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override
    {
        return Ask(L"OpenActiveXControlRequest", result, {systemTag, functionCall});
    }
    HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) override
    {
        return Ask(L"CloseActiveXControlRequest", result, {invokeId});
    }
    // IFdtDialog
    HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) override;
    // IFdtTopology
    HRESULT GetChildren(BSTR parentSystemTag, BSTR channelPath, BSTR* children) override;
    HRESULT CreateChild(BSTR childDescription, BSTR channelPath, BSTR* child) override;
    HRESULT DeleteChild(BSTR child, BSTR channelPath, VARIANT_BOOL* result) override
    {
        return Ask(L"DeleteChild", result, {child, channelPath});
    }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT GetDtmForSystemTag(BSTR systemTag, IDtm** dtm) override;
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* result) override
    {
        return Ask(L"ReleaseDtmForSystemTag", result, {systemTag});
    }
    // IExplorerView
    HRESULT Notify1(BSTR first, BSTR second) override { return Tell(L"Notify1", {first, second}); }
    HRESULT Notify2(BSTR first, BSTR second) override { return Tell(L"Notify2", {first, second}); }
    HRESULT Notify3(BSTR first, BSTR second) override { return Tell(L"Notify3", {first, second}); }
    HRESULT Notify4(BSTR first, BSTR second) override { return Tell(L"Notify4", {first, second}); }

    static std::wstring Flag(VARIANT_BOOL value);

private:
    // IDtmScanEvents, whose OnScanResponse is recorded as "ScanEvents.OnScanResponse".
    class ScanEventsPart : public IDtmScanEvents {
    public:
        explicit ScanEventsPart(FakeFrame& outer) : outer_(outer) {}
        HRESULT QueryInterface(REFIID riid, void** object) override { return outer_.QueryInterface(riid, object); }
        ULONG AddRef() override { return outer_.AddRef(); }
        ULONG Release() override { return outer_.Release(); }
        HRESULT OnScanResponse(BSTR invokeId, BSTR response) override
        {
            return outer_.Tell(L"ScanEvents.OnScanResponse", {invokeId, response});
        }

    private:
        FakeFrame& outer_;
    };

    HRESULT Tell(const std::wstring& method, std::initializer_list<Arg> arguments);
    HRESULT Ask(const std::wstring& method, VARIANT_BOOL* answer, std::initializer_list<Arg> arguments);
    HRESULT Result(const std::wstring& method) const;

    ScanEventsPart scanEvents_{*this};
};

// A service object whose notices to the controls and marks of changed data are recorded.
class RecordingServiceObject : public CDTMBaseImpl {
public:
    std::vector<std::wstring> notices;  // "id:text" for every control, "key/id:text" for one
    int dataChanges = 0;
    LONG fdtVersion = 0;

    void NotifyAll(LONG notificationId, const _bstr_t& text) override;
    void Notify(const _bstr_t& controlKey, LONG notificationId, const _bstr_t& text) override;
    LONG GetFdtVersion() override { return fdtVersion; }

protected:
    void MarkPersistentDataChanged() override { ++dataChanges; }
};

// The device DTM as the service object sees it: its tag and version, and the channel collection
// its customization makes (a channel dictionary of its own, or none).
class TestDeviceDTM : public CDTMBase {
public:
    std::wstring tag = L"TT-101";
    bool channelsCreatable = true;

    _bstr_t Callback_GetTag() override { return tag.c_str(); }
    _bstr_t Callback_GetVersionInfo() override { return L"1.2.3.4"; }
    IFdtChannelCollection* OnCreateChannelCollection() override;
    // Never initialised as a DTM object: the service object under test is made by the test.
    IDTMServiceObject* CreateServiceObject() override { return nullptr; }
};

// The test thread as the DTM object's apartment, a frame container registered with a service
// object that is initialised with a device DTM, and the log entries written meanwhile.
class ServiceObjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands the frame to the service object as IDtm::Environment does.
    void Connect(const wchar_t* systemTag = L"PLANT/TT-101");
    std::vector<std::wstring> Calls() const { return frame->calls; }
    // The level-1 entries whose description is the text.
    std::vector<LogEntry> ErrorsNamed(const std::wstring& description) const;

    quillon::test::ApartmentScope apartment;
    LogRecorder log;
    TestDeviceDTM device;
    ComPtr<FakeFrame> frame;
    std::unique_ptr<RecordingServiceObject> service;
};

}  // namespace servicetest
