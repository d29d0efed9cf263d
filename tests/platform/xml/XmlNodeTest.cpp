// Nodes: names, values, walks, edits, copies, lifetime of handles and typed values.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/xml/XmlTestDocuments.h"

using namespace xmltest;

namespace {

// Joins the child names with commas, such as `a,b,c`, so one comparison covers count, names and
// order. No children give an empty string.
std::wstring ChildNames(const XmlNode& parent)
{
    std::wstring out;
    for (const XmlNode& child : parent.childNodes()) out += (out.empty() ? L"" : L",") + child.nodeName();
    return out;
}

}  // namespace

// --- what a node is

TEST(NodeNames, EveryKindOfNodeNamesItself)
{
    XmlDocument doc = Load(L"<?xml version='1.0'?><fdt:FDT xmlns:fdt='urn:fdt' xmlns='urn:d' fdt:tag='t' plain='p'>"
                           L"<Inner>text</Inner><!--note--><![CDATA[raw]]><?app data?></fdt:FDT>");
    // Positions in selections count from 0, so `/node()[0]` is the XML declaration, kept as a
    // processing instruction named xml. `//Inner` has no prefix and still finds the element in the
    // default namespace urn:d, and `text()` selects CDATA sections too.
    struct Case {
        const wchar_t* selection;
        DOMNodeType type;
        const wchar_t* nodeName;
        const wchar_t* baseName;
        const wchar_t* prefix;
        const wchar_t* namespaceURI;
    } cases[] = {
        {L"/", NODE_DOCUMENT, L"#document", L"", L"", L""},
        {L"/node()[0]", NODE_PROCESSING_INSTRUCTION, L"xml", L"xml", L"", L""},
        {L"/fdt:FDT", NODE_ELEMENT, L"fdt:FDT", L"FDT", L"fdt", L"urn:fdt"},
        {L"//@fdt:tag", NODE_ATTRIBUTE, L"fdt:tag", L"tag", L"fdt", L"urn:fdt"},
        {L"//@plain", NODE_ATTRIBUTE, L"plain", L"plain", L"", L""},
        {L"//Inner", NODE_ELEMENT, L"Inner", L"Inner", L"", L"urn:d"},
        {L"//Inner/text()", NODE_TEXT, L"#text", L"", L"", L""},
        {L"//comment()", NODE_COMMENT, L"#comment", L"", L"", L""},
        {L"/fdt:FDT/text()", NODE_CDATA_SECTION, L"#cdata-section", L"", L"", L""},
        {L"/fdt:FDT/pi()", NODE_PROCESSING_INSTRUCTION, L"app", L"app", L"", L""},
    };
    for (const Case& c : cases) {
        XmlNode n = doc.selectSingleNode(c.selection);
        // A selection without a match gives a null handle, and the calls below would throw on it,
        // so the test ends here instead.
        ASSERT_TRUE(n) << testing::PrintToString(std::wstring(c.selection));
        EXPECT_EQ(n.nodeType(), c.type) << testing::PrintToString(std::wstring(c.selection));
        EXPECT_EQ(n.nodeName(), c.nodeName);
        EXPECT_EQ(n.baseName(), c.baseName) << testing::PrintToString(std::wstring(c.selection));
        EXPECT_EQ(n.prefix(), c.prefix);
        EXPECT_EQ(n.namespaceURI(), c.namespaceURI);
    }
}

