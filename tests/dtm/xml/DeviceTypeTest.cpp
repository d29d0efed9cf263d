/*
 * Tests CDeviceType, which holds one fdt:DtmDeviceType element and reads and edits it in place.
 * The usual path loads text through ReadFromXML, which picks the element and clears the dirty
 * flag, then compares getters or the text from WriteToXML with literal values or XPath selections.
 * Setters change nodes that copies may share and mark the handle dirty, so several tests look at
 * value and flag together. Failures are checked by code: 528 when no element is held, 526 for text
 * that cannot be loaded, 536 when no bus category of the wanted kind exists.
 */
#include "dtm/xml/DeviceType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/com/ComError.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

using fdtdocs::Count;
using fdtdocs::DeviceTypeWith;
using fdtdocs::ErrorOf;
using fdtdocs::IsValidAgainst;
using fdtdocs::Parse;
using fdtdocs::Select;
using fdtdocs::StatusDouble;

using fdtdocs::kHart;
// A device type with every part the library reads.
const _bstr_t kDeviceType =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' dtmDevTypeID='Dorwick.Quillon.HART' "
    L"dtmDevTypeIDVersion='3' deviceTypeInformation='info' deviceTypeInformationPath='/opt/info.xml' "
    L"subDeviceType='sub' manufacturerId='249' deviceTypeId='58529'>"
    L"<fdt:VersionInformation name='Quillon' vendor='Dorwick' version='3' date='2024-03-05'/>"
    L"<fdt:BusCategories>"
    L"<fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' busCategoryName='HART'>"
    L"<fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory>"
    L"<fdt:BusCategory busCategory='11111111-2222-3333-4444-555555555555'>"
    L"<fdt:CommunicationTypeEntry communicationType='supported'/></fdt:BusCategory>"
    L"</fdt:BusCategories>"
    L"<fdt:DataSetFormats><fdt:Current dataSetID='QDS3' description='d'/></fdt:DataSetFormats>"
    L"</fdt:DtmDeviceType>";

// An information document that lists two device types; the prefix is declared on its root.
const _bstr_t kInformation =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
    L"<DtmDeviceTypes>"
    L"<fdt:DtmDeviceType dtmDevTypeID='first'><fdt:VersionInformation name='First'/></fdt:DtmDeviceType>"
    L"<fdt:DtmDeviceType dtmDevTypeID='second'><fdt:VersionInformation name='Second'/></fdt:DtmDeviceType>"
    L"</DtmDeviceTypes></DtmInfo></FDT>";

// ---------------------------------------------------------------------------------------------
// The object and its persistence

TEST(DeviceTypeTest, AnEmptyObjectRefusesWhatNeedsTheElement)
{
    CDeviceType empty;
    EXPECT_TRUE(empty.IsDirty());
    EXPECT_FALSE(empty.GetElement());
    // The lambdas only wrap the calls; they run later, one by one, inside ErrorOf. The name beside
    // each goes into the failure message, since one EXPECT line serves the whole table.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"WriteToXML", [&] { empty.WriteToXML(); }},
        {"GetNode", [&] { empty.GetNode(); }},
        {"GetVerInfo_Name", [&] { empty.GetVerInfo_Name(); }},
        {"GetVerInfo_Date", [&] { empty.GetVerInfo_Date(true); }},
        {"GetManufacturerId", [&] { empty.GetManufacturerId(); }},
        {"HasProtocol", [&] { empty.HasProtocol(kHart); }},
        {"GetDeviceIcon", [&] { empty.GetDeviceIcon(0); }},
        {"GetDtmDocument", [&] {
             LONG kind;
             _bstr_t label, location, parameters;
             empty.GetDtmDocument(0, 0, kind, label, location, parameters);
         }},
        {"GetCurrentDataSetFormat", [&] { empty.GetCurrentDataSetFormat(); }},
        {"ExtractRequiredProtocols", [&] { empty.ExtractRequiredProtocols(); }},
        {"SetDtmDevTypeID", [&] { empty.SetDtmDevTypeID(L"x"); }},
        {"SetVersionInfo", [&] { empty.SetVersionInfo(L"n", L"v", L"1", L"d"); }},
        {"AddDeviceIcon", [&] { empty.AddDeviceIcon(0, L"p"); }},
        {"AddSupportedDataSetFormat", [&] { empty.AddSupportedDataSetFormat(L"x", 0, L""); }},
    };
    // Setters are held to the same 528 as getters: writing to an empty object does not create an
    // element, so one has to be loaded or shared from another object first.
    for (const auto& [name, call] : calls) EXPECT_EQ(ErrorOf(call), 528) << name;
}

