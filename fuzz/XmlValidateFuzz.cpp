// A document the frame hands the DTM, loaded as the DTM loads it: parsed and validated against
// the XDR schemas of the frame's FDT 1.2.1 schema folder. The load answers (true, or false with
// its parse error) and never half-loads; a document that loaded is valid again once written.
#include <memory>

#include "fuzz/FuzzCheck.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XdrSchemaCache.h"
#include "platform/xml/XmlDocument.h"

namespace fuzz {
namespace {

std::shared_ptr<XdrSchemaCache> Schemas()
{
    static const std::shared_ptr<XdrSchemaCache> schemas = [] {
        auto cache = std::make_shared<XdrSchemaCache>();
        cache->AddFolder(QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1");
        return cache;
    }();
    return schemas;
}

XmlDocument Validating()
{
    XmlDocument document = XmlDocument::Create();
    document.setSchemas(Schemas());
    document.setValidateOnParse(true);
    return document;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Check(fuzz::Schemas()->Size() > 0, "the FDT schemas are read");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    XmlDocument document = Validating();
    if (!document.loadXML(_bstr_t(Utf8ToWide(Text(data, size)).c_str()))) {
        Check(!document.documentElement(), "a document that failed to load is empty");
        Check(document.parseError().errorCode != 0, "a failed load says why");
        return 0;
    }
    const std::wstring written = document.xml();
    XmlDocument again = Validating();
    if (!again.loadXML(_bstr_t(written.c_str())))
        Fail("a valid document is valid again once written: " + WideToUtf8(again.parseError().reason));
    Check(again.xml() == written, "a valid document written and loaded again is written the same");
    return 0;
}