TEST(NodeNames, NamespaceDeclarationsComeFirstInTheAttributes)
{
    // Declarations and plain attributes alternate in the text. The map lists the two declarations
    // first, and each group keeps its order from the text.
    XmlDocument doc = Load(L"<FDT xmlns='urn:d' a='1' xmlns:fdt='urn:fdt' fdt:b='2'/>");
    XmlNamedNodeMap attributes = doc.documentElement().attributes();
    ASSERT_EQ(attributes.length(), 4);
    struct Expected {
        const wchar_t* nodeName;
        const wchar_t* baseName;
        const wchar_t* prefix;
        const wchar_t* namespaceURI;
        const wchar_t* value;
    } expected[] = {
        {L"xmlns", L"xmlns", L"", L"http://www.w3.org/2000/xmlns/", L"urn:d"},
        {L"xmlns:fdt", L"fdt", L"xmlns", L"http://www.w3.org/2000/xmlns/", L"urn:fdt"},
        {L"a", L"a", L"", L"", L"1"},
        {L"fdt:b", L"b", L"fdt", L"urn:fdt", L"2"},
    };
    for (long i = 0; i < 4; ++i) {
        XmlNode a = attributes.item(i);
        EXPECT_EQ(a.nodeName(), expected[i].nodeName);
        EXPECT_EQ(a.baseName(), expected[i].baseName);
        EXPECT_EQ(a.prefix(), expected[i].prefix);
        EXPECT_EQ(a.namespaceURI(), expected[i].namespaceURI);
        EXPECT_EQ(a.text(), expected[i].value);
    }
    // The valid indexes are 0 to 3; one beyond either end gives a null node and does not throw.
    EXPECT_FALSE(attributes.item(4));
    EXPECT_FALSE(attributes.item(-1));
    // getNamedItem compares the whole name as written, so `b` alone finds nothing.
    // getQualifiedItem takes the base name and the namespace URI instead, whatever the prefix.
    EXPECT_EQ(attributes.getNamedItem(L"fdt:b").text(), L"2");
    EXPECT_FALSE(attributes.getNamedItem(L"b"));
    EXPECT_EQ(attributes.getQualifiedItem(L"b", L"urn:fdt").text(), L"2");
    // A declaration is looked up by the prefix it declares: the base name of xmlns:fdt is fdt,
    // inside the namespace of the declarations.
    EXPECT_EQ(attributes.getQualifiedItem(L"fdt", L"http://www.w3.org/2000/xmlns/").text(), L"urn:fdt");
    EXPECT_EQ(doc.documentElement().getAttribute(L"xmlns").str(), L"urn:d");
}

TEST(NodeNames, NodesOfOtherKindsHaveNoAttributeMap)
{
    XmlDocument doc = Load(L"<a>t</a>");
    EXPECT_FALSE(doc.documentElement().firstChild().attributes());
    EXPECT_FALSE(doc.attributes());
    // Asking a text node for its attributes gives a null map without an error; the exception comes
    // from using that map.
    EXPECT_EQ(ThrownBy([&] { doc.documentElement().firstChild().attributes().length(); }), E_POINTER);
}

// --- values

TEST(NodeValues, ValueIsNullForElementsAndTextForTheRest)
{
    XmlDocument doc = Load(L"<a x='1'>t<!--c--></a>");
    XmlNode a = doc.documentElement();
    EXPECT_EQ(a.nodeValue().vt, VT_NULL);
    EXPECT_EQ(doc.nodeValue().vt, VT_NULL);
    EXPECT_EQ(a.getAttributeNode(L"x").nodeValue().str(), L"1");
    EXPECT_EQ(a.firstChild().nodeValue().str(), L"t");
    EXPECT_EQ(a.lastChild().nodeValue().str(), L"c");
    // An element has no value of its own and refuses one. Its text is changed through setText or
    // through its text child, as done below.
    EXPECT_EQ(ThrownBy([&] { a.setNodeValue(L"x"); }), E_FAIL);
    // The number is converted to text as it is stored, so it reads back as the string 42.
    a.getAttributeNode(L"x").setNodeValue(42);
    EXPECT_EQ(a.getAttribute(L"x").str(), L"42");
    a.firstChild().setNodeValue(L"new");
    // Writing to the text child changes the element's text. The comment c is still there but does
    // not count.
    EXPECT_EQ(a.text(), L"new");
}