TEST(DeviceTypeTest, ReadFromXmlTakesTheFirstDeviceTypeAtAnyDepth)
{
    CDeviceType deviceType;
    deviceType.ReadFromXML(kInformation);
    // The element stands three levels below the root, and 'first' precedes 'second' in document
    // order, so its ID is the one returned.
    EXPECT_EQ(deviceType.GetDtmDevTypeID(), _bstr_t(L"first"));
    EXPECT_FALSE(deviceType.IsDirty());
}

// How the element and its version information are written does not change what is read: the
// reads answer as the selections "//fdt:DtmDeviceType" and "fdt:VersionInformation/@name" do.
TEST(DeviceTypeTest, ReadsAnswerAsTheirSelectionsWhateverTheWriting)
{
    constexpr const wchar_t* kFdt = L"'x-schema:FDTDataTypesSchema.xml'";
    // XPath matches by namespace, not by prefix, and takes the first node of the whole selection.
    // In the second case d and fdt name the same namespace, so the name is 'OtherPrefix'. In the
    // third the first VersionInformation has no name, so the name is 'Later' from the second
    // element while the vendor is still 'V' from the first. In the fourth the unprefixed element
    // is in no namespace and is passed over, giving 'Right'. The fifth selects nothing, and the
    // last nests the element below another root.
    const std::wstring cases[] = {
        std::wstring(L"<fdt:DtmDeviceType xmlns:fdt=") + kFdt +
            L"><fdt:VersionInformation name='Plain' vendor='V' version='1'/></fdt:DtmDeviceType>",
        std::wstring(L"<d:DtmDeviceType xmlns:d=") + kFdt + L" xmlns:fdt=" + kFdt +
            L"><d:VersionInformation name='OtherPrefix'/><fdt:VersionInformation name='Second'/></d:DtmDeviceType>",
        std::wstring(L"<fdt:DtmDeviceType xmlns:fdt=") + kFdt +
            L"><fdt:VersionInformation vendor='V'/><fdt:VersionInformation name='Later'/></fdt:DtmDeviceType>",
        std::wstring(L"<fdt:DtmDeviceType xmlns:fdt=") + kFdt +
            L"><VersionInformation name='NoNamespace'/><fdt:VersionInformation name='Right'/></fdt:DtmDeviceType>",
        std::wstring(L"<fdt:DtmDeviceType xmlns:fdt=") + kFdt + L"><fdt:BusCategories/></fdt:DtmDeviceType>",
        std::wstring(L"<FDT xmlns:fdt=") + kFdt + L"><fdt:DtmDeviceType dtmDevTypeID='inner'>" +
            L"<fdt:VersionInformation name='Inner' vendor='W'/></fdt:DtmDeviceType></FDT>",
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(WideToUtf8(text));
        CDeviceType deviceType;
        deviceType.ReadFromXML(text.c_str());
        const XmlNode element = deviceType.GetElement();
        const XmlNode selected = element.ownerDocument().selectSingleNode(L"//fdt:DtmDeviceType");
        // Nodes compare by identity, so this shows that ReadFromXML took the very node the
        // selection finds, not one with equal content.
        EXPECT_TRUE(selected == element);
        const auto selection = [&](const wchar_t* xpath) {
            const XmlNode node = element.selectSingleNode(xpath);
            return node ? static_cast<_bstr_t>(node.nodeValue()) : _bstr_t();
        };
        EXPECT_EQ(deviceType.GetVerInfo_Name(), selection(L"fdt:VersionInformation/@name"));
        EXPECT_EQ(deviceType.GetVerInfo_Vendor(), selection(L"fdt:VersionInformation/@vendor"));
        EXPECT_EQ(deviceType.GetVerInfo_Version(), selection(L"fdt:VersionInformation/@version"));
    }
}

