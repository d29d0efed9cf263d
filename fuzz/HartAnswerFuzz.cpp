// The HART answer bytes the device gives, as the DTM reads them from the frame's channel: a new,
// configured Quillon DTM goes online to the simulated Quillon and uploads its data set, and one
// answer on the way carries the input's bytes instead of the device's own. The input's first
// byte says which transaction (counted from the connect's first) meets them; the rest are the
// answer's response code, device status and data. The connect and the upload end, successful or
// failed; after a failed one the stored data set is the one before it, never part of a run; the
// DTM gives the communication back, and once the device answers soundly again it goes online and
// uploads; it releases.
#include <algorithm>

#include "frame/FrameError.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFrame.h"
#include "sim/Fault.h"

namespace fuzz {
namespace {

// Transactions of a connect and an upload of the Quillon, rounded up.
constexpr unsigned kTransactions = 16;

// The DTM's own data set in its persistence stream, whose texts are UTF-16: their ASCII
// characters remain when the zero bytes go.
std::string OfflineData(const frame::ByteVector& stream)
{
    std::string text;
    for (const std::uint8_t byte : stream)
        if (byte != 0) text.push_back(static_cast<char>(byte));
    const std::size_t begin = text.find("<OfflineData>");
    const std::size_t end = text.find("</OfflineData>");
    return begin == std::string::npos || end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

// Where two data sets part, for the report of a broken rule.
std::string Difference(const std::string& a, const std::string& b)
{
    const auto [first, second] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const std::size_t at = static_cast<std::size_t>(first - a.begin());
    const std::size_t from = at > 80 ? at - 80 : 0;
    return "at " + std::to_string(at) + ": ..." + a.substr(from, 200) + "\n  instead of ..." + b.substr(from, 200);
}

// Whether the upload of a DTM that may not be online failed; a refused request is the DTM's own
// error path, and changes nothing either.
bool UploadFailed(frame::DtmSession& dtm)
{
    try {
        return !dtm.Upload(L"upload-garbled");
    } catch (const frame::FrameError&) {
        return true;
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
    if (size == 0) return -1;
    FuzzFrame fuzzFrame;
    sim::QuillonDevice& device = fuzzFrame.Host().Device();
    auto dtm = fuzzFrame.CreateConfigured();
    try {
        const std::string before = OfflineData(dtm->Save());
        device.InjectFault(sim::Fault::Garbled(sim::Bytes(data + 1, data + size)).After(data[0] % kTransactions));
        const bool failed = !fuzzFrame.GoOnline(*dtm) || UploadFailed(*dtm);
        const std::string garbled = OfflineData(dtm->Save());
        dtm->ReleaseCommunication();
        device.ClearFaults();
        Check(fuzzFrame.GoOnline(*dtm), "the DTM goes online to a device that answers soundly");
        Check(dtm->Upload(L"upload-sound"), "the DTM uploads from a device that answers soundly");
        // An upload the device answered (garbled or not) stores what it read; one that failed
        // leaves the data set as it was before.
        if (failed && garbled != before)
            Fail("a failed upload leaves the data set as it was: " + Difference(garbled, before));
        dtm->ReleaseCommunication();
        dtm->Release();
    } catch (const frame::FrameError& e) {
        Fail(std::string("the DTM works on after a garbled answer: ") + e.what());
    }
    Check(fuzzFrame.Host().Channel().OpenConnections() == 0, "the DTM's connection is closed");
    return 0;
}
