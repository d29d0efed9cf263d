// The window's offline edits as the DTM's offline data set holds them, set against what the
// project held when the window opened: the DTM is asked on the frame's thread when the window's
// job asks (never inside a call of the DTM's), and what it says is kept in the window's record, so
// that an account said without the DTM can name the edits.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "frame/DtmControl.h"
#include "frame/WindowRecord.h"

namespace frame {

class OfflineEdits {
public:
    // Takes what the offline data set holds now as the project's.
    OfflineEdits(IDtm* dtm, const std::string& tag, std::shared_ptr<WindowRecord> record);
    OfflineEdits(const OfflineEdits&) = delete;
    OfflineEdits& operator=(const OfflineEdits&) = delete;

    // A control is about to be asked to let go: the values it may hold unapplied.
    void Asking();
    // It let go: what it held and the data set no longer does was discarded; what the data set now
    // holds and the project did not is an edit the project keeps only once it is saved.
    void LetGo();
    // The DTM applied edits (it asked the frame to save them).
    void Applied();

private:
    using Image = std::map<long, std::string>;
    Image Now();
    void Keep(const Image& now);

    DtmControl offline_;
    std::shared_ptr<WindowRecord> record_;
    Image project_;
    Image asked_;
};

}  // namespace frame