TEST(NodeValues, TextOfAnElementJoinsItsDescendantsButNotComments)
{
    XmlDocument doc = Load(L"<a> one<b>two</b><!--no--><![CDATA[three]]> </a>");
    // The spaces at both ends, before one and after three, are not part of the result, while the
    // CDATA content joins like ordinary text.
    EXPECT_EQ(doc.documentElement().text(), L"onetwothree");
    doc.documentElement().setText(L"replaced");
    EXPECT_EQ(doc.documentElement().xml(), L"<a>replaced</a>");
    // An empty string removes the content and leaves no child at all, not even an empty text node.
    doc.documentElement().setText(L"");
    EXPECT_FALSE(doc.documentElement().hasChildNodes());
}

TEST(NodeValues, AttributesSetReadAndRemovedByQualifiedName)
{
    XmlDocument doc = Load(L"<a xmlns:fdt='urn:fdt' fdt:tag='t'/>");
    XmlNode a = doc.documentElement();
    EXPECT_EQ(a.getAttribute(L"fdt:tag").str(), L"t");
    // The name must match with its prefix. A missing attribute reads as VT_NULL, which tells it
    // apart from an empty value.
    EXPECT_EQ(a.getAttribute(L"tag").vt, VT_NULL);
    a.setAttribute(L"fdt:tag", L"t2");
    a.setAttribute(L"count", 3);
    // A boolean is written by its numeric value, and VARIANT_TRUE is -1, so the attribute reads -1
    // and not true or 1.
    a.setAttribute(L"flag", true);
    EXPECT_EQ(a.xml(), L"<a xmlns:fdt=\"urn:fdt\" fdt:tag=\"t2\" count=\"3\" flag=\"-1\"/>");
    a.removeAttribute(L"count");
    // Removing an attribute that does not exist does nothing and raises no error.
    a.removeAttribute(L"missing");
    // The declaration is gone as an attribute, and getAttribute below returns null for it. fdt:tag
    // keeps its namespace, though, so xml() writes the declaration again to keep the text
    // loadable.
    a.removeAttribute(L"xmlns:fdt");
    EXPECT_EQ(a.xml(), L"<a xmlns:fdt=\"urn:fdt\" fdt:tag=\"t2\" flag=\"-1\"/>");
    EXPECT_EQ(a.getAttribute(L"xmlns:fdt").vt, VT_NULL);
    EXPECT_EQ(a.getAttributeNode(L"fdt:tag").namespaceURI(), L"urn:fdt");
    EXPECT_EQ(ThrownBy([&] { doc.setAttribute(L"x", L"1"); }), E_FAIL);
}

// --- walks

TEST(NodeWalks, ParentChildAndSiblings)
{
    XmlDocument doc = Load(L"<r><a/><b x='1'/><c/></r>");
    XmlNode b = doc.selectSingleNode(L"//b");
    // Handles compare by the node they refer to, so one reached by walking equals one obtained in
    // another way, also when the node is the document.
    EXPECT_EQ(b.parentNode(), doc.documentElement());
    EXPECT_EQ(b.previousSibling().nodeName(), L"a");
    EXPECT_EQ(b.nextSibling().nodeName(), L"c");
    EXPECT_FALSE(b.nextSibling().nextSibling());
    EXPECT_EQ(doc.documentElement().parentNode(), doc);
    EXPECT_FALSE(doc.parentNode());
    EXPECT_EQ(b.ownerDocument(), doc);
    EXPECT_FALSE(doc.ownerDocument());
    XmlNode x = b.getAttributeNode(L"x");
    // An attribute belongs to an element without being its child, so it has neither parent nor
    // siblings; it still knows its document.
    EXPECT_FALSE(x.parentNode());
    EXPECT_FALSE(x.nextSibling());
    EXPECT_FALSE(x.firstChild());
    EXPECT_EQ(x.ownerDocument(), doc);
    EXPECT_EQ(ChildNames(doc.documentElement()), L"a,b,c");
}

