/*
 * Writes small branding documents to a temporary folder, loads them through
 * CBrandingManager::Initialize and compares what the getters answer and what they log. The fixture
 * holds one manager and one log capture per test; Load writes and loads a text, and Loaded also
 * empties the log, so that later checks see entries of the getters alone. Paths, device type
 * lookup, identification entries and the assembled DTM information are covered in turn, each with
 * its missing or odd input. Where a case needs a manager without a document, it makes a local one,
 * because a load that fails leaves an earlier document in place. The last test loads the branding
 * file of the source tree instead of a written text.
 */
#include "DeviceModel/ui/BrandingManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dtm/runtime/environment/DirectoryHelper.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/dtm/xml/LogCapture.h"
#include "tests/frame/TempFolder.h"

namespace {

// The entries logged since the capture began or since the last call, one text per entry.
struct LoggedEntries {
    // Cuts the captured text at each "Level: " marker. With "Level: 1\nfoo\nLevel: 2\nbar" the
    // result is "Level: 1\nfoo\n" and "Level: 2\nbar". Text before the first marker is dropped,
    // and a message that itself contains the marker would count as two entries.
    std::vector<std::string> Take()
    {
        std::vector<std::string> entries;
        const std::string text = capture.Take();
        for (std::size_t at = text.find("Level: "); at != std::string::npos;) {
            // The search starts one character further on, since starting at the marker itself
            // would find the same one again and the loop would not end.
            const std::size_t next = text.find("Level: ", at + 1);
            // The last entry has no following marker and takes the rest of the text.
            entries.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        return entries;
    }
    // Capturing lasts as long as this object, so a LoggedEntries must exist before the calls whose
    // entries are wanted.
    xmltest::LogCapture capture;
};

bool Contains(const std::string& entry, const std::string& part) { return entry.find(part) != std::string::npos; }

// The default namespace on FDT also covers DtmInfo, which lets a test check the namespace of
// elements added below it. This constant has to stay above kBranding: objects at namespace scope
// in one file are initialised in the order of their definitions, and kBranding copies this text.
const std::string kTemplate =
    "<DTMInformationXML><FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<DtmInfo><fdt:VersionInformation name='Quillon DTM' version='1.0.0'/></DtmInfo>"
    "</FDT></DTMInformationXML>";

// Declares the fdt prefix itself, so the fragment can be put into documents that do not declare
// it. The name goes in unescaped between single quotes and must therefore contain no apostrophe,
// ampersand or angle bracket.
std::string DeviceTypeInfo(const std::string& name)
{
    return "<DeviceTypeInfoXML><fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           "<fdt:VersionInformation name='" + name + "'/></fdt:DtmDeviceType></DeviceTypeInfoXML>";
}

// Two device types: Quillon with every entry, Other with only its type information.
const std::string kBranding =
    "<DTMBrandingData>"
    "<CompanyLogo path='images/logo.png' homePage='https://dorwick.example/'/>"
    "<AboutFile path='/opt/quillon/about.htm'/>" +
    kTemplate +
    "<SupportedDeviceTypes>"
    "<DeviceType name='Quillon'>"
    "<DeviceIcon path='icons/quillon.ico'/><DevicePicture path='pictures/quillon.png'/>"
    "<LargeDevicePicture path='pictures/quillon-large.png'/>"
    "<DTMDeviceIdentInfoXML protocolId='036D1498-387B-11D4-86E1-00E0987270B9'><FDT id='hart'/></DTMDeviceIdentInfoXML>"
    "<DTMDeviceIdentInfoXML protocolId=''><FDT id='empty'/></DTMDeviceIdentInfoXML>" +
    DeviceTypeInfo("Quillon") +
    "</DeviceType>"
    "<DeviceType name='Other'><LargeDevicePicture path='/abs/other-large.png'/>" + DeviceTypeInfo("Other") +
    "</DeviceType>"
    "</SupportedDeviceTypes>"
    "</DTMBrandingData>";

// GoogleTest builds a new fixture for each test, so the folder, the manager and the log start
// afresh each time.
class BrandingTest : public ::testing::Test {
protected:
    // Taking the entries is what empties the log; the result is dropped on purpose.
    void ClearLog() { log.Take(); }

