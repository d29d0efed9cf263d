/*
 * Checks the DTM information document from loading a template, through editing and querying it, to
 * validating the finished text. LoadTemplate must succeed before the other calls can work; it
 * translates text keys, and a failed load leaves the object empty. The version reported by the
 * shared status double decides how the FDT version is written and read. Device types go in as
 * copies but come out attached to the document, so later edits to one that was handed out appear
 * in GetXML. The closing tests feed in the shipped branding data and compare two ways of
 * recognising a device type.
 */
#include "dtm/xml/DTMInformationDocumentImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/XMLTagFilter.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

using fdtdocs::ChildNames;
using fdtdocs::Count;
using fdtdocs::ErrorOf;
using fdtdocs::IsValidAgainst;
using fdtdocs::Parse;
using fdtdocs::Select;
using fdtdocs::StatusDouble;
using Names = std::vector<std::wstring>;

// Lists two device types with different identifiers and names, at index 0 and 1. The name in
// braces is a text key that loading replaces, and there is no DtmSchemaPaths element, so
// AddSchemaPath has to create it.
const _bstr_t kTemplate =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
    L"<FDTVersion major='1' minor='2' release='1' build='0'/>"
    L"<fdt:VersionInformation name='{DTM_NAME}' vendor='Dorwick' version='1.0.0' date='2025-01-15'/>"
    L"<DtmDeviceTypes>"
    L"<fdt:DtmDeviceType dtmDevTypeID='Dorwick.Quillon.HART'><fdt:VersionInformation name='Quillon'/>"
    L"</fdt:DtmDeviceType>"
    L"<fdt:DtmDeviceType dtmDevTypeID='Dorwick.Quillon.HART.2'><fdt:VersionInformation name='Quillon 2'/>"
    L"</fdt:DtmDeviceType>"
    L"</DtmDeviceTypes></DtmInfo></FDT>";

class DTMInformationDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetLanguageSupport()->Clear();
        GetLanguageSupport()->SetMissingTextMarker(L"##");
        // The language texts are shared by the whole process and are looked up during
        // LoadTemplate, so the key must be set before a test loads, and TearDown clears it again.
        GetLanguageSupport()->SetText(L"DTM_NAME", L"Quillon DTM");
        document.SetDTMStatus(&status);
    }
    void TearDown() override { GetLanguageSupport()->Clear(); }

    // Loads and returns the resulting text in one step; tests that need only the loaded state
    // ignore the result.
    _bstr_t Loaded(const _bstr_t& xml = kTemplate)
    {
        document.LoadTemplate(xml);
        return document.GetXML();
    }

    // Declared before the document that receives its address, so it is destroyed after it.
    StatusDouble status;
    CDTMInformationDocumentImpl document;
};

TEST_F(DTMInformationDocumentTest, NothingIsReadableBeforeALoad)
{
    // Each kind of access has its own error code on an empty object, while GetDOMDocument answers
    // with an empty document and raises nothing.
    EXPECT_EQ(ErrorOf([&] { document.GetXML(); }), 528);
    EXPECT_FALSE(document.GetDOMDocument());
    EXPECT_EQ(ErrorOf([&] { document.SetVersionInformation(L"n", L"v", L"1", L"d"); }), 551);
    EXPECT_EQ(ErrorOf([&] { document.GetDeviceTypeCount(); }), 549);
    EXPECT_EQ(ErrorOf([&] { document.AddSchemaPath(L"bus", L"path"); }), 549);
}

TEST_F(DTMInformationDocumentTest, AFailedLoadLeavesTheObjectEmpty)
{
    // A good document is loaded first, so the 528 below shows that the failed load discarded it
    // and did not keep the old content.
    Loaded();
    try {
        document.LoadTemplate(L"<FDT><DtmInfo>");
        FAIL() << "accepted";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), 526);
        EXPECT_NE(std::wstring(e.GetLocation()).find(L"CDTMInformationDocumentImpl::LoadTemplate"), std::wstring::npos);
    }
    EXPECT_EQ(ErrorOf([&] { document.GetXML(); }), 528);
    EXPECT_FALSE(document.GetDOMDocument());
}

TEST_F(DTMInformationDocumentTest, LoadingTranslatesKeysInAttributeValues)
{
    const _bstr_t xml = Loaded();
    EXPECT_EQ(Select(xml, L"//DtmInfo/fdt:VersionInformation/@name"), L"Quillon DTM");
    // A value without a key in braces passes through unchanged.
    EXPECT_EQ(Select(xml, L"//DtmInfo/fdt:VersionInformation/@vendor"), L"Dorwick");
}