TEST(NodeWalks, NullHandlesThrowPointerErrors)
{
    XmlNode none;
    XmlDocument noDocument;
    // Comparing a null handle with nullptr is allowed and is how to test for it; calling a method
    // through it throws.
    EXPECT_TRUE(none == nullptr);
    EXPECT_EQ(ThrownBy([&] { none.nodeName(); }), E_POINTER);
    EXPECT_EQ(ThrownBy([&] { none.selectSingleNode(L"a"); }), E_POINTER);
    EXPECT_EQ(ThrownBy([&] { noDocument.loadXML(L"<a/>"); }), E_POINTER);
    EXPECT_EQ(ThrownBy([&] { XmlNodeList().length(); }), E_POINTER);
    XmlDocument doc = Load(L"<a/>");
    // A null child is an error even on a valid parent, unlike the null reference of insertBefore,
    // which means the end.
    EXPECT_EQ(ThrownBy([&] { doc.documentElement().appendChild(none); }), E_POINTER);
}

// --- edits

TEST(NodeEdits, InsertAppendRemoveReplaceKeepTheOrder)
{
    XmlDocument doc = Load(L"<r><b/><d/></r>");
    XmlNode r = doc.documentElement();
    // The children grow from `b,d` to `a,b,d`, then `a,b,c,d`; the two insertions at the end add e
    // and f.
    r.insertBefore(doc.createElement(L"a"), r.firstChild());
    r.insertBefore(doc.createElement(L"c"), doc.selectSingleNode(L"//d"));
    r.appendChild(doc.createElement(L"e"));
    // A null reference node makes insertBefore append.
    r.insertBefore(doc.createElement(L"f"), nullptr);
    EXPECT_EQ(ChildNames(r), L"a,b,c,d,e,f");
    XmlNode removed = r.removeChild(doc.selectSingleNode(L"//c"));
    EXPECT_EQ(removed.nodeName(), L"c");
    EXPECT_FALSE(removed.parentNode());
    // replaceChild takes the new node first and returns the old one. The detached c goes into the
    // place of e, which turns `a,b,d,e,f` into `a,b,d,c,f`.
    XmlNode old = r.replaceChild(removed, doc.selectSingleNode(L"//e"));
    EXPECT_EQ(old.nodeName(), L"e");
    EXPECT_EQ(ChildNames(r), L"a,b,d,c,f");
    r.appendChild(doc.selectSingleNode(L"//a"));  // moving a node that is in the tree
    EXPECT_EQ(ChildNames(r), L"b,d,c,f,a");
}

TEST(NodeEdits, AdjacentTextNodesStaySeparate)
{
    XmlDocument doc = Load(L"<r/>");
    XmlNode r = doc.documentElement();
    // Each handle keeps its own text node, since neighbours are not merged in the tree. Written
    // out and loaded again they would become a single node.
    XmlNode first = r.appendChild(doc.createTextNode(L"one"));
    XmlNode second = r.appendChild(doc.createTextNode(L"two"));
    EXPECT_EQ(r.childNodes().length(), 2);
    EXPECT_EQ(first.text(), L"one");
    EXPECT_EQ(second.text(), L"two");
    EXPECT_EQ(r.text(), L"onetwo");
}

