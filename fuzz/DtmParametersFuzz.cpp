// A parameter document as a frame hands it to IDtmParameter::SetParameters (the input is its
// UTF-8 text): a new, configured Quillon DTM takes or refuses it. A refused document changes
// nothing the frame can see (the parameter document stays the one before); a taken one is kept:
// the DTM saves, and a DTM loaded from the saved stream shows the parameter document the first
// one showed once saved. Every DTM releases.
#include "frame/FrameError.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFrame.h"
#include "platform/com/Bstr.h"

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

void Reloaded(FuzzFrame& fuzzFrame, const frame::ByteVector& stream, const std::wstring& saved)
{
    try {
        auto again = fuzzFrame.CreateLoaded(stream);
        const std::wstring reloaded = again->Parameters();
        if (reloaded != saved)
            Fail("a DTM keeps the parameters it took through its stream:\n" + WideToUtf8(saved) + "\nreloaded:\n" +
                 WideToUtf8(reloaded));
        Released(*again);
    } catch (const frame::FrameError& e) {
        Fail(std::string("a DTM that took a parameter document saves a stream that loads: ") + e.what());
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
    const std::wstring document = Utf8ToWide(Text(data, size));
    FuzzFrame fuzzFrame;
    auto dtm = fuzzFrame.CreateConfigured();
    const std::wstring before = dtm->Parameters();
    bool taken = true;
    try {
        dtm->SetParameters(document);
    } catch (const frame::FrameError&) {
        taken = false;
    }
    std::wstring after;
    std::wstring saved;
    frame::ByteVector stream;
    try {
        after = dtm->Parameters();
        stream = dtm->Save();
        saved = dtm->Parameters();
    } catch (const frame::FrameError& e) {
        Fail(std::string("the DTM answers after a parameter document: ") + e.what());
    }
    if (!taken) Check(after == before, "a refused parameter document changes nothing");
    Released(*dtm);
    if (taken) Reloaded(fuzzFrame, stream, saved);
    return 0;
}
