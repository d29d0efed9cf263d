// A control library for the frame window's tests: an in-process server whose one class stands in
// for a DTM's user-interface control (in-place activation over a plain window of the layer, and
// the FDT control interface), and records what the frame calls.
#include "platform/com/Com.h"
#include "platform/com/InprocServer.h"
#include "platform/com/OleInPlace.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/ui/Buttons.h"
#include "platform/win32/Library.h"
#include "tests/frame/gui/TestControlApi.h"

namespace {

using frametest::TestControlRecord;

// One record for the whole library, made at first use and shared by all its controls: the calls of
// several controls line up in one list, while window, parent and DTM are those of the latest call.
// Nothing here clears it, so a test that wants a fresh start has to reset it itself.
TestControlRecord& Record()
{
    static TestControlRecord record;
    return record;
}

// The window lives from DoVerb to Close and the DTM is held from Init to a granted
// PrepareToRelease; the two spans are independent. Methods that answer E_NOTIMPL leave no trace in
// the record.
class TestControl : public ComObject<TestControl, IOleObject, IOleInPlaceObject, IDtmActiveXControl> {
public:
    // Paired with the destructor, so a count above 0 after the window has closed shows that
    // somebody still holds a reference.
    TestControl() { ++Record().alive; }
    ~TestControl() override { --Record().alive; }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
    HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT SetHostNames(const wchar_t*, const wchar_t*) override { return S_OK; }
    HRESULT Close(DWORD) override
    {
        Record().calls.push_back("Close");
        if (window_) DestroyWindow(window_);
        // Cleared in both places, so a second Close is recorded but destroys nothing.
        window_ = Record().window = nullptr;
        return S_OK;
    }
    HRESULT SetMoniker(DWORD, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IUnknown*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT position) override
    {
        // Recorded before the arguments are checked, so a refused call shows too. The verb's
        // number goes into the record only; it does not change what happens.
        Record().calls.push_back("DoVerb(" + std::to_string(verb) + ")");
        if (!position || !parent) return E_INVALIDARG;
        Record().parent = parent;
        Record().position = *position;
        // The rectangle holds edges, the call wants sizes: left 10 and right 210 make a width of
        // 200. As a child window it is placed relative to the parent.
        window_ = CreateWindowExW(0, WC_STATIC, L"Test control", WS_CHILD | WS_VISIBLE, position->left, position->top,
                                  position->right - position->left, position->bottom - position->top, parent, nullptr,
                                  nullptr, nullptr);
        Record().window = window_;
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT EnumVerbs(IUnknown**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override
    {
        if (!clsid) return E_POINTER;
        *clsid = frametest::CLSID_TestControl;
        return S_OK;
    }
    HRESULT GetUserType(DWORD, wchar_t**) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }

    // IOleInPlaceObject
    HRESULT GetWindow(HWND* window) override
    {
        if (!window) return E_POINTER;
        *window = window_;
        // Before DoVerb and after Close the caller gets a null handle along with E_FAIL.
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override { return S_OK; }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT position, LPCRECT) override
    {
        // Refused before anything is recorded, so `placed` has one rectangle for each
        // "SetObjectRects" in the calls. The second rectangle, the clipping one, is ignored.
        if (!position) return E_POINTER;
        Record().calls.push_back("SetObjectRects");
        Record().placed.push_back(*position);
        MoveWindow(window_, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    // IDtmActiveXControl: as a DTM's control, it holds the DTM from Init until it lets go.
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override
    {
        Record().calls.push_back("Init");
        Record().invokeId = BstrText(invokeId);
        Record().functionCall = BstrText(functionCall);
        Record().dtm = dtm;
        // This member is what holds the DTM; the record has a plain pointer, which stays set after
        // the release and is no proof that the DTM still exists.
        dtm_ = dtm;
        // Runs once the arguments are recorded and before the answer is formed, so it sees them
        // and can still change refuseInit.
        if (Record().duringInit) Record().duringInit();
        // The refusal travels in the result, not in the HRESULT: a null DTM or refuseInit gives
        // VARIANT_FALSE with S_OK.
        if (result) *result = dtm && !Record().refuseInit ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        Record().calls.push_back("PrepareToRelease");
        if (!result) return E_POINTER;
        // Runs before refuseRelease is read, so a question answered in here can decide the
        // outcome.
        if (Record().duringRelease) Record().duringRelease();
        *result = Record().refuseRelease ? VARIANT_FALSE : VARIANT_TRUE;
        // A refused release keeps the DTM, as the control stays in use and may be asked again.
        if (*result == VARIANT_TRUE) dtm_ = nullptr;
        return S_OK;
    }

private:
    HWND window_ = nullptr;
    ComPtr<IDtm> dtm_;
};

ClassRegistration Registration()
{
    return SingleClassRegistration(frametest::CLSID_TestControl, L"Frame test control", frametest::kTestControlProgId,
                                   reinterpret_cast<const void*>(&Registration));
}

}  // namespace

// The class is served under the same CLSID that Registration enters and GetUserClassID reports;
// the three have to stay equal.
QUILLON_INPROC_SERVER(TestControl, frametest::CLSID_TestControl, Registration)

extern "C" __attribute__((visibility("default"))) TestControlRecord* QuillonTestControlRecord() { return &Record(); }