TEST(NodeEdits, TreeBreakingEditsAreRefused)
{
    XmlDocument doc = Load(L"<r><a><b/></a><c/></r>");
    XmlNode a = doc.selectSingleNode(L"//a");
    XmlNode b = doc.selectSingleNode(L"//b");
    XmlNode c = doc.selectSingleNode(L"//c");
    // The edits run in table order on one shared document and refer to its nodes by reference.
    // Wrong kinds of nodes and cycles give E_FAIL, while a reference node that is not a child of
    // the given parent gives E_INVALIDARG.
    struct Case {
        const char* what;
        std::function<void()> edit;
        HRESULT hr;
    } cases[] = {
        {"a into itself", [&] { a.appendChild(a); }, E_FAIL},
        {"a below its child", [&] { b.appendChild(a); }, E_FAIL},
        {"attribute as child", [&] { c.appendChild(doc.createAttribute(L"x")); }, E_FAIL},
        {"document as child", [&] { c.appendChild(doc); }, E_FAIL},
        {"child of a text", [&] { c.appendChild(doc.createTextNode(L"t")).appendChild(doc.createElement(L"x")); }, E_FAIL},
        {"reference not a child", [&] { a.insertBefore(doc.createElement(L"x"), c); }, E_INVALIDARG},
        {"remove a non-child", [&] { a.removeChild(c); }, E_INVALIDARG},
        {"replace a non-child", [&] { a.replaceChild(doc.createElement(L"x"), c); }, E_INVALIDARG},
        {"null attribute", [&] { c.attributes().setNamedItem(nullptr); }, E_POINTER},
        {"element as attribute", [&] { c.attributes().setNamedItem(a); }, E_FAIL},
    };
    for (const Case& k : cases) EXPECT_EQ(ThrownBy(k.edit), k.hr) << k.what;
    // The text t comes from the case that adds a child to a text node: its first append succeeds,
    // and the second one is refused. The other refused edits leave no trace.
    EXPECT_EQ(doc.documentElement().xml(), L"<r><a><b/></a><c>t</c></r>");
}

TEST(NodeEdits, AnAttributeBelongsToOneElementAtATime)
{
    XmlDocument doc = Load(L"<r><a k='1'/><b/></r>");
    XmlNode k = doc.selectSingleNode(L"//@k");
    XmlNamedNodeMap bAttributes = doc.selectSingleNode(L"//b").attributes();
    // The attribute still belongs to a, and setting it on b does not move it. It must first be
    // removed there.
    EXPECT_EQ(ThrownBy([&] { bAttributes.setNamedItem(k); }), E_FAIL);
    doc.selectSingleNode(L"//a").attributes().removeNamedItem(L"k");
    // The handle k kept the removed attribute alive with its value, and the map taken from b
    // earlier still writes to b.
    bAttributes.setNamedItem(k);
    EXPECT_EQ(doc.documentElement().xml(), L"<r><a/><b k=\"1\"/></r>");
}

TEST(NodeEdits, RemovingEverySelectedNodeWhileWalkingTheSelection)
{
    XmlDocument doc = Load(kParameters, kFdtNamespaces);
    XmlNodeList all = doc.selectNodes(L"//*");
    long count = all.length();
    // The first node is the root, so removing it detaches the whole tree. Its descendants still
    // have parents inside that detached tree and are taken apart one by one.
    for (XmlNode n = all.nextNode(); n; n = all.nextNode())
        if (n.parentNode()) n.parentNode().removeChild(n);
    EXPECT_FALSE(doc.hasChildNodes());
    // The list is a fixed result of the selection: removing nodes does not shorten it, and the
    // removed nodes stay usable through it.
    EXPECT_EQ(all.length(), count);
    for (const XmlNode& n : all) EXPECT_FALSE(n.nodeName().empty());
    // The loop above ran nextNode() to the end; reset() starts again at the first node.
    all.reset();
    EXPECT_EQ(all.nextNode().nodeName(), L"FDT");
}

TEST(NodeEdits, RemovingParentsBeforeChildrenFromASelection)
{
    XmlDocument doc = Load(kParameters);
    // Parents come before their children in the list. When SlaveAddress is reached, its
    // BusInformation is already out of the document but is still its parent, so parentNode() is
    // not null.
    XmlNodeList buses = doc.selectNodes(L"//BusInformation|//BusInformation/SlaveAddress");
    for (long i = 0; i < buses.length(); ++i) {
        XmlNode n = buses.item(i);
        n.parentNode().removeChild(n);
    }
    EXPECT_FALSE(doc.selectSingleNode(L"//BusInformation"));
    EXPECT_EQ(buses.item(1).getAttribute(L"slaveAddress").str(), L"3");
    // Out of the tree the element writes both namespaces it needs itself; inside the tree these
    // declarations stand on an ancestor.
    EXPECT_EQ(buses.item(1).xml(), L"<SlaveAddress xmlns=\"x-schema:DTMParameterSchema.xml\" "
                                   L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" id=\"s3\" slaveAddress=\"3\" "
                                   L"fdt:readAccess=\"yes\"/>");
}

