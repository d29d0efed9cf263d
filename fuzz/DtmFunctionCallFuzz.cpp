// A function call document as a frame hands it to a configured Quillon DTM: first to
// IDtmDocumentation::GetDocumentation, then to IDtm::InvokeFunctionRequest (the input is its UTF-8
// text). Both calls answer through their results (a documentation the frame can read, or none; an
// invoke request taken or refused), and the DTM releases afterwards.
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/FrameError.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFrame.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

namespace fuzz {
namespace {

void Documentation(frame::DtmSession& dtm, const _bstr_t& call)
{
    ComPtr<IDtmDocumentation> documentation;
    Check(SUCCEEDED(dtm.Dtm()->QueryInterface(IDtmDocumentation::iid, reinterpret_cast<void**>(&documentation))),
          "the DTM offers its documentation");
    BSTR text = nullptr;
    const HRESULT hr = documentation->GetDocumentation(call, &text);
    const _bstr_t owned(text, false);
    if (FAILED(hr) || !owned.length()) return;
    try {
        GetXMLLoader()->LoadFromString(owned, false, GetNullNamespaceManager());
    } catch (const CBaseException&) {
        Fail("a documentation the DTM gives is a document: " + WideToUtf8(owned.str()));
    }
}

void Invoke(frame::DtmSession& dtm, const _bstr_t& call)
{
    VARIANT_BOOL taken = VARIANT_FALSE;
    // A function the DTM took runs on while the frame releases the DTM, which serves the frame's
    // messages until the DTM is prepared to go.
    Check(dtm.Dtm()->InvokeFunctionRequest(_bstr_t(L"invoke-fuzz"), call, &taken) == S_OK,
          "an invoke request answers S_OK, taken or not");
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
    const _bstr_t call(Utf8ToWide(Text(data, size)).c_str());
    FuzzFrame fuzzFrame;
    auto dtm = fuzzFrame.CreateConfigured();
    Documentation(*dtm, call);
    Invoke(*dtm, call);
    try {
        dtm->Release();
    } catch (const frame::FrameError& e) {
        Fail(std::string("the DTM releases after a function call: ") + e.what());
    }
    return 0;
}
