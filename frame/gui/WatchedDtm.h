// The window's DTM as the window hands it to its controls: the DTM itself to every call, except
// that the window hears of the device methods its controls run. The DTM tells only the control
// that started a method which method it is, its pages and its end; a window that must end a method
// through its abort (its close, an interrupt), and a channel that must let that abort and nothing
// else reach the device, need to know the same.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtm.h"

namespace frame {

class WatchedDtm {
public:
    // Called on the window's thread: a control started the method (before the DTM takes it, so
    // that nothing the method sends goes unheard), the DTM sent the control a page of the method
    // or of its abort path, the method ended (also a start the DTM refused) with the DTM's text
    // of its end.
    struct Observer {
        std::function<void(const std::wstring& method)> started;
        // Whether the DTM took the start: a method it refused never ran.
        std::function<void(bool taken)> taken;
        std::function<void(const std::wstring& page)> page;
        // The control answered the page on show (the person pressed one of its buttons).
        std::function<void()> responded;
        std::function<void(const std::wstring& end)> ended;
        // Before the control is given a page: the window may keep the keyboard where it is.
        std::function<void()> pageComing = {};
    };

    WatchedDtm(ComPtr<IDtm> dtm, Observer observer);
    // The controls may hold the DTM longer: from here on they reach it unheard.
    ~WatchedDtm();
    WatchedDtm(const WatchedDtm&) = delete;
    WatchedDtm& operator=(const WatchedDtm&) = delete;

    // The DTM to hand a control.
    IDtm* Get() const { return facade_.get(); }

private:
    std::shared_ptr<Observer> observer_;
    ComPtr<IDtm> facade_;
};

}  // namespace frame
