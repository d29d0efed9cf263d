/*
 * Creates a COM control from its class, activates it inside a parent window and then hands it its
 * function and the DTM through Init. The constructor runs these steps in that order and throws
 * ControlNotPlaced when creation or activation fails, while a refused Init is only recorded.
 * Afterwards the control goes through Release, which asks it first, or through the destructor,
 * which doesn't ask; both end in Close.
 */
#include "frame/gui/HostedControl.h"

#include <algorithm>

#include "frame/FrameError.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"

namespace frame {

namespace {

void Check(ControlNotPlaced::Step step, HRESULT hr, const std::string& what)
{
    try {
        ThrowIfFailed(hr, what);
    } catch (const FrameError& e) {
        // Skipping `what` and the two characters ": " leaves the cause: with a `what` of 3
        // characters, "abc: denied" is cut at 5 and gives "denied". The min keeps substr from
        // throwing on a shorter text.
        const std::string whole = e.what();  // "what: cause"
        throw ControlNotPlaced(step, hr, whole, whole.substr(std::min(whole.size(), what.size() + 2)));
    }
}

}  // namespace

HostedControl::HostedControl(const CLSID& classId, HWND parent, const RECT& position, const std::wstring& invokeId,
                             const std::wstring& functionCall, IDtm* dtm)
    : invokeId_(invokeId)
{
    Check(ControlNotPlaced::Step::Create, CoCreateInstance(classId, object_), "the control cannot be created");
    Check(ControlNotPlaced::Step::NotAControl, object_.As(control_), "the control offers no IDtmActiveXControl");
    // A control without in-place activation cannot be placed and is not kept half made.
    HRESULT hr = object_.As(inPlace_);
    if (SUCCEEDED(hr)) hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &position);
    if (FAILED(hr)) {
        // The destructor doesn't run when a constructor throws, so the control must be closed
        // here.
        Close();
        Check(ControlNotPlaced::Step::Activate, hr, "the control cannot be activated in the frame's window");
    }
    VARIANT_BOOL result = VARIANT_FALSE;
    hr = control_->Init(_bstr_t(invokeId.c_str()), _bstr_t(functionCall.c_str()), dtm, &result);
    initialised_ = SUCCEEDED(hr) && result == VARIANT_TRUE;
}

HostedControl::~HostedControl() { Close(); }

HWND HostedControl::Window() const
{
    HWND window = nullptr;
    if (!inPlace_ || FAILED(inPlace_->GetWindow(&window))) return nullptr;
    return window;
}

void HostedControl::Place(const RECT& position)
{
    if (inPlace_) inPlace_->SetObjectRects(&position, &position);
}

bool HostedControl::Release()
{
    if (!control_) return true;
    // The answer stays no unless the control says yes.
    VARIANT_BOOL result = VARIANT_FALSE;
    if (FAILED(control_->PrepareToRelease(&result)) || result != VARIANT_TRUE) return false;
    Close();
    return true;
}

void HostedControl::Close()
{
    // After a successful Release the destructor comes here again and finds object_ null, so the
    // control is closed once.
    if (object_) object_->Close(OLECLOSE_NOSAVE);
    control_ = nullptr;
    inPlace_ = nullptr;
    object_ = nullptr;
}

}  // namespace frame
