// Schema validation as documents load: the schema cache attached to an XmlDocument.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/xml/XdrSchemaCache.h"
#include "platform/xml/XmlDocument.h"
#include "tests/platform/xml/XdrTestSupport.h"

namespace {

// Kept wide for the document side; SetUp converts it back because AddFolder takes UTF-8.
// FRAME_SCHEMAS_DIR has to be defined by the build as a string literal.
const std::wstring kFolder121 = Utf8ToWide(std::string(FRAME_SCHEMAS_DIR) + "/FDT1.2.1");

// Uses two schemas, one as the default namespace and one for the fdt:tag attribute. It leaves out
// schemaVersion on purpose, so that a value found there after loading can only come from the
// schema.
constexpr wchar_t kConnectRequest[] =
    L"<?xml version=\"1.0\"?>\t\t<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
    L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t\t<ConnectRequest fdt:tag=\"tag\" >\t\t"
    L"<ShortAddress shortAddress=\"1\" />\t\t</ConnectRequest>\t\t</FDT>";

// GoogleTest builds a new fixture for each test, so schemas that one test adds to the cache are
// not seen by another.
class XdrDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache_ = std::make_shared<XdrSchemaCache>();
        cache_->AddFolder(WideToUtf8(kFolder121));
        // A fatal failure in SetUp keeps the test body from running, so a wrong schema folder
        // shows up here and not as a series of puzzling validation errors.
        ASSERT_GT(cache_->length(), 0);
    }

    // Each document shares the fixture's cache instead of owning one. The cache is attached before
    // the caller loads anything, because validation happens during the load.
    XmlDocument NewDocument() const
    {
        XmlDocument document = XmlDocument::Create();
        document.setSchemas(cache_);
        return document;
    }

    std::shared_ptr<XdrSchemaCache> cache_;
};

TEST_F(XdrDocumentTest, LoadFillsDefaultsAndReportsTheSchemasUsed)
{
    XmlDocument document = NewDocument();
    ASSERT_TRUE(document.loadXML(kConnectRequest)) << document.parseError().reason;
    _variant_t version = document.selectSingleNode(L"//FDT").getAttribute(L"schemaVersion");
    // The variant is a union, so its type has to be certain before bstrVal is read; hence ASSERT
    // and not EXPECT.
    ASSERT_EQ(version.vt, VT_BSTR);
    EXPECT_STREQ(version.bstrVal, L"1.21");
    // Only the schemas the document refers to are listed, not the whole cache. The order is not
    // alphabetical: FDTHART comes before FDTData, as in the declarations of the root element.
    EXPECT_EQ(document.namespaces(), (std::vector<std::wstring>{L"x-schema:FDTHARTCommunicationSchema.xml",
                                                                L"x-schema:FDTDataTypesSchema.xml"}));
    // The default is part of the document from then on.
    EXPECT_NE(document.xml().find(L"schemaVersion=\"1.21\""), std::wstring::npos) << document.xml();
}

TEST_F(XdrDocumentTest, LoadWithoutValidationLeavesTheDocumentAsWritten)
{
    XmlDocument document = NewDocument();
    // Has to come before loadXML, since the setting takes effect while the text is parsed.
    document.setValidateOnParse(false);
    ASSERT_TRUE(document.loadXML(kConnectRequest));
    // VT_NULL is how an absent attribute reads, so no default was filled in.
    EXPECT_EQ(document.selectSingleNode(L"//FDT").getAttribute(L"schemaVersion").vt, VT_NULL);
    EXPECT_TRUE(document.namespaces().empty());
    // An invalid document loads too.
    EXPECT_TRUE(document.loadXML(L"<FDT xmlns='x-schema:FDTNoSuchSchema.xml'/>"));
}

TEST_F(XdrDocumentTest, FailureIsTheParseErrorWithReasonAndPosition)
{
    // The line and linepos values count from 1. In the second case the start tags are 46, 17 and 8
    // characters long, 71 in total, so the position just after <Bogus/> is 72. The srcText value
    // is the whole line with its indentation but without the line break.
    struct Case {
        const wchar_t* text;
        const wchar_t* reasonPart;
        long line;
        long linepos;  // just after the start tag of the element concerned
        const wchar_t* srcText;
    } cases[] = {
        {L"<FDT xmlns='x-schema:FDTUserMessageSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\n"
         L"  <FDTUserMessage messageType='messageStop' messageButtons='buttonsOk' messageDefault=''>\n"
         L"    <TextLine fdt:string='x'/>\n"
         L"  </FDTUserMessage>\n"
         L"</FDT>",
         L"attribute 'messageDefault' of element 'FDTUserMessage'", 2, 90,
         L"  <FDTUserMessage messageType='messageStop' messageButtons='buttonsOk' messageDefault=''>"},
        // Several elements on one line: the position is that of the one concerned.
        {L"<FDT xmlns='x-schema:DTMAuditTrailSchema.xml'><AuditTrailEvent><Bogus/></AuditTrailEvent></FDT>",
         L"'Bogus' is not expected in element 'AuditTrailEvent'", 1, 72,
         L"<FDT xmlns='x-schema:DTMAuditTrailSchema.xml'><AuditTrailEvent><Bogus/></AuditTrailEvent></FDT>"},
        {L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'>\n<DataExchangeRequest commandNumber='300' "
         L"communicationReference='r'/>\n</FDT>",
         L"'300' of attribute 'commandNumber'", 2, 70,
         L"<DataExchangeRequest commandNumber='300' communicationReference='r'/>"},
    };
    for (const Case& c : cases) {
        XmlDocument document = NewDocument();
        EXPECT_FALSE(document.loadXML(c.text)) << c.text;
        XmlParseError error = document.parseError();
        EXPECT_EQ(error.errorCode, XML_E_INVALIDAGAINSTSCHEMA) << c.text;
        EXPECT_NE(error.reason.find(c.reasonPart), std::wstring::npos) << error.reason;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.linepos, c.linepos) << c.text;
        EXPECT_EQ(error.srcText, c.srcText);
        std::wstring text(c.text);
        size_t lineStart = 0;
        for (long line = 1; line < c.line; ++line) lineStart = text.find(L'\n', lineStart) + 1;
        EXPECT_EQ(error.filepos, static_cast<long>(lineStart) + c.linepos - 1) << c.text;
        // A failed load leaves the document empty.
        EXPECT_FALSE(document.documentElement());
    }
}

