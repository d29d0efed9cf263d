/*
 * Plays the DTM's side of a frame's calls in tests: it records the calls it gets in `calls` and
 * answers as the test's switches tell it. Calls with a yes-or-no result go through Answer, which
 * looks into `fail` and `refuse`. Release signals and late questions are posted to a message-only
 * window, so they reach the frame's container only when the message loop runs. Environment has to
 * come first for that, as it stores the container and system tag the events use. The data set is
 * the byte vector `stream`, filled by Load, extended by dialog answers and release, and written
 * out by Save.
 */
#include "tests/frame/FakeDtm.h"

#include "platform/com/Bstr.h"

namespace frametest {

namespace {
constexpr UINT kSignalRelease = WM_APP + 1;
constexpr UINT kSignalReleaseCommunication = WM_APP + 2;
constexpr UINT kAskLater = WM_APP + 3;
constexpr wchar_t kClass[] = L"QuillonFrameTestFakeDtm";
// The stream a DTM that saves what it cannot load gives, and refuses to load.
const frame::ByteVector kUnloadable{'u', 'n', 'l', 'o', 'a', 'd', 'a', 'b', 'l', 'e'};

// The static local registers the class once per process, however many fakes a test makes; a second
// registration under the same name would fail.
void RegisterWindowClass()
{
    static const bool registered = [] {
        WNDCLASSW wc;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcW(h, m, w, l); };
        wc.lpszClassName = kClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}
}  // namespace

FakeDtm::FakeDtm()
{
    RegisterWindowClass();
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // The object is stored before its window procedure is installed, so WindowProc finds it from
    // its first message on.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FakeDtm::WindowProc));
}

FakeDtm::~FakeDtm()
{
    if (window_) DestroyWindow(window_);
}

LRESULT FakeDtm::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<FakeDtm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == kAskLater) {
        self->Ask();
        // Gives back the reference Config took before posting. It may be the last one, so self is
        // not touched afterwards.
        self->Release();
        return 0;
    }
    if (!self || (message != kSignalRelease && message != kSignalReleaseCommunication))
        return DefWindowProcW(hwnd, message, wParam, lParam);
    ComPtr<IDtmEvents> events;
    if (self->container_ && SUCCEEDED(self->container_.As(events))) {
        if (message == kSignalRelease) events->OnPreparedToRelease(_bstr_t(self->systemTag_));
        else events->OnPreparedToReleaseCommunication(_bstr_t(self->systemTag_));
    }
    // With the container dropped, a later Ask or refusal finds no frame to call.
    if (message == kSignalRelease) self->container_ = nullptr;
    return 0;
}

// Records the call first, even when result is null. An entry in `fail` wins over one in `refuse`:
// it returns its HRESULT, while a refusal returns S_OK with VARIANT_FALSE. With refuse["Config"] =
// L"busy" the frame also gets OnErrorMessage "busy"; an empty text refuses silently.
HRESULT FakeDtm::Answer(const std::string& call, VARIANT_BOOL* result)
{
    calls.push_back(call);
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    if (auto it = fail.find(call); it != fail.end()) return it->second;
    if (auto it = refuse.find(call); it != refuse.end()) {
        ComPtr<IDtmEvents> events;
        if (!it->second.empty() && container_ && SUCCEEDED(container_.As(events)))
            events->OnErrorMessage(_bstr_t(systemTag_), _bstr_t(it->second));
        return S_OK;
    }
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeDtm::Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    // Stored before answering, so that a refusal of this very call can already send its text
    // through the container.
    systemTag_ = _bstr_t(systemTag, true).str();
    container_ = container;
    return Answer("Environment", result);
}

HRESULT FakeDtm::InitNew(BSTR, VARIANT_BOOL* result)
{
    // A DTM that has loaded its data set turns down a fresh start, without an error message.
    if (loaded) refuse["InitNew"] = L"";
    return Answer("InitNew", result);
}
HRESULT FakeDtm::Config(BSTR, VARIANT_BOOL* result)
{
    while (hangsInConfig) Sleep(1000);
    if (asksAfterConfig) {
        // The reference keeps the object alive until the posted message is handled, by which time
        // Config has returned.
        AddRef();
        PostMessageW(window_, kAskLater, 0, 0);
    } else {
        Ask();
    }
    return Answer("Config", result);
}