TEST_F(DTMInformationDocumentTest, TheFdtVersionFollowsTheFrameVersion)
{
    // The 7s are marks: they show whether release and build were overwritten or left alone.
    const _bstr_t noVersion = L"<FDT xmlns='x-schema:DTMInformationSchema.xml'><DtmInfo>"
                              L"<FDTVersion major='0' minor='0' release='7' build='7'/></DtmInfo></FDT>";
    struct Case {
        LONG fdtVersion;
        const wchar_t* release;
        const wchar_t* build;
        ULONG readRelease;
    };
    // With version 0 only major and minor are written, so release stays '7' in the text and yet
    // reads back as 0. With version 1 all four are written, giving release '1' and build '0'.
    for (const Case& c : {Case{0, L"7", L"7", 0}, Case{1, L"1", L"0", 1}}) {
        status.fdtVersion = c.fdtVersion;
        Loaded(noVersion);
        document.SetFdtVersion(1, 2, 1, 0);
        const _bstr_t xml = document.GetXML();
        EXPECT_EQ(Select(xml, L"//FDTVersion/@major"), L"1");
        EXPECT_EQ(Select(xml, L"//FDTVersion/@minor"), L"2");
        EXPECT_EQ(Select(xml, L"//FDTVersion/@release"), c.release) << c.fdtVersion;
        EXPECT_EQ(Select(xml, L"//FDTVersion/@build"), c.build) << c.fdtVersion;
        // Starting from 9 proves that all four outputs are assigned, including those reported as
        // 0.
        ULONG major = 9, minor = 9, release = 9, build = 9;
        document.GetFdtVersion(major, minor, release, build);
        EXPECT_EQ(major, 1u);
        EXPECT_EQ(minor, 2u);
        EXPECT_EQ(release, c.readRelease) << c.fdtVersion;
        EXPECT_EQ(build, 0u) << c.fdtVersion;
    }
}

TEST_F(DTMInformationDocumentTest, UnreadableVersionNumbersFailWithTheConversionText)
{
    // Version 1 is needed for the first case: under version 0 the release attribute does not
    // influence the result, as the test above shows.
    status.fdtVersion = 1;
    // A missing release, a negative major and a major that is no number all have to end in the
    // same error 550.
    for (const wchar_t* attributes : {L"major='1' minor='2' build='0'", L"major='-1' minor='2' release='0' build='0'",
                                      L"major='one' minor='2' release='0' build='0'"}) {
        Loaded(L"<FDT xmlns='x-schema:DTMInformationSchema.xml'><DtmInfo><FDTVersion " + std::wstring(attributes) +
               L"/></DtmInfo></FDT>");
        ULONG major, minor, release, build;
        try {
            document.GetFdtVersion(major, minor, release, build);
            ADD_FAILURE() << "no error for " << _bstr_t(attributes).utf8();
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorCode(), 550);
            EXPECT_NE(std::wstring(e.GetLocation()).find(L"CDTMInformationDocumentImpl::GetFdtVersion"),
                      std::wstring::npos);
        }
    }
}

TEST_F(DTMInformationDocumentTest, VersionInformationIsWrittenOnTheDtmInfo)
{
    Loaded();
    document.SetVersionInformation(L"Quillon DTM", L"Dorwick", L"1.0.0.4", L"2025-03-01");
    const _bstr_t xml = document.GetXML();
    EXPECT_EQ(Select(xml, L"//DtmInfo/fdt:VersionInformation/@version"), L"1.0.0.4");
    EXPECT_EQ(Select(xml, L"//DtmInfo/fdt:VersionInformation/@date"), L"2025-03-01");
    // The device types' version information stays.
    EXPECT_EQ(Select(xml, L"//fdt:DtmDeviceType/fdt:VersionInformation/@name"), L"Quillon");
}

TEST_F(DTMInformationDocumentTest, SchemaPathsAreCreatedOnceAndTheNewestComesFirst)
{
    Loaded();
    document.AddSchemaPath(L"036D1498-387B-11D4-86E1-00E0987270B9", L"/schemas/hart");
    document.AddSchemaPath(L"036D1499-387B-11D4-86E1-00E0987270B9", L"/schemas/profibus");
    const XmlDocument dom = Parse(document.GetXML());
    // The first AddSchemaPath creates the container and the second reuses it. It has to stand
    // before DtmDeviceTypes, because the schema validation below depends on the order of the
    // children.
    EXPECT_EQ(ChildNames(dom.selectSingleNode(L"//DtmInfo")),
              (Names{L"FDTVersion", L"fdt:VersionInformation", L"DtmSchemaPaths", L"DtmDeviceTypes"}));
    const _bstr_t xml = document.GetXML();
    EXPECT_EQ(Count(xml, L"//DtmSchemaPath"), 2);
    // Positions in these queries count from zero: the path added last is at [0] and the first one
    // has moved to [1].
    EXPECT_EQ(Select(xml, L"//DtmSchemaPath[0]/@fdt:path"), L"/schemas/profibus");
    EXPECT_EQ(Select(xml, L"//DtmSchemaPath[1]/@fdt:busCategory"), L"036D1498-387B-11D4-86E1-00E0987270B9");
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
}

