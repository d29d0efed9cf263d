// Documents: loading, the parse-error record, writing documents and nodes as text, building
// documents with namespaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/platform/xml/XmlTestDocuments.h"

using namespace xmltest;

namespace {

// Holds a file with the given bytes for as long as the object lives and removes it in the
// destructor. A test must therefore keep the object until its load is done.
class TempFile {
public:
    // The process number separates test programs running at the same time, and the counter
    // separates several files of one process, such as the two that the encoding test keeps side by
    // side.
    explicit TempFile(const std::string& bytes)
        : path_(std::filesystem::temp_directory_path() /
                ("quillon-xml-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".xml"))
    {
        // Binary mode writes the bytes unchanged, which the encoding tests depend on. The unnamed
        // stream is closed at the end of the statement, so the file is complete when the
        // constructor returns.
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    // Returns a temporary, so path().c_str() is valid only within the full expression that uses
    // it.
    std::wstring path() const { return path_.wstring(); }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// Every element and attribute of a tree as "name{uri}", in document order.
std::wstring Names(const XmlNode& root)
{
    std::wstring out;
    // The union covers the root, its descendants and their attributes. The root's own attributes
    // are reached by two of the branches but appear once, because an XPath union is a set. Text,
    // comments and other nodes are filtered out below.
    XmlNodeList nodes = root.selectNodes(L".//node()|.//@*|.|./@*");
    for (const XmlNode& n : nodes)
        if (n.nodeType() == NODE_ELEMENT || n.nodeType() == NODE_ATTRIBUTE)
            out += n.nodeName() + L"{" + n.namespaceURI() + L"} ";
    return out;
}

}  // namespace

// --- loading

TEST(DocumentLoad, TextAndFileGiveTheSameDocument)
{
    // The same content goes in once as a UTF-8 file and once as wide text. Both have to be written
    // back identically, and only the file load has a path to record as its url.
    TempFile file(WideToUtf8(kParameters));
    XmlDocument fromFile = XmlDocument::Create();
    ASSERT_TRUE(fromFile.load(file.path().c_str()));
    EXPECT_EQ(fromFile.xml(), Load(kParameters).xml());
    EXPECT_EQ(fromFile.url(), file.path());
    EXPECT_EQ(fromFile.parseError().errorCode, S_OK);
}

TEST(DocumentLoad, FilesAreDecodedByTheirDeclaredEncoding)
{
    // The bytes E9 and FC are é and ü in ISO-8859-1 but not valid UTF-8 here, so the load succeeds
    // only if the declared encoding is used.
    TempFile latin1("<?xml version='1.0' encoding='ISO-8859-1'?><a b='\xE9'>\xFC</a>");
    XmlDocument doc = XmlDocument::Create();
    ASSERT_TRUE(doc.load(latin1.path().c_str())) << doc.parseError().reason;
    EXPECT_EQ(doc.documentElement().getAttribute(L"b").str(), L"\u00e9");
    EXPECT_EQ(doc.documentElement().text(), L"\u00fc");
    // The length is passed because the bytes contain zeros, and without it the string would end
    // after "<". It is made of 2 bytes of byte order mark and 8 characters of 2 bytes each. There
    // is no declaration, so the mark alone identifies UTF-16 in little-endian order.
    TempFile utf16(std::string("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18));
    ASSERT_TRUE(doc.load(utf16.path().c_str())) << doc.parseError().reason;
    EXPECT_EQ(doc.documentElement().text(), L"\u00e9");
}

TEST(DocumentLoad, TextIgnoresTheDeclaredEncodingAndKeepsNonAsciiText)
{
    // Wide text is already decoded, so the declared encoding must be ignored. U+4E2D doesn't exist
    // in ISO-8859-1 and would not survive if the declaration were applied.
    XmlDocument doc = Load(L"<?xml version='1.0' encoding='ISO-8859-1'?><a b='\u00e9\u4e2d'>\U0001F600</a>");
    EXPECT_EQ(doc.documentElement().getAttribute(L"b").str(), L"\u00e9\u4e2d");
    EXPECT_EQ(doc.documentElement().text(), L"\U0001F600");
    EXPECT_EQ(doc.xml(), L"<?xml version=\"1.0\"?>\r\n<a b=\"\u00e9\u4e2d\">\U0001F600</a>\r\n");
}

TEST(DocumentLoad, DeclarationIsTheFirstChildAndIsWrittenWithoutEncoding)
{
    // The declaration is kept as a processing instruction named xml, in front of the comment and
    // the root. Writing keeps standalone but drops the encoding, and ends each top-level node with
    // a carriage return and line feed.
    XmlDocument doc = Load(L"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><!--c--><a/>");
    XmlNode first = doc.firstChild();
    EXPECT_EQ(first.nodeType(), NODE_PROCESSING_INSTRUCTION);
    EXPECT_EQ(first.nodeName(), L"xml");
    EXPECT_EQ(doc.documentElement().nodeName(), L"a");
    EXPECT_EQ(doc.xml(), L"<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<!--c-->\r\n<a/>\r\n");
    EXPECT_EQ(Load(L"<a/>").xml(), L"<a/>\r\n");
}

TEST(DocumentLoad, WhiteSpaceOnlyTextIsDroppedUnlessPreserved)
{
    // The element a has five children as written: white space, b, white space, c and white space.
    // A normal load keeps just b and c, while xml:space='preserve' saves the single blank inside
    // c.
    const wchar_t* text = L"<a>\n\t<b> x </b>\n\t<c xml:space='preserve'> </c>\n</a>";
    XmlDocument doc = Load(text);
    XmlNode a = doc.documentElement();
    EXPECT_EQ(a.firstChild().nodeName(), L"b");
    EXPECT_EQ(a.childNodes().length(), 2);
    EXPECT_EQ(a.selectSingleNode(L"c").childNodes().length(), 1);
    EXPECT_EQ(a.selectSingleNode(L"b").text(), L"x");

    XmlDocument kept = XmlDocument::Create();
    // Set before the load, because a load without it drops the white-space nodes for good. It also
    // affects text(), which gives " x " here but "x" in the document above.
    kept.setPreserveWhiteSpace(true);
    ASSERT_TRUE(kept.loadXML(text));
    EXPECT_EQ(kept.documentElement().firstChild().nodeType(), NODE_TEXT);
    EXPECT_EQ(kept.documentElement().childNodes().length(), 5);
    EXPECT_EQ(kept.selectSingleNode(L"//b").text(), L" x ");
}

// A node handle from the earlier content stays readable after a new load, though its tree no
// longer belongs to the document.
TEST(DocumentLoad, SecondLoadReplacesTheContentAndKeepsOldHandlesUsable)
{
    XmlDocument doc = Load(kSettings);
    XmlNode oldAdd = doc.selectSingleNode(L"//add");
    ASSERT_TRUE(doc.loadXML(kOtherPrefix));
    EXPECT_EQ(doc.documentElement().nodeName(), L"x:FDT");
    // Two steps up from the old node there is nothing left, so the old tree has been cut off from
    // the document, which now has other content.
    EXPECT_FALSE(oldAdd.parentNode().parentNode());
    EXPECT_EQ(oldAdd.getAttribute(L"key").str(), L"Logger");
    EXPECT_FALSE(doc.selectSingleNode(L"//add"));
}

// --- the parse-error record

TEST(DocumentParseError, RecordsWhereAndWhyALoadFailed)
{
    struct Case {
        const wchar_t* text;
        HRESULT code;
        long line;
        const wchar_t* srcText;
    } cases[] = {
        {L"<a>\n  <b></a>", XML_E_NOTWELLFORMED, 2, L"  <b></a>"},
        {L"", XML_E_MISSINGROOT, 1, L""},
        {L"<a/><b/>", XML_E_NOTWELLFORMED, 1, L"<a/><b/>"},
        {L"<a>\n<p:b/></a>", XML_E_UNDECLAREDPREFIX, 2, L"<p:b/></a>"},
        {L"<a x='1' x='2'/>", XML_E_NOTWELLFORMED, 1, L"<a x='1' x='2'/>"},
        {L"<a>&unknown;</a>", XML_E_NOTWELLFORMED, 1, L"<a>&unknown;</a>"},
        {L"<a>\x01</a>", XML_E_NOTWELLFORMED, 1, L"<a>\x01</a>"},
    };
    for (const Case& c : cases) {
        XmlDocument doc = XmlDocument::Create();
        EXPECT_FALSE(doc.loadXML(c.text)) << testing::PrintToString(std::wstring(c.text));
        XmlParseError e = doc.parseError();
        EXPECT_EQ(e.errorCode, c.code) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(e.line, c.line) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(e.srcText, c.srcText);
        EXPECT_FALSE(e.reason.empty());
        // Positions within a line start at 1, even for the empty text.
        EXPECT_GE(e.linepos, 1);
        // The text didn't come from a file, so there is no url to record.
        EXPECT_TRUE(e.url.empty());
    }
}

TEST(DocumentParseError, PositionInTheFileCountsCharactersOfEarlierLines)
{
    XmlDocument doc = XmlDocument::Create();
    ASSERT_FALSE(doc.loadXML(L"<\u00e9l\u00e9ment>\n<b></c></\u00e9l\u00e9ment>"));
    XmlParseError e = doc.parseError();
    EXPECT_EQ(e.line, 2);
    // The file position starts at 0 and linepos at 1, hence the subtraction.
    EXPECT_EQ(e.filepos, 10 + e.linepos - 1);
}

TEST(DocumentParseError, AFailedLoadLeavesTheDocumentEmpty)
{
    XmlDocument doc = Load(kSettings);
    // The failed load must discard the settings loaded before it, instead of leaving the old
    // content in place beside the new error. The later good load then has to reset the error
    // record.
    EXPECT_FALSE(doc.loadXML(L"<a>"));
    EXPECT_FALSE(doc.documentElement());
    EXPECT_FALSE(doc.hasChildNodes());
    EXPECT_EQ(doc.xml(), L"");
    ASSERT_TRUE(doc.loadXML(L"<b/>"));
    EXPECT_EQ(doc.parseError().errorCode, S_OK);
}

TEST(DocumentParseError, AMissingFileIsAFailedLoadWithItsUrl)
{
    XmlDocument doc = XmlDocument::Create();
    // Loading reports a missing file through the return value and the error record, not by
    // throwing, and the path is recorded although nothing could be read.
    EXPECT_FALSE(doc.load(L"/nonexistent/folder/settings.xml"));
    XmlParseError e = doc.parseError();
    EXPECT_EQ(e.errorCode, XML_E_FILENOTFOUND);
    EXPECT_EQ(e.url, L"/nonexistent/folder/settings.xml");
    EXPECT_FALSE(e.reason.empty());
}

// --- writing

TEST(DocumentWrite, EscapesWhatWouldNotLoadBackAndLoadsBackTheSame)
{
    XmlDocument doc = XmlDocument::Create();
    XmlNode root = doc.appendChild(doc.createElement(L"r"));
    // Holds each character that needs care in markup: the escaped signs, both quotes, tab, line
    // feed and carriage return.
    const wchar_t* value = L"a&b<c>d\"e'f\tg\nh\ri";
    root.setAttribute(L"v", value);
    root.setText(value);
    root.appendChild(doc.createComment(L" note & <stuff> "));
    root.appendChild(doc.createCDATASection(L"<raw & data>"));
    root.appendChild(doc.createProcessingInstruction(L"app", L"go now"));
    std::wstring text = root.xml();
    // In the attribute, tab, line feed and carriage return become character references, because a
    // parser would turn them into spaces. In text only the carriage return needs this, since it
    // would be read back as a line feed. The double quote is escaped just in the attribute, which
    // is enclosed in double quotes.
    EXPECT_EQ(text,
              L"<r v=\"a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i\">a&amp;b&lt;c&gt;d\"e'f\tg\nh&#13;i"
              L"<!-- note & <stuff> --><![CDATA[<raw & data>]]><?app go now?></r>");
    XmlDocument again = XmlDocument::Create();
    again.setPreserveWhiteSpace(true);
    ASSERT_TRUE(again.loadXML(text.c_str())) << again.parseError().reason;
    EXPECT_EQ(again.documentElement().getAttribute(L"v").str(), value);
    // The first child is the text node alone. The comment, the CDATA section and the processing
    // instruction follow it as nodes of their own.
    EXPECT_EQ(again.documentElement().firstChild().text(), value);
    EXPECT_EQ(again.documentElement().xml(), text);
}

TEST(DocumentWrite, CharactersXmlForbidsAreWrittenAsReplacementsSoTheDocumentLoadsBack)
{
    XmlDocument doc = XmlDocument::Create();
    XmlNode root = doc.appendChild(doc.createElement(L"r"));
    // Between the letters stand U+0001, U+FFFE and a lone surrogate, none of which XML 1.0 allows
    // even as a character reference. Escaping can't help, so each must come back as U+FFFD. The
    // comment gets them too, since it would stop the load in the same way.
    const std::wstring value{L'a', L'\x01', L'b', L'\xFFFE', L'c', static_cast<wchar_t>(0xD800), L'd'};
    root.setAttribute(L"v", value.c_str());
    root.setText(value.c_str());
    root.appendChild(doc.createComment(value.c_str()));
    XmlDocument again = XmlDocument::Create();
    ASSERT_TRUE(again.loadXML(doc.xml().c_str())) << again.parseError().reason;
    // The literal is split because a hexadecimal escape takes in the hex digits that follow it,
    // and b, c and d are such digits.
    const std::wstring replaced = L"a\xFFFD" L"b\xFFFD" L"c\xFFFD" L"d";
    EXPECT_EQ(again.documentElement().getAttribute(L"v").str(), replaced);
    EXPECT_EQ(again.documentElement().firstChild().text(), replaced);
}

TEST(DocumentWrite, AnElementAloneCarriesEveryNamespaceItUses)
{
    // Declarations are spread over several levels: the default and fdt on the root, app on inner,
    // and an empty default on plain. An element written alone must bring along those it uses from
    // its ancestors. The element fdt:X, for example, needs app from its parent as well as fdt from
    // the root.
    const wchar_t* document =
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"
        L" xmlns:unused='urn:unused'>"
        L"<DtmDevice fdt:tag='T'><inner xmlns:app='urn:app'><fdt:X app:a='1'><Y/></fdt:X></inner></DtmDevice>"
        L"<fdt:DtmDeviceType><fdt:VersionInformation name='n'/></fdt:DtmDeviceType>"
        L"<plain xmlns=''><Z fdt:k='v'/></plain>"
        L"</FDT>";
    const wchar_t* elements[] = {L"//DtmDevice", L"//fdt:X", L"//Y", L"//fdt:DtmDeviceType", L"//plain", L"//Z"};
    XmlDocument doc = Load(document, L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    for (const wchar_t* path : elements) {
        XmlNode element = doc.selectSingleNode(path);
        ASSERT_TRUE(element) << testing::PrintToString(std::wstring(path));
        XmlDocument alone = XmlDocument::Create();
        ASSERT_TRUE(alone.loadXML(element.xml().c_str())) << alone.parseError().reason << "\n" << element.xml();
        // Comparing names together with their URIs catches a declaration that is present but
        // wrong, which a successful load would not reveal.
        EXPECT_EQ(Names(alone.documentElement()), Names(element)) << element.xml();
        // Declarations that the element doesn't use must stay out of its text.
        EXPECT_EQ(element.xml().find(L"unused"), std::wstring::npos);
    }
    XmlDocument whole = XmlDocument::Create();
    ASSERT_TRUE(whole.loadXML(doc.documentElement().xml().c_str()));
    EXPECT_EQ(Names(whole.documentElement()), Names(doc.documentElement()));
}

TEST(DocumentWrite, AnAttributeAndLeafNodesHaveTheirOwnForms)
{
    // An attribute is written as name and value without a declaration for its prefix, and a text
    // node with its escapes but no enclosing markup.
    XmlDocument doc = Load(L"<a fdt:x='1&amp;2' xmlns:fdt='u'><!--c-->t&lt;</a>");
    EXPECT_EQ(doc.selectSingleNode(L"//@fdt:x").xml(), L"fdt:x=\"1&amp;2\"");
    EXPECT_EQ(doc.documentElement().firstChild().xml(), L"<!--c-->");
    EXPECT_EQ(doc.documentElement().lastChild().xml(), L"t&lt;");
}

// --- building with namespaces

TEST(DocumentBuild, PrefixedElementWithoutUriIsWrittenAsGivenAndFoundByPrefix)
{
    XmlDocument doc = Load(kParameters);
    XmlNode device = doc.selectSingleNode(L"//DtmDevice");
    // Only the prefix is given, without a URI, so the element is written as it stands until it is
    // inserted. From then on its namespace comes from the declaration in scope at its new place.
    XmlNode references = doc.createElement(L"fdt:ChannelReferences");
    EXPECT_EQ(references.nodeName(), L"fdt:ChannelReferences");
    EXPECT_EQ(references.xml(), L"<fdt:ChannelReferences/>");
    device.insertBefore(references, device.firstChild());
    EXPECT_EQ(references.namespaceURI(), L"x-schema:FDTDataTypesSchema.xml");
    // Compares the node found with the handle created above, so it must be the very same node and
    // not a copy.
    EXPECT_EQ(doc.selectNodes(L"//DtmDevice/fdt:ChannelReferences").item(0), references);
    doc.setProperty(L"SelectionNamespaces", kFdtNamespaces);
    // The search must give the same node whether or not SelectionNamespaces has been set.
    EXPECT_EQ(doc.selectNodes(L"//DtmDevice/fdt:ChannelReferences").item(0), references);
    EXPECT_NE(doc.xml().find(L"<DtmDevice fdt:tag=\"GD-101\" fdt:id=\"dev1\"><fdt:ChannelReferences/>"),
              std::wstring::npos)
        << doc.xml();
}

TEST(DocumentBuild, PrefixTakesTheUriOfADeclarationAddedLater)
{
    XmlDocument doc = XmlDocument::Create();
    XmlNode root = doc.appendChild(doc.createElement(L"BusInformation"));
    XmlNode slave = root.appendChild(doc.createElement(L"fdt:SlaveAddress"));
    slave.setAttribute(L"fdt:readAccess", L"yes");
    EXPECT_EQ(slave.namespaceURI(), L"");
    // The declaration arrives after the child and its attribute were built. Both take the new URI
    // without being touched, so a prefix with no declaration yet stays open to one added later on
    // an ancestor.
    root.setAttribute(L"xmlns:fdt", L"x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(slave.namespaceURI(), L"x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(slave.getAttributeNode(L"fdt:readAccess").namespaceURI(), L"x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(doc.xml(),
              L"<BusInformation xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
              L"<fdt:SlaveAddress fdt:readAccess=\"yes\"/></BusInformation>\r\n");
    EXPECT_EQ(root.getAttribute(L"xmlns:fdt").str(), L"x-schema:FDTDataTypesSchema.xml");
}

TEST(DocumentBuild, ElementCreatedInANamespaceDeclaresItWhereNeeded)
{
    XmlDocument doc = XmlDocument::Create();
    XmlNode root = doc.appendChild(doc.createElement(L"FDT"));
    // The URI comes without a prefix, so it is written as a default declaration on the element
    // itself, because the parent FDT has no namespace. The attributes need no declaration, as
    // unprefixed attributes belong to no namespace.
    XmlNode error = root.appendChild(doc.createNode(NODE_ELEMENT, L"CommunicationError", L"x-schema:FDTDataTypesSchema.xml"));
    error.setAttribute(L"communicationError", L"abort");
    error.setAttribute(L"tag", L"T1");
    EXPECT_EQ(doc.xml(),
              L"<FDT><CommunicationError xmlns=\"x-schema:FDTDataTypesSchema.xml\" communicationError=\"abort\""
              L" tag=\"T1\"/></FDT>\r\n");
    XmlDocument read = Load(doc.xml(), L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    EXPECT_TRUE(read.selectSingleNode(L"//fdt:CommunicationError"));
    // In the built document, without SelectionNamespaces, the unprefixed name finds the element
    // although it has a namespace.
    EXPECT_TRUE(doc.selectSingleNode(L"//CommunicationError"));
}

TEST(DocumentBuild, ElementInTheNamespaceOfItsParentIsWrittenWithoutRedeclaring)
{
    XmlDocument doc = Load(kInformation);
    XmlNode info = doc.selectSingleNode(L"//DtmInfo");
    XmlNode paths = doc.createNode(NODE_ELEMENT, L"DtmSchemaPaths", doc.documentElement().namespaceURI().c_str());
    info.appendChild(paths);
    // Written alone, the element has to declare its namespace. Within the document the declaration
    // is left out, as the parent already provides it.
    EXPECT_EQ(paths.xml(), L"<DtmSchemaPaths xmlns=\"x-schema:DTMInformationSchema.xml\"/>");
    EXPECT_NE(doc.xml().find(L"<DtmSchemaPaths/>"), std::wstring::npos);
    XmlNode typed = doc.createNode(NODE_ELEMENT, L"fdt:Extra", L"x-schema:FDTDataTypesSchema.xml");
    info.appendChild(typed);
    EXPECT_NE(doc.xml().find(L"<fdt:Extra/>"), std::wstring::npos);
}

TEST(DocumentBuild, ElementWithoutNamespaceBelowADefaultNamespaceStaysWithout)
{
    XmlDocument doc = Load(kInformation);
    XmlNode info = doc.selectSingleNode(L"//DtmInfo");
    // Without the empty declaration, Plain would be read back in the default namespace of the
    // elements around it. Inner needs none of its own, because it inherits the empty one.
    XmlNode plain = info.appendChild(doc.createElement(L"Plain"));
    plain.appendChild(doc.createElement(L"Inner"));
    EXPECT_EQ(plain.namespaceURI(), L"");
    EXPECT_NE(doc.xml().find(L"<Plain xmlns=\"\"><Inner/></Plain>"), std::wstring::npos) << doc.xml();
    EXPECT_EQ(doc.selectSingleNode(L"//Plain"), plain);
    XmlDocument read = Load(doc.xml());
    EXPECT_EQ(read.selectSingleNode(L"//Plain/Inner").namespaceURI(), L"");
    // Both changes are refused because they contradict the namespace the element already has.
    // Plain has none and would gain one, while DtmInfo has one and would lose it.
    EXPECT_EQ(ThrownBy([&] { plain.setAttribute(L"xmlns", L"urn:other"); }), E_FAIL);
    EXPECT_EQ(ThrownBy([&] { info.setAttribute(L"xmlns", L""); }), E_FAIL);
}

TEST(DocumentBuild, APrefixCannotMeanTwoNamespacesOnOneElement)
{
    XmlDocument doc = Load(L"<r xmlns:p='urn:p' p:a='1'/>");
    XmlNode r = doc.documentElement();
    // The attribute p:a already ties p to urn:p on this element, so binding it to another URI
    // would change what that attribute means.
    EXPECT_EQ(ThrownBy([&] { r.setAttribute(L"xmlns:p", L"urn:other"); }), E_FAIL);
    XmlNode other = doc.createNode(NODE_ATTRIBUTE, L"p:b", L"urn:other");
    // Creating the attribute is allowed, as it stands alone then. The conflict arises when it
    // joins an element where p means something else.
    EXPECT_EQ(ThrownBy([&] { r.attributes().setNamedItem(other); }), E_FAIL);
    // Confirms that the two refused calls left nothing half done on the element.
    EXPECT_EQ(r.xml(), L"<r xmlns:p=\"urn:p\" p:a=\"1\"/>");
    // With a matching URI the attribute joins without a second declaration, and since it was given
    // no value it is written as empty.
    XmlNode same = doc.createNode(NODE_ATTRIBUTE, L"p:b", L"urn:p");
    r.attributes().setNamedItem(same);
    EXPECT_EQ(r.xml(), L"<r xmlns:p=\"urn:p\" p:a=\"1\" p:b=\"\"/>");
}

TEST(DocumentBuild, AttributesAddedThroughTheAttributeMap)
{
    XmlDocument doc = Load(L"<DTMInfo/>");
    // The map is fetched once, before there are attributes, and must still reach the element for
    // each addition and report the current length.
    XmlNamedNodeMap attributes = doc.documentElement().attributes();
    const wchar_t* names[] = {L"deviceStatus", L"languageChanged", L"tag"};
    for (const wchar_t* name : names) {
        XmlNode attribute = doc.createAttribute(name);
        attribute.setNodeValue(L"1");
        attributes.setNamedItem(attribute);
    }
    EXPECT_EQ(doc.xml(), L"<DTMInfo deviceStatus=\"1\" languageChanged=\"1\" tag=\"1\"/>\r\n");
    XmlNode replacement = doc.createAttribute(L"tag");
    replacement.setNodeValue(L"T2");
    // An attribute whose name exists already takes the place of the old one, so the length stays 3
    // and only the value changes.
    attributes.setNamedItem(replacement);
    EXPECT_EQ(attributes.length(), 3);
    EXPECT_EQ(doc.documentElement().getAttribute(L"tag").str(), L"T2");
}

TEST(DocumentBuild, InvalidNamesAreRefused)
{
    XmlDocument doc = XmlDocument::Create();
    // Each name breaks a different rule: a leading #, no characters, a blank, a leading digit, two
    // colons, and the prefix xmlns, which is reserved for declarations.
    const wchar_t* names[] = {L"#comment", L"", L"a b", L"1a", L"a:b:c", L"xmlns:x"};
    for (const wchar_t* name : names)
        EXPECT_EQ(ThrownBy([&] { doc.createElement(name); }), E_FAIL) << testing::PrintToString(std::wstring(name));
    EXPECT_EQ(ThrownBy([&] { doc.createAttribute(L"a b"); }), E_FAIL);
    EXPECT_EQ(ThrownBy([&] { doc.createProcessingInstruction(L"", L"x"); }), E_FAIL);
}

TEST(DocumentBuild, OnlyOneDocumentElement)
{
    XmlDocument doc = Load(L"<a/>");
    // A document may hold one element and no text directly below it, so both calls are refused. A
    // comment is allowed there, even after the root.
    EXPECT_EQ(ThrownBy([&] { doc.appendChild(doc.createElement(L"b")); }), E_FAIL);
    EXPECT_EQ(ThrownBy([&] { doc.appendChild(doc.createTextNode(L"t")); }), E_FAIL);
    doc.appendChild(doc.createComment(L"after"));
    XmlNode b = doc.createElement(L"b");
    // Replacing the root works although a second element can't be appended, since the old one
    // leaves in the same step.
    doc.replaceChild(b, doc.documentElement());
    EXPECT_EQ(doc.documentElement(), b);
}

// --- properties

TEST(DocumentProperties, DefaultsAndUnknownNames)
{
    XmlDocument doc = XmlDocument::Create();
    EXPECT_FALSE(doc.preserveWhiteSpace());
    EXPECT_TRUE(doc.validateOnParse());
    // Unknown property names are refused on writing as well as on reading, so a misspelt name is
    // noticed instead of being stored.
    EXPECT_EQ(ThrownBy([&] { doc.setProperty(L"NewParser", true); }), E_INVALIDARG);
    EXPECT_EQ(ThrownBy([&] { doc.getProperty(L"ProhibitDTD"); }), E_INVALIDARG);
    doc.setAsync(false);
    doc.setResolveExternals(true);
    EXPECT_FALSE(doc.async());
    EXPECT_TRUE(doc.resolveExternals());
}

TEST(DocumentProperties, CloneOfADocumentKeepsItsContentAndProperties)
{
    XmlDocument doc = Load(kParameters, kFdtNamespaces);
    // The clone comes back as a node and is turned into a document handle. The assertion checks
    // that this conversion gave a usable document.
    XmlDocument copy(doc.cloneNode(true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.xml(), doc.xml());
    EXPECT_TRUE(copy.selectSingleNode(L"//fdt:VersionInformation"));
    copy.documentElement().setAttribute(L"changed", L"1");
    // The attribute is set only on the copy, so reading it from the original must give VT_NULL,
    // the value for an absent attribute. That shows the two trees share no nodes.
    EXPECT_EQ(doc.documentElement().getAttribute(L"changed").vt, VT_NULL);
    // A shallow clone leaves out the children, so the new document is empty.
    XmlDocument empty(doc.cloneNode(false));
    EXPECT_FALSE(empty.hasChildNodes());
}
