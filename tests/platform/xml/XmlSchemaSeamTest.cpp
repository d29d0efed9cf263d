// The seam a schema validator plugs into: called on load, may fill defaults, may fail the load,
// reports the schema namespaces used and declares data types.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <stdexcept>

#include "tests/platform/xml/XmlTestDocuments.h"

using namespace xmltest;

namespace {

// Accepts documents whose root is in a known namespace, fills a default attribute and declares
// the type of "count" elements.
class FakeSchemas : public XmlSchemaCache {
public:
    // Adding a URI a second time replaces its location and leaves length() unchanged.
    void add(const std::wstring& uri, const std::wstring& location) override { schemas_[uri] = location; }
    bool contains(const std::wstring& uri) const override { return schemas_.count(uri) != 0; }
    long length() const override { return static_cast<long>(schemas_.size()); }
    std::wstring namespaceURI(long index) const override
    {
        // The order is that of the map, sorted by URI, not the order of adding. The index must be
        // from 0 to length() - 1, as nothing checks it here.
        auto it = schemas_.begin();
        std::advance(it, index);
        return it->first;
    }
    // The call is counted before anything can throw, so calls includes failed runs. The fault
    // flags come next, ahead of the namespace check, and the first one set decides. On success the
    // namespace of the root is the one entry added to used.
    bool validate(XmlDocument& document, XmlParseError& error, std::vector<std::wstring>& used) override
    {
        ++calls;
        if (throwOnValidate) _com_issue_error(E_UNEXPECTED);
        if (runsOutOfMemory) throw std::bad_alloc();
        if (breaksDown) throw std::runtime_error("validator broke down");
        XmlNode root = document.documentElement();
        if (!contains(root.namespaceURI())) {
            error.errorCode = XML_E_INVALIDAGAINSTSCHEMA;
            error.reason = L"no schema for " + root.namespaceURI();
            return false;
        }
        // A missing attribute reads as VT_NULL, so a state written in the document is kept and
        // just an absent one is filled in.
        if (root.getAttribute(L"state").vt == VT_NULL) root.setAttribute(L"state", L"default");
        used.push_back(root.namespaceURI());
        return true;
    }
    std::wstring dataTypeOf(const XmlNode& node) const override
    {
        // Compares the name without its prefix, whatever the namespace. An empty string means that
        // no type is declared.
        return node.baseName() == L"count" ? L"ui1" : L"";
    }

    int calls = 0;
    bool throwOnValidate = false;
    bool runsOutOfMemory = false;
    bool breaksDown = false;

private:
    std::map<std::wstring, std::wstring> schemas_;
};

}  // namespace

TEST(SchemaSeam, ValidatesOnLoadFillsDefaultsAndReportsNamespaces)
{
    auto schemas = std::make_shared<FakeSchemas>();
    schemas->add(L"x-schema:A.xml", L"/schemas/A.xml");
    XmlDocument doc = XmlDocument::Create();
    doc.setSchemas(schemas);
    ASSERT_TRUE(doc.loadXML(L"<r xmlns='x-schema:A.xml'><count>7</count></r>"));
    EXPECT_EQ(schemas->calls, 1);
    // The loaded text has no state attribute: the value comes from validate(), which shows that
    // its edits stay in the loaded tree.
    EXPECT_EQ(doc.documentElement().getAttribute(L"state").str(), L"default");
    EXPECT_EQ(doc.namespaces(), std::vector<std::wstring>{L"x-schema:A.xml"});
    XmlNode count = doc.selectSingleNode(L"//count");
    EXPECT_EQ(count.dataType(), L"ui1");
    // The type name from dataTypeOf() also decides the variant type of the value: "ui1" gives
    // VT_UI1 for the text 7.
    EXPECT_EQ(count.nodeTypedValue().vt, VT_UI1);
    EXPECT_EQ(doc.schemas(), schemas);
}

TEST(SchemaSeam, AFailedValidationFailsTheLoad)
{
    auto schemas = std::make_shared<FakeSchemas>();
    // Loaded before the validator is attached, so this load cannot fail on it. The missing root
    // element after the next load then shows that the old tree is gone too, not kept in place of
    // the refused one.
    XmlDocument doc = Load(L"<old/>");
    doc.setSchemas(schemas);
    EXPECT_FALSE(doc.loadXML(L"<r xmlns='x-schema:Unknown.xml'/>"));
    EXPECT_EQ(doc.parseError().errorCode, XML_E_INVALIDAGAINSTSCHEMA);
    EXPECT_EQ(doc.parseError().reason, L"no schema for x-schema:Unknown.xml");
    EXPECT_FALSE(doc.documentElement());
    EXPECT_TRUE(doc.namespaces().empty());

    // The namespace is still unknown, but validate() throws before it looks at it, so the code is
    // that of the exception and not XML_E_INVALIDAGAINSTSCHEMA.
    schemas->throwOnValidate = true;
    EXPECT_FALSE(doc.loadXML(L"<r xmlns='x-schema:Unknown.xml'/>"));
    EXPECT_EQ(doc.parseError().errorCode, E_UNEXPECTED);
}

TEST(SchemaSeam, AnyExceptionOfTheValidatorIsAFailedLoad)
{
    // A load never throws: whatever the validator throws fails the load and empties the document.
    struct Case {
        // A pointer to member selects the flag to set, so one loop body serves the three faults.
        bool FakeSchemas::*fault;
        HRESULT code;
    } cases[] = {
        {&FakeSchemas::throwOnValidate, E_UNEXPECTED},
        {&FakeSchemas::runsOutOfMemory, E_OUTOFMEMORY},
        {&FakeSchemas::breaksDown, E_FAIL},
    };
    for (const Case& c : cases) {
        auto schemas = std::make_shared<FakeSchemas>();
        // With the namespace known, validate() would succeed, so the exception is what fails the
        // load.
        schemas->add(L"x-schema:A.xml", L"/schemas/A.xml");
        (*schemas).*c.fault = true;
        XmlDocument doc = Load(L"<old/>");
        doc.setSchemas(schemas);
        // Starts as true so that a load that throws, leaving it unassigned, also fails the check
        // below.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = doc.loadXML(L"<r xmlns='x-schema:A.xml'/>"));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(doc.parseError().errorCode, c.code);
        EXPECT_FALSE(doc.parseError().reason.empty());
        EXPECT_FALSE(doc.documentElement());
    }
}

TEST(SchemaSeam, NotCalledWithoutValidateOnParseOrForTextThatDoesNotParse)
{
    // The cache stays empty, so validate() would refuse any document. The second load succeeding
    // therefore already shows that it was not asked, and calls confirms it for both loads.
    auto schemas = std::make_shared<FakeSchemas>();
    XmlDocument doc = XmlDocument::Create();
    doc.setSchemas(schemas);
    EXPECT_FALSE(doc.loadXML(L"<r"));
    doc.setValidateOnParse(false);
    EXPECT_TRUE(doc.loadXML(L"<r xmlns='x-schema:Unknown.xml'/>"));
    EXPECT_EQ(schemas->calls, 0);
    EXPECT_TRUE(doc.namespaces().empty());
}