// --- copies and lifetime

TEST(NodeCopies, DeepCloneKeepsEveryChildAndIsNotInTheTree)
{
    XmlDocument doc = Load(L"<r xmlns:fdt='urn:fdt'><fdt:a k='v'>text<!--c--><b/></fdt:a></r>");
    XmlNode a = doc.selectSingleNode(L"//fdt:a");
    // Copies stay with the same document but have no parent. A shallow copy leaves out the
    // children and still takes the attributes.
    XmlNode deep = a.cloneNode(true);
    XmlNode shallow = a.cloneNode(false);
    EXPECT_FALSE(deep.parentNode());
    EXPECT_EQ(deep.ownerDocument(), doc);
    // The copy declares fdt itself because no ancestor does so for it. Once appended below r,
    // which declares the same URI, the declaration is no longer written.
    EXPECT_EQ(deep.xml(), L"<fdt:a xmlns:fdt=\"urn:fdt\" k=\"v\">text<!--c--><b/></fdt:a>");
    EXPECT_EQ(shallow.xml(), L"<fdt:a xmlns:fdt=\"urn:fdt\" k=\"v\"/>");
    EXPECT_EQ(deep.namespaceURI(), L"urn:fdt");
    // The attributes are copied too, so changing one in the copy leaves the original at v.
    deep.setAttribute(L"k", L"changed");
    EXPECT_EQ(a.getAttribute(L"k").str(), L"v");
    doc.documentElement().appendChild(deep);
    EXPECT_EQ(doc.documentElement().xml(),
              L"<r xmlns:fdt=\"urn:fdt\"><fdt:a k=\"v\">text<!--c--><b/></fdt:a><fdt:a k=\"changed\">text<!--c--><b/>"
              L"</fdt:a></r>");
}

TEST(NodeCopies, ImportedAndMovedNodesOutliveTheirFirstDocument)
{
    XmlDocument target = Load(L"<info xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><types/></info>");
    // Declared outside the block so that both handles are still alive when the handle to the
    // source document goes away.
    XmlNode imported;
    XmlNode moved;
    {
        XmlDocument source = Load(kParameters);
        // importNode makes a copy for the target and leaves the source as it was, while the
        // appendChild below moves the node itself out of the source.
        imported = target.importNode(source.selectSingleNode(L"//fdt:DtmDeviceType"), true);
        moved = source.selectSingleNode(L"//BusInformation");
        target.selectSingleNode(L"//types").appendChild(moved);
        // One BusInformation is left in the source because the other was moved, not copied.
        EXPECT_EQ(source.selectNodes(L"//BusInformation").length(), 1);
        EXPECT_EQ(imported.ownerDocument(), target);
        EXPECT_EQ(moved.ownerDocument(), target);
    }
    // Appended after the source handle is gone: the imported subtree must not depend on its first
    // document.
    target.selectSingleNode(L"//types").appendChild(imported);
    target.setProperty(L"SelectionNamespaces", kFdtNamespaces);
    EXPECT_EQ(target.selectSingleNode(L"//types/fdt:DtmDeviceType/fdt:VersionInformation/@name").text(), L"Quillon");
    EXPECT_EQ(target.selectSingleNode(L"//types/BusInformation/SlaveAddress/@fdt:readAccess").text(), L"yes");
    // The root already binds fdt to the same URI, so the added nodes do not repeat it. The default
    // namespace is new here and is written once, on BusInformation, from where SlaveAddress
    // inherits it.
    EXPECT_EQ(target.documentElement().xml(),
              L"<info xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><types>"
              L"<BusInformation xmlns=\"x-schema:DTMParameterSchema.xml\" id=\"b1\">"
              L"<SlaveAddress id=\"s3\" slaveAddress=\"3\" fdt:readAccess=\"yes\"/><MasterSlaveBus/></BusInformation>"
              L"<fdt:DtmDeviceType id=\"type\"><fdt:VersionInformation name=\"Quillon\" vendor=\"Acme\"/>"
              L"</fdt:DtmDeviceType></types></info>");
}

