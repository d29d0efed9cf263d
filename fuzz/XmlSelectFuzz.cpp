// The selection language of the XML layer on an expression: the input is the expression (UTF-8),
// optionally followed by a NUL and the document to apply it to; without one it is the DTM's
// branding document, whose namespaces the selection namespaces bind. Each expression runs in the
// default language and in XPath, from the document and from its root element: it selects
// (perhaps nothing) or throws the layer's _com_error, and the single selection is the first of
// the list.
#include "fuzz/FuzzCheck.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace fuzz {
namespace {

constexpr const wchar_t* kNamespaces =
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml'";

void Select(const XmlNode& from, const _bstr_t& expression)
{
    XmlNodeList all;
    try {
        all = from.selectNodes(expression);
    } catch (const _com_error& e) {
        Check(FAILED(e.Error()), "a refused selection carries a failure");
        return;
    }
    XmlNode first;
    try {
        first = from.selectSingleNode(expression);
    } catch (const _com_error&) {
        Fail("an expression that selects a list selects its first node too");
    }
    Check(first == all.item(0), "the single selection is the first of the list");
    for (long i = 0; i < all.length(); ++i) Check(static_cast<bool>(all.item(i)), "a list holds no null node");
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    const std::string input = Text(data, size);
    const std::size_t end = input.find('\0');
    const _bstr_t expression(Utf8ToWide(input.substr(0, end)).c_str());
    XmlDocument document = XmlDocument::Create();
    const bool loaded = end == std::string::npos ? document.load(_bstr_t(QUILLON_SOURCE_DIR "/XML/DTMInfo.xml"))
                                                 : document.loadXML(_bstr_t(Utf8ToWide(input.substr(end + 1)).c_str()));
    if (!loaded) return 0;
    document.setProperty(L"SelectionNamespaces", _variant_t(kNamespaces));
    for (const wchar_t* language : {L"XSLPattern", L"XPath"}) {
        document.setProperty(L"SelectionLanguage", _variant_t(language));
        Select(document, expression);
        if (const XmlNode root = document.documentElement()) Select(root, expression);
    }
    return 0;
}
