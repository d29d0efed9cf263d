/*
 * Checks when CXMLComparer::Compare takes two XML trees as equal. A table of document pairs runs
 * through one parameterized test in both directions, so a result must also hold with the arguments
 * swapped. Together the rows show that attributes decide: each counts with its value and the
 * element names above it, repeats included, in whatever order. Namespace URIs, text, comments and
 * elements that carry no attributes at or below them make no difference. Two more tests cover
 * element nodes passed in place of documents, and null nodes.
 */
#include "dtm/runtime/text/XMLComparer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComError.h"
#include "platform/xml/XmlDocument.h"

namespace {

XmlDocument Load(const wchar_t* text)
{
    XmlDocument document = XmlDocument::Create();
    // A parse failure is recorded together with the text but does not end the test, so the
    // comparison that follows still runs on whatever the document holds.
    EXPECT_TRUE(document.loadXML(text)) << _bstr_t(text).utf8();
    return document;
}

struct Pair {
    const char* name;
    const wchar_t* first;
    const wchar_t* second;
    bool equal;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be shown as
// the raw bytes of the struct, pointers included.
void PrintTo(const Pair& c, std::ostream* os) { *os << c.name; }

// In RepeatedSiblingsCountTwice both sides hold the same attribute k='1' on b below a, twice
// against once. Comparing plain sets would call them equal, so the count has to matter.
const Pair kPairs[] = {
    {"SameDocument", L"<a x='1'><b y='2'/></a>", L"<a x='1'><b y='2'/></a>", true},
    {"SiblingOrder", L"<a><b k='1'/><c k='2'/><b k='3'/></a>", L"<a><b k='3'/><c k='2'/><b k='1'/></a>", true},
    {"AttributeOrder", L"<a x='1' y='2' z='3'/>", L"<a z='3' x='1' y='2'/>", true},
    {"NamespaceDeclarations", L"<a xmlns='urn:one' xmlns:p='urn:p' k='1'/>", L"<a k='1'/>", true},
    {"PrefixBoundToAnotherUri", L"<p:a xmlns:p='urn:one' k='1'/>", L"<p:a xmlns:p='urn:two' k='1'/>", true},
    {"TextCommentsAndInstructions", L"<a k='1'>text<!-- note --><?pi data?><b j='2'>more</b></a>",
     L"<a k='1'><b j='2'/></a>", true},
    {"ElementWithoutAttributesAdded", L"<a k='1'><empty/></a>", L"<a k='1'/>", true},
    {"ElementWithoutAttributesRenamed", L"<a k='1'><x/></a>", L"<a k='1'><y/></a>", true},
    {"RenamedElementAboveAnAttribute", L"<a><x><b k='1'/></x></a>", L"<a><y><b k='1'/></y></a>", false},
    {"RenamedElementWithAnAttribute", L"<a><x k='1'/></a>", L"<a><y k='1'/></a>", false},
    {"AttributeValue", L"<a k='1.0'/>", L"<a k='1.00'/>", false},
    {"AttributeValueCase", L"<a k='Yes'/>", L"<a k='yes'/>", false},
    {"AttributeValueBlanks", L"<a k='yes'/>", L"<a k=' yes'/>", false},
    {"AttributeName", L"<a k='1'/>", L"<a j='1'/>", false},
    {"AttributeMoved", L"<a><b k='1'/><c/></a>", L"<a><b/><c k='1'/></a>", false},
    {"MissingAttribute", L"<a k='1' j='2'/>", L"<a k='1'/>", false},
    {"RepeatedSiblingsCountTwice", L"<a><b k='1'/><b k='1'/></a>", L"<a><b k='1'/></a>", false},
    {"PrefixedNameDiffers", L"<p:a xmlns:p='urn:one' k='1'/>", L"<q:a xmlns:q='urn:one' k='1'/>", false},
    {"PrefixedAttribute", L"<a xmlns:fdt='urn:f' fdt:k='1'/>", L"<a xmlns:fdt='urn:f' k='1'/>", false},
};

class XmlComparerPairs : public testing::TestWithParam<Pair> {};

TEST_P(XmlComparerPairs, ComparesDocumentsByTheirAttributes)
{
    const Pair& c = GetParam();
    CXMLComparer comparer;
    EXPECT_EQ(comparer.Compare(Load(c.first), Load(c.second)), c.equal);
    // The same comparer is used again, so state left over from the first call would show here.
    EXPECT_EQ(comparer.Compare(Load(c.second), Load(c.first)), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Xml, XmlComparerPairs, testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmlComparer, AnElementStartsItsPathsWithItsOwnName)
{
    // An element passed in has an empty path, wherever it lies in its document; below a
    // document the paths start with "/" and the document element's name.
    XmlDocument document = Load(L"<a><b k='1'><c j='2'/></b></a>");
    XmlNode b = document.selectSingleNode(L"/a/b");
    XmlDocument alone = Load(L"<b k='1'><c j='2'/></b>");
    CXMLComparer comparer;
    EXPECT_TRUE(comparer.Compare(b, alone.documentElement()));
    // Both sides hold the same elements, but paths below the document start with "/b" and those
    // below the element do not.
    EXPECT_FALSE(comparer.Compare(b, alone));
    EXPECT_FALSE(comparer.Compare(b, document));
}

TEST(XmlComparer, ANullNodeRaisesThePointerError)
{
    CXMLComparer comparer;
    XmlDocument document = Load(L"<a k='1'/>");
    for (auto [first, second] : {std::pair{XmlNode(), XmlNode(document)}, std::pair{XmlNode(document), XmlNode()}}) {
        try {
            comparer.Compare(first, second);
            // Without this line a call that raises nothing would let the test pass.
            ADD_FAILURE() << "compared a null node";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
    }
}

}  // namespace