TEST(DeviceTypeTest, ConstructionFromTextLeavesTheObjectDirty)
{
    StatusDouble status;
    CDeviceType deviceType(kDeviceType, &status);
    // The constructor leaves the flag set after loading, unlike ReadFromXML; it stays set until
    // ClearDirty.
    EXPECT_TRUE(deviceType.IsDirty());
    deviceType.ClearDirty();
    EXPECT_FALSE(deviceType.IsDirty());
    EXPECT_THROW(CDeviceType(L"<broken", &status), CBaseException);
}

TEST(DeviceTypeTest, ATextWithoutADeviceTypeIsRefusedAndTheHeldOneStays)
{
    CDeviceType deviceType;
    deviceType.ReadFromXML(kDeviceType);
    deviceType.SetSubDeviceType(L"changed");  // dirty again
    // This text is well formed and even has an fdt element, so only the lack of a device type can
    // cause the refusal. The unclosed tag further down covers text that does not parse; both give
    // 526.
    const _bstr_t noDeviceType = L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:VersionInformation/></FDT>";
    // Caught by hand because the exception's text and location are checked as well as its code.
    // The text is the refused input itself.
    try {
        deviceType.ReadFromXML(noDeviceType);
        FAIL() << "accepted";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), 526);
        EXPECT_EQ(e.GetText(), noDeviceType);
        EXPECT_NE(std::wstring(e.GetLocation()).find(L"CDeviceType::ReadFromXML"), std::wstring::npos);
    }
    EXPECT_EQ(ErrorOf([&] { deviceType.ReadFromXML(L"<fdt:DtmDeviceType"); }), 526);
    // 'changed' replaced the loaded 'sub' before the two failed loads. Finding it again, with the
    // flag still set, shows that a refused text does not disturb the held element.
    EXPECT_EQ(deviceType.GetSubDeviceType(), _bstr_t(L"changed"));
    EXPECT_TRUE(deviceType.IsDirty());
}

TEST(DeviceTypeTest, ItsTextCarriesTheDeclarationsItNeedsToLoadAgain)
{
    // The element of an information document relies on the declaration of the document's root.
    CDeviceType listed;
    listed.ReadFromXML(kInformation);
    const _bstr_t text = listed.WriteToXML();
    EXPECT_NE(std::wstring(text).find(L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\""), std::wstring::npos)
        << text.utf8();
    EXPECT_EQ(Count(text, L"/fdt:DtmDeviceType"), 1);

    CDeviceType reloaded;
    reloaded.ReadFromXML(text);
    EXPECT_TRUE(reloaded.IsEqual(listed));
    EXPECT_EQ(reloaded.GetVerInfo_Name(), _bstr_t(L"First"));
    // The wrapper declares only its default namespace, not the fdt prefix, so the text can be
    // embedded here only because the element brings its own declaration.
    EXPECT_TRUE(IsValidAgainst(L"<FDT xmlns='x-schema:DTMParameterSchema.xml'>" + std::wstring(text) + L"</FDT>",
                               fdtdocs::kFdt121));
}

