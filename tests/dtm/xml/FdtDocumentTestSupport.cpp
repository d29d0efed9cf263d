/*
 * Loads FDT documents from text so that tests can validate, compare and query them. Validation
 * takes its schemas from FdtSchemaSet, which keeps one cache per folder for the whole process and
 * lends it both to single documents and to the process-wide loader. Comparisons and queries go
 * through Parse, which does not validate, so a malformed text ends them with an exception rather
 * than a failed assertion.
 */
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

#include <map>
#include <mutex>
#include <sstream>

#include "dtm/runtime/text/XMLComparer.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XdrSchemaCache.h"
#include "platform/xml/XmlNodeList.h"

namespace fdtdocs {

// An exception whose own code is 0 gives the same result as no exception.
WORD ErrorOf(const std::function<void()>& call)
{
    const std::optional<CBaseException> raised = dtmtest::Raised(call);
    return raised ? raised->GetErrorCode() : 0;
}

std::shared_ptr<XmlSchemaCache> FdtSchemaSet(const std::string& folder)
{
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<XdrSchemaCache>> sets;
    // The guard is held while the folder is read, so two threads that ask for the same folder
    // cannot both load it.
    std::lock_guard<std::mutex> guard(lock);
    auto& set = sets[folder];
    if (!set) {
        set = std::make_shared<XdrSchemaCache>();
        const auto result = set->AddFolder(std::string(QUILLON_SOURCE_DIR "/frame/schemas/") + folder);
        if (!result.unusable.empty()) throw std::runtime_error("unusable schema " + result.unusable.front().path);
    }
    return set;
}

::testing::AssertionResult IsValidAgainst(const _bstr_t& xml, const std::string& folder)
{
    XmlDocument document = XmlDocument::Create();
    // Validation happens during loadXML, so the flag and the schemas have to be set before it.
    document.setValidateOnParse(true);
    document.setSchemas(FdtSchemaSet(folder));
    if (document.loadXML(xml)) return ::testing::AssertionSuccess();
    const XmlParseError error = document.parseError();
    return ::testing::AssertionFailure() << "not valid against " << folder << ": " << _bstr_t(error.reason).utf8()
                                         << " (line " << error.line << ")\n"
                                         << xml.utf8();
}

LoaderSchemas::LoaderSchemas(const std::string& folder) { GetXMLLoader()->SetSchemaCache(FdtSchemaSet(folder)); }

LoaderSchemas::~LoaderSchemas() { GetXMLLoader()->ReleaseSchemaCache(); }

XmlDocument Parse(const _bstr_t& xml)
{
    XmlDocument document = XmlDocument::Create();
    document.setValidateOnParse(false);
    if (!document.loadXML(xml))
        throw std::runtime_error("does not parse: " + _bstr_t(document.parseError().reason).utf8() + "\n" + xml.utf8());
    return document;
}

namespace {

void CollectOutline(const XmlNode& node, int depth, std::vector<std::wstring>& outline)
{
    for (const XmlNode& child : node.childNodes()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        // Children of the starting node have depth 0 and no indent; at depth 2 the name gets four
        // spaces. The indent makes a nested element differ from a sibling of the same name once
        // the lines are compared.
        outline.push_back(std::wstring(2 * depth, L' ') + child.nodeName());
        CollectOutline(child, depth + 1, outline);
    }
}

std::wstring Joined(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

}  // namespace

std::vector<std::wstring> Outline(const XmlNode& node)
{
    std::vector<std::wstring> outline;
    CollectOutline(node, 0, outline);
    return outline;
}

std::vector<std::wstring> ChildNames(const XmlNode& node)
{
    std::vector<std::wstring> names;
    for (const XmlNode& child : node.childNodes())
        if (child.nodeType() == NODE_ELEMENT) names.push_back(child.nodeName());
    return names;
}

::testing::AssertionResult SameDocument(const _bstr_t& expected, const _bstr_t& actual)
{
    const XmlDocument want = Parse(expected);
    const XmlDocument got = Parse(actual);
    // The outlines are compared first because they show a missing, added or moved element plainly.
    // Once they agree, a difference that the comparer finds can be reported as one of attributes.
    const std::wstring wantOutline = Joined(Outline(want));
    const std::wstring gotOutline = Joined(Outline(got));
    if (wantOutline != gotOutline)
        return ::testing::AssertionFailure() << "elements differ\nexpected:\n"
                                             << _bstr_t(wantOutline).utf8() << "actual:\n"
                                             << _bstr_t(gotOutline).utf8() << "actual text:\n"
                                             << actual.utf8();
    if (!CXMLComparer().Compare(want, got))
        return ::testing::AssertionFailure() << "attributes differ\nexpected:\n"
                                             << expected.utf8() << "\nactual:\n"
                                             << actual.utf8();
    return ::testing::AssertionSuccess();
}

std::wstring Select(const _bstr_t& xml, const wchar_t* xpath)
{
    const XmlNode node = Parse(xml).selectSingleNode(xpath);
    // An attribute that exists but is empty gives an empty text, which stays distinct from the
    // marker for no match.
    return node ? _bstr_t(node.nodeValue()).str() : L"<none>";
}

long Count(const _bstr_t& xml, const wchar_t* xpath) { return Parse(xml).selectNodes(xpath).length(); }

}  // namespace fdtdocs
