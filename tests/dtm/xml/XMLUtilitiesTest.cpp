// Reading and changing documents through the selection utilities: values and attributes on
// the FDT prefixes, removal, replacement, insertion (also in schema order) and copies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/Xml.h"
#include "tests/dtm/ExceptionTestSupport.h"

using dtmtest::ComErrorOf;

namespace {

// The parts are chosen for the tests below: an attribute with a prefix and one without, an element
// with a prefix, a comment between two elements, and an element that holds only text.
const wchar_t* const kParameterDocument =
    L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"
    L" fdt:tag='TT-101' version='1'>"
    L"<DtmDevice><fdt:Unit name='ppm'/><!-- note --><Text>hello</Text></DtmDevice></FDT>";

// The common namespace manager makes prefixes such as fdt: and func: usable in the XPath
// expressions of the tests. Names without a prefix, like //Text, also find elements in the
// document's default namespace. Documents without any namespace load the same way.
XmlDocument Load(const wchar_t* text)
{
    return GetXMLLoader()->LoadFromString(text, false, GetFdtCommonNamespaceManager());
}

// The code and detail text of the CBaseException that the call raises; nullopt when it
// raises none.
std::optional<std::pair<WORD, std::wstring>> Raised(const std::function<void()>& call)
{
    // The qualified name is needed: the helper in dtmtest is also called Raised, and an
    // unqualified call would come back to this function.
    const std::optional<CBaseException> error = dtmtest::Raised(call);
    if (!error) return std::nullopt;
    // The detail text is turned into a std::wstring so that tests can compare the whole pair with
    // std::make_pair in one step.
    return std::make_pair(error->GetErrorCode(), error->GetText().str());
}

// The names of the element's children in order ("#comment" for comments).
std::vector<std::wstring> ChildNames(const XmlNode& parent)
{
    std::vector<std::wstring> names;
    // The loop ends when nextSibling gives a null node, which tests as false. An element without
    // children gives an empty list.
    for (XmlNode child = parent.firstChild(); child; child = child.nextSibling()) names.push_back(child.nodeName());
    return names;
}

}  // namespace

// ---- values and attributes

TEST(XmlReading, GetAttributeValueFindsLocalAndQualifiedNames)
{
    XmlDocument document = Load(kParameterDocument);
    const XmlNode root = document.documentElement();
    // One table serves both outcomes: with a value the call must return it, and with a null value
    // it must raise. The code and detail are read only in the second case, hence the 0 and nullptr
    // in the others.
    struct Case {
        const wchar_t* xpath;
        const wchar_t* name;
        bool mustExist;
        const wchar_t* value;  // null: raises
        WORD code;
        const wchar_t* detail;
    };
    // An empty path means the context node itself. "tag" finds fdt:tag by its local name, so
    // callers need not know the prefix. The two errors differ in what they name: a missing
    // attribute gives 545 with the attribute's name, a path that selects nothing gives 558 with
    // the path. With mustExist false both give an empty string.
    const Case cases[] = {
        {L"", L"tag", true, L"TT-101", 0, nullptr},
        {L"", L"fdt:tag", true, L"TT-101", 0, nullptr},
        {L"", L"version", false, L"1", 0, nullptr},
        {L"DtmDevice/fdt:Unit", L"name", true, L"ppm", 0, nullptr},
        {L"//fdt:Unit", L"name", true, L"ppm", 0, nullptr},
        {L"", L"missing", false, L"", 0, nullptr},
        {L"", L"missing", true, nullptr, 545, L"missing"},
        {L"Nothing", L"name", false, L"", 0, nullptr},
        {L"Nothing", L"name", true, nullptr, 558, L"Nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << _bstr_t(c.xpath).utf8() << " @" << _bstr_t(c.name).utf8());
        if (c.value) {
            EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, c.xpath, c.name, c.mustExist).str(), c.value);
        } else {
            const auto raised = Raised([&] { CXMLUtilities::GetAttributeValue(root, c.xpath, c.name, c.mustExist); });
            // ASSERT and not EXPECT, because the lines below read the optional, which must not be
            // empty there.
            ASSERT_TRUE(raised);
            EXPECT_EQ(raised->first, c.code);
            EXPECT_EQ(raised->second, c.detail);
        }
    }
    // A path that does select a node, but a text node that cannot carry attributes, is a COM error
    // and not a CBaseException. Passing false for mustExist does not prevent it.
    EXPECT_EQ(ComErrorOf([&] { CXMLUtilities::GetAttributeValue(root, L"//Text/text()", L"x", false); }), E_POINTER);
}