TEST(DeviceTypeTest, CopiesShareTheNodes)
{
    CDeviceType original;
    original.ReadFromXML(kDeviceType);
    CDeviceType copy;
    original.CopyTo(copy);
    copy.SetSubDeviceType(L"through the copy");
    EXPECT_EQ(original.GetSubDeviceType(), _bstr_t(L"through the copy"));
    EXPECT_TRUE(copy.GetElement() == original.GetElement());
    EXPECT_TRUE(copy.IsDirty());
    EXPECT_FALSE(original.IsDirty());  // the flag is each handle's own

    CDeviceType assigned;
    assigned = copy;
    EXPECT_TRUE(assigned.IsDirty());  // the flag travels with the assignment
    // kDeviceType has no DeviceIcon, so the one added here is the only one, and a single icon
    // without state answers for state 0. Reading it through original shows that assignment shares
    // the nodes just as CopyTo does.
    assigned.AddDeviceIcon(kDeviceIconWithoutState, L"icon.ico");
    EXPECT_EQ(original.GetDeviceIcon(0), _bstr_t(L"icon.ico"));
}

TEST(DeviceTypeTest, GetNodeIsADetachedDeepCopy)
{
    CDeviceType deviceType;
    deviceType.ReadFromXML(kDeviceType);
    XmlNode copy = deviceType.GetNode();
    // The copy keeps the owner document but has no parent, so edits to it do not reach the held
    // element.
    EXPECT_FALSE(copy.parentNode());
    EXPECT_FALSE(copy == deviceType.GetElement());
    EXPECT_TRUE(copy.ownerDocument() == deviceType.GetElement().ownerDocument());
    copy.setAttribute(L"subDeviceType", _variant_t(L"copy only"));
    EXPECT_EQ(deviceType.GetSubDeviceType(), _bstr_t(L"sub"));
    EXPECT_EQ(Count(copy.xml(), L"//fdt:BusCategory"), 2);
}

TEST(DeviceTypeTest, IsEqualComparesTheData)
{
    CDeviceType a, c;
    a.ReadFromXML(DeviceTypeWith(L"<fdt:VersionInformation name='Q' vendor='D'/><fdt:DeviceIcon path='p'/>"));
    c.ReadFromXML(DeviceTypeWith(L"<fdt:VersionInformation name='Q' vendor='E'/><fdt:DeviceIcon path='p'/>"));
    EXPECT_FALSE(a.IsEqual(c));
    CDeviceType same;
    // The same data as in a, with the two children and the two attributes in exchanged order.
    // IsEqual accepts it, so neither order counts as data.
    same.ReadFromXML(DeviceTypeWith(L"<fdt:DeviceIcon path='p'/><fdt:VersionInformation vendor='D' name='Q'/>"));
    EXPECT_TRUE(a.IsEqual(same));
    EXPECT_THROW(a.IsEqual(CDeviceType()), _com_error);
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST(DeviceTypeTest, TextAndNumberReaders)
{
    CDeviceType deviceType;
    deviceType.ReadFromXML(kDeviceType);
    struct Case {
        const char* name;
        _bstr_t actual;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"GetVerInfo_Name", deviceType.GetVerInfo_Name(), L"Quillon"},
        {"GetVerInfo_Vendor", deviceType.GetVerInfo_Vendor(), L"Dorwick"},
        {"GetVerInfo_Version", deviceType.GetVerInfo_Version(), L"3"},
        {"GetVerInfo_Date", deviceType.GetVerInfo_Date(false), L"2024-03-05"},
        {"GetDeviceTypeInformation", deviceType.GetDeviceTypeInformation(), L"info"},
        {"GetDeviceTypeInformationPath", deviceType.GetDeviceTypeInformationPath(), L"/opt/info.xml"},
        {"GetSubDeviceType", deviceType.GetSubDeviceType(), L"sub"},
        {"GetDtmDevTypeID", deviceType.GetDtmDevTypeID(), L"Dorwick.Quillon.HART"},
        {"GetCurrentDataSetFormat", deviceType.GetCurrentDataSetFormat(), L"QDS3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, _bstr_t(c.expected)) << c.name;
    EXPECT_EQ(deviceType.GetManufacturerId(), 249u);
    EXPECT_EQ(deviceType.GetDeviceTypeId(), 58529u);
    EXPECT_EQ(deviceType.GetDtmDevTypeIDVersion(), 3u);
}

TEST(DeviceTypeTest, MissingValuesReadEmptyButMissingNumbersFail)
{
    CDeviceType bare;
    bare.ReadFromXML(DeviceTypeWith(L""));
    EXPECT_EQ(bare.GetVerInfo_Name(), _bstr_t());
    // A missing date gives an empty string even when the localized form is asked for; a date that
    // is present but unreadable, such as 'soon' in the next test, raises _com_error.
    EXPECT_EQ(bare.GetVerInfo_Date(true), _bstr_t());
    EXPECT_EQ(bare.GetSubDeviceType(), _bstr_t());
    EXPECT_EQ(bare.GetCurrentDataSetFormat(), _bstr_t());
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { bare.GetDtmDevTypeIDVersion(); }, [&] { bare.GetManufacturerId(); },
             [&] { bare.GetDeviceTypeId(); }}) {
        try {
            read();
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            // An unsigned result has no value that means missing, so an absent number raises
            // std::invalid_argument where an absent text reads as empty. Callers that treat these
            // attributes as optional must expect it.
            EXPECT_STREQ(e.what(), "Input is empty");
        }
    }
}

