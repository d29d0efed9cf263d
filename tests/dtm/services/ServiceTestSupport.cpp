/*
 * Turns what the service object does to its surroundings into plain strings that tests compare as
 * whole vectors. A frame call that goes through Tell is recorded, then runs the test's hook, then
 * gets its scripted HRESULT; Ask adds the scripted flag. The fixture joins a recording service
 * object to the device double, and Connect hands it the frame when a test needs one.
 */
#include "tests/dtm/services/ServiceTestSupport.h"

#include "dtm/services/Ravelin/ChannelDictionary.h"

namespace servicetest {

// The length comes from SysStringLen, so a text with embedded zero characters is kept whole.
std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : L"<null>"; }

// VARIANT_TRUE is recorded as "-1" and VARIANT_FALSE as "0"; a wrongly passed 1 stays visible as
// "1".
std::wstring FakeFrame::Flag(VARIANT_BOOL value) { return std::to_wstring(value); }

HRESULT FakeFrame::QueryInterface(REFIID riid, void** object)
{
    // Scripted failures go first: an interface listed in both sets answers its HRESULT, not
    // E_NOINTERFACE.
    if (const auto failure = queryFailures.find(riid); failure != queryFailures.end()) {
        if (object) *object = nullptr;
        return failure->second;
    }
    if (missing.count(riid)) {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(riid, object);
}

void* FakeFrame::QueryExtraInterface(REFIID riid)
{
    // Each base has its own address within the object, and the result is an untyped pointer, so
    // the cast must name the exact interface.
    if (riid == IDispatch::iid) return static_cast<IFdtContainer*>(this);
    if (riid == IDtmEvents::iid) return static_cast<IDtmEvents*>(this);
    if (riid == IDtmEvents2::iid) return static_cast<IDtmEvents2*>(this);
    // A separate part, because IDtmEvents has an OnScanResponse of the same signature; a single
    // override would serve both and the record could not tell them apart.
    if (riid == IDtmScanEvents::iid) return static_cast<IDtmScanEvents*>(&scanEvents_);
    if (riid == IDtmAuditTrailEvents::iid) return static_cast<IDtmAuditTrailEvents*>(this);
    if (riid == IFdtActiveX::iid) return static_cast<IFdtActiveX*>(this);
    if (riid == IFdtDialog::iid) return static_cast<IFdtDialog*>(this);
    if (riid == IFdtTopology::iid) return static_cast<IFdtTopology*>(this);
    if (riid == IExplorerView::iid) return static_cast<IExplorerView*>(this);
    return nullptr;
}

// The parenthesis is part of the comparison: "OnPreparedToRelease" does not find
// "OnPreparedToReleaseCommunication(...)".
std::vector<std::wstring> FakeFrame::CallsOf(const std::wstring& method) const
{
    std::vector<std::wstring> found;
    for (const std::wstring& call : calls)
        if (call.compare(0, method.size() + 1, method + L"(") == 0) found.push_back(call);
    return found;
}

// Recorded directly and not through Tell, so onCall does not run here.
HRESULT FakeFrame::GetXMLSchemaPath(BSTR* path)
{
    calls.push_back(L"GetXMLSchemaPath()");
    const HRESULT hr = Result(L"GetXMLSchemaPath");
    *path = SUCCEEDED(hr) ? SysAllocString(schemaPath.c_str()) : nullptr;
    return hr;
}

HRESULT FakeFrame::OnProgress(BSTR systemTag, BSTR title, LONG percent, VARIANT_BOOL show)
{
    return Tell(L"OnProgress", {systemTag, title, std::to_wstring(percent), Flag(show)});
}

HRESULT FakeFrame::UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer)
{
    const HRESULT hr = Tell(L"UserDialog", {systemTag, userMessage});
    *answer = SysAllocString(dialogAnswer.c_str());
    return hr;
}

HRESULT FakeFrame::GetChildren(BSTR parentSystemTag, BSTR channelPath, BSTR* children)
{
    const HRESULT hr = Tell(L"GetChildren", {parentSystemTag, channelPath});
    *children = SUCCEEDED(hr) ? SysAllocString(childrenAnswer.c_str()) : nullptr;
    return hr;
}