TEST(XmlReading, GetNodeValueReadsAttributesAndTextButNotElements)
{
    XmlDocument document = Load(kParameterDocument);
    EXPECT_EQ(CXMLUtilities::GetNodeValue(document, L"//@version", true), _bstr_t(L"1"));
    EXPECT_EQ(CXMLUtilities::GetNodeValue(document, L"/FDT/@fdt:tag", true), _bstr_t(L"TT-101"));
    EXPECT_EQ(CXMLUtilities::GetNodeValue(document, L"//Text/text()", true), _bstr_t(L"hello"));
    // Nothing selected and an empty value look the same to a caller that passes false; only true
    // tells them apart, by raising 558 with the path as detail.
    EXPECT_EQ(CXMLUtilities::GetNodeValue(document, L"//Nothing", false), _bstr_t(L""));
    const auto raised = Raised([&] { CXMLUtilities::GetNodeValue(document, L"//Nothing", true); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(*raised, std::make_pair(WORD(558), std::wstring(L"//Nothing")));
    // An element has no value of its own, so its text must be selected with text(). The test asks
    // only for some failure and leaves the exact code open.
    EXPECT_NE(ComErrorOf([&] { CXMLUtilities::GetNodeValue(document, L"//Text", true); }), S_OK);
}

TEST(XmlReading, ANullContextIsAnInvalidArgument)
{
    const XmlNode none;
    // The calls are wrapped in functions so that one loop can check them all. A null context
    // counts as a caller's mistake even where mustExist is false: 551 with no detail text.
    const std::function<void()> calls[] = {
        [&] { CXMLUtilities::GetNodeValue(none, L"//a", false); },
        [&] { CXMLUtilities::GetAttributeValue(none, L"", L"a", false); },
        [&] { CXMLUtilities::SetAttributeValue(none, L"", L"a", L"1"); },
        [&] { CXMLUtilities::RemoveXMLAttribute(none, L"a"); },
        [&] { CXMLUtilities::RemoveXMLElement(none); },
        [&] { CXMLUtilities::ReplaceXMLElement(none, none); },
        [&] { CXMLUtilities::CloneNode(none, L"copy"); },
    };
    for (const auto& call : calls) {
        const auto raised = Raised(call);
        ASSERT_TRUE(raised);
        EXPECT_EQ(*raised, std::make_pair(WORD(551), std::wstring()));
    }
    // The exception to the rule above: SetNodeValue accepts a null context and does nothing, just
    // as it does when its path selects no node.
    EXPECT_NO_THROW(CXMLUtilities::SetNodeValue(none, L"//a", L"1"));
}

TEST(XmlWriting, SetNodeValueChangesTheFirstSelectedNodeOnly)
{
    XmlDocument document = Load(L"<r><i v='1'/><i v='2'/></r>");
    // The path selects both v attributes, yet only the first changes, from 1 to 9, and the 2
    // stays. To change them all, a caller has to select each one itself.
    CXMLUtilities::SetNodeValue(document, L"//i/@v", L"9");
    EXPECT_EQ(document.documentElement().xml(), L"<r><i v=\"9\"/><i v=\"2\"/></r>");
    // A path without a match neither creates a node nor raises, so the document must read the same
    // as before.
    CXMLUtilities::SetNodeValue(document, L"//missing/@v", L"9");
    EXPECT_EQ(document.documentElement().xml(), L"<r><i v=\"9\"/><i v=\"2\"/></r>");
}

TEST(XmlWriting, SetAttributeValueCreatesOrOverwrites)
{
    XmlDocument document = Load(kParameterDocument);
    XmlNode root = document.documentElement();
    // The calls cover both effects and several contexts: version and fdt:tag exist and are
    // overwritten, lang is created, and the node is found from the root, by a relative path or
    // from the document.
    CXMLUtilities::SetAttributeValue(root, L"", L"version", L"2");
    CXMLUtilities::SetAttributeValue(root, L"DtmDevice/fdt:Unit", L"name", L"%LEL");
    CXMLUtilities::SetAttributeValue(document, L"//Text", L"lang", L"en");
    CXMLUtilities::SetAttributeValue(root, L"", L"fdt:tag", L"TT-202");
    // Nothing matches this path, so no attribute may appear anywhere; the last line of the test
    // looks for it in the whole document.
    CXMLUtilities::SetAttributeValue(root, L"Nothing", L"x", L"1");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, L"", L"version", true), _bstr_t(L"2"));
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, L"//fdt:Unit/@name", true), _bstr_t(L"%LEL"));
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, L"//Text/@lang", true), _bstr_t(L"en"));
    // Read back through the prefixed path, which shows that the new value went into the fdt
    // attribute and not into a second one that merely has the same name.
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, L"/FDT/@fdt:tag", true), _bstr_t(L"TT-202"));
    EXPECT_EQ(root.attributes().length(), 4);  // two declarations, fdt:tag, version: nothing added twice
    EXPECT_FALSE(document.selectSingleNode(L"//@x"));
}