TEST(DeviceTypeTest, TheLocalizedDateWithoutALocaleIsYearMonthDay)
{
    // LC_ALL overrides the other locale variables, so setting it alone decides. The list holds
    // plain C locales and one name that does not exist, which has to give the same form.
    for (const char* locale : {"C", "C.utf8", "POSIX", "xx_NOWHERE.UTF-8"}) {
        ::setenv("LC_ALL", locale, 1);
        // Both spellings mean 5 March 2024: '3/5/2024' is read month first and comes out as
        // '2024-03-05'. Asking with false returns the text as written.
        for (const wchar_t* written : {L"2024-03-05", L"3/5/2024"}) {
            CDeviceType deviceType;
            deviceType.ReadFromXML(DeviceTypeWith(L"<fdt:VersionInformation name='Q' date='" + std::wstring(written) +
                                                  L"'/>"));
            EXPECT_EQ(deviceType.GetVerInfo_Date(true), _bstr_t(L"2024-03-05")) << locale;
            EXPECT_EQ(deviceType.GetVerInfo_Date(false), _bstr_t(written));
        }
    }
    ::unsetenv("LC_ALL");
    CDeviceType undated;
    undated.ReadFromXML(DeviceTypeWith(L"<fdt:VersionInformation name='Q' date='soon'/>"));
    EXPECT_THROW(undated.GetVerInfo_Date(true), _com_error);
}

// One row: the graphics to place in the device type, the state to ask for, and the path expected
// from each lookup, empty when no graphic matches. In the rows, state 0 stands for 'device', 1 for
// 'diagnosis' and 2 for 'oem'.
struct GraphicCase {
    const char* name;
    const wchar_t* children;
    LONG state;
    const wchar_t* icon;
    const wchar_t* bitmap;
};

