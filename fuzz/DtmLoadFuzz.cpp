// A DTM's persistence stream as the frame hands it from a project file: a new Quillon DTM loads
// the bytes. After a stream it refuses, it loads a sound one as if the first had never been
// there; a stream it takes lets it be configured, show its parameters and save, and the saved
// stream loads into another DTM that saves it unchanged. Every DTM releases.
#include "frame/FrameError.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFrame.h"

namespace fuzz {
namespace {

void Released(frame::DtmSession& dtm)
{
    try {
        dtm.Release();
    } catch (const frame::FrameError& e) {
        Fail(std::string("the DTM releases: ") + e.what());
    }
}

// A DTM keeps what a failed load had already set up (its device type, with its device model):
// the frame does not start it as a new one, but may load it again.
void RefusedStream(frame::DtmSession& dtm)
{
    try {
        dtm.Load(FuzzFrame::NewStream());
        dtm.Environment();
        dtm.Config(FuzzFrame::UserInformation());
        Check(dtm.Save() == FuzzFrame::NewStream(), "a refused stream leaves nothing in a DTM loaded again");
    } catch (const frame::FrameError& e) {
        Fail(std::string("a DTM that refused a stream loads a sound one: ") + e.what());
    }
    Released(dtm);
}

void TakenStream(FuzzFrame& fuzzFrame, frame::DtmSession& dtm)
{
    frame::ByteVector saved;
    try {
        dtm.Environment();
        dtm.Config(FuzzFrame::UserInformation());
        dtm.Parameters();
        saved = dtm.Save();
    } catch (const frame::FrameError& e) {
        Fail(std::string("a DTM that took its stream works with it: ") + e.what());
    }
    Released(dtm);
    try {
        auto again = fuzzFrame.CreateLoaded(saved);
        Check(again->Save() == saved, "a DTM loaded from a saved stream saves it unchanged");
        Released(*again);
    } catch (const frame::FrameError& e) {
        Fail(std::string("a saved stream loads again: ") + e.what());
    }
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::FuzzFrame::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    FuzzFrame fuzzFrame;
    auto dtm = fuzzFrame.Create();
    bool taken = true;
    try {
        dtm->Load(Bytes(data, size));
    } catch (const frame::FrameError&) {
        taken = false;
    }
    if (taken)
        TakenStream(fuzzFrame, *dtm);
    else
        RefusedStream(*dtm);
    return 0;
}
