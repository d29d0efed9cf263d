/*
 * Checks that a device type description can be built through the write methods of CDeviceType and
 * still follows the FDT schema. The tests start from an element with chosen children, apply small
 * reusable writes and then inspect the resulting XML, the getters and the dirty flag. Most of the
 * attention goes to where a new child lands, whether a repeated write updates or adds an element,
 * and how absent or unknown values are written. The file tests at the end load the device type
 * information from disk, where the FDT version of the status decides whether the path is stored
 * too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dtm/xml/DeviceType.h"
#include "dtm/xml/FdtEnumerations.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"
#include "tests/dtm/xml/LogCapture.h"
#include "tests/frame/TempFolder.h"

namespace {

using fdtdocs::ChildNames;
using fdtdocs::Count;
using fdtdocs::IsValidAgainst;
using fdtdocs::Parse;
using fdtdocs::Select;
using fdtdocs::StatusDouble;
using Names = std::vector<std::wstring>;

using fdtdocs::kHart;
// Builds a device type whose element has the given children. The namespace on the inner call
// matters, because the function it calls has the same name and an unqualified call would recurse.
CDeviceType DeviceTypeWith(const std::wstring& children, IDTMStatus* status = nullptr)
{
    CDeviceType deviceType;
    deviceType.ReadFromXML(fdtdocs::DeviceTypeWith(children));
    // Attaches the object to the element it has just read, this time with the status, which is how
    // the FDT version reaches it. The status is passed as a pointer, so it must outlive the
    // returned object. The result starts out not dirty, and the dirty tests depend on that.
    deviceType.Attach(deviceType.GetElement().ownerDocument(), deviceType.GetElement(), status);
    return deviceType;
}

using Write = std::function<void(CDeviceType&)>;

// These writes are shared by several tests, so changing a value here also changes what those tests
// should expect.
const Write kVersionInfo = [](CDeviceType& d) { d.SetVersionInfo(L"Quillon", L"Dorwick", L"3", L"2025-01-15"); };
const Write kBusCategory = [](CDeviceType& d) { d.AddBusCategory(kHart, L"HART", fdtBusCategoryRequired); };
const Write kDeviceIcon = [](CDeviceType& d) { d.AddDeviceIcon(fdtDeviceGraphicStateDevice, L"device.ico"); };
const Write kDiagnosisIcon = [](CDeviceType& d) { d.AddDeviceIcon(fdtDeviceGraphicStateDiagnosis, L"diag.ico"); };
// The arguments are classification, language id, kind of location, label, location and program
// parameters. The last is empty because a file takes none.
const Write kDocument = [](CDeviceType& d) {
    d.AddDtmDocument(fdtDocumentHelp, 1033, dtmDocumentFile, L"Manual", L"manual.pdf", L"");
};
const Write kBitmap = [](CDeviceType& d) { d.AddDeviceBitmap(fdtDeviceGraphicStateDevice, L"device.bmp"); };
const Write kCurrentFormat = [](CDeviceType& d) { d.AddCurrentDataSetFormat(L"QDS3", L"Quillon data set"); };
// Has an effect only after a current format was added; before that it is merely logged.
const Write kSupportedFormat = [](CDeviceType& d) {
    d.AddSupportedDataSetFormat(L"QDS2", fdtLevelOfSupportPartial, L"older");
};

// The writes are applied to the given children in order, and expected names the element children
// afterwards.
struct InsertionCase {
    const char* name;
    const wchar_t* children;
    std::vector<Write> writes;
    Names expected;
};

TEST(DeviceTypeConstructionTest, NewChildrenGoWhereTheSchemaOrderWantsThem)
{
    // Each case surrounds the gap with neighbours from both sides of the schema order, so
    // appending at the end would fail. A comment in the input, as in the first case, does not
    // appear among the expected names. In the last case seven writes give six children, since the
    // supported format goes into the fdt:DataSetFormats element made by the current one.
    const InsertionCase cases[] = {
        {"version information before the first element",
         L"<!--note--><fdt:BusCategories/>",
         {kVersionInfo},
         {L"fdt:VersionInformation", L"fdt:BusCategories"}},
        {"bus categories after version information and languages",
         L"<fdt:VersionInformation name='Q'/><fdt:SupportedLanguages/><fdt:DeviceIcon path='i'/>",
         {kBusCategory},
         {L"fdt:VersionInformation", L"fdt:SupportedLanguages", L"fdt:BusCategories", L"fdt:DeviceIcon"}},
        {"icons after bus categories and before documents, the newest first",
         L"<fdt:VersionInformation name='Q'/><fdt:BusCategories/><fdt:DtmDocuments/>",
         {kDeviceIcon, kDiagnosisIcon},
         {L"fdt:VersionInformation", L"fdt:BusCategories", L"fdt:DeviceIcon", L"fdt:DeviceIcon",
          L"fdt:DtmDocuments"}},
        {"documents after icons and before bitmaps",
         L"<fdt:DeviceIcon path='i'/><fdt:DeviceBitmap deviceGraphicState='device' path='b'/>",
         {kDocument},
         {L"fdt:DeviceIcon", L"fdt:DtmDocuments", L"fdt:DeviceBitmap"}},
        {"bitmaps after documents and before classification ids",
         L"<fdt:DtmDocuments/><fdt:ClassificationIds/>",
         {kBitmap},
         {L"fdt:DtmDocuments", L"fdt:DeviceBitmap", L"fdt:ClassificationIds"}},
        {"data-set formats after classification ids and before variants",
         L"<fdt:ClassificationIds/><fdt:DeviceTypeVariants/>",
         {kCurrentFormat},
         {L"fdt:ClassificationIds", L"fdt:DataSetFormats", L"fdt:DeviceTypeVariants"}},
        {"a whole description written in reverse order",
         L"",
         {kCurrentFormat, kSupportedFormat, kBitmap, kDocument, kDeviceIcon, kBusCategory, kVersionInfo},
         {L"fdt:VersionInformation", L"fdt:BusCategories", L"fdt:DeviceIcon", L"fdt:DtmDocuments",
          L"fdt:DeviceBitmap", L"fdt:DataSetFormats"}},
    };
    for (const InsertionCase& c : cases) {
        CDeviceType deviceType = DeviceTypeWith(c.children);
        for (const Write& write : c.writes) write(deviceType);
        EXPECT_EQ(ChildNames(deviceType.GetElement()), c.expected) << c.name;
    }
}

TEST(DeviceTypeConstructionTest, AWholeDescriptionIsValid)
{
    CDeviceType deviceType = DeviceTypeWith(L"");
    // Nearly the reverse of the schema order, so validity depends on each write finding its place.
    // The current format still has to precede the supported one.
    for (const Write& write : {kCurrentFormat, kSupportedFormat, kBitmap, kDocument, kDeviceIcon, kDiagnosisIcon,
                               kBusCategory, kVersionInfo})
        write(deviceType);
    deviceType.SetDtmDevTypeID(L"Dorwick.Quillon.HART");
    deviceType.SetDtmDevTypeIDVersion(3);
    deviceType.SetDeviceTypeId(58529);
    deviceType.SetSubDeviceType(L"gas");
    // Markup is stored as the plain text of an attribute, and the query at the end has to return
    // it unchanged.
    deviceType.SetDeviceTypeInformationFromString(L"<info/>");
    const _bstr_t xml = deviceType.WriteToXML();
    // The schema describes a whole parameter document, so the fragment gets an FDT root before it
    // is validated.
    EXPECT_TRUE(IsValidAgainst(L"<FDT xmlns='x-schema:DTMParameterSchema.xml'>" + std::wstring(xml) + L"</FDT>",
                               fdtdocs::kFdt121));
    EXPECT_EQ(Select(xml, L"/fdt:DtmDeviceType/@deviceTypeId"), L"58529");
    EXPECT_EQ(Select(xml, L"/fdt:DtmDeviceType/@dtmDevTypeIDVersion"), L"3");
    EXPECT_EQ(Select(xml, L"/fdt:DtmDeviceType/@deviceTypeInformation"), L"<info/>");
}

TEST(DeviceTypeConstructionTest, VersionInformationIsWrittenInPlaceOnceItExists)
{
    // The leading comment reveals whether the element moves. A new one would be placed before the
    // first node, but an existing one must keep its position, so the comment is still first after
    // two writes.
    CDeviceType deviceType = DeviceTypeWith(L"<!--first--><fdt:VersionInformation name='old'/>");
    deviceType.SetVersionInfo(L"Quillon", L"Dorwick", L"3", L"2025-01-15");
    deviceType.SetVersionInfo(L"Quillon", L"Dorwick", L"4", L"2025-02-01");
    EXPECT_EQ(Count(deviceType.WriteToXML(), L"//fdt:VersionInformation"), 1);
    EXPECT_EQ(deviceType.GetVerInfo_Version(), _bstr_t(L"4"));
    EXPECT_EQ(deviceType.GetElement().firstChild().nodeType(), NODE_COMMENT);
}

TEST(DeviceTypeConstructionTest, TheIconWithoutStateIsUpdatedInPlace)
{
    CDeviceType deviceType = DeviceTypeWith(L"");
    // This state stands for an icon without a deviceGraphicState attribute, and there can be one
    // such icon. The second call therefore changes its path from first.ico to second.ico.
    deviceType.AddDeviceIcon(kDeviceIconWithoutState, L"first.ico");
    deviceType.AddDeviceIcon(kDeviceIconWithoutState, L"second.ico");
    const _bstr_t xml = deviceType.WriteToXML();
    EXPECT_EQ(Count(xml, L"//fdt:DeviceIcon"), 1);
    EXPECT_EQ(Count(xml, L"//fdt:DeviceIcon/@deviceGraphicState"), 0);
    EXPECT_EQ(Select(xml, L"//fdt:DeviceIcon/@path"), L"second.ico");

    // An icon of a state already present is added again, before the first.
    deviceType.AddDeviceIcon(fdtDeviceGraphicStateDevice, L"a.ico");
    deviceType.AddDeviceIcon(fdtDeviceGraphicStateDevice, L"b.ico");
    const _bstr_t more = deviceType.WriteToXML();
    // One icon without a state plus two with the same state make three.
    EXPECT_EQ(Count(more, L"//fdt:DeviceIcon"), 3);
    // Indexes in these queries start at 0, unlike in standard XPath, so this is the first icon in
    // the document and the one added last.
    EXPECT_EQ(Select(more, L"//fdt:DeviceIcon[0]/@path"), L"b.ico");
}

TEST(DeviceTypeConstructionTest, GraphicsCarryTheTextOfTheirState)
{
    CDeviceType deviceType = DeviceTypeWith(L"");
    deviceType.AddDeviceIcon(fdtDeviceGraphicStateDevice, L"dev.ico");
    deviceType.AddDeviceIcon(fdtDeviceGraphicStateDiagnosis, L"diag.ico");
    deviceType.AddDeviceBitmap(fdtDeviceGraphicStateOem, L"oem.bmp");
    const _bstr_t xml = deviceType.WriteToXML();
    // The diagnosis icon was added after the device icon and so stands before it.
    EXPECT_EQ(Select(xml, L"//fdt:DeviceIcon[0]/@deviceGraphicState"), L"diagnosis");
    EXPECT_EQ(Select(xml, L"//fdt:DeviceIcon[1]/@deviceGraphicState"), L"device");
    EXPECT_EQ(Select(xml, L"//fdt:DeviceBitmap/@deviceGraphicState"), L"oem");
    // The getters search by state, so the position does not matter.
    EXPECT_EQ(deviceType.GetDeviceIcon(fdtDeviceGraphicStateDiagnosis), _bstr_t(L"diag.ico"));
    EXPECT_EQ(deviceType.GetDeviceBitmap(fdtDeviceGraphicStateOem), _bstr_t(L"oem.bmp"));
}

TEST(DeviceTypeConstructionTest, BusCategoriesListTheEntriesOfTheirUsage)
{
    struct Case {
        LONG usage;
        Names entries;
    };
    // The combined usage writes two entries, supported before required. The unknown usage 5 is no
    // error: the bus category is added without an entry.
    const Case cases[] = {{fdtBusCategorySupported, {L"supported"}},
                          {fdtBusCategoryRequired, {L"required"}},
                          {kBusCategorySupportedAndRequired, {L"supported", L"required"}},
                          {5, {}}};
    for (const Case& c : cases) {
        CDeviceType deviceType = DeviceTypeWith(L"");
        // The empty name must leave out the busCategoryName attribute instead of writing an empty
        // one.
        deviceType.AddBusCategory(kHart, L"", c.usage);
        const XmlDocument document = Parse(deviceType.WriteToXML());
        Names entries;
        for (const XmlNode& entry : document.selectNodes(L"//fdt:BusCategory/fdt:CommunicationTypeEntry"))
            entries.push_back(_bstr_t(entry.getAttribute(L"communicationType")).str());
        EXPECT_EQ(entries, c.entries) << c.usage;
        EXPECT_FALSE(document.selectSingleNode(L"//fdt:BusCategory/@busCategoryName")) << c.usage;
    }
}

TEST(DeviceTypeConstructionTest, TheNewestBusCategoryComesFirst)
{
    CDeviceType deviceType = DeviceTypeWith(L"");
    deviceType.AddBusCategory(L"A", L"first", fdtBusCategoryRequired);
    deviceType.AddBusCategory(L"B", L"second", fdtBusCategorySupported);
    const _bstr_t xml = deviceType.WriteToXML();
    EXPECT_EQ(Count(xml, L"//fdt:BusCategories"), 1);
    // The second category joins the existing fdt:BusCategories element and goes to its front.
    EXPECT_EQ(Select(xml, L"//fdt:BusCategory[0]/@busCategory"), L"B");
    EXPECT_EQ(Select(xml, L"//fdt:BusCategory[1]/@busCategoryName"), L"first");
    // Found although it was added as A, so the search ignores case.
    EXPECT_TRUE(deviceType.HasProtocol(L"a"));
}

TEST(DeviceTypeConstructionTest, DtmDocumentsByKind)
{
    struct Case {
        LONG kind;
        ULONG language;
        const wchar_t* child;   // null: no location child
        const wchar_t* file;
        const wchar_t* url;
        const wchar_t* parameters;
    };
    // Each row is called with the same location and parameters, and the kind decides what is kept.
    // File and program store the location as file, a link stores it as url, and just the program
    // keeps -p. The unknown kind 7 still gives a document with label and classification, but
    // without a location child.
    const Case cases[] = {
        {dtmDocumentFile, 0, L"fdt:DocumentFile", L"loc", L"<none>", L"<none>"},
        {dtmDocumentUrl, 1031, L"fdt:DocumentUrl", L"<none>", L"loc", L"<none>"},
        {dtmDocumentExe, 1033, L"fdt:DocumentExe", L"loc", L"<none>", L"-p"},
        {7, 0, nullptr, L"<none>", L"<none>", L"<none>"},
    };
    for (const Case& c : cases) {
        CDeviceType deviceType = DeviceTypeWith(L"");
        deviceType.AddDtmDocument(fdtDocumentTechnicalDocumentation, c.language, c.kind, L"Label", L"loc", L"-p");
        const _bstr_t xml = deviceType.WriteToXML();
        EXPECT_EQ(Select(xml, L"//fdt:DtmDocument/@label"), L"Label") << c.kind;
        EXPECT_EQ(Select(xml, L"//fdt:DtmDocument/@documentClassification"), L"technicalDocumentation");
        EXPECT_EQ(Select(xml, L"//fdt:DtmDocument/@documentLanguageId"),
                  c.language ? std::to_wstring(c.language) : L"<none>")
            << c.kind;
        EXPECT_EQ(ChildNames(Parse(xml).selectSingleNode(L"//fdt:DtmDocument")),
                  c.child ? Names{c.child} : Names{})
            << c.kind;
        // The star matches whichever location child was written, so one query serves all kinds.
        EXPECT_EQ(Select(xml, L"//fdt:DtmDocument/*/@file"), c.file) << c.kind;
        EXPECT_EQ(Select(xml, L"//fdt:DtmDocument/*/@url"), c.url) << c.kind;
        EXPECT_EQ(Select(xml, L"//fdt:DtmDocument/*/@parameters"), c.parameters) << c.kind;
    }
}