    // A branding manager over the text, written to a file of the test's own.
    bool Load(const std::string& text, CBrandingManager& manager)
    {
        // The file name is the same for each call, so a second Load in one test replaces the first
        // file.
        const std::string path = folder.File("DTMInfo.xml");
        // The stream is a temporary and closes at the end of this statement. A named stream would
        // still be open in the next line, and Initialize could read a file whose text is not yet
        // flushed.
        std::ofstream(path) << text;
        return manager.Initialize(_bstr_t(path.c_str()));
    }
    // Returns the fixture's own manager, not a new one. Entries written while loading are
    // discarded, so a test that wants to check them has to call Load itself.
    CBrandingManager& Loaded(const std::string& text = kBranding)
    {
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // reference, so a failed load is reported here and the test goes on.
        EXPECT_TRUE(Load(text, manager));
        ClearLog();
        return manager;
    }

    // Joins the two texts with no separator in between; the expected paths rely on the folder text
    // bringing its own.
    static std::wstring InLibraryFolder(const std::wstring& relative)
    {
        return CDirectoryHelper::GetModuleFolder().str() + relative;
    }
    // Gives a missing node a text of its own, so tables can state "no result" as an expected
    // string and no call is made on an empty node.
    static std::wstring Text(const XmlNode& node) { return node ? node.xml() : L"(none)"; }

    frametest::TempFolder folder;
    CBrandingManager manager;
    // Declared after the manager, so capturing begins once the manager is constructed and ends
    // before it is destroyed.
    LoggedEntries log;
};

// The first text is not well formed, as CompanyLogo is not closed. The second parses but has a
// root other than DTMBrandingData. Both must end in the same state, with no document held.
TEST_F(BrandingTest, FilesThatAreNoBrandingDocumentAreNotKept)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"malformed", "<DTMBrandingData><CompanyLogo></DTMBrandingData>"},
        {"another root", "<Branding><CompanyLogo path='x'/></Branding>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A manager per case keeps the result of one text from influencing the next.
        CBrandingManager fresh;
        EXPECT_FALSE(Load(c.text, fresh));
        EXPECT_FALSE(fresh.IsInitialized());
        // Drops whatever the failed load has logged, since the check at the end is about the
        // getters alone.
        ClearLog();
        EXPECT_EQ(fresh.GetCompanyLogoPath(), _bstr_t(L""));
        EXPECT_EQ(fresh.GetLargeDevicePicturePath(L""), _bstr_t(L""));
        EXPECT_FALSE(fresh.GetDTMInformation());
        EXPECT_FALSE(fresh.GetDeviceIdentInformation(L"Quillon", L""));
        EXPECT_TRUE(log.Take().empty()) << "getters without a document log nothing";
    }
}

// A file that does not exist gives exactly one entry, in contrast to the getters of a manager
// without a document, which stay silent.
TEST_F(BrandingTest, MissingFileIsLoggedAndLeavesNoDocument)
{
    EXPECT_FALSE(manager.Initialize(_bstr_t(folder.File("absent.xml").c_str())));
    const auto entries = log.Take();
    ASSERT_EQ(entries.size(), 1u);
    // The line break belongs to the searched text: without it "Level: 10" would match as well.
    EXPECT_TRUE(Contains(entries[0], "Level: 1\n")) << entries[0];
}

TEST_F(BrandingTest, FailingInitializeKeepsTheDocumentHeldBefore)
{
    Loaded();
    // The same kind of root makes a fresh manager answer false. Here the answer is true because a
    // document is still held, so the result alone does not tell whether the new text was taken.
    EXPECT_TRUE(Load("<Branding/>", manager));
    EXPECT_EQ(manager.GetCompanyHomePageURL(), _bstr_t(L"https://dorwick.example/"));
}