TEST(XmlWriting, SetAttributeValueFillsTheLoggerTemplate)
{
    XmlDocument document = Load(L"<Configuration outFile='' truncate='' logLevel=''/>");
    CXMLUtilities::SetAttributeValue(document, L"/Configuration", L"outFile", L"/var/log/dtm.log");
    CXMLUtilities::SetAttributeValue(document, L"/Configuration", L"maxSizeInBytes", L"1048576");
    // Compared as a string because the order counts too: outFile is filled in where it stands, and
    // maxSizeInBytes, which the template lacks, is added at the end.
    EXPECT_EQ(document.documentElement().xml(),
              L"<Configuration outFile=\"/var/log/dtm.log\" truncate=\"\" logLevel=\"\" maxSizeInBytes=\"1048576\"/>");
}

// ---- removal and replacement

TEST(XmlEditing, RemoveAttributesAndElements)
{
    XmlDocument document = Load(kParameterDocument);
    XmlNode root = document.documentElement();
    CXMLUtilities::RemoveXMLAttribute(root, L"version");
    // Removing an attribute that is not there is allowed, so callers need not check first. A node
    // that cannot have attributes, like the text node below, is refused with 551.
    CXMLUtilities::RemoveXMLAttribute(root, L"absent");
    EXPECT_FALSE(document.selectSingleNode(L"/FDT/@version"));
    const auto onText = Raised([&] { CXMLUtilities::RemoveXMLAttribute(document.selectSingleNode(L"//Text/text()"), L"a"); });
    ASSERT_TRUE(onText);
    EXPECT_EQ(onText->first, 551);

    CXMLUtilities::RemoveXMLElement(document.selectSingleNode(L"//fdt:Unit"));
    // Only the element itself goes: the comment and the Text element beside it stay, in their
    // order.
    EXPECT_EQ(ChildNames(document.selectSingleNode(L"//DtmDevice")), (std::vector<std::wstring>{L"#comment", L"Text"}));
    // An element is removed through its parent, so one that was created but never inserted cannot
    // be removed and gives 551.
    const auto detached = Raised([&] { CXMLUtilities::RemoveXMLElement(document.createElement(L"Loose")); });
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->first, 551);
}

TEST(XmlEditing, ReplaceAnElementInItsPlace)
{
    XmlDocument document = Load(L"<r><a/><b/><c/></r>");
    // The old element comes first, the new one second. The new one takes the old place between a
    // and c and is not added at the end.
    CXMLUtilities::ReplaceXMLElement(document.selectSingleNode(L"//b"), document.createElement(L"B"));
    EXPECT_EQ(ChildNames(document.documentElement()), (std::vector<std::wstring>{L"a", L"B", L"c"}));
    const XmlNode loose = document.createElement(L"Loose");
    // Two ways to get 551: the element to be replaced has no parent, or the replacement is null.
    for (const auto& call : {std::function<void()>([&] { CXMLUtilities::ReplaceXMLElement(loose, loose); }),
                             std::function<void()>([&] {
                                 CXMLUtilities::ReplaceXMLElement(document.selectSingleNode(L"//a"), XmlNode());
                             })}) {
        const auto raised = Raised(call);
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->first, 551);
    }
}

// ---- insertion

TEST(XmlInsertion, InsertChildNodeFirstLastAndAsACopy)
{
    XmlDocument document = Load(L"<r><p><x/></p><src/></r>");
    XmlNode parent = document.selectSingleNode(L"//p");
    // The first flag asks for a copy, the second for the first place instead of the last. Starting
    // from x, the three calls give x last, then first x last, then first x last src.
    InsertChildNode(parent, document.createElement(L"last"), false, false);
    InsertChildNode(parent, document.createElement(L"first"), false, true);
    CXMLUtilities::InsertChildNode(document, L"/r/p", document.selectSingleNode(L"//src"), true, false);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::wstring>{L"first", L"x", L"last", L"src"}));
    EXPECT_TRUE(document.selectSingleNode(L"/r/src"));  // the original stays where it was

    // Inserting at the front must also work when there is no first child to insert before.
    XmlNode empty = document.createElement(L"empty");
    InsertChildNode(empty, document.createElement(L"only"), false, true);
    EXPECT_EQ(ChildNames(empty), std::vector<std::wstring>{L"only"});

    // Insertion reports a missing parent as the COM error E_POINTER, not as the 551 that the other
    // editing calls raise. It makes no difference whether the parent is null, the path finds
    // nothing or the context is null.
    EXPECT_EQ(ComErrorOf([&] { InsertChildNode(XmlNode(), document.createElement(L"a"), false, false); }), E_POINTER);
    EXPECT_EQ(ComErrorOf([&] {
                  CXMLUtilities::InsertChildNode(document, L"//missing", document.createElement(L"a"), false, false);
              }),
              E_POINTER);
    EXPECT_EQ(ComErrorOf([&] { CXMLUtilities::InsertChildNode(XmlNode(), L"//p", parent, false, false); }), E_POINTER);
}