TEST(DeviceTypeTest, IconsAndBitmapsByGraphicState)
{
    // An icon without state serves any requested state only while it is the sole icon: alone,
    // 'plain' answers state 1, but beside a 'device' icon state 1 gets nothing. Bitmaps have no
    // such fallback. State 7 has no text, so it matches the entries that have no state either, and
    // yields 'plain' and 'bmp' even with a 'device' icon present.
    const GraphicCase cases[] = {
        {"single icon without state serves every state", L"<fdt:DeviceIcon path='plain'/>", 1, L"plain", L""},
        {"single icon of another state", L"<fdt:DeviceIcon deviceGraphicState='device' path='dev'/>", 1, L"", L""},
        {"single icon of the state", L"<fdt:DeviceIcon deviceGraphicState='oem' path='oem'/>", 2, L"oem", L""},
        {"stateless icon among others matches no state",
         L"<fdt:DeviceIcon deviceGraphicState='device' path='dev'/><fdt:DeviceIcon path='plain'/>", 1, L"", L""},
        {"the state's icon among others",
         L"<fdt:DeviceIcon deviceGraphicState='device' path='dev'/><fdt:DeviceIcon path='plain'/>", 0, L"dev", L""},
        {"the first of two icons of a state",
         L"<fdt:DeviceIcon deviceGraphicState='diagnosis' path='d1'/>"
         L"<fdt:DeviceIcon deviceGraphicState='diagnosis' path='d2'/>",
         1, L"d1", L""},
        {"single bitmap without state serves no state", L"<fdt:DeviceBitmap path='bmp'/>", 1, L"", L""},
        {"bitmap of the state",
         L"<fdt:DeviceBitmap deviceGraphicState='device' path='b0'/>"
         L"<fdt:DeviceBitmap deviceGraphicState='diagnosis' path='b1'/>",
         1, L"", L"b1"},
        {"unknown state matches only graphics without state",
         L"<fdt:DeviceIcon deviceGraphicState='device' path='dev'/><fdt:DeviceIcon path='plain'/>"
         L"<fdt:DeviceBitmap path='bmp'/>",
         7, L"plain", L"bmp"},
        {"nothing", L"", 0, L"", L""},
    };
    for (const GraphicCase& c : cases) {
        CDeviceType deviceType;
        deviceType.ReadFromXML(DeviceTypeWith(c.children));
        EXPECT_EQ(deviceType.GetDeviceIcon(c.state), _bstr_t(c.icon)) << c.name;
        EXPECT_EQ(deviceType.GetDeviceBitmap(c.state), _bstr_t(c.bitmap)) << c.name;
    }
}

struct DocumentCase {
    const char* name;
    const wchar_t* documents;
    // In the rows 0 finds 'help', 2 'orderingInformation' and 3 'miscellaneous'; 9 matches no
    // document.
    LONG classification;
    ULONG language;
    bool found;
    // Tells which child gave the location: 0 for DocumentFile, 1 for DocumentUrl, 2 for
    // DocumentExe. -1 is the test's own mark for an output left alone.
    LONG kind;
    const wchar_t* label;
    const wchar_t* location;
    const wchar_t* parameters;
};