TEST(NodeCopies, ANodeKeepsItsDocumentAlive)
{
    XmlNode attribute;
    XmlNode detached;
    {
        XmlDocument doc = Load(kSettings);
        // Indexes count from 0, so this is the key of the second add element.
        attribute = doc.selectSingleNode(L"//add[1]/@key");
        detached = doc.documentElement().removeChild(doc.selectSingleNode(L"//languages"));
    }
    EXPECT_EQ(attribute.text(), L"CyclicParameterReading");
    // The handle to one attribute is enough to reach the document and its root after the document
    // handle has gone.
    EXPECT_EQ(attribute.ownerDocument().documentElement().nodeName(), L"Configuration");
    // Relative selections work inside the detached subtree, starting from the removed element.
    EXPECT_EQ(detached.selectNodes(L"language").length(), 2);
    EXPECT_EQ(detached.selectSingleNode(L"language[1]").getAttribute(L"lcid").str(), L"1031");
}

TEST(NodeCopies, HandlesToTheSameNodeAreEqual)
{
    XmlDocument doc = Load(kSettings);
    XmlNode a = doc.selectSingleNode(L"//add");
    XmlNode b = doc.documentElement().firstChild();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, a.nextSibling());
    XmlNode copy = a;
    // Moving hands the node over and leaves the source handle null, which the last check relies
    // on.
    XmlNode moved = std::move(copy);
    EXPECT_EQ(moved, a);
    EXPECT_TRUE(copy == nullptr);
}

// --- typed values

TEST(NodeTypedValues, TextConvertedToTheRequestedType)
{
    // The value column is read as a double for all types and is ignored when an error is expected.
    // VT_UI1 holds 0 to 255, so 256 and -1 overflow, whereas x7 and empty text are no numbers at
    // all. Spaces around a number are accepted.
    struct Case {
        const wchar_t* text;
        VARTYPE vt;
        HRESULT hr;
        double value;
    } cases[] = {
        {L"200", VT_UI1, S_OK, 200},     {L"256", VT_UI1, DISP_E_OVERFLOW, 0}, {L"-1", VT_UI1, DISP_E_OVERFLOW, 0},
        {L"x7", VT_UI1, DISP_E_TYPEMISMATCH, 0}, {L"", VT_I4, DISP_E_TYPEMISMATCH, 0}, {L" 42 ", VT_I4, S_OK, 42},
        {L"-2147483648", VT_I4, S_OK, -2147483648.0}, {L"2.5", VT_R8, S_OK, 2.5}, {L"true", VT_BOOL, S_OK, -1},
    };
    XmlDocument doc = Load(L"<a v=''/>");
    XmlNode v = doc.selectSingleNode(L"//@v");
    for (const Case& c : cases) {
        v.setNodeValue(c.text);
        _variant_t value;
        // ThrownBy gives S_OK when nothing is thrown. The value is assigned inside the lambda, so
        // after an error it stays empty and must not be compared.
        HRESULT hr = ThrownBy([&] { value = v.typedValue(c.vt); });
        EXPECT_EQ(hr, c.hr) << testing::PrintToString(std::wstring(c.text));
        if (hr != S_OK) continue;
        EXPECT_EQ(value.vt, c.vt);
        _variant_t number;
        // Converting each result to a double lets one comparison serve all types; a true boolean
        // becomes -1.
        number.ChangeType(VT_R8, &value);
        EXPECT_DOUBLE_EQ(number.dblVal, c.value);
    }
}