TEST(DeviceTypeConstructionTest, TheNewestDtmDocumentComesFirstAndIsFoundAgain)
{
    CDeviceType deviceType = DeviceTypeWith(L"");
    deviceType.AddDtmDocument(fdtDocumentHelp, 0, dtmDocumentFile, L"Old", L"old.pdf", L"");
    deviceType.AddDtmDocument(fdtDocumentHelp, 0, dtmDocumentUrl, L"New", L"http://new", L"");
    EXPECT_EQ(Select(deviceType.WriteToXML(), L"//fdt:DtmDocument[0]/@label"), L"New");
    // Starts with a value that is no valid kind, so a result that was not filled in would be
    // noticed.
    LONG kind = -1;
    _bstr_t label, location, parameters;
    // Both documents have the same classification and language. The search returns the first match
    // in document order, which is the newest one.
    ASSERT_TRUE(deviceType.GetDtmDocument(fdtDocumentHelp, 0, kind, label, location, parameters));
    EXPECT_EQ(kind, dtmDocumentUrl);
    EXPECT_EQ(location, _bstr_t(L"http://new"));
}

TEST(DeviceTypeConstructionTest, DataSetFormatsStartWithTheCurrentOne)
{
    // Has to exist before the write whose message it should catch.
    xmltest::LogCapture log;
    CDeviceType deviceType = DeviceTypeWith(L"");
    // Makes sure that a dirty flag seen below could only come from the rejected write.
    deviceType.ClearDirty();
    kSupportedFormat(deviceType);  // without fdt:DataSetFormats: only logged
    EXPECT_EQ(Count(deviceType.WriteToXML(), L"//fdt:DataSetFormats"), 0);
    EXPECT_FALSE(deviceType.IsDirty());
    EXPECT_NE(log.Take().find("You should call CDeviceType::AddCurrentDataSetFormat first."), std::string::npos);

    kCurrentFormat(deviceType);
    kSupportedFormat(deviceType);
    // Supported formats are appended in the order of the calls, unlike icons, categories and
    // documents: QDS2 with partial support comes first, QDS1 with full support second.
    deviceType.AddSupportedDataSetFormat(L"QDS1", fdtLevelOfSupportFull, L"");
    const XmlDocument document = Parse(deviceType.WriteToXML());
    EXPECT_EQ(ChildNames(document.selectSingleNode(L"//fdt:DataSetFormats")),
              (Names{L"fdt:Current", L"fdt:Supported", L"fdt:Supported"}));
    const _bstr_t xml = document.xml();
    EXPECT_EQ(Select(xml, L"//fdt:Supported[0]/@levelOfSupport"), L"partial");
    EXPECT_EQ(Select(xml, L"//fdt:Supported[1]/@levelOfSupport"), L"full");
    // For a supported format an empty description is written as an empty attribute, whereas a
    // newly created current format leaves it out.
    EXPECT_EQ(Select(xml, L"//fdt:Supported[1]/@description"), L"");
    EXPECT_EQ(deviceType.GetCurrentDataSetFormat(), _bstr_t(L"QDS3"));
}

