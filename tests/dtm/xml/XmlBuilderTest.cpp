// Writing documents with the builder, walking selected values with the enumerator, and the
// namespace declarations of the managers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XmlBuilder.h"
#include "dtm/xml/XmlNodeValueEnumerator.h"
#include "platform/xml/Xml.h"
#include "tests/dtm/ExceptionTestSupport.h"

using dtmtest::ComErrorOf;

// ---- builder

TEST(XmlBuilding, ElementsNestAndEndElementClimbsBack)
{
    // The builder keeps a current element: AddElement appends a child to it and makes that child
    // current, AddAttribute writes on it, and EndElement makes its parent current again.
    CXmlBuilder builder;
    builder.AddElement(L"DTMInfo");
    builder.AddAttribute(L"version", _variant_t(L"1.0"));
    builder.AddElement(L"Vendor");
    builder.AddAttribute(L"id", _variant_t(249L));
    // Without this step Device would become a child of Vendor instead of its sibling.
    builder.EndElement();
    builder.AddElement(L"Device");
    builder.AddElement(L"Revision");
    builder.EndElement();
    builder.EndElement();
    // The two calls before this closed Revision and then Device, so the attribute lands on DTMInfo
    // although that element already has children; it is written after version in the start tag.
    builder.AddAttribute(L"complete", _variant_t(L"yes"));
    builder.EndElement();
    // Closing the document element leaves no current element, but the document itself stays whole
    // and readable.
    EXPECT_FALSE(builder.GetCurrentElement());
    EXPECT_EQ(builder.GetDocument().documentElement().xml(),
              L"<DTMInfo version=\"1.0\" complete=\"yes\"><Vendor id=\"249\"/><Device><Revision/></Device></DTMInfo>");
    builder.EndElement();  // nothing current: nothing happens
    EXPECT_EQ(ComErrorOf([&] { builder.AddAttribute(L"late", _variant_t(L"x")); }), E_POINTER);
}

TEST(XmlBuilding, ElementsInANamespace)
{
    CXmlBuilder builder;
    // A name without a prefix puts the element in the given namespace as well; a prefix, as in the
    // next call, is written as part of the name.
    builder.AddElementNS(L"FDT", L"x-schema:DTMParameterSchema.xml");
    builder.AddElementNS(L"fdt:DtmVariable", L"x-schema:FDTDataTypesSchema.xml");
    builder.AddAttribute(L"name", _variant_t(L"Gas"));
    const XmlDocument document = builder.GetDocument();
    const XmlNode variable = document.documentElement().firstChild();
    EXPECT_EQ(document.documentElement().namespaceURI(), L"x-schema:DTMParameterSchema.xml");
    EXPECT_EQ(variable.namespaceURI(), L"x-schema:FDTDataTypesSchema.xml");
    // Parsing the written text again shows that the namespaces survive as declarations, not only
    // in the nodes in memory. The manager supplies the fdt prefix of the query; it declares none
    // for the schema of FDT, so the path names that element bare.
    XmlDocument reloaded = GetXMLLoader()->LoadFromString(document.xml().c_str(), false, GetFdtCommonNamespaceManager());
    EXPECT_TRUE(reloaded.selectSingleNode(L"/FDT/fdt:DtmVariable[@name = 'Gas']"));
}

TEST(XmlBuilding, ABuilderContinuesAGivenDocumentAtAGivenElement)
{
    XmlDocument document = GetXMLLoader()->LoadFromString(L"<r><a/><b/></r>", false, GetNullNamespaceManager());
    // The builder works on the caller's document, not on a copy: the additions are read back
    // through the same variable.
    CXmlBuilder builder(document, document.selectSingleNode(L"//a"));
    builder.AddElement(L"inside");
    builder.EndElement();
    // The element given at the start is no lower limit: a second EndElement climbs from a to its
    // parent r, and c is then appended after b.
    builder.EndElement();  // back to r
    builder.AddElement(L"c");
    EXPECT_EQ(document.documentElement().xml(), L"<r><a><inside/></a><b/><c/></r>");

    // With a document but no current element, AddElement adds at document level, where r already
    // stands.
    CXmlBuilder onDocument(document, XmlNode());
    EXPECT_NE(ComErrorOf([&] { onDocument.AddElement(L"second"); }), S_OK);  // one document element only
    CXmlBuilder noDocument{XmlDocument(), XmlNode()};
    EXPECT_EQ(ComErrorOf([&] { noDocument.AddElement(L"a"); }), E_POINTER);
    EXPECT_EQ(ComErrorOf([&] { noDocument.AddElementNS(L"a", L"urn:a"); }), E_POINTER);
}