TEST(NodeTypedValues, DataTypeDecidesTheTypedValue)
{
    // Dates lose detail on the way back: the fraction .250 and the zone are not written. Offsets
    // +02:00 and -02:00 both give 07:08:09, so the time is not shifted either. A space in place of
    // the T is accepted and comes back as T.
    struct Case {
        const wchar_t* type;
        const wchar_t* text;
        VARTYPE vt;
        const wchar_t* written;  // the text setNodeTypedValue writes back
    } cases[] = {
        {L"i4", L"-12", VT_I4, L"-12"},
        {L"ui1", L"7", VT_UI1, L"7"},
        {L"boolean", L"1", VT_BOOL, L"1"},
        {L"boolean", L"0", VT_BOOL, L"0"},
        {L"r8", L"2.5", VT_R8, L"2.5"},
        {L"string", L"abc", VT_BSTR, L"abc"},
        {L"dateTime", L"2024-05-06T07:08:09", VT_DATE, L"2024-05-06T07:08:09"},
        {L"dateTime.tz", L"2024-05-06T07:08:09.250+02:00", VT_DATE, L"2024-05-06T07:08:09"},
        {L"dateTime.tz", L"2024-05-06T07:08:09-02:00", VT_DATE, L"2024-05-06T07:08:09"},
        {L"dateTime", L"2024-05-06 07:08:09", VT_DATE, L"2024-05-06T07:08:09"},
        {L"time", L"07:08:09.5", VT_DATE, L"07:08:09"},
        {L"time.tz", L"07:08:09+02:00", VT_DATE, L"07:08:09"},
        {L"time.tz", L"07:08:09-02:00", VT_DATE, L"07:08:09"},
        {L"date", L"2024-05-06", VT_DATE, L"2024-05-06"},
    };
    XmlDocument doc = Load(L"<r><v/></r>");
    XmlNode v = doc.selectSingleNode(L"//v");
    EXPECT_EQ(v.dataType(), L"");
    // Without a data type the typed value is simply the text as a string.
    EXPECT_EQ(v.nodeTypedValue().vt, VT_BSTR);
    for (const Case& c : cases) {
        // The text is set before the type because setDataType refuses a type that the present text
        // does not fit. Setting text is not checked against the type left from the previous case.
        v.setText(c.text);
        v.setDataType(c.type);
        EXPECT_EQ(v.dataType(), c.type);
        _variant_t typed = v.nodeTypedValue();
        EXPECT_EQ(typed.vt, c.vt) << testing::PrintToString(std::wstring(c.type));
        v.setNodeTypedValue(typed);
        EXPECT_EQ(v.text(), c.written) << testing::PrintToString(std::wstring(c.type));
    }
    // Each setDataType replaces the previous dt:dt, so one attribute remains after all the cases.
    EXPECT_EQ(v.selectNodes(L"@*").length(), 1);
    EXPECT_EQ(doc.documentElement().xml(),
              L"<r><v xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" dt:dt=\"date\">2024-05-06</v></r>");
}

TEST(NodeTypedValues, UnknownTypesAndTextThatDoesNotFitAreRefused)
{
    XmlDocument doc = Load(L"<r><v>abc</v></r>");
    XmlNode v = doc.selectSingleNode(L"//v");
    EXPECT_EQ(ThrownBy([&] { v.setDataType(L"no.such.type"); }), E_FAIL);
    // The type is checked against the present text abc before it is stored, so after the refusal
    // the element still has no data type.
    EXPECT_EQ(ThrownBy([&] { v.setDataType(L"i4"); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(v.dataType(), L"");
    // A text node cannot carry the attribute that records a type, so only its element can be given
    // one.
    EXPECT_EQ(ThrownBy([&] { doc.selectSingleNode(L"/r/v/text()").setDataType(L"i4"); }), E_FAIL);
    v.setText(L"5");
    v.setDataType(L"ui1");
    // setText does not look at the data type: 300 is stored although ui1 ends at 255, and the
    // overflow appears when the typed value is read.
    v.setText(L"300");
    EXPECT_EQ(ThrownBy([&] { v.nodeTypedValue(); }), DISP_E_OVERFLOW);
    // Writing a typed value does check the range, so -1 is refused here and not at the next read.
    EXPECT_EQ(ThrownBy([&] { v.setNodeTypedValue(-1); }), DISP_E_OVERFLOW);
}