TEST(DeviceTypeConstructionTest, TheCurrentDataSetFormatIsReplacedInPlace)
{
    CDeviceType deviceType = DeviceTypeWith(L"");
    // On a new element the empty description creates no attribute.
    deviceType.AddCurrentDataSetFormat(L"first", L"");
    EXPECT_EQ(Count(deviceType.WriteToXML(), L"//fdt:Current/@description"), 0);
    deviceType.AddCurrentDataSetFormat(L"QDS3", L"with text");
    // Now the attribute exists from the call before, so the empty text has to overwrite it. If it
    // were skipped, QDS4 would keep the description of QDS3.
    deviceType.AddCurrentDataSetFormat(L"QDS4", L"");
    const _bstr_t xml = deviceType.WriteToXML();
    EXPECT_EQ(Count(xml, L"//fdt:Current"), 1);
    EXPECT_EQ(Select(xml, L"//fdt:Current/@dataSetID"), L"QDS4");
    EXPECT_EQ(Select(xml, L"//fdt:Current/@description"), L"");
}

TEST(DeviceTypeConstructionTest, EveryWriteMarksTheDeviceTypeDirty)
{
    // AddSupportedDataSetFormat is not in the table because on an empty device type it is just
    // logged and changes nothing.
    const std::pair<const char*, Write> writes[] = {
        {"SetSubDeviceType", [](CDeviceType& d) { d.SetSubDeviceType(L"s"); }},
        {"SetDeviceTypeId", [](CDeviceType& d) { d.SetDeviceTypeId(1); }},
        {"SetDeviceTypeInformationFromString", [](CDeviceType& d) { d.SetDeviceTypeInformationFromString(L"t"); }},
        {"SetDtmDevTypeID", [](CDeviceType& d) { d.SetDtmDevTypeID(L"id"); }},
        {"SetDtmDevTypeIDVersion", [](CDeviceType& d) { d.SetDtmDevTypeIDVersion(-2); }},
        {"SetVersionInfo", kVersionInfo},
        {"AddDeviceIcon", kDeviceIcon},
        {"AddDeviceBitmap", kBitmap},
        {"AddDtmDocument", kDocument},
        {"AddBusCategory", kBusCategory},
        {"AddCurrentDataSetFormat", kCurrentFormat},
    };
    for (const auto& [name, write] : writes) {
        // A fresh object per write, checked to be clean first, so the flag can be put down to this
        // one call.
        CDeviceType deviceType = DeviceTypeWith(L"");
        ASSERT_FALSE(deviceType.IsDirty());
        write(deviceType);
        EXPECT_TRUE(deviceType.IsDirty()) << name;
    }
    CDeviceType signedVersion = DeviceTypeWith(L"");
    // The version is signed and must keep its minus sign in the text.
    signedVersion.SetDtmDevTypeIDVersion(-2);
    EXPECT_EQ(Select(signedVersion.WriteToXML(), L"/fdt:DtmDeviceType/@dtmDevTypeIDVersion"), L"-2");
}