TEST(DeviceTypeTest, DtmDocumentsByClassificationAndLanguage)
{
    const wchar_t* unlabelled = L"<fdt:DtmDocument label='Manual' documentClassification='help'>"
                                L"<fdt:DocumentFile file='manual.pdf'/></fdt:DtmDocument>"
                                L"<fdt:DtmDocument label='Order' documentClassification='orderingInformation'>"
                                L"<fdt:DocumentUrl url='http://example.com/order'/></fdt:DtmDocument>"
                                L"<fdt:DtmDocument label='Tool' documentClassification='miscellaneous'>"
                                L"<fdt:DocumentExe file='tool.exe' parameters='-q'/></fdt:DtmDocument>";
    // Two entries here name a language and the third does not. Once languages are in use, a
    // request for one must match exactly: classification 0 with 1033 passes over 'Hilfe' and takes
    // 'Help', 1036 finds nothing, and the technicalDocumentation entry is not offered for 1033. In
    // the set above no entry names a language, so 1031 is ignored and 'Manual' is returned.
    const wchar_t* languages = L"<fdt:DtmDocument label='Hilfe' documentClassification='help' documentLanguageId='1031'>"
                               L"<fdt:DocumentFile file='hilfe.pdf'/></fdt:DtmDocument>"
                               L"<fdt:DtmDocument label='Help' documentClassification='help' documentLanguageId='1033'>"
                               L"<fdt:DocumentFile file='help.pdf'/></fdt:DtmDocument>"
                               L"<fdt:DtmDocument label='Data' documentClassification='technicalDocumentation'>"
                               L"<fdt:DocumentUrl url='data'/></fdt:DtmDocument>";
    const DocumentCase cases[] = {
        {"file", unlabelled, 0, 0, true, 0, L"Manual", L"manual.pdf", L"-"},
        {"url", unlabelled, 2, 0, true, 1, L"Order", L"http://example.com/order", L"-"},
        {"program", unlabelled, 3, 0, true, 2, L"Tool", L"tool.exe", L"-q"},
        {"language ignored without languages", unlabelled, 0, 1031, true, 0, L"Manual", L"manual.pdf", L"-"},
        {"classification missing", unlabelled, 1, 0, false, -1, L"-", L"-", L"-"},
        {"unknown classification", unlabelled, 9, 0, false, -1, L"-", L"-", L"-"},
        {"language chosen", languages, 0, 1033, true, 0, L"Help", L"help.pdf", L"-"},
        {"language 0 takes the first", languages, 0, 0, true, 0, L"Hilfe", L"hilfe.pdf", L"-"},
        {"language without an entry", languages, 0, 1036, false, -1, L"-", L"-", L"-"},
        {"entry without language when languages are in use", languages, 1, 1033, false, -1, L"-", L"-", L"-"},
    };
    for (const DocumentCase& c : cases) {
        CDeviceType deviceType;
        deviceType.ReadFromXML(DeviceTypeWith(L"<fdt:DtmDocuments>" + std::wstring(c.documents) + L"</fdt:DtmDocuments>"));
        LONG kind = -1;
        // The outputs start with marks, -1 and '-', so a row can tell an output that was left
        // alone from one that was set to empty.
        _bstr_t label = L"-", location = L"-", parameters = L"-";
        EXPECT_EQ(deviceType.GetDtmDocument(c.classification, c.language, kind, label, location, parameters), c.found)
            << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(label, _bstr_t(c.label)) << c.name;
        EXPECT_EQ(location, _bstr_t(c.location)) << c.name;
        EXPECT_EQ(parameters, _bstr_t(c.parameters)) << c.name;
    }
}

TEST(DeviceTypeTest, ADocumentEntryWithoutLocationGivesOnlyItsLabel)
{
    CDeviceType deviceType;
    deviceType.ReadFromXML(DeviceTypeWith(
        L"<fdt:DtmDocuments><fdt:DtmDocument label='Empty' documentClassification='help'/></fdt:DtmDocuments>"));
    LONG kind = -1;
    _bstr_t label, location = L"-", parameters = L"-";
    // The label is filled in even though no location follows, so a false result does not mean that
    // the outputs are untouched. Here 'Empty' arrives while kind and location keep their marks;
    // callers must go by the return value.
    EXPECT_FALSE(deviceType.GetDtmDocument(0, 0, kind, label, location, parameters));
    EXPECT_EQ(label, _bstr_t(L"Empty"));
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(location, _bstr_t(L"-"));
}

TEST(DeviceTypeTest, HasProtocolIgnoresLetterCase)
{
    CDeviceType deviceType;
    deviceType.ReadFromXML(kDeviceType);
    EXPECT_TRUE(deviceType.HasProtocol(kHart));
    EXPECT_TRUE(deviceType.HasProtocol(L"036d1498-387b-11d4-86e1-00e0987270b9"));
    EXPECT_TRUE(deviceType.HasProtocol(L"11111111-2222-3333-4444-555555555555"));
    // Differs from kHart just in the last digit of the first group, 1499 for 1498, so a near match
    // is not enough.
    EXPECT_FALSE(deviceType.HasProtocol(L"036D1499-387B-11D4-86E1-00E0987270B9"));
    EXPECT_FALSE(deviceType.HasProtocol(L""));
}

// ---------------------------------------------------------------------------------------------
// Protocol documents