TEST(XmlInsertion, InsertChildNodeInOrderKeepsTheSchemaOrder)
{
    struct Case {
        const wchar_t* children;
        std::vector<std::wstring> predecessors;
        std::vector<std::wstring> expected;
    };
    // The new node goes in front of the first child element that is not among the predecessors, or
    // at the end if there is none; comments are passed over. With A, B and D and the predecessors
    // A, B, C it lands before D. With D ahead of A it lands before D as well, although a
    // predecessor follows later. A predecessor may be given by local name or with its prefix: "A"
    // matches fdt:A.
    const Case cases[] = {
        {L"<!--c--><A/><B/><D/>", {L"A", L"B", L"C"}, {L"#comment", L"A", L"B", L"New", L"D"}},
        {L"<!--c--><A/><B/>", {L"A", L"B", L"C"}, {L"#comment", L"A", L"B", L"New"}},
        {L"", {L"A"}, {L"New"}},
        {L"<D/><A/>", {L"A"}, {L"New", L"D", L"A"}},
        {L"<fdt:A/><fdt:B/><E/>", {L"A", L"fdt:B"}, {L"fdt:A", L"fdt:B", L"New", L"E"}},
        {L"<A/><!--c--><A/><Z/>", {L"A"}, {L"A", L"#comment", L"A", L"New", L"Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(_bstr_t(c.children).utf8());
        XmlDocument document =
            Load((std::wstring(L"<P xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>") + c.children + L"</P>").c_str());
        XmlNode parent = document.documentElement();
        InsertChildNodeInOrder(parent, document.createElement(L"New"), c.predecessors);
        EXPECT_EQ(ChildNames(parent), c.expected);
    }
    EXPECT_EQ(ComErrorOf([] { InsertChildNodeInOrder(XmlNode(), XmlNode(), {}); }), E_POINTER);
}

// ---- copies

TEST(XmlCopies, CloneNodeCopiesTheTreeUnderANewName)
{
    XmlDocument document = Load(
        L"<func:Functions xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<func:Function func:functionId='7' fdt:tag='a'><func:Name>Setup</func:Name><func:Id/></func:Function>"
        L"</func:Functions>");
    const XmlNode source = document.selectSingleNode(L"//func:Function");
    XmlNode copy = CXMLUtilities::CloneNode(source, L"func:StandardFunction");
    // The copy keeps the namespace of the source under its new name. It has no parent yet, so the
    // caller has to insert it, as the ReplaceXMLElement call below does.
    EXPECT_EQ(copy.nodeName(), L"func:StandardFunction");
    EXPECT_EQ(copy.namespaceURI(), L"x-schema:DTMFunctionsSchema.xml");
    EXPECT_FALSE(copy.parentNode());
    // Attributes are copied with their values, whether they share the element's prefix, like
    // func:functionId, or not, like fdt:tag.
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(copy, L"", L"functionId", true), _bstr_t(L"7"));
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(copy, L"", L"fdt:tag", true), _bstr_t(L"a"));
    EXPECT_EQ(ChildNames(copy), (std::vector<std::wstring>{L"func:Name", L"func:Id"}));
    EXPECT_EQ(copy.firstChild().text(), L"Setup");  // text stays text

    CXMLUtilities::ReplaceXMLElement(source, copy);
    EXPECT_TRUE(document.selectSingleNode(L"/func:Functions/func:StandardFunction/func:Name"));
    // An empty name keeps the name of the source, which makes this a plain deep copy.
    EXPECT_EQ(CXMLUtilities::CloneNode(copy, L"").nodeName(), L"func:StandardFunction");

    // A name with spaces is not a legal XML name. The failure comes back as a CBaseException with
    // code 516, not as a null node.
    const auto refused = Raised([&] { CXMLUtilities::CloneNode(copy, L"not a name"); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, std::make_pair(WORD(516), std::wstring(L"Fail to create new XML node.")));
}