TEST_F(XdrDocumentTest, FailureOfAFileNamesItsUrl)
{
    frametest::TempFolder folder;
    // The document is well-formed but its root is empty, so the load can only fail on the missing
    // child that the reason below names.
    std::string path = WriteFile(folder, "call.xml", "<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'/>");
    XmlDocument document = NewDocument();
    EXPECT_FALSE(document.load(Utf8ToWide(path).c_str()));
    EXPECT_EQ(document.parseError().errorCode, XML_E_INVALIDAGAINSTSCHEMA);
    EXPECT_EQ(document.parseError().url, Utf8ToWide(path));
    EXPECT_NE(document.parseError().reason.find(L"Expecting: FDTFunctionCall"), std::wstring::npos)
        << document.parseError().reason;
}

TEST_F(XdrDocumentTest, DataTypesOfValidatedNodes)
{
    XmlDocument document = NewDocument();
    ASSERT_TRUE(document.loadXML(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DataExchangeResponse commandNumber='3' communicationReference='r'><Status deviceStatus='64'>"
        L"<CommandResponse value='32'/></Status><fdt:CommunicationData byteArray='0A0B'/></DataExchangeResponse>"
        L"</FDT>"))
        << document.parseError().reason;
    // Binds the fdt prefix for the selections below; it must be set before the first of them.
    // Unprefixed names such as Status are found without a binding, although the document has a
    // default namespace.
    document.setProperty(L"SelectionNamespaces", L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    struct Case {
        const wchar_t* selection;
        const wchar_t* dataType;
    } cases[] = {
        {L"//@commandNumber", L"ui1"},
        {L"//Status/@deviceStatus", L"ui1"},
        {L"//@communicationReference", L"string"},
        {L"//fdt:CommunicationData/@byteArray", L"bin.hex"},
        {L"//@schemaVersion", L"string"},
        {L"//Status", L""},
        {L"//DataExchangeResponse", L""},
    };
    // The schemaVersion attribute is not in the text above, so its row shows that attributes
    // filled in from a default carry a type too. Elements such as Status, which have no data type,
    // give an empty string.
    for (const Case& c : cases) {
        XmlNode node = document.selectSingleNode(c.selection);
        ASSERT_TRUE(node) << c.selection;
        EXPECT_EQ(node.dataType(), c.dataType) << c.selection;
    }
    // The typed value follows the schema type: the text '64' of a ui1 attribute comes back as one
    // unsigned byte, not as a string.
    _variant_t status = document.selectSingleNode(L"//Status/@deviceStatus").nodeTypedValue();
    EXPECT_EQ(status.vt, VT_UI1);
    EXPECT_EQ(status.bVal, 64);
}

TEST_F(XdrDocumentTest, CacheAsTheDocumentsSeeIt)
{
    EXPECT_TRUE(cache_->contains(L"x-schema:FDTDataTypesSchema.xml"));
    EXPECT_FALSE(cache_->contains(L"x-schema:fdtdatatypesschema.xml"));
    EXPECT_EQ(cache_->namespaceURI(0), L"x-schema:DTMAuditTrailSchema.xml");  // sorted
    // Valid indexes run from 0 to length() - 1, so the length itself is the first one that throws.
    EXPECT_THROW(cache_->namespaceURI(cache_->length()), _com_error);

    frametest::TempFolder folder;
    std::string broken =
        WriteFile(folder, "Broken.xml", "<Schema xmlns='urn:schemas-microsoft-com:xml-data'><Oops/></Schema>");
    long before = cache_->length();
    // A plain try block instead of EXPECT_THROW, because the code and the description of the error
    // are checked too. ADD_FAILURE catches the case where nothing is thrown.
    try {
        cache_->add(L"x-schema:Broken.xml", Utf8ToWide(broken));
        ADD_FAILURE() << "a broken schema was added";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_NE(std::wstring(e.Description()).find(L"unknown schema element 'Oops'"), std::wstring::npos);
    }
    EXPECT_THROW(cache_->add(L"x-schema:Gone.xml", folder.WideFile("Gone.xml")), _com_error);
    // A namespace already present keeps its schema.
    cache_->add(L"x-schema:FDTDataTypesSchema.xml", Utf8ToWide(broken));
    // None of the three calls changed the count: the broken and the missing file threw, and the
    // last namespace was already taken, so its broken file raised no error.
    EXPECT_EQ(cache_->length(), before);

    std::string fine = WriteFile(folder, "Fine.xml",
                                 "<Schema xmlns='urn:schemas-microsoft-com:xml-data'>"
                                 "<ElementType name='Fine' content='empty'/></Schema>");
    cache_->add(L"x-schema:Fine.xml", Utf8ToWide(fine));
    EXPECT_EQ(cache_->length(), before + 1);
    // The new schema serves a document made afterwards, which also shows that the earlier failures
    // left the cache usable.
    XmlDocument document = NewDocument();
    EXPECT_TRUE(document.loadXML(L"<Fine xmlns='x-schema:Fine.xml'/>")) << document.parseError().reason;
}

}  // namespace