TEST(DeviceTypeTest, ProtocolDocumentsListTheBusCategoriesOfTheirKind)
{
    fdtdocs::LoaderSchemas schemas;
    CDeviceType deviceType;
    deviceType.ReadFromXML(kDeviceType);
    // Each call builds an FDT document with only the categories of its kind. kDeviceType has one
    // of each, kHart as required and the other as supported, so each document lists exactly one.
    const _bstr_t supported = deviceType.ExtractSupportedProtocols();
    const _bstr_t required = deviceType.ExtractRequiredProtocols();
    EXPECT_EQ(Count(supported, L"/FDT/fdt:BusCategories/fdt:BusCategory"), 1);
    EXPECT_EQ(Select(supported, L"//fdt:BusCategory/@busCategory"), L"11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(Count(required, L"/FDT/fdt:BusCategories/fdt:BusCategory"), 1);
    EXPECT_EQ(Select(required, L"//fdt:BusCategory/@busCategory"), kHart);
    EXPECT_TRUE(IsValidAgainst(supported, fdtdocs::kFdt121));
    EXPECT_TRUE(IsValidAgainst(required, fdtdocs::kFdt121));
    EXPECT_FALSE(deviceType.IsDirty());
}

TEST(DeviceTypeTest, ABusCategoryWithoutCommunicationTypeCountsAsRequiredFromThenOn)
{
    fdtdocs::LoaderSchemas schemas;
    CDeviceType deviceType;
    deviceType.ReadFromXML(DeviceTypeWith(L"<fdt:BusCategories><fdt:BusCategory busCategory='A'>"
                                          L"<fdt:PhysicalLayer/></fdt:BusCategory>"
                                          L"<fdt:BusCategory busCategory='B'/></fdt:BusCategories>"));
    // Neither category has a CommunicationTypeEntry, so nothing counts as supported and the call
    // raises 536 although two categories are present.
    EXPECT_EQ(ErrorOf([&] { deviceType.ExtractSupportedProtocols(); }), 536);
    const _bstr_t required = deviceType.ExtractRequiredProtocols();
    EXPECT_EQ(Count(required, L"//fdt:BusCategory"), 2);
    EXPECT_TRUE(IsValidAgainst(required, fdtdocs::kFdt121));
    // The held document now names them required, as the first child of each.
    const _bstr_t held = deviceType.WriteToXML();
    EXPECT_EQ(Count(held, L"//fdt:BusCategory/fdt:CommunicationTypeEntry[@communicationType='required']"), 2);
    const XmlDocument document = Parse(held);
    // A already has a PhysicalLayer, so it is the one that shows the entry going in front of
    // existing children instead of after them.
    EXPECT_EQ(document.selectSingleNode(L"//fdt:BusCategory[@busCategory='A']").firstChild().nodeName(),
              L"fdt:CommunicationTypeEntry");
    // The entries were written into the held element, yet the flag stays clear, so a caller that
    // saves only dirty objects will not notice this change.
    EXPECT_FALSE(deviceType.IsDirty());
}

TEST(DeviceTypeTest, NoProtocolOfAKindRaisesNoProtocolsAvailable)
{
    CDeviceType deviceType;
    deviceType.ReadFromXML(DeviceTypeWith(L"<fdt:BusCategories><fdt:BusCategory busCategory='A'>"
                                          L"<fdt:CommunicationTypeEntry communicationType='supported'/>"
                                          L"</fdt:BusCategory></fdt:BusCategories>"));
    // The only category is supported, so asking for required ones fails. A device type with no
    // BusCategories at all gives the same 536, and a caller cannot tell the two apart by the code.
    EXPECT_EQ(ErrorOf([&] { deviceType.ExtractRequiredProtocols(); }), 536);
    CDeviceType bare;
    bare.ReadFromXML(DeviceTypeWith(L""));
    EXPECT_EQ(ErrorOf([&] { bare.ExtractRequiredProtocols(); }), 536);
    EXPECT_EQ(ErrorOf([&] { bare.ExtractSupportedProtocols(); }), 536);
}

}  // namespace