// Supplies a temporary folder for the input files and a status whose FDT version the tests set.
// Both are members, so they outlive the device types created inside a test.
class DeviceTypeInformationFileTest : public ::testing::Test {
protected:
    std::wstring WriteFile(const std::string& name, const std::string& content)
    {
        // Binary mode keeps the bytes exactly as given, including a zero byte. The stream is a
        // temporary that is closed at the end of the statement, so the file is complete when its
        // path is returned.
        std::ofstream(folder.File(name), std::ios::binary) << content;
        return folder.WideFile(name);
    }

    frametest::TempFolder folder;
    StatusDouble status;
};

TEST_F(DeviceTypeInformationFileTest, TheFileBecomesTheInformationAndForFdt121ItsPathToo)
{
    // The bytes C2 B3 are the UTF-8 form of U+00B3. Getting that single character back below shows
    // that the file was decoded as UTF-8.
    const std::wstring path = WriteFile("info.xml", "<DeviceInfo name=\"Quillon\xC2\xB3\"/>");
    // With version 0 just the content is stored and the path stays empty; with version 1 both are
    // stored.
    for (LONG fdtVersion : {0, 1}) {
        status.fdtVersion = fdtVersion;
        CDeviceType deviceType = DeviceTypeWith(L"", &status);
        deviceType.SetDeviceTypeInformationFromFile(path);
        EXPECT_TRUE(deviceType.IsDirty());
        EXPECT_EQ(deviceType.GetDeviceTypeInformation(), _bstr_t(L"<DeviceInfo name=\"Quillon\u00B3\"/>"));
        EXPECT_EQ(deviceType.GetDeviceTypeInformationPath(), fdtVersion ? _bstr_t(path) : _bstr_t()) << fdtVersion;
    }
}

