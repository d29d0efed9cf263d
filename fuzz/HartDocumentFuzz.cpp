// The answer documents of the frame's HART channel, as the DTM reads them: one transaction answer
// of a connect and upload (RunGarbledUpload) is the input's document (UTF-8) instead of the
// channel's own. The input's first byte says which transaction (counted from the connect's
// first) it answers; the rest is the document, in which "$REF" stands for the connection's
// reference (a new one for every connection, which no input could know).
#include <atomic>
#include <memory>

#include "fuzz/FuzzCheck.h"
#include "fuzz/GarbledUpload.h"
#include "platform/com/Bstr.h"

namespace fuzz {
namespace {

// The input's document for an answer of the channel: "$REF" becomes the answer's reference.
std::wstring WithReference(std::wstring document, const std::wstring& answer)
{
    const std::wstring attribute = L"communicationReference=\"";
    const std::size_t at = answer.find(attribute);
    if (at == std::wstring::npos) return document;
    const std::size_t begin = at + attribute.size();
    const std::wstring reference = answer.substr(begin, answer.find(L'"', begin) - begin);
    for (std::size_t found = document.find(L"$REF"); found != std::wstring::npos;
         found = document.find(L"$REF", found + reference.size()))
        document.replace(found, 4, reference);
    return document;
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
    const unsigned garbled = data[0] % kUploadTransactions;
    const std::wstring document = Utf8ToWide(Text(data + 1, size - 1));
    // Read on the channel's thread; the restore comes from the frame's.
    auto sound = std::make_shared<std::atomic<bool>>(false);
    FuzzFrame fuzzFrame([=](unsigned number, std::wstring answer) {
        return number == garbled && !*sound ? WithReference(document, answer) : answer;
    });
    RunGarbledUpload(fuzzFrame, [&] { *sound = true; });
    return 0;
}
