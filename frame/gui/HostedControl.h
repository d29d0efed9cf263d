// One DTM user-interface control placed into a window of the frame, the way FDT frames host
// them: created through the class registry, activated in place in the frame's window at a
// rectangle, then given its function with IDtmActiveXControl::Init. It goes only when it agrees
// (IDtmActiveXControl::PrepareToRelease), and then through IOleObject::Close.
#pragma once

#include <string>
#include <utility>

#include "frame/FrameError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OleInPlace.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"

namespace frame {

// Why a control could not be placed: the step that failed, the control's answer and its cause as
// the platform tells it, besides the FrameError's whole text.
class ControlNotPlaced : public FrameError {
public:
    enum class Step { Create, NotAControl, Activate };
    ControlNotPlaced(Step step, HRESULT result, const std::string& what, std::string cause)
        : FrameError(what), step(step), result(result), cause(std::move(cause))
    {
    }
    Step step;
    HRESULT result;
    std::string cause;
};

class HostedControl {
public:
    // Creates and places the control and calls Init; ControlNotPlaced when the class cannot be
    // created or activated. A control that answers Init with FALSE is
    // kept: it shows what it can, and Initialised() says so.
    HostedControl(const CLSID& classId, HWND parent, const RECT& position, const std::wstring& invokeId,
                  const std::wstring& functionCall, IDtm* dtm);
    // A control still held is closed without being asked: the frame is going away.
    ~HostedControl();
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    const std::wstring& InvokeId() const { return invokeId_; }
    bool Initialised() const { return initialised_; }
    // The control's own window (IOleWindow::GetWindow); null when it gives none.
    HWND Window() const;
    // The control object itself, for what else it offers (its notification intake, say).
    IOleObject* Object() const { return object_.get(); }
    // Moves the control to a new rectangle of the parent (IOleInPlaceObject::SetObjectRects).
    void Place(const RECT& position);
    // Asks the control to let go; on yes it is closed and released, on no it stays as it is.
    bool Release();

private:
    void Close();

    std::wstring invokeId_;
    ComPtr<IOleObject> object_;
    ComPtr<IOleInPlaceObject> inPlace_;
    ComPtr<IDtmActiveXControl> control_;
    bool initialised_ = false;
};

}  // namespace frame
