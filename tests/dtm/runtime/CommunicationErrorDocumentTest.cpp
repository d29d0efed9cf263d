/*
 * Builds communication error documents and checks both their shape and their recognition. The
 * construction tests parse the produced text again and look at names, namespaces and attributes,
 * so they do not depend on the quoting or prefixes the builder chooses. The recognition tests feed
 * handwritten documents to IsCommunicationErrorDocument, which must go by the element's namespace.
 * In both halves the element belongs to the data types namespace, whatever namespace the root has.
 */
#include "dtm/runtime/xml/CommunicationErrorDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dtm/xml/FdtEnumerations.h"
#include "platform/xml/Xml.h"
#include "tests/dtm/ExceptionTestSupport.h"

namespace {

constexpr const wchar_t* kDataTypes = L"x-schema:FDTDataTypesSchema.xml";
constexpr const wchar_t* kHart = L"x-schema:FDTHARTCommunicationSchema.xml";

// Parses the document and returns the first child of its root. It uses EXPECT because the ASSERT
// macros return without a value and so cannot stand in a function that returns a node.
XmlNode ErrorElement(const _bstr_t& xml)
{
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(document.loadXML(xml)) << xml.utf8();
    XmlNode element = document.documentElement().firstChild();
    EXPECT_TRUE(element);
    return element;
}

// The element's attributes other than namespace declarations, as "name=value", in order.
std::vector<std::wstring> Attributes(const XmlNode& element)
{
    std::vector<std::wstring> attributes;
    XmlNamedNodeMap map = element.attributes();
    for (long i = 0; i < map.length(); ++i) {
        XmlNode attribute = map.item(i);
        if (attribute.nodeName().starts_with(L"xmlns")) continue;
        attributes.push_back(attribute.nodeName() + L"=" + attribute.text());
    }
    return attributes;
}

TEST(CommunicationErrorDocument, TheHartLayersFormCarriesKindAndTagOnly)
{
    // The last three arguments are error code, descriptor and root namespace. Empty ones must
    // leave no trace, so the element ends up with two attributes rather than four, and the root is
    // in no namespace.
    const _bstr_t xml = BuildCommunicationErrorDocument(fdtCommunicationErrorNoConnection, L"GAS-01", L"", L"", L"");
    XmlDocument document = XmlDocument::Create();
    ASSERT_TRUE(document.loadXML(xml));
    XmlNode root = document.documentElement();
    EXPECT_EQ(root.nodeName(), L"FDT");
    EXPECT_EQ(root.namespaceURI(), L"");
    XmlNode element = root.firstChild();
    EXPECT_EQ(element.baseName(), L"CommunicationError");
    EXPECT_EQ(element.namespaceURI(), kDataTypes);
    EXPECT_EQ(Attributes(element), (std::vector<std::wstring>{L"communicationError=noConnection", L"tag=GAS-01"}));
    EXPECT_TRUE(IsCommunicationErrorDocument(xml));
}

TEST(CommunicationErrorDocument, ErrorCodeAndDescriptorFollowWhenGiven)
{
    const _bstr_t xml =
        BuildCommunicationErrorDocument(fdtCommunicationErrorAbort, L"T", L"E42", L"device gone", L"");
    EXPECT_EQ(Attributes(ErrorElement(xml)), (std::vector<std::wstring>{L"communicationError=abort", L"tag=T",
                                                                         L"errorCode=E42", L"descriptor=device gone"}));
    // The descriptor does not depend on the error code: with the code empty, it directly follows
    // the tag.
    const _bstr_t withDescriptor = BuildCommunicationErrorDocument(fdtCommunicationErrorAbort, L"T", L"", L"d", L"");
    EXPECT_EQ(Attributes(ErrorElement(withDescriptor)),
              (std::vector<std::wstring>{L"communicationError=abort", L"tag=T", L"descriptor=d"}));
}

TEST(CommunicationErrorDocument, EveryKindIsWrittenByItsName)
{
    // The loop counts through the numeric values, so it relies on the kinds being consecutive from
    // the first to the last constant. A kind added after the last one is not covered until the
    // bound is changed.
    for (std::int32_t kind = fdtCommunicationErrorAbort; kind <= fdtCommunicationErrorSequenceTimeExpired; ++kind) {
        XmlNode element = ErrorElement(BuildCommunicationErrorDocument(kind, L"T", L"", L"", L""));
        EXPECT_EQ(element.getAttribute(L"communicationError").str(), CommunicationErrorToString(kind).str());
    }
}

TEST(CommunicationErrorDocument, ARootNamespacePutsTheRootInIt)
{
    const _bstr_t xml = BuildCommunicationErrorDocument(fdtCommunicationErrorTimeout, L"T", L"", L"", kHart);
    XmlDocument document = XmlDocument::Create();
    ASSERT_TRUE(document.loadXML(xml));
    EXPECT_EQ(document.documentElement().namespaceURI(), kHart);
    // The child must not inherit the root's namespace, or recognition would no longer find it.
    EXPECT_EQ(document.documentElement().firstChild().namespaceURI(), kDataTypes);
    EXPECT_TRUE(IsCommunicationErrorDocument(xml));
}

// ---- Recognition --------------------------------------------------------------------------

struct Recognised {
    const char* name;
    const wchar_t* xml;
    bool isError;
};

// GoogleTest finds this overload by argument lookup and prints the case name; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const Recognised& c, std::ostream* os) { *os << c.name; }

class Recognition : public testing::TestWithParam<Recognised> {};

TEST_P(Recognition, LooksForTheElementOfTheDataTypesNamespace)
{
    EXPECT_EQ(IsCommunicationErrorDocument(GetParam().xml), GetParam().isError);
}

// The first two rows show that prefix and depth do not matter, the last two that the element name
// alone is not enough: it needs the data types namespace. The names become part of the test names,
// so they must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Documents, Recognition,
    testing::Values(
        Recognised{"PrefixedDeepInside",
                   L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'>"
                   L"<Answer><d:CommunicationError communicationError='busy' tag='T'/></Answer></FDT>",
                   true},
        Recognised{"DefaultNamespace",
                   L"<FDT><CommunicationError xmlns='x-schema:FDTDataTypesSchema.xml' communicationError='abort'/>"
                   L"</FDT>",
                   true},
        Recognised{"ResponseWithoutError",
                   L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DataExchangeResponse/></FDT>", false},
        Recognised{"ElementWithoutNamespace", L"<FDT><CommunicationError communicationError='abort'/></FDT>",
                   false},
        Recognised{"ElementOfAnotherNamespace",
                   L"<FDT xmlns:x='urn:other'><x:CommunicationError communicationError='abort'/></FDT>", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Recognition, TextThatIsNotXmlRaisesTheLoadersError)
{
    // Empty text, plain words and mismatched tags are all refused by the loader. The answer is
    // then an error with code 526, not false, so a caller must be ready for an exception.
    for (const wchar_t* text : {L"", L"not xml", L"<FDT><CommunicationError></FDT>"}) {
        auto raised = dtmtest::Raised([&] { IsCommunicationErrorDocument(text); });
        ASSERT_TRUE(raised) << _bstr_t(text).utf8();
        EXPECT_EQ(raised->GetErrorCode(), 526);
    }
}

}  // namespace