void FakeDtm::Ask()
{
    ComPtr<IFdtDialog> dialog;
    ComPtr<IDtmEvents> events;
    if (asksDuringProgress && container_ && SUCCEEDED(container_.As(events)))
        events->OnProgress(_bstr_t(systemTag_), _bstr_t(L"Configuring"), 40, VARIANT_TRUE);
    if (!askOnConfig.empty() && container_ && SUCCEEDED(container_.As(dialog))) {
        _bstr_t answer;
        if (SUCCEEDED(dialog->UserDialog(_bstr_t(systemTag_), _bstr_t(askOnConfig), answer.GetAddress()))) {
            // The pressed button goes into the data set, so that a saved project shows it.
            const std::wstring text = answer.str();
            const std::size_t at = text.find(L"resultMessage=\"");
            // The searched text is 15 characters long. Found at 10 in an answer with
            // resultMessage="ok", the value starts at 25 and its closing quote is at 27, so 27 -
            // 10 - 15 = 2 characters are taken and "|ok" joins the stream.
            dialogAnswer = at == std::wstring::npos ? L"" : text.substr(at + 15, text.find(L'"', at + 15) - at - 15);
            const std::string bytes = "|" + WideToUtf8(dialogAnswer);
            stream.insert(stream.end(), bytes.begin(), bytes.end());
        }
    }
}
HRESULT FakeDtm::SetCommunication(IFdtCommunication*, VARIANT_BOOL* result)
{
    return Answer("SetCommunication", result);
}

HRESULT FakeDtm::PrepareToRelease(VARIANT_BOOL* result)
{
    // Has to run before released_ is set: Save fails from then on, so a frame that saves from
    // within SaveRequest would get E_FAIL.
    if (savesOnRelease && container_) {
        const std::string bytes = "|released";
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        VARIANT_BOOL granted = VARIANT_FALSE;
        container_->SaveRequest(_bstr_t(systemTag_), &granted);
    }
    released_ = true;
    HRESULT hr = Answer("PrepareToRelease", result);
    // Posted only when the release was granted; the frame sees the call return before
    // OnPreparedToRelease arrives.
    if (signalsRelease && *result == VARIANT_TRUE) PostMessageW(window_, kSignalRelease, 0, 0);
    return hr;
}

HRESULT FakeDtm::PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    // Leaves released_ alone, so the data set can still be saved once communication is being let
    // go.
    HRESULT hr = Answer("PrepareToReleaseCommunication", result);
    if (signalsRelease && *result == VARIANT_TRUE) PostMessageW(window_, kSignalReleaseCommunication, 0, 0);
    return hr;
}

HRESULT FakeDtm::ReleaseCommunication(VARIANT_BOOL* result) { return Answer("ReleaseCommunication", result); }
HRESULT FakeDtm::PrepareToDelete(VARIANT_BOOL* result) { return Answer("PrepareToDelete", result); }
HRESULT FakeDtm::SetLanguage(LONG, VARIANT_BOOL* result) { return Answer("SetLanguage", result); }

// Does not pass through Answer, so entries in `fail` and `refuse` have no effect here; the same
// holds for GetInformation.
HRESULT FakeDtm::GetFunctions(BSTR, BSTR* functions)
{
    calls.push_back("GetFunctions");
    *functions = SysAllocString(L"<FDT/>");
    return S_OK;
}

HRESULT FakeDtm::InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* result)
{
    return Answer("InvokeFunctionRequest", result);
}

HRESULT FakeDtm::PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL* result)
{
    return Answer("PrivateDialogEnabled", result);
}

HRESULT FakeDtm::GetInformation(BSTR* information)
{
    calls.push_back("GetInformation");
    *information = SysAllocString(this->information.c_str());
    return S_OK;
}

HRESULT FakeDtm::GetClassID(CLSID* classId)
{
    *classId = GUID_NULL;
    return S_OK;
}

HRESULT FakeDtm::Load(IStream* stream)
{
    calls.push_back("Load");
    if (auto it = fail.find("Load"); it != fail.end()) return it->second;
    this->stream = frame::ReadToEnd(stream, 1 << 20);
    // The bytes are already kept at this point, but `loaded` stays false, so InitNew is not
    // refused after this failure.
    if (this->stream == kUnloadable) return E_FAIL;
    loaded = true;
    return S_OK;
}

HRESULT FakeDtm::Save(IStream* stream, BOOL)
{
    calls.push_back("Save");
    if (released_) return E_FAIL;
    while (hangsInSave) Sleep(1000);
    // With savesUnloadable the save succeeds and the trouble shows only later, when Load meets
    // these bytes and returns E_FAIL.
    frame::WriteAll(stream, savesUnloadable ? kUnloadable : this->stream);
    return S_OK;
}

HRESULT FakeDtm::InitNew()
{
    // Recorded under a name of its own, so a test can tell it from the InitNew that takes a
    // result.
    calls.push_back("InitNew(stream)");
    return S_OK;
}

}  // namespace frametest
