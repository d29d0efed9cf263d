#include "fuzz/GarbledUpload.h"

#include <algorithm>
#include <string>

#include "frame/FrameError.h"
#include "fuzz/FuzzCheck.h"

namespace fuzz {
namespace {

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

void RunGarbledUpload(FuzzFrame& fuzzFrame, const std::function<void()>& restore)
{
    auto dtm = fuzzFrame.CreateConfigured();
    try {
        const std::string before = OfflineData(dtm->Save());
        const bool failed = !fuzzFrame.GoOnline(*dtm) || UploadFailed(*dtm);
        const std::string garbled = OfflineData(dtm->Save());
        dtm->ReleaseCommunication();
        restore();
        Check(fuzzFrame.GoOnline(*dtm), "the DTM goes online to a channel that answers soundly");
        Check(dtm->Upload(L"upload-sound"), "the DTM uploads through a channel that answers soundly");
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
}

}  // namespace fuzz