// ---- enumerator

TEST(XmlValueEnumeration, WalksTheValuesOfTheSelectedNodes)
{
    CXmlNodeValueEnumerator values;
    // Before Init, MoveNext raises an error instead of returning false, so a forgotten Init does
    // not look like an empty selection.
    EXPECT_EQ(ComErrorOf([&] { values.MoveNext(); }), E_POINTER);
    // The third i has no fdt:v, so the path selects three attributes from four elements.
    values.Init(L"<r xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><i fdt:v='a'/><i fdt:v='b'/><i/><i fdt:v='c'/></r>",
                L"//i/@fdt:v", false, GetFdtCommonNamespaceManager());
    // Init stops before the first node; a value can be read only after a MoveNext that returned
    // true.
    EXPECT_EQ(ComErrorOf([&] { values.GetValue(); }), E_POINTER);
    std::vector<std::wstring> seen;
    while (values.MoveNext()) seen.push_back(values.GetValue().str());
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    // Running past the end is repeatable, and it leaves no current node, so GetValue fails again
    // as it did before the first step.
    EXPECT_FALSE(values.MoveNext());
    EXPECT_EQ(ComErrorOf([&] { values.GetValue(); }), E_POINTER);

    // A second Init replaces the finished selection, so one enumerator serves several documents.
    values.Init(L"<r><i/></r>", L"//i", false, GetNullNamespaceManager());
    ASSERT_TRUE(values.MoveNext());
    EXPECT_EQ(values.GetValue().vt, VT_NULL);  // an element has no value
    // The unclosed r makes Init itself throw, not the first MoveNext.
    EXPECT_THROW(values.Init(L"<r>", L"//i", false, GetNullNamespaceManager()), CBaseException);
}

// ---- namespace managers

TEST(XmlNamespaceManagers, DeclarationsAreAppendedInOrderEachWithATrailingBlank)
{
    CNamespaceManager manager;
    manager.AddNamespace(L"p", L"urn:first");
    manager.AddNamespace(L"q", L"urn:second");
    // The blank after each declaration lets the next one be appended without a separator.
    EXPECT_EQ(manager.GetDeclarations(), L"xmlns:p='urn:first' xmlns:q='urn:second' ");

    XmlDocument document =
        GetXMLLoader()->LoadFromString(L"<r xmlns:a='urn:first'><a:x/></r>", false, GetNullNamespaceManager());
    manager.Apply(document);
    EXPECT_EQ(document.getProperty(L"SelectionNamespaces").str(), L"xmlns:p='urn:first' xmlns:q='urn:second' ");
    // The document calls this namespace a and the manager calls it p: the query matches by URI,
    // not by prefix.
    EXPECT_TRUE(document.selectSingleNode(L"//p:x"));
    manager.Apply(XmlDocument());  // a null document is left alone
}

TEST(XmlNamespaceManagers, AManagerWithoutDeclarationsLeavesTheDocumentAlone)
{
    XmlDocument document = GetXMLLoader()->LoadFromString(L"<r/>", false, GetNullNamespaceManager());
    // A value set beforehand shows the difference between leaving the property alone and
    // overwriting it with an empty string.
    document.setProperty(L"SelectionNamespaces", _variant_t(L"xmlns:k='urn:kept'"));
    CNamespaceManager empty;
    empty.Apply(document);
    GetNullNamespaceManager()->Apply(document);
    GetNullNamespaceManager()->AddNamespace(L"z", L"urn:z");
    EXPECT_EQ(document.getProperty(L"SelectionNamespaces").str(), L"xmlns:k='urn:kept'");
}

TEST(XmlNamespaceManagers, TheFdtManagerDeclaresTheFdtSchemasAndNothingElse)
{
    const std::wstring expected =
        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
        L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
        L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ";
    CFdtCommonNamespaceManager own;
    EXPECT_EQ(own.GetDeclarations(), expected);
    // Unlike the plain manager, this one ignores additions: its declarations stay fixed.
    own.AddNamespace(L"extra", L"urn:extra");
    EXPECT_EQ(own.GetDeclarations(), expected);

    // No Apply is called here: the loader itself applies the manager it is given to the document
    // it returns.
    XmlDocument document = GetXMLLoader()->LoadFromString(L"<r/>", false, GetFdtCommonNamespaceManager());
    EXPECT_EQ(document.getProperty(L"SelectionNamespaces").str(), expected);
}