// A path that starts with a slash is returned as written; another one gets the library folder in
// front. The device type getters follow the same rule as the company ones.
TEST_F(BrandingTest, PathsAreMadeAbsoluteAgainstTheLibraryFolder)
{
    Loaded();
    const struct {
        const char* what;
        _bstr_t path;
        std::wstring expected;
    } cases[] = {
        {"relative logo", manager.GetCompanyLogoPath(), InLibraryFolder(L"images/logo.png")},
        {"absolute about file", manager.GetAboutFilePath(), L"/opt/quillon/about.htm"},
        {"icon", manager.GetDeviceIconPath(L"Quillon"), InLibraryFolder(L"icons/quillon.ico")},
        {"picture", manager.GetDevicePicturePath(L"Quillon"), InLibraryFolder(L"pictures/quillon.png")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.path.str(), c.expected) << c.what;
    // The getters already ran while the table was built, so this covers all four calls.
    EXPECT_TRUE(log.Take().empty());
}

// An attribute that is present but empty counts as a relative path of no characters, so the folder
// comes back. A missing attribute is a different case, answered with an empty text and a log
// entry.
TEST_F(BrandingTest, EmptyPathIsTheLibraryFolderItself)
{
    Loaded("<DTMBrandingData><CompanyLogo path=''/></DTMBrandingData>");
    EXPECT_EQ(manager.GetCompanyLogoPath().str(), CDirectoryHelper::GetModuleFolder().str());
}

TEST_F(BrandingTest, MissingEntriesAnswerEmptyAndOnlyRequiredOnesAreLogged)
{
    // CompanyLogo is there but has neither attribute, which separates a missing attribute from a
    // missing element.
    Loaded("<DTMBrandingData><CompanyLogo/></DTMBrandingData>");
    EXPECT_EQ(manager.GetCompanyHomePageURL(), _bstr_t(L""));
    EXPECT_TRUE(log.Take().empty()) << "the home page is optional";

    const struct {
        const char* what;
        // Held as a function so that the getter runs inside the loop, after the log is cleared; a
        // value computed in the table would have logged too early.
        std::function<_bstr_t()> get;
        const wchar_t* operation;
    } cases[] = {
        {"logo without path", [&] { return manager.GetCompanyLogoPath(); }, L"CBrandingManager::GetCompanyLogoPath"},
        {"no about file", [&] { return manager.GetAboutFilePath(); }, L"CBrandingManager::GetAboutFilePath"},
        {"unknown device type", [&] { return manager.GetDeviceIconPath(L"Unknown"); },
         L"CBrandingManager::GetDeviceIconPath"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLog();
        EXPECT_EQ(c.get(), _bstr_t(L""));
        const auto entries = log.Take();
        // ASSERT rather than EXPECT, because the next line reads entries[0], which does not exist
        // when nothing was logged.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(Contains(entries[0], "Level: 1\n")) << "level 1 without a context: " << entries[0];
    }
}

// Neither letter case nor a trailing blank is evened out: "quillon" and "Quillon " both miss the
// entry "Quillon".
TEST_F(BrandingTest, DeviceTypeNamesMatchExactly)
{
    Loaded();
    EXPECT_EQ(manager.GetDeviceIconPath(L"quillon"), _bstr_t(L""));
    EXPECT_EQ(manager.GetDeviceIconPath(L"Quillon ").length(), 0u);
}

// A name from the frame is compared, never made part of a query: quotes and query syntax in it
// select nothing else.
TEST_F(BrandingTest, NamesWithQuerySyntaxAreComparedAsText)
{
    Loaded();
    // The first name has a lone quote, the second would make a quoted condition true for each
    // device type, and the third would close the condition and add a second selection that matches
    // any path attribute.
    for (const wchar_t* name : {L"O'Brien", L"x' or '1'='1", L"Quillon'] | //*[@path='"}) {
        ClearLog();
        EXPECT_EQ(manager.GetDevicePicturePath(name), _bstr_t(L"")) << _bstr_t(name).utf8();
        const auto entries = log.Take();
        ASSERT_EQ(entries.size(), 1u) << "an unknown device type, as any other";
        // A name that reached a query could break its syntax and be logged as a COM exception; the
        // ordinary "not found" entry shows that it did not.
        EXPECT_FALSE(Contains(entries[0], "\nCOM exception\n")) << entries[0];
        EXPECT_TRUE(Contains(entries[0], "\nCBrandingManager::GetDevicePicturePath (")) << entries[0];
        // The protocol is one that Quillon does have, so an empty answer can only come from the
        // name.
        EXPECT_FALSE(manager.GetDeviceIdentInformation(name, L"036D1498-387B-11D4-86E1-00E0987270B9"));
    }
    const std::string path = folder.File("Apostrophe.xml");
    // The attribute is in double quotes here so that the apostrophe can be part of the name.
    std::ofstream(path)
        << "<DTMBrandingData><SupportedDeviceTypes><DeviceType name=\"O'Brien\">"
           "<DevicePicture path='/abs/obrien.png'/></DeviceType></SupportedDeviceTypes></DTMBrandingData>";
    CBrandingManager named;
    ASSERT_TRUE(named.Initialize(_bstr_t(path.c_str())));
    EXPECT_EQ(named.GetDevicePicturePath(L"O'Brien"), _bstr_t(L"/abs/obrien.png"));
}

// Order of choice: the name passed in, then the one set with SetDeviceTypeName, then the first
// large picture of the document. With "Other" set, an empty argument gives Other's picture, while
// the argument "Quillon" still gives Quillon's.
TEST_F(BrandingTest, LargePictureFollowsTheGivenThenTheAcceptedName)
{
    Loaded();
    EXPECT_EQ(manager.GetLargeDevicePicturePath(L"").str(), InLibraryFolder(L"pictures/quillon-large.png"))
        << "without any name the first large picture of the file";
    EXPECT_EQ(manager.GetLargeDevicePicturePath(L"Other"), _bstr_t(L"/abs/other-large.png"));

    manager.SetDeviceTypeName(L"Other");
    EXPECT_EQ(manager.GetLargeDevicePicturePath(L""), _bstr_t(L"/abs/other-large.png"));
    EXPECT_EQ(manager.GetLargeDevicePicturePath(L"Quillon").str(), InLibraryFolder(L"pictures/quillon-large.png"));

    // A set name that matches nothing gives an empty answer; it does not fall back to the first
    // picture as having no name at all does.
    manager.SetDeviceTypeName(L"Unknown");
    EXPECT_EQ(manager.GetLargeDevicePicturePath(L""), _bstr_t(L""));
}

TEST_F(BrandingTest, IdentificationEntriesMatchTheProtocolIgnoringCase)
{
    // The first entry has no protocolId and the last an empty one. Asking for an empty protocol
    // must give the last, so a missing attribute is not treated as an empty one. Two entries share
    // a long protocol id to show that the first is taken.
    Loaded(
        "<DTMBrandingData><SupportedDeviceTypes><DeviceType name='Quillon'>"
        "<DTMDeviceIdentInfoXML><FDT id='no protocol'/></DTMDeviceIdentInfoXML>"
        "<DTMDeviceIdentInfoXML protocolId='036D1498-387B-11D4-86E1-00E0987270B9'><FDT id='hart'/></DTMDeviceIdentInfoXML>"
        "<DTMDeviceIdentInfoXML protocolId='036D1498-387B-11D4-86E1-00E0987270B9'><FDT id='second'/></DTMDeviceIdentInfoXML>"
        "<DTMDeviceIdentInfoXML protocolId='P2'/>"
        "<DTMDeviceIdentInfoXML protocolId='P2'><FDT id='shadowed'/></DTMDeviceIdentInfoXML>"
        "<DTMDeviceIdentInfoXML protocolId=''><FDT id='empty'/></DTMDeviceIdentInfoXML>"
        "</DeviceType></SupportedDeviceTypes></DTMBrandingData>");
    const struct {
        const wchar_t* deviceType;
        const wchar_t* protocol;
        std::wstring expected;
    } cases[] = {
        {L"Quillon", L"036d1498-387b-11d4-86e1-00e0987270b9", L"<FDT id=\"hart\"/>"},
        {L"Quillon", L"036D1498-387B-11D4-86E1-00E0987270B9", L"<FDT id=\"hart\"/>"},
        {L"Quillon", L"", L"<FDT id=\"empty\"/>"},
        {L"Quillon", L"P2", L"(none)"},  // the first entry wins, even without an FDT element
        {L"Quillon", L"036D1498", L"(none)"},
        {L"Other", L"036D1498-387B-11D4-86E1-00E0987270B9", L"(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(manager.GetDeviceIdentInformation(c.deviceType, c.protocol)), c.expected)
            << c.deviceType << " / " << c.protocol;
    // Unlike the path getters, this one logs nothing when the device type or the protocol is not
    // found.
    EXPECT_TRUE(log.Take().empty());
}

// The element still hangs in the document it was read from, whereas GetDTMInformation hands out a
// copy without a parent.
TEST_F(BrandingTest, IdentificationIsAnElementOfTheBrandingDocument)
{
    Loaded();
    XmlNode found = manager.GetDeviceIdentInformation(L"Quillon", L"036D1498-387B-11D4-86E1-00E0987270B9");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found.parentNode()) << "not a detached copy";
}

// The VersionInformation names of the DtmDeviceTypes that the DTM information lists.
std::vector<std::wstring> ListedDeviceTypes(const XmlNode& information)
{
    std::vector<std::wstring> names;
    // The path starts at the FDT element. It serves templates with a default namespace on FDT as
    // well as those without one, so its unprefixed steps have to match in both cases.
    XmlNodeList listed = information.selectNodes(L"./DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation/@name");
    // nextNode answers an empty node after the last match, which ends the loop. The order of the
    // names is the order in the document, and the tests compare it.
    for (XmlNode name = listed.nextNode(); name; name = listed.nextNode()) names.push_back(name.text());
    return names;
}

// The template has no DtmDeviceTypes, so the list must be created and then filled from each
// DeviceType, in file order.
TEST_F(BrandingTest, DTMInformationListsEverySupportedDeviceTypeInANewList)
{
    Loaded();
    XmlNode information = manager.GetDTMInformation();
    ASSERT_TRUE(information);
    EXPECT_FALSE(information.parentNode()) << "a detached copy";
    EXPECT_EQ(ListedDeviceTypes(information), (std::vector<std::wstring>{L"Quillon", L"Other"}));
    XmlNode list = information.selectSingleNode(L"./DtmInfo/DtmDeviceTypes");
    // The new element has to take over the template's namespace; otherwise it would not belong to
    // the same vocabulary as the DtmInfo around it.
    EXPECT_EQ(list.namespaceURI(), L"x-schema:DTMInformationSchema.xml");
    EXPECT_EQ(list.previousSibling().baseName(), L"VersionInformation") << "appended as the last child";
    // Were the list added to the held template, the second call would list four device types
    // instead of two.
    EXPECT_EQ(manager.GetDTMInformation().xml(), information.xml()) << "a second call adds nothing";
    EXPECT_TRUE(log.Take().empty());
}

// A DtmDeviceTypes element that the template already has is filled further, not replaced, and the
// supported types come after its own.
TEST_F(BrandingTest, DTMInformationKeepsTheTemplatesOwnDeviceTypesFirst)
{
    Loaded(
        "<DTMBrandingData><DTMInformationXML><FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo><DtmDeviceTypes>"
        "<fdt:DtmDeviceType><fdt:VersionInformation name='Template'/></fdt:DtmDeviceType>"
        "</DtmDeviceTypes></DtmInfo></FDT></DTMInformationXML>"
        "<SupportedDeviceTypes><DeviceType name='Quillon'>" +
        DeviceTypeInfo("Quillon") + "</DeviceType></SupportedDeviceTypes></DTMBrandingData>");
    EXPECT_EQ(ListedDeviceTypes(manager.GetDTMInformation()), (std::vector<std::wstring>{L"Template", L"Quillon"}));
}

// Without a template there is no result. Without DtmInfo the copy is returned but lists nothing.
// With B lacking its type information, work stops there: A is already listed and stays, and C is
// not reached.
TEST_F(BrandingTest, DTMInformationStopsAtWhatIsMissing)
{
    const struct {
        const char* what;
        std::string text;
        bool result;
        std::vector<std::wstring> listed;
    } cases[] = {
        {"no template", "<DTMBrandingData/>", false, {}},
        {"no DtmInfo",
         "<DTMBrandingData><DTMInformationXML><FDT/></DTMInformationXML><SupportedDeviceTypes><DeviceType name='Q'>" +
             DeviceTypeInfo("Q") + "</DeviceType></SupportedDeviceTypes></DTMBrandingData>",
         true, {}},
        {"device type without its element",
         "<DTMBrandingData>" + kTemplate +
             "<SupportedDeviceTypes><DeviceType name='A'>" + DeviceTypeInfo("A") +
             "</DeviceType><DeviceType name='B'/><DeviceType name='C'>" + DeviceTypeInfo("C") +
             "</DeviceType></SupportedDeviceTypes></DTMBrandingData>",
         true, {L"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBrandingManager fresh;
        // Even an empty DTMBrandingData loads, since the root is enough; what is missing below it
        // shows up when it is asked for.
        ASSERT_TRUE(Load(c.text, fresh));
        ClearLog();
        XmlNode information = fresh.GetDTMInformation();
        EXPECT_EQ(static_cast<bool>(information), c.result);
        if (information) {
            EXPECT_EQ(ListedDeviceTypes(information), c.listed);
        }
        const auto entries = log.Take();
        ASSERT_EQ(entries.size(), 1u);
        // These gaps are logged as exceptions, unlike an unknown device type in the path getters.
        EXPECT_TRUE(Contains(entries[0], "\nCOM exception\n")) << entries[0];
    }
}

TEST_F(BrandingTest, TheDocumentItselfIsNeverChanged)
{
    Loaded();
    // The copy has no parent but does have an owner document, and the text of that document is
    // what is compared after further calls.
    const std::wstring before = manager.GetDTMInformation().ownerDocument().xml();
    manager.GetDTMInformation();
    manager.GetDeviceIdentInformation(L"Quillon", L"");
    EXPECT_EQ(manager.GetDTMInformation().ownerDocument().xml(), before);
}

}  // namespace

namespace {

TEST(ShippedBranding, ListsTheQuillonDeviceTypeAndTheDTMVersion)
{
    CBrandingManager manager;
    // The macro must expand to a string literal, because it is joined with the wide literal after
    // it at compile time.
    ASSERT_TRUE(manager.Initialize(QUILLON_SOURCE_DIR L"/XML/DTMInfo.xml"));
    XmlNode information = manager.GetDTMInformation();
    ASSERT_TRUE(information);
    EXPECT_EQ(ListedDeviceTypes(information), (std::vector<std::wstring>{L"Quillon"}));
    XmlNode version = information.selectSingleNode(L"./DtmInfo/fdt:VersionInformation/@version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version.text().rfind(L"1.0.0", 0), 0u);
}

}  // namespace