TEST_F(DTMInformationDocumentTest, ASchemaPathNeedsTheDtmInfo)
{
    // The document is loaded but has no DtmInfo, which gives 526, unlike the 549 of an object with
    // nothing loaded.
    Loaded(L"<FDT xmlns='x-schema:DTMInformationSchema.xml'/>");
    try {
        document.AddSchemaPath(L"bus", L"path");
        FAIL() << "accepted";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), 526);
        EXPECT_NE(std::wstring(e.GetLocation()).find(L"CDTMInformationDocumentImpl::AddSchemaPath"), std::wstring::npos);
    }
}

TEST_F(DTMInformationDocumentTest, DeviceTypesAreAddedAsCopies)
{
    Loaded();
    CDeviceType added;
    added.ReadFromXML(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='third'>"
                      L"<fdt:VersionInformation name='Third'/></fdt:DtmDeviceType>");
    // A null device type is ignored without an error, so the count stays at 2.
    document.AddDeviceType(nullptr);
    EXPECT_EQ(document.GetDeviceTypeCount(), 2);
    document.AddDeviceType(&added);
    EXPECT_EQ(document.GetDeviceTypeCount(), 3);
    added.SetSubDeviceType(L"later");  // the document holds its own copy
    const _bstr_t xml = document.GetXML();
    // Counting from zero, [2] is the third entry, so new device types go to the end of the list,
    // unlike schema paths.
    EXPECT_EQ(Select(xml, L"//DtmDeviceTypes/fdt:DtmDeviceType[2]/@dtmDevTypeID"), L"third");
    EXPECT_EQ(Count(xml, L"//@subDeviceType"), 0);
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));

    // This document has a DtmInfo but no DtmDeviceTypes; AddDeviceType does not create the list
    // and raises 549.
    Loaded(L"<FDT xmlns='x-schema:DTMInformationSchema.xml'><DtmInfo/></FDT>");
    EXPECT_EQ(ErrorOf([&] { document.AddDeviceType(&added); }), 549);
    EXPECT_EQ(ErrorOf([&] {
                  // The list is still missing here, yet the error is 528: the empty device type is
                  // rejected before the list is looked for.
                  CDeviceType empty;
                  document.AddDeviceType(&empty);
              }),
              528);
}

TEST_F(DTMInformationDocumentTest, DeviceTypesAreCountedFromZero)
{
    Loaded();
    ASSERT_EQ(document.GetDeviceTypeCount(), 2);
    struct Case {
        LONG index;
        bool found;
        const wchar_t* name;
    };
    for (const Case& c : {Case{0, true, L"Quillon"}, Case{1, true, L"Quillon 2"}, Case{2, false, nullptr},
                          Case{-1, false, nullptr}}) {
        // A fresh target for each index, so an element found in it could only come from this call.
        // Index 2 is one past the end and -1 lies before the start; both return false and leave
        // the target unattached.
        CDeviceType target;
        EXPECT_EQ(document.GetDeviceType(c.index, target), c.found) << c.index;
        if (c.found) {
            EXPECT_EQ(target.GetVerInfo_Name(), _bstr_t(c.name));
        } else {
            EXPECT_FALSE(target.GetElement());
        }
    }
}