HRESULT FakeFrame::CreateChild(BSTR childDescription, BSTR channelPath, BSTR* child)
{
    const HRESULT hr = Tell(L"CreateChild", {childDescription, channelPath});
    *child = SUCCEEDED(hr) ? SysAllocString(createdChild.c_str()) : nullptr;
    return hr;
}

HRESULT FakeFrame::GetDtmForSystemTag(BSTR systemTag, IDtm** dtm)
{
    const HRESULT hr = Tell(L"GetDtmForSystemTag", {systemTag});
    *dtm = SUCCEEDED(hr) ? lentDtm : nullptr;
    // The caller gets a reference of its own. lentDtm itself is a plain pointer, so the test has
    // to keep that object alive.
    if (*dtm) (*dtm)->AddRef();
    return hr;
}

// A null title, 50 percent and a true flag for tag "A" give "OnProgress(A,<null>,50,-1)". The
// result is looked up after the hook, so the hook can still script the answer to this very call.
HRESULT FakeFrame::Tell(const std::wstring& method, std::initializer_list<Arg> arguments)
{
    std::wstring call = method + L"(";
    bool first = true;
    for (const Arg& argument : arguments) {
        if (!first) call += L",";
        call += argument.value;
        first = false;
    }
    calls.push_back(call + L")");
    if (onCall) onCall(std::wstring(calls.back()));  // a copy: the frame's work may record more calls
    return Result(method);
}

// The flag is written even when the scripted HRESULT is a failure; the two are scripted
// independently under the same name.
HRESULT FakeFrame::Ask(const std::wstring& method, VARIANT_BOOL* answer, std::initializer_list<Arg> arguments)
{
    const HRESULT hr = Tell(method, arguments);
    const auto scripted = answers.find(method);
    *answer = scripted == answers.end() ? VARIANT_TRUE : scripted->second;
    return hr;
}

HRESULT FakeFrame::Result(const std::wstring& method) const
{
    const auto scripted = results.find(method);
    return scripted == results.end() ? S_OK : scripted->second;
}

// The base class is not called, so the notice ends in the record.
void RecordingServiceObject::NotifyAll(LONG notificationId, const _bstr_t& text)
{
    notices.push_back(std::to_wstring(notificationId) + L":" + text.str());
}

void RecordingServiceObject::Notify(const _bstr_t& controlKey, LONG notificationId, const _bstr_t& text)
{
    notices.push_back(controlKey.str() + L"/" + std::to_wstring(notificationId) + L":" + text.str());
}

IFdtChannelCollection* TestDeviceDTM::OnCreateChannelCollection()
{
    if (!channelsCreatable) return CDTMBase::OnCreateChannelCollection();
    // Starts as null, so a creation that sets nothing returns no collection.
    IFdtChannelCollection* collection = nullptr;
    CChannelDictionary::CreateInstance(&collection);
    return collection;
}

void ServiceObjectTest::SetUp()
{
    frame = Make<FakeFrame>();
    service = std::make_unique<RecordingServiceObject>();
    // The one device double fills both of the first two roles.
    service->Initialize(&device, &device, nullptr, nullptr);
    // Drops what the set-up logged, so tests see just their own entries.
    log.Clear();
}

void ServiceObjectTest::TearDown()
{
    // The service ends before the frame reference goes, since it may still use its container. A
    // test may have reset it already.
    if (service) service->Terminate();
    service.reset();
    frame = nullptr;
}

void ServiceObjectTest::Connect(const wchar_t* systemTag)
{
    service->SetSystemTag(systemTag);
    service->SetContainer(frame);
    // Forgets the calls made while connecting; what is recorded afterwards comes from the test's
    // own steps.
    frame->calls.clear();
}

std::vector<LogEntry> ServiceObjectTest::ErrorsNamed(const std::wstring& description) const
{
    // The qualification is needed: inside the class the member's name hides the free function.
    return servicetest::ErrorsNamed(log, description);
}

std::vector<LogEntry> ErrorsNamed(const LogRecorder& log, const std::wstring& description)
{
    std::vector<LogEntry> found;
    // The description has to match in full; a part of it is not enough.
    for (const LogEntry& entry : log.EntriesAt(1))
        if (entry.description == description) found.push_back(entry);
    return found;
}

}  // namespace servicetest