TEST_F(DeviceTypeInformationFileTest, AnEmptyFileOnlyGivesThePath)
{
    const std::wstring path = WriteFile("empty.xml", "");
    status.fdtVersion = 1;
    CDeviceType deviceType = DeviceTypeWith(L"", &status);
    deviceType.SetDeviceTypeInformationFromFile(path);
    // No content means no attribute at all, not an empty one, while the path is still recorded.
    EXPECT_EQ(Count(deviceType.WriteToXML(), L"/fdt:DtmDeviceType/@deviceTypeInformation"), 0);
    EXPECT_EQ(deviceType.GetDeviceTypeInformationPath(), _bstr_t(path));
}

TEST_F(DeviceTypeInformationFileTest, TheTextEndsAtAZeroByte)
{
    // The length is needed because a string built from the literal alone would stop at the zero
    // byte: 6 characters, the zero and 5 more make 12.
    const std::wstring path = WriteFile("zero.bin", std::string("before\0after", 12));
    CDeviceType deviceType = DeviceTypeWith(L"", &status);
    deviceType.SetDeviceTypeInformationFromFile(path);
    EXPECT_EQ(deviceType.GetDeviceTypeInformation(), _bstr_t(L"before"));
}

TEST_F(DeviceTypeInformationFileTest, AMissingFileIsLoggedAndChangesNothing)
{
    // The second path is the folder itself: it exists but is not a file, and must be treated like
    // a missing one.
    for (const std::wstring& path : {folder.WideFile("missing.xml"), _bstr_t(folder.Path().c_str()).str()}) {
        xmltest::LogCapture log;
        // Version 1 would normally store the path, so an unchanged XML shows that the path is not
        // written for an unreadable file either.
        status.fdtVersion = 1;
        CDeviceType deviceType = DeviceTypeWith(L"", &status);
        const std::wstring before = deviceType.WriteToXML().str();
        deviceType.SetDeviceTypeInformationFromFile(path);
        EXPECT_EQ(deviceType.WriteToXML().str(), before);
        EXPECT_FALSE(deviceType.IsDirty());
        EXPECT_NE(log.Take().find("Missing File"), std::string::npos);
    }
}

}  // namespace