TEST_F(DTMInformationDocumentTest, ADeviceTypeOutsideTheListIsCountedButNotHandedOut)
{
    Loaded(L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
           L"<Extra><fdt:DtmDeviceType dtmDevTypeID='x'/></Extra><DtmDeviceTypes/></DtmInfo></FDT>");
    // The count includes a DtmDeviceType anywhere in the document, while access by index looks
    // only inside DtmDeviceTypes. A loop up to the count must therefore still check what
    // GetDeviceType returns.
    EXPECT_EQ(document.GetDeviceTypeCount(), 1);
    CDeviceType target;
    EXPECT_FALSE(document.GetDeviceType(0, target));
    CDeviceType offered;
    offered.ReadFromXML(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='x'/>");
    EXPECT_FALSE(document.ContainsDeviceType(&offered));
}

TEST_F(DTMInformationDocumentTest, AHandedOutDeviceTypeWritesIntoTheDocument)
{
    Loaded();
    CDeviceType second;
    ASSERT_TRUE(document.GetDeviceType(1, second));
    // Being attached to the document does not count as a change.
    EXPECT_FALSE(second.IsDirty());
    second.AddDeviceIcon(kDeviceIconWithoutState, L"/icons/quillon2.ico");
    const _bstr_t xml = document.GetXML();
    EXPECT_EQ(Select(xml, L"//DtmDeviceTypes/fdt:DtmDeviceType[1]/fdt:DeviceIcon/@path"), L"/icons/quillon2.ico");
    // Exactly one icon in the whole document shows that the edit reached the second device type
    // and not the first as well.
    EXPECT_EQ(Count(xml, L"//fdt:DeviceIcon"), 1);
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
}

TEST_F(DTMInformationDocumentTest, ContainsDeviceTypeComparesIdentifierAndName)
{
    Loaded();
    struct Case {
        const wchar_t* attributes;
        const wchar_t* name;
        bool contained;
    };
    // Identifier and name must both match, and upper and lower case differ in the identifier. The
    // extra manufacturerId of the first case is ignored, and a missing identifier does not match a
    // listed one.
    const Case cases[] = {
        {L"dtmDevTypeID='Dorwick.Quillon.HART' manufacturerId='1'", L"Quillon", true},
        {L"dtmDevTypeID='Dorwick.Quillon.HART.2'", L"Quillon 2", true},
        {L"dtmDevTypeID='Dorwick.Quillon.HART'", L"Quillon 2", false},
        {L"dtmDevTypeID='dorwick.quillon.hart'", L"Quillon", false},
        {L"", L"Quillon", false},
    };
    for (const Case& c : cases) {
        CDeviceType offered;
        offered.ReadFromXML(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' " +
                            std::wstring(c.attributes) + L"><fdt:VersionInformation name='" + c.name +
                            L"'/></fdt:DtmDeviceType>");
        EXPECT_EQ(document.ContainsDeviceType(&offered), c.contained) << _bstr_t(c.attributes).utf8();
    }
    EXPECT_FALSE(document.ContainsDeviceType(nullptr));
    // With an empty list there is nothing to match, not even for a device type that has neither
    // identifier nor name.
    Loaded(L"<FDT xmlns='x-schema:DTMInformationSchema.xml'><DtmInfo><DtmDeviceTypes/></DtmInfo></FDT>");
    CDeviceType offered;
    offered.ReadFromXML(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>");
    EXPECT_FALSE(document.ContainsDeviceType(&offered));
}

TEST_F(DTMInformationDocumentTest, TheCreatedObjectStartsEmpty)
{
    // The factory returns a plain pointer that the caller owns, so it is wrapped at once.
    std::unique_ptr<CDTMInformationDocument> created(CreateDTMInformationDocument());
    EXPECT_FALSE(created->GetDOMDocument());
    created->LoadTemplate(kTemplate);
    EXPECT_EQ(created->GetDeviceTypeCount(), 2);
}

TEST_F(DTMInformationDocumentTest, TheBuiltDocumentIsValidForBothFrameVersions)
{
    status.fdtVersion = 1;
    Loaded();
    document.SetFdtVersion(1, 2, 1, 0);
    document.AddSchemaPath(L"036D1498-387B-11D4-86E1-00E0987270B9", L"/schemas/hart");
    CDeviceType first;
    ASSERT_TRUE(document.GetDeviceType(0, first));
    // Together with the calls below this adds content that the 1.2.1 schemas accept and the 1.2
    // schemas refuse, so that the filter has something to remove.
    first.AddDeviceIcon(fdtDeviceGraphicStateDevice, L"dev.ico");
    first.AddDeviceIcon(kDeviceIconWithoutState, L"plain.ico");
    first.AddDtmDocument(0, 0, 0, L"Manual", L"manual.pdf", L"");
    first.AddCurrentDataSetFormat(L"QDS3", L"");
    first.SetDtmDevTypeIDVersion(3);
    // Not const, because the filter rewrites the text in place.
    _bstr_t xml = document.GetXML();
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
    EXPECT_FALSE(IsValidAgainst(xml, fdtdocs::kFdt12));

    // The filter works on the text taken above; the validity check before it shows that the
    // unfiltered text would fail under 1.2.
    CXMLTagFilter_1_2(&status).FilterInformationDocument(xml);
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt12));
    // The icon added without a state is still found after filtering.
    EXPECT_EQ(Select(xml, L"//fdt:DeviceIcon/@path"), L"plain.ico");
}

}  // namespace

