// Conformance of selections with the default selection language of the original platform.
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cstring>

#include "platform/xml/XmlNameIndex.h"
#include "platform/xml/XmlSelectionTranslator.h"
#include "tests/platform/xml/XmlTestDocuments.h"

using namespace xmltest;

namespace {

// One text per selected node, in order: elements by name (and their id attribute, if any),
// attributes as name=value, other nodes by name and text.
std::wstring Signature(const XmlNodeList& nodes)
{
    // Texts are joined by single blanks, as in "add#a1 add#a2", and an empty list gives an empty
    // string. Nodes that are not elements, attributes or text give their name alone, for example
    // "#document" or "#comment".
    std::wstring out;
    for (const XmlNode& n : nodes) {
        if (!out.empty()) out += L' ';
        out += n.nodeName();
        switch (n.nodeType()) {
        case NODE_ELEMENT: {
            _variant_t id = n.getAttribute(L"id");
            // An element without an id does not yield VT_BSTR and is shown by its bare name, so an
            // expected "languages" also says that it has no id.
            if (id.vt == VT_BSTR) out += L"#" + id.str();
            break;
        }
        case NODE_ATTRIBUTE:
        case NODE_TEXT: out += L"=" + n.text(); break;
        default: break;
        }
    }
    return out;
}

// One row of the table below. rule has no influence on the selection: it becomes part of the test
// name, so the cases of a rule can be run together with a filter. The struct keeps bare pointers,
// so the texts must live as long as the tests; here they are literals and constants.
struct SelectionCase {
    const wchar_t* rule;
    const wchar_t* document;
    const wchar_t* namespaces;  // selection namespaces, "" for none
    const wchar_t* context;     // selection of the context node from the document, null: the document
    const wchar_t* expression;
    const wchar_t* expected;    // Signature of the result, "" when nothing is selected
};

constexpr const wchar_t* kNone = L"";
// Binds the usual prefix to a different URI. Selecting //fdt:DtmDeviceType then finds nothing in
// kParameters, although the document writes that very name: once a prefix is declared, the URI
// decides.
constexpr const wchar_t* kOtherFdt = L"xmlns:fdt='urn:not-the-fdt-types'";
constexpr const wchar_t* kDevList = L"xmlns:devList='x-schema:DTMDeviceListSchema.xml'";

// The same expression often appears with different namespaces or documents, and the contrast is
// the point: //a:n in kMixed gives one node by written prefix, and two once a is bound to urn:a.
// The context column follows the same rules as the expression, so //add[0] there is the first add.
// The position of a row is part of its test name, so inserting a row renames those after it.
const SelectionCase kCases[] = {
    // A positional index counts from 0.
    {L"index", kParameters, kNone, nullptr, L"/FDT/DtmDevice/BusInformation[0]/SlaveAddress/@slaveAddress",
     L"slaveAddress=3"},
    {L"index", kParameters, kNone, nullptr, L"//BusInformation[1]/SlaveAddress/@slaveAddress", L"slaveAddress=4"},
    {L"index", kInformation, kFdtNamespaces, nullptr, L"//DtmDeviceTypes/fdt:DtmDeviceType[1]",
     L"fdt:DtmDeviceType#b"},
    {L"index", kSettings, kNone, nullptr, L"//language[0]/@lcid", L"lcid=1033"},
    {L"index", kSettings, kNone, nullptr, L"//language[2]", L""},
    {L"index", kSettings, kNone, nullptr, L"/Configuration/*[0]", L"add#a1"},
    {L"index", kSettings, kNone, nullptr, L"//language[end()]/@lcid", L"lcid=1031"},
    {L"index", kSettings, kNone, nullptr, L"//language[index()=1]/@lcid", L"lcid=1031"},
    {L"index", kParameters, kNone, L"//BusInformation[0]", L"(SlaveAddress|MasterSlaveBus)[1]", L"MasterSlaveBus"},

    // An unprefixed name: no namespace or a default namespace, never a prefixed element.
    {L"unprefixed", kFunctionCall, kNone, nullptr, L"//FDTFunctionCall", L"FDTFunctionCall"},
    {L"unprefixed", kFunctionCall, kFdtNamespaces, nullptr, L"//FDTFunctionCall", L"FDTFunctionCall"},
    {L"unprefixed", kFunctionCall, kNone, nullptr, L"/FDTFunctionCall/@operationPhase",
     L"operationPhase=engineering"},
    {L"unprefixed", kInformation, kFdtNamespaces, nullptr, L"//DtmInfo", L"DtmInfo"},
    {L"unprefixed", kInformation, kNone, nullptr, L"/FDT/DtmInfo/FDTVersion/@major", L"major=1"},
    {L"unprefixed", kSettings, kNone, nullptr, L"/Configuration/add[@key='Logger']/@value", L"value=1"},
    {L"unprefixed", kParameters, kNone, nullptr, L"//DtmDeviceType", L""},
    {L"unprefixed", kParameters, kFdtNamespaces, nullptr, L"//VersionInformation", L""},
    {L"unprefixed", kOtherPrefix, kNone, nullptr, L"/FDT", L""},

    // A prefix declared in the selection namespaces matches by namespace URI.
    {L"declared", kInformation, kFdtNamespaces, nullptr, L"//dtmInfo:FDTVersion/@minor", L"minor=2"},
    {L"declared", kOtherPrefix, kFdtNamespaces, nullptr, L"//fdt:DtmDeviceType", L"x:DtmDeviceType#x1"},
    {L"declared", kParameters, kFdtNamespaces, nullptr, L"//fdt:DtmDeviceType/fdt:VersionInformation/@name",
     L"name=Quillon"},
    {L"declared", kParameters, kFdtNamespaces, nullptr, L"//DtmDevice/@fdt:tag", L"fdt:tag=GD-101"},
    {L"declared", kParameters, kFdtNamespaces, nullptr, L"//DtmDevice/fdt:*", L"fdt:ChannelReferences "
     L"fdt:LowerRawValue#lo fdt:UpperRawValue#hi"},
    {L"declared", kParameters, kOtherFdt, nullptr, L"//fdt:DtmDeviceType", L""},
    {L"declared", kFunctionCall, L"xmlns:func='x-schema:DTMFunctionsSchema.xml'", nullptr, L"//@func:functionId",
     L"func:functionId=12"},

    // A prefix not declared matches the prefix as the document writes it.
    {L"undeclared", kParameters, kNone, nullptr, L"/FDT/*/@fdt:id", L"fdt:id=dev1"},
    {L"undeclared", kParameters, kNone, nullptr, L"//fdt:DtmDeviceType/fdt:VersionInformation/@vendor",
     L"vendor=Acme"},
    {L"undeclared", kParameters, kNone, nullptr, L"//DtmDevice/fdt:*", L"fdt:ChannelReferences "
     L"fdt:LowerRawValue#lo fdt:UpperRawValue#hi"},
    {L"undeclared", kParameters, kNone, nullptr, L"//SlaveAddress/@fdt:*", L"fdt:readAccess=yes"},
    {L"undeclared", kOtherPrefix, kNone, nullptr, L"//fdt:DtmDeviceType", L""},
    {L"undeclared", kOtherPrefix, kNone, nullptr, L"//x:DtmDeviceType", L"x:DtmDeviceType#x1"},
    {L"undeclared", kFunctionCall, kNone, nullptr, L"//@func:functionId", L"func:functionId=12"},

    // "//" at the start searches the whole document from any context; ".//" below the context.
    {L"from anywhere", kParameters, kNone, L"//BusInformation[1]/SlaveAddress", L"//DtmDevice/@fdt:tag",
     L"fdt:tag=GD-101"},
    {L"from anywhere", kSettings, kNone, L"//add[1]", L"//language/@lcid", L"lcid=1033 lcid=1031"},
    {L"from anywhere", kParameters, kNone, L"//BusInformation[1]", L".//SlaveAddress", L"SlaveAddress#s4"},
    {L"from anywhere", kParameters, kNone, L"//BusInformation[1]", L"/FDT/@fdt:dataSetState",
     L"fdt:dataSetState=allDataLoaded"},

    // Path forms.
    {L"paths", kSettings, kNone, nullptr, L"/", L"#document"},
    {L"paths", kSettings, kNone, L"//add[0]", L".", L"add#a1"},
    {L"paths", kSettings, kNone, L"//add[0]", L"..", L"Configuration"},
    {L"paths", kSettings, kNone, L"//add[0]", L"./@key", L"key=Logger"},
    {L"paths", kSettings, kNone, L"//add[0]/@value", L"../@key", L"key=Logger"},
    {L"paths", kSettings, kNone, L"/Configuration", L"add/@key", L"key=Logger key=CyclicParameterReading"},
    {L"paths", kSettings, kNone, nullptr, L"/Configuration/*", L"add#a1 add#a2 languages"},
    {L"paths", kSettings, kNone, nullptr, L"//add[0]/@*", L"id=a1 key=Logger value=1"},
    {L"paths", kFunctionCall, kNone, nullptr, L"//@*", L"func:functionId=12 operationPhase=engineering"},
    {L"paths", kParameters, kNone, L"//fdt:LowerRawValue", L"text()", L"#text=1"},
    {L"paths", kParameters, kNone, L"//DtmDevice", L"comment()", L"#comment"},
    {L"paths", kSettings, kNone, L"//add[1]", L".[@key='CyclicParameterReading']", L"add#a2"},

    // Predicates.
    {L"predicates", kParameters, kNone, nullptr, L"//SlaveAddress[@fdt:readAccess]", L"SlaveAddress#s3"},
    {L"predicates", kParameters, kNone, nullptr, L"//SlaveAddress[not(@fdt:readAccess)]", L"SlaveAddress#s4"},
    {L"predicates", kParameters, kNone, nullptr, L"//BusInformation[SlaveAddress/@slaveAddress='4']",
     L"BusInformation#b2"},
    {L"predicates", kParameters, kNone, nullptr, L"//BusInformation[MasterSlaveBus]", L"BusInformation#b1"},
    {L"predicates", kSettings, kNone, nullptr, L"//add[@key='Logger' and @value='1']", L"add#a1"},
    {L"predicates", kSettings, kNone, nullptr, L"//add[@key='Logger' and @value='0']", L""},
    {L"predicates", kSettings, kNone, nullptr, L"//add[@value='0' or @key=\"Logger\"]", L"add#a1 add#a2"},
    {L"predicates", kSettings, kNone, nullptr, L"//add[@key $eq$ 'Logger' $and$ $not$ @missing]", L"add#a1"},
    {L"predicates", kSettings, kNone, nullptr, L"//language[@lcid > 1032]/@lcid", L"lcid=1033"},
    {L"predicates", kSettings, kNone, nullptr, L"//add[@value!='1']", L"add#a2"},
    {L"predicates", kSettings, kNone, nullptr, L"//*[@key='Logger']/@value", L"value=1"},
    {L"predicates", kInformation, kFdtNamespaces, nullptr, L"//DtmInfo[fdt:VersionInformation/@vendor='V']",
     L"DtmInfo"},
    {L"predicates", kSettings, kNone, nullptr, L"//languages[count(language)=2]", L"languages"},
    {L"predicates", kSettings, kNone, nullptr, L"//add[starts-with(@key,'Cyclic')]", L"add#a2"},

    // Written names that stand for several namespaces, or a namespace written several ways.
    {L"mixed", kMixed, kNone, nullptr, L"//n", L"n#n1 n#n3"},
    {L"mixed", kMixed, kNone, nullptr, L"//a:n", L"a:n#n2"},
    {L"mixed", kMixed, L"xmlns:a='urn:a'", nullptr, L"//a:n", L"n#n1 a:n#n2"},
    {L"mixed", kMixed, kNone, nullptr, L"//p:n", L"p:n#n4 p:n#n5"},
    {L"mixed", kMixed, kNone, nullptr, L"/r/p:*", L"p:n#n4 p:n#n5"},
    {L"mixed", kMixed, L"xmlns:p='urn:p2'", nullptr, L"//p:n", L"p:n#n5"},
    {L"mixed", kMixed, kNone, nullptr, L"/r/*[1]", L"a:n#n2"},
    {L"mixed", kMixed, kNone, nullptr, L"/r/s/n", L"n#n3"},

    // Unions, in document order.
    {L"unions", kSettings, kNone, nullptr, L"//language|//add", L"add#a1 add#a2 language language"},
    {L"unions", kParameters, kFdtNamespaces, nullptr, L"(//fdt:LowerRawValue|//fdt:UpperRawValue)",
     L"fdt:LowerRawValue#lo fdt:UpperRawValue#hi"},
    {L"unions", kParameters, kNone, L"//BusInformation[0]", L"(SlaveAddress|MasterSlaveBus|UserDefinedBus)",
     L"SlaveAddress#s3 MasterSlaveBus"},
    {L"unions", kDeviceList, kDevList, nullptr, L"/FDT/DeviceList/Device|/devList:FDT/devList:DeviceList/devList:Device",
     L"devList:Device#d1"},
    {L"unions", kDeviceList, kNone, nullptr, L"/FDT/DeviceList/Device|/devList:FDT/devList:DeviceList/devList:Device",
     L"devList:Device#d1"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SelectionCase. Without it, a failure would show the struct as raw bytes or pointers instead of
// the expression.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << WideToUtf8(c.expression); }

class SelectionConformance : public ::testing::TestWithParam<SelectionCase> {};

}  // namespace

TEST_P(SelectionConformance, SelectsWhatTheRuleSays)
{
    const SelectionCase& c = GetParam();
    XmlDocument doc = Load(c.document, c.namespaces);
    // A context is itself selected from the document with the case's own namespaces. If it finds
    // nothing, the test stops at the next line instead of running the expression on a null node.
    XmlNode context = c.context ? doc.selectSingleNode(c.context) : XmlNode(doc);
    ASSERT_TRUE(context) << "context " << testing::PrintToString(std::wstring(c.context));
    XmlNodeList all = context.selectNodes(c.expression);
    EXPECT_EQ(Signature(all), c.expected);
    XmlNode first = context.selectSingleNode(c.expression);
    // Both ways of selecting must agree on the first node in document order. When nothing matches,
    // this compares two null nodes, which must be equal.
    EXPECT_EQ(first, all.item(0));
}

INSTANTIATE_TEST_SUITE_P(Rules, SelectionConformance, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) {
                             std::string name;
                             // Test names may not contain blanks, so "from anywhere" becomes
                             // "fromanywhere". The index is appended because many rows share a
                             // rule and names must be unique: the first row is "index0".
                             for (const wchar_t* p = info.param.rule; *p; ++p)
                                 if (std::iswalnum(*p)) name += static_cast<char>(*p);
                             return name + std::to_string(info.index);
                         });

// The translation itself, pinned for each rule.
TEST(SelectionTranslation, RulesBecomeXPath)
{
    // A bare element name becomes a comparison with name(), because in XPath it would match
    // elements without a namespace and miss those in a default one. A bare attribute name can
    // stay, as a default namespace does not apply to attributes. Numeric indexes move up by one,
    // so a[12] becomes [13], whereas index() becomes position()-1 and its operand stays as
    // written.
    struct Case {
        const char* expression;
        const char* xpath;
    } cases[] = {
        {"Name", "*[name()='Name']"},
        {"fdt:Name", "fdt:Name"},
        {"p:Name", "*[name()='p:Name']"},
        {"p:*", "*[starts-with(name(),'p:')]"},
        {"@fdt:tag", "@fdt:tag"},
        {"@p:tag", "@*[name()='p:tag']"},
        {"@tag", "@tag"},
        {"a[0]", "*[name()='a'][1]"},
        {"//a[12]/@b", "//*[name()='a'][13]/@b"},
        {".[@a]", "self::node()[@a]"},
        {"..", ".."},
        {"a[end()]", "*[name()='a'][last()]"},
        {"a[index()=2]", "*[name()='a'][(position()-1)=2]"},
        {"a[@x $ne$ 'y' $or$ @z]", "*[name()='a'][@x!='y' or @z]"},
        {"(a|fdt:b)[0]", "(*[name()='a']|fdt:b)[1]"},
        {"/", "/"},
        {"pi()", "processing-instruction()"},
        {"node()[0]", "node()[1]"},
        {"(a|b)/c", "(*[name()='a']|*[name()='b'])/*[name()='c']"},
    };
    quillon::xml::XmlSelectionTranslator::Names names;
    // Just fdt counts as declared. That is why fdt:Name passes through as a real namespace test,
    // while p:Name turns into a comparison with the name as written.
    names.declared = [](const std::string& prefix) { return prefix == "fdt"; };
    for (const Case& c : cases)
        EXPECT_EQ(quillon::xml::XmlSelectionTranslator::Translate(c.expression, names), c.xpath) << c.expression;
}

TEST(SelectionErrors, MalformedExpressionsThrowACatchableComError)
{
    // Some of these, such as child::a and //a[0.5], are valid in XPath but not in the default
    // language, which is the one in force here.
    const wchar_t* malformed[] = {
        L"", L"//", L"//a[", L"a[@b=]", L"a b", L"//a[0.5]", L"unknown()", L"a!b", L"a[$ieq$ 'x']",
        L"child::a", L"(a", L"a['open]", L"@", L"a[]", L"not(a,b)", L"a[@x=1]]", L"p:",
    };
    XmlDocument doc = Load(kSettings);
    for (const wchar_t* expression : malformed) {
        // Each expression goes through both ways of selecting, since both must report it. The one
        // document serves the whole list, so an error must not hinder the selections that follow.
        EXPECT_EQ(ThrownBy([&] { doc.selectNodes(expression); }), E_FAIL) << testing::PrintToString(std::wstring(expression));
        EXPECT_EQ(ThrownBy([&] { doc.selectSingleNode(expression); }), E_FAIL);
    }
}

TEST(SelectionErrors, ErrorCarriesADescription)
{
    XmlDocument doc = Load(kSettings);
    try {
        doc.selectNodes(L"//add[@key=");
        // Without this line the test would pass if nothing were thrown at all.
        FAIL() << "no error";
    } catch (const _com_error& e) {
        // The description must quote the expression, so that a message in a log shows which
        // selection was at fault.
        EXPECT_NE(e.Description().str().find(L"//add[@key="), std::wstring::npos) << e.Description().str();
    }
}

TEST(SelectionErrors, ExpressionsThatSelectNoNodesAreErrors)
{
    XmlDocument doc = Load(kSettings);
    // The expression is well formed but yields a number, and a string further down. That is an
    // error in both languages, unlike a path that matches nothing, which is a normal result.
    EXPECT_EQ(ThrownBy([&] { doc.selectNodes(L"count(//add)"); }), E_FAIL);
    doc.setProperty(L"SelectionLanguage", L"XPath");
    EXPECT_EQ(ThrownBy([&] { doc.selectNodes(L"count(//add)"); }), E_FAIL);
    EXPECT_EQ(ThrownBy([&] { doc.selectSingleNode(L"'text'"); }), E_FAIL);
}

TEST(SelectionErrors, NothingFoundIsANullNodeAndAnEmptyList)
{
    XmlDocument doc = Load(kSettings);
    EXPECT_FALSE(doc.selectSingleNode(L"//missing"));
    XmlNodeList none = doc.selectNodes(L"//missing");
    // The list itself is a valid object even when it is empty, so callers can loop over it without
    // a test. A single selection gives a null node instead, and so does item(0) of the empty list.
    ASSERT_TRUE(none);
    EXPECT_EQ(none.length(), 0);
    EXPECT_FALSE(none.item(0));
}

TEST(SelectionNamespaces, MalformedDeclarationsAreRefusedAndKeepTheOldOnes)
{
    XmlDocument doc = Load(kParameters, L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    // In turn: a value without quotes, an empty prefix after the colon, an attribute that is no
    // namespace declaration, a quote left open, and a declaration without a value.
    const wchar_t* malformed[] = {L"xmlns:fdt=x", L"xmlns:='u'", L"fdt='u'", L"xmlns:fdt='u", L"xmlns:fdt"};
    for (const wchar_t* text : malformed)
        EXPECT_EQ(ThrownBy([&] { doc.setProperty(L"SelectionNamespaces", text); }), E_FAIL)
            << testing::PrintToString(std::wstring(text));
    EXPECT_TRUE(doc.selectSingleNode(L"//fdt:VersionInformation"));
}

TEST(SelectionNamespaces, BothQuotesExtraBlanksAndADefaultDeclarationAreAccepted)
{
    XmlDocument doc = Load(kInformation);
    // Holds leading and trailing blanks, blanks around an equals sign, a tab between declarations,
    // and both kinds of quotes.
    doc.setProperty(L"SelectionNamespaces",
                    L"  xmlns='urn:ignored'   xmlns:d = \"x-schema:DTMInformationSchema.xml\"\txmlns:f='x-schema:FDTDataTypesSchema.xml' ");
    // The prefixes d and f are chosen by the caller. Both are bound by the property, so the nodes
    // are found by namespace URI, whatever prefix the document uses.
    EXPECT_EQ(Signature(doc.selectNodes(L"//d:DtmInfo/f:VersionInformation/@vendor")), L"vendor=V");
    // The property comes back as it was set, with its two leading blanks, not in a tidied form.
    EXPECT_EQ(doc.getProperty(L"SelectionNamespaces").str().substr(0, 2), L"  ");
}

TEST(SelectionNamespaces, ChangingThemChangesTheMeaningOfCachedSelections)
{
    XmlDocument doc = Load(kOtherPrefix);
    // This document writes the prefix x for the namespace that fdt is bound to below. Undeclared,
    // fdt is compared as written and finds nothing; declared, it matches by URI; cleared, it finds
    // nothing again. A compiled selection kept under the expression alone would repeat its first
    // answer.
    EXPECT_FALSE(doc.selectSingleNode(L"//fdt:DtmDeviceType"));
    doc.setProperty(L"SelectionNamespaces", L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    EXPECT_TRUE(doc.selectSingleNode(L"//fdt:DtmDeviceType"));
    doc.setProperty(L"SelectionNamespaces", L"");
    EXPECT_FALSE(doc.selectSingleNode(L"//fdt:DtmDeviceType"));
}

// The documents of a thread share its compiled selections: one expression still means what
// each document's own namespaces and language make of it.
TEST(SelectionNamespaces, OneExpressionMeansWhatEachDocumentBindsItsPrefixesTo)
{
    // The two documents have the same text, so a difference in the results can come just from what
    // p is bound to in each.
    XmlDocument first = Load(L"<r xmlns:a='urn:one' xmlns:b='urn:two'><a:x n='one'/><b:x n='two'/></r>");
    XmlDocument second = Load(L"<r xmlns:a='urn:one' xmlns:b='urn:two'><a:x n='one'/><b:x n='two'/></r>");
    first.setProperty(L"SelectionNamespaces", L"xmlns:p='urn:one'");
    second.setProperty(L"SelectionNamespaces", L"xmlns:p='urn:two'");
    XmlDocument counting = Load(L"<r><x n='first'/><x n='second'/></r>");
    counting.setProperty(L"SelectionLanguage", L"XPath");
    // The first round compiles the selections. The later ones would show one document being given
    // a selection that was compiled for another.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(first.selectSingleNode(L"//p:x/@n").text(), L"one");
        EXPECT_EQ(second.selectSingleNode(L"//p:x/@n").text(), L"two");
        // The same idea for the language: //x[1] is the second x in the default language, which
        // counts from 0, and the first x in XPath, which counts from 1.
        EXPECT_EQ(Load(L"<r><x n='first'/><x n='second'/></r>").selectSingleNode(L"//x[1]/@n").text(), L"second");
        EXPECT_EQ(counting.selectSingleNode(L"//x[1]/@n").text(), L"first");
    }
}

TEST(SelectionLanguage, XPathCountsFromOneAndUnknownLanguagesAreRefused)
{
    XmlDocument doc = Load(kSettings);
    // This is the language of a document on which none was set.
    EXPECT_EQ(doc.getProperty(L"SelectionLanguage").str(), L"XSLPattern");
    doc.setProperty(L"SelectionLanguage", L"XPath");
    // The two languages are one apart on the same expression: [1] is the first language element
    // here, lcid 1033, and the second after switching back, lcid 1031.
    EXPECT_EQ(Signature(doc.selectNodes(L"//language[1]/@lcid")), L"lcid=1033");
    EXPECT_EQ(ThrownBy([&] { doc.setProperty(L"SelectionLanguage", L"XQuery"); }), E_FAIL);
    doc.setProperty(L"SelectionLanguage", L"XSLPattern");
    EXPECT_EQ(Signature(doc.selectNodes(L"//language[1]/@lcid")), L"lcid=1031");
}

TEST(SelectionResults, FollowEditsThatChangeWhatAWrittenNameStandsFor)
{
    XmlDocument doc = Load(kParameters);
    // Selecting before the edits matters: whatever the document has learned about its names by now
    // must be brought up to date by the changes below.
    EXPECT_EQ(Signature(doc.selectNodes(L"//DtmDevice/fdt:*")),
              L"fdt:ChannelReferences fdt:LowerRawValue#lo fdt:UpperRawValue#hi");
    EXPECT_EQ(Signature(doc.selectNodes(L"//BusInformation")), L"BusInformation#b1 BusInformation#b2");
    XmlNode device = doc.selectSingleNode(L"//DtmDevice");
    // fdt now also stands for another namespace, and the default namespace is written with a prefix.
    XmlNode otherFdt = doc.createNode(NODE_ELEMENT, L"fdt:Other", L"urn:other");
    otherFdt.setAttribute(L"id", L"o");
    device.appendChild(otherFdt);
    XmlNode prefixedBus = doc.createNode(NODE_ELEMENT, L"d:BusInformation", L"x-schema:DTMParameterSchema.xml");
    prefixedBus.setAttribute(L"id", L"b3");
    device.appendChild(prefixedBus);
    EXPECT_EQ(Signature(doc.selectNodes(L"//DtmDevice/fdt:*")),
              L"fdt:ChannelReferences fdt:LowerRawValue#lo fdt:UpperRawValue#hi fdt:Other#o");
    // The added d:BusInformation has the same namespace as the other two, yet an unprefixed name
    // never matches a prefixed element, so b3 appears just under its written name.
    EXPECT_EQ(Signature(doc.selectNodes(L"//BusInformation")), L"BusInformation#b1 BusInformation#b2");
    EXPECT_EQ(Signature(doc.selectNodes(L"//d:BusInformation")), L"d:BusInformation#b3");
    // A load starts over.
    ASSERT_TRUE(doc.loadXML(kParameters));
    EXPECT_EQ(Signature(doc.selectNodes(L"//DtmDevice/fdt:*")),
              L"fdt:ChannelReferences fdt:LowerRawValue#lo fdt:UpperRawValue#hi");
}

TEST(SelectionResults, FromANodeOutsideTheTreeAndBelowIt)
{
    XmlDocument doc = Load(kMixed);
    // A deep copy that has not been inserted anywhere, so the selections below start from a node
    // that is not in the document's tree.
    XmlNode copy = doc.documentElement().cloneNode(true);
    EXPECT_EQ(Signature(copy.selectNodes(L".//n")), L"n#n1 n#n3");
    EXPECT_EQ(Signature(copy.selectNodes(L"p:n")), L"p:n#n4 p:n#n5");
    // Even a path starting with // must work from such a node, and it finds n2 once.
    EXPECT_EQ(Signature(copy.selectNodes(L"//a:n")), L"a:n#n2");
}

TEST(SelectionResults, AreInDocumentOrderWhateverTheUnionOrder)
{
    XmlDocument doc = Load(kParameters, kFdtNamespaces);
    // The union names SlaveAddress first, but the result follows the positions in the document:
    // each SlaveAddress comes right after its BusInformation, as s3 after b1 and s4 after b2.
    EXPECT_EQ(Signature(doc.selectNodes(L"//SlaveAddress|//fdt:DtmDeviceType|//BusInformation")),
              L"fdt:DtmDeviceType#type BusInformation#b1 SlaveAddress#s3 BusInformation#b2 SlaveAddress#s4");
}

// The index behind native name tests: a written prefix stands for a URI only when the two
// determine each other in the whole tree.
TEST(SelectionNameIndex, AWrittenPrefixStandsForAUriOnlyWhenEachDeterminesTheOther)
{
    // In uri, an empty string and null say different things: "" is a definite answer, no
    // namespace, while null means that there is no one-to-one link. The link can break from both
    // sides: p bound to urn:1 and urn:2 is one prefix with two URIs, while p:a beside q:b, both in
    // urn:p, is one URI with two prefixes. A prefix that the tree does not use gives null, but the
    // empty prefix still gives "" when the sole element is prefixed.
    struct Case {
        const char* document;
        const char* prefix;
        const char* uri;  // null: names must be compared as written
    } cases[] = {
        {"<r><a/></r>", "", ""},
        {"<r xmlns='urn:d'><a/></r>", "", "urn:d"},
        {"<r xmlns='urn:d'><a xmlns=''/></r>", "", nullptr},
        {"<r xmlns='urn:d' xmlns:d='urn:d'><d:a/></r>", "", nullptr},
        {"<r xmlns='urn:d' xmlns:d='urn:d'><d:a/></r>", "d", nullptr},
        {"<r xmlns:p='urn:p'><p:a/></r>", "p", "urn:p"},
        {"<r xmlns:p='urn:p'><p:a/><q:b xmlns:q='urn:p'/></r>", "p", nullptr},
        {"<r><p:a xmlns:p='urn:1'/><p:b xmlns:p='urn:2'/></r>", "p", nullptr},
        {"<r xmlns:p='urn:p'><p:a/></r>", "q", nullptr},
        {"<p:r xmlns:p='urn:p'/>", "", ""},
    };
    for (const Case& c : cases) {
        // The text is parsed directly with libxml2, without XmlDocument, so that the index is
        // tested by itself on a plain tree.
        xmlDocPtr doc = xmlReadMemory(c.document, static_cast<int>(std::strlen(c.document)), nullptr, nullptr, 0);
        ASSERT_TRUE(doc) << c.document;
        quillon::xml::XmlNameIndex index;
        // Passing the root is enough: the cases with child elements expect answers that depend on
        // the names below it.
        index.Add(xmlDocGetRootElement(doc));
        std::optional<std::string> uri = index.UniqueUri(c.prefix);
        if (c.uri)
            EXPECT_EQ(uri.value_or("<none>"), c.uri) << c.document << " prefix " << c.prefix;
        else
            EXPECT_FALSE(uri) << c.document << " prefix " << c.prefix << " -> " << *uri;
        // The tree belongs to this test and is released after the last use of the index built from
        // it.
        xmlFreeDoc(doc);
    }
}