namespace {

// The information document that the branding data of XML/DTMInfo.xml gives: its template with
// the DtmDeviceType of every supported device type appended.
_bstr_t ShippedInformation()
{
    XmlDocument branding = XmlDocument::Create();
    // Switched off before loading, so the file is only parsed here; the tests validate the
    // assembled document themselves.
    branding.setValidateOnParse(false);
    if (!branding.load(QUILLON_SOURCE_DIR "/XML/DTMInfo.xml")) throw std::runtime_error("XML/DTMInfo.xml does not load");
    // A deep clone, so that appending the device types below leaves the branding document as it
    // was while its nodes are still being read.
    XmlNode information = branding.selectSingleNode(L"/DTMBrandingData/DTMInformationXML/FDT").cloneNode(true);
    // The leading dot keeps the search inside the clone.
    XmlNode deviceTypes = information.selectSingleNode(L"./DtmInfo/DtmDeviceTypes");
    for (const XmlNode& deviceType :
         branding.selectNodes(L"//SupportedDeviceTypes/DeviceType/DeviceTypeInfoXML/fdt:DtmDeviceType"))
        deviceTypes.appendChild(deviceType.cloneNode(true));
    return information.xml();
}

TEST_F(DTMInformationDocumentTest, TheShippedBrandingDataGivesAValidDocument)
{
    status.fdtVersion = 1;
    document.LoadTemplate(ShippedInformation());
    // The template's own list and the appended device types together must come to exactly one;
    // index 0 below relies on that.
    ASSERT_EQ(document.GetDeviceTypeCount(), 1);
    CDeviceType quillon;
    ASSERT_TRUE(document.GetDeviceType(0, quillon));
    EXPECT_EQ(quillon.GetVerInfo_Name(), _bstr_t(L"Quillon"));
    EXPECT_EQ(quillon.GetManufacturerId(), 249u);
    EXPECT_EQ(quillon.GetDeviceTypeId(), 0xE4A1u);
    EXPECT_TRUE(quillon.HasProtocol(L"036D1498-387B-11D4-86E1-00E0987270B9"));
    quillon.AddDeviceIcon(kDeviceIconWithoutState, L"/icons/quillon.ico");

    _bstr_t xml = document.GetXML();
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt121));
    // The text is checked against the 1.2.1 schemas first, since afterwards it holds the filtered
    // form.
    CXMLTagFilter_1_2(&status).FilterInformationDocument(xml);
    EXPECT_TRUE(IsValidAgainst(xml, fdtdocs::kFdt12));
}

TEST_F(DTMInformationDocumentTest, AnOfferedDeviceTypeIsAcceptedByItsNameAlone)
{
    document.LoadTemplate(ShippedInformation());
    struct Case {
        const wchar_t* offered;
        bool accepted;
    };
    // The name must match exactly: 'quillon' fails on case and 'Quillon ' on the trailing space. A
    // different vendor, version or date does not matter.
    const Case cases[] = {
        {L"<fdt:VersionInformation name='Quillon' vendor='Dorwick' version='3'/>", true},
        {L"<fdt:VersionInformation name='Quillon' vendor='Someone' version='9' date='x'/>", true},
        {L"<fdt:VersionInformation name='quillon'/>", false},
        {L"<fdt:VersionInformation name='Quillon '/>", false},
        {L"<fdt:VersionInformation name='Quillon 2'/>", false},
        {L"", false},  // no name: the empty name, which no listed device type has
    };
    for (const Case& c : cases) {
        CDeviceType offered;
        // The identifier 'other' and manufacturer 1 differ from the shipped device type, which has
        // manufacturer 249, so an accepted case can rest only on the name.
        offered.ReadFromXML(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='other' "
                            L"manufacturerId='1'>" + std::wstring(c.offered) + L"</fdt:DtmDeviceType>");
        EXPECT_EQ(IsDeviceTypeSupported(document, offered), c.accepted) << _bstr_t(c.offered).utf8();
    }
}

TEST_F(DTMInformationDocumentTest, TwoNamelessDeviceTypesAreEqual)
{
    // The listed device type has no version information, so its name is empty, and so is the
    // offered one's; two empty names compare as equal. ContainsDeviceType would also want a
    // matching identifier.
    document.LoadTemplate(L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                          L"<DtmInfo><DtmDeviceTypes><fdt:DtmDeviceType dtmDevTypeID='n'/></DtmDeviceTypes></DtmInfo></FDT>");
    CDeviceType offered;
    offered.ReadFromXML(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>");
    EXPECT_TRUE(IsDeviceTypeSupported(document, offered));
}

}  // namespace
