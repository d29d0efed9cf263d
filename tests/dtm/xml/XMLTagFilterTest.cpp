/*
 * These tests run the tag filters that cut FDT documents down from version 1.2.1 to version 1.2. A
 * table of cases pairs each input with the document and the log lines expected of it, and two
 * tests beside the main one read the same table: one holds the inputs against the 1.2.1 schemas,
 * the other sends them through the 1.2.1 filter, which must change nothing. The filters edit the
 * passed text in place, so tests keep the original apart to compare with. What a filter does to
 * bad input is seen in the captured log, as no filter call here returns a result.
 */
#include "dtm/xml/XMLTagFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dtm/xml/FdtDocumentTestSupport.h"
#include "tests/dtm/xml/LogCapture.h"

namespace {

using fdtdocs::IsValidAgainst;
using fdtdocs::SameDocument;
using fdtdocs::StatusDouble;

// Each value picks one of the filter's three entry points, so a case in the table can carry the
// choice as data.
enum class Kind { Parameter, Information, Functions };

// Takes the base class so that the same cases can go through both the 1.2 and the 1.2.1 filter.
// The text is passed by reference because the filter's result replaces it.
void Filter(CXMLTagFilterBase& filter, Kind kind, _bstr_t& text)
{
    // There is no default branch: a new Kind without a case here would leave the text as it was,
    // and a test that expects no change would still pass.
    switch (kind) {
    case Kind::Parameter: filter.FilterParameterDocument(text); break;
    case Kind::Information: filter.FilterInformationDocument(text); break;
    case Kind::Functions: filter.FilterFunctionsDocument(text); break;
    }
}

// The start tag is left open, without its closing bracket, so that a case can add root attributes
// such as fdt:modifiedInDevice before it writes the bracket itself. kFunctionsRoot works the same
// way, while kInformationRoot is already closed.
constexpr const wchar_t* kParameterRoot =
    L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
constexpr const wchar_t* kInformationRoot =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";
constexpr const wchar_t* kFunctionsRoot =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'";

// Wraps device types in a full information document. The head goes ahead of DtmDeviceTypes and
// holds what a case needs there: FDTVersion, VersionInformation or DtmSchemaPaths. Left out, it
// gives a document without FDTVersion.
std::wstring Information(const std::wstring& deviceTypes, const std::wstring& head = L"")
{
    // The parentheses matter: the root is a plain pointer, so the sum to its right must already be
    // a std::wstring for the plus to compile. The table uses the same form.
    return kInformationRoot + (L"<DtmInfo>" + head + L"<DtmDeviceTypes>" + deviceTypes + L"</DtmDeviceTypes></DtmInfo></FDT>");
}

// Both arguments are pasted in as raw XML, so attribute values need their own quotes and nothing
// is escaped.
std::wstring DeviceType(const std::wstring& attributes, const std::wstring& children)
{
    return L"<fdt:DtmDeviceType " + attributes + L">" + children + L"</fdt:DtmDeviceType>";
}

struct FilterCase {
    const char* name;
    Kind kind;
    std::wstring input;
    std::wstring expected;
    // Matched as substrings, so a line may be cut short: the case without FDTVersion gives only
    // the start of the dtmDevTypeID message. Neither order nor number of occurrences is checked.
    std::vector<std::string> logged;      // lines the log must hold
    // Guards against removing too much, as with the single BusInformation, which has to stay.
    std::vector<std::string> notLogged;   // lines it must not hold
    // An exact count, so an unexpected failure breaks a case just as a missing one does. A
    // parameter document without a device type expects 1, an information document without
    // FDTVersion expects 2, and in both the remaining reductions still take place.
    int errors = 0;                       // failures logged at level 1
    // False only where the reduction itself leaves an invalid document. In the first case
    // fdt:StringData is removed from the lower range, which leaves an empty fdt:LowerRange, while
    // the upper range keeps its NumberData of 9.
    bool validFdt12 = true;               // the result is valid against the FDT 1.2 schemas
};

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::vector<FilterCase> Cases()
{
    // A device type with the 1.2.1 parts filled in, used by the parameter and the information case
    // alike. Its three icons test the choice of the one that stays: A is marked 'device', B has no
    // deviceGraphicState and C is marked 'oem'.
    const std::wstring fullDeviceType = DeviceType(
        L"dtmDevTypeID='Dorwick.Quillon.HART' dtmDevTypeIDVersion='3' deviceTypeInformationPath='/info.xml' "
        L"manufacturerId='249' classificationId='analyser'",
        L"<fdt:VersionInformation name='Quillon'/>"
        L"<fdt:BusCategories><fdt:BusCategory busCategory='H'><fdt:CommunicationTypeEntry communicationType='required'/>"
        L"<fdt:PhysicalLayer/></fdt:BusCategory></fdt:BusCategories>"
        L"<fdt:DeviceIcon deviceGraphicState='device' path='A'/><fdt:DeviceIcon path='B'/>"
        L"<fdt:DeviceIcon deviceGraphicState='oem' path='C'/>"
        L"<fdt:DtmDocuments><fdt:DtmDocument label='M' documentClassification='help'>"
        L"<fdt:DocumentFile file='m.pdf'/></fdt:DtmDocument></fdt:DtmDocuments>"
        L"<fdt:DeviceBitmap deviceGraphicState='device' path='b1'/><fdt:DeviceBitmap deviceGraphicState='oem' path='b2'/>"
        L"<fdt:ClassificationIds/><fdt:DataSetFormats><fdt:Current dataSetID='Q'/></fdt:DataSetFormats>"
        L"<fdt:DeviceTypeVariants/>");
    // What must be left of fullDeviceType; change the two together. Of the attributes only
    // manufacturerId stays, since 'analyser' is among the classifications that are removed.
    // PhysicalLayer goes from inside the bus category while its CommunicationTypeEntry stays. Icon
    // B wins because it carries no deviceGraphicState; the second device type of the information
    // case has no such icon, so there the 'device' icon A stays and loses the attribute.
    const std::wstring reducedDeviceType = DeviceType(
        L"manufacturerId='249'",
        L"<fdt:VersionInformation name='Quillon'/>"
        L"<fdt:BusCategories><fdt:BusCategory busCategory='H'><fdt:CommunicationTypeEntry communicationType='required'/>"
        L"</fdt:BusCategory></fdt:BusCategories><fdt:DeviceIcon path='B'/>");

    // Some results are not plain removals. Of three BusInformation elements only the first stays,
    // with slave address 1. StandardFunctions turns into Functions with its application id as the
    // label, also when nested. Function 2 becomes a Function labelled fdtIdentify, and
    // printableStandardFunction='1' becomes printable='1'. Function 4 with fdtObserve stays a
    // StandardFunction. In the id list of f1, fdtCalibration goes and fdtConfiguration stays.
    // Members left out at the end of a case take their defaults: no errors and a valid result.
    return {
        {"parameter document: every FDT 1.2.1 part goes",
         Kind::Parameter,
         kParameterRoot + (L" fdt:storageState='persistent' fdt:modifiedInDevice='1'>" + fullDeviceType +
                           L"<DtmDevice fdt:tag='GD'><fdt:ChannelReferences><fdt:ChannelReference idref='c'>"
                           L"<fdt:ChannelInformation><fdt:ChannelModes/></fdt:ChannelInformation>"
                           L"</fdt:ChannelReference></fdt:ChannelReferences>"
                           L"<BusInformation fdt:busCategory='H'><fdt:BusRedundancy/><SlaveAddress slaveAddress='1'/>"
                           L"<MasterSlaveBus busAddress='2'/></BusInformation>"
                           L"<BusInformation><SlaveAddress slaveAddress='3'/></BusInformation>"
                           L"<BusInformation><SlaveAddress slaveAddress='4'/></BusInformation>"
                           L"<ExportedVariables><fdt:DtmVariables><fdt:DtmVariable fdt:name='v'>"
                           L"<fdt:Ranges><fdt:Range><fdt:LowerRange><fdt:StringData string='a'/></fdt:LowerRange>"
                           L"<fdt:UpperRange><fdt:NumberData number='9'/></fdt:UpperRange></fdt:Range></fdt:Ranges>"
                           L"<fdt:SemanticInformation/><fdt:LowerRawValue/><fdt:UpperRawValue/>"
                           L"</fdt:DtmVariable></fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>"),
         kParameterRoot + (L" fdt:storageState='persistent'>" + reducedDeviceType +
                           L"<DtmDevice fdt:tag='GD'><fdt:ChannelReferences><fdt:ChannelReference idref='c'/>"
                           L"</fdt:ChannelReferences>"
                           L"<BusInformation><SlaveAddress slaveAddress='1'/></BusInformation>"
                           L"<ExportedVariables><fdt:DtmVariables><fdt:DtmVariable fdt:name='v'>"
                           L"<fdt:Ranges><fdt:Range><fdt:LowerRange/>"
                           L"<fdt:UpperRange><fdt:NumberData number='9'/></fdt:UpperRange></fdt:Range></fdt:Ranges>"
                           L"</fdt:DtmVariable></fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>"),
         {"Removed attribute \"fdt:modifiedInDevice\" from node \"FDT\" in ParameterDocument",
          "Removed attribute \"dtmDevTypeID\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType",
          "Removed attribute \"classificationId\" from node \"fdt:DtmDeviceType\" in fdt:DtmDeviceType",
          "Removed element \"fdt:PhysicalLayer\" from fdt:DtmDeviceType",
          "Removed element \"fdt:DtmDocuments\" from fdt:DtmDeviceType",
          "Removed element \"fdt:DeviceTypeVariants\" from fdt:DtmDeviceType",
          "Removed element \"fdt:ChannelInformation\" from ParameterDocument",
          "Removed element \"BusInformation\" from ParameterDocument",
          "Removed attribute \"fdt:busCategory\" from node \"BusInformation\" in ParameterDocument",
          "Removed element \"fdt:BusRedundancy\" from ParameterDocument",
          "Removed element \"MasterSlaveBus\" from ParameterDocument",
          "Removed element \"fdt:SemanticInformation\" from ParameterDocument",
          "Removed element \"fdt:UpperRawValue\" from ParameterDocument",
          "Removed element \"fdt:StringData\" from ParameterDocument"},
         {},
         0,
         false},  // an emptied lower range is not valid
        {"parameter document: a single bus information stays, without a device type the rest is reduced",
         Kind::Parameter,
         kParameterRoot + std::wstring(L" fdt:modifiedInDevice='0'><DtmDevice><BusInformation><SlaveAddress "
                                       L"slaveAddress='1'/></BusInformation></DtmDevice></FDT>"),
         kParameterRoot + std::wstring(L"><DtmDevice><BusInformation><SlaveAddress slaveAddress='1'/>"
                                       L"</BusInformation></DtmDevice></FDT>"),
         {"Removed attribute \"fdt:modifiedInDevice\" from node \"FDT\" in ParameterDocument",
          "CXMLTagFilter_1_2::FilterDeviceType"},
         {"Removed element \"BusInformation\""},
         1},
        {"information document: schema paths, release, build and the device types' parts go",
         Kind::Information,
         Information(fullDeviceType + DeviceType(L"dtmDevTypeID='x' classificationId='myOwnClass'",
                                                 L"<fdt:VersionInformation name='Other'/>"
                                                 L"<fdt:DeviceIcon deviceGraphicState='device' path='A'/>"
                                                 L"<fdt:DeviceIcon deviceGraphicState='oem' path='C'/>"),
                     L"<FDTVersion major='1' minor='2' release='1' build='0'/><fdt:VersionInformation name='DTM'/>"
                     L"<DtmSchemaPaths><DtmSchemaPath fdt:busCategory='H' fdt:path='p'/></DtmSchemaPaths>"),
         Information(reducedDeviceType + DeviceType(L"classificationId='myOwnClass'",
                                                    L"<fdt:VersionInformation name='Other'/><fdt:DeviceIcon path='A'/>"),
                     L"<FDTVersion major='1' minor='2'/><fdt:VersionInformation name='DTM'/>"),
         {"Removed element \"DtmSchemaPaths\" from InformationDocument",
          "Removed attribute \"release\" from node \"FDTVersion\" in InformationDocument",
          "Removed attribute \"build\" from node \"FDTVersion\" in InformationDocument",
          "Removed attribute \"deviceGraphicState\" from node \"fdt:DeviceIcon\" in fdt:DtmDeviceType"},
         {}},
        {"information document without FDTVersion",
         Kind::Information,
         Information(DeviceType(L"dtmDevTypeID='x'", L"")),
         Information(DeviceType(L"", L"")),
         {"Removed attribute \"dtmDevTypeID\""},
         {"Removed attribute \"release\""},
         2},
        {"functions document: standard groups and functions of FDT 1.2.1 become plain ones",
         Kind::Functions,
         kFunctionsRoot + std::wstring(
                              L" defaultFunctionId='3'>"
                              L"<Functions moduleId='m' label='Config'>"
                              L"<Function fdt:name='f1' functionId='1'><appId:FDTApplicationIds>"
                              L"<appId:ApplicationId applicationId='fdtCalibration'/>"
                              L"<appId:ApplicationId applicationId='fdtConfiguration'/>"
                              L"</appId:FDTApplicationIds></Function></Functions>"
                              L"<StandardFunctions moduleId='m2'><appId:ApplicationId applicationId='fdtMainOperation'/>"
                              L"<StandardFunction functionId='2' printableStandardFunction='1' "
                              L"resizableStandardFunction='0'><appId:ApplicationId applicationId='fdtIdentify'/>"
                              L"</StandardFunction>"
                              L"<StandardFunction functionId='4'><appId:ApplicationId applicationId='fdtObserve'/>"
                              L"</StandardFunction>"
                              L"<StandardFunctions><appId:ApplicationId applicationId='fdtNetworkManagement'/>"
                              L"<Function fdt:name='f5' functionId='5'/></StandardFunctions>"
                              L"</StandardFunctions></FDT>"),
         kFunctionsRoot + std::wstring(
                              L">"
                              L"<Functions label='Config'>"
                              L"<Function fdt:name='f1' functionId='1'><appId:FDTApplicationIds>"
                              L"<appId:ApplicationId applicationId='fdtConfiguration'/>"
                              L"</appId:FDTApplicationIds></Function></Functions>"
                              L"<Functions label='fdtMainOperation'>"
                              L"<Function functionId='2' label='fdtIdentify' printable='1' resizable='0'/>"
                              L"<StandardFunction functionId='4'><appId:ApplicationId applicationId='fdtObserve'/>"
                              L"</StandardFunction>"
                              L"<Functions label='fdtNetworkManagement'><Function fdt:name='f5' functionId='5'/>"
                              L"</Functions>"
                              L"</Functions></FDT>"),
         {"Removed attribute \"defaultFunctionId\" from node \"FDT\" in FunctionsDocument",
          "Removed attribute \"moduleId\" from node \"Functions\" in FunctionsDocument",
          "Replaced element \"StandardFunctions\" with \"Functions\" from FunctionsDocument",
          "Replaced element \"StandardFunction\" with \"Function\" from FunctionsDocument",
          "Removed attribute \"printableStandardFunction\" from node \"Function\" in FunctionsDocument",
          "Removed element \"appId:ApplicationId\" from FunctionsDocument"},
         {}},
    };
}

TEST(XMLTagFilterTest, TheFdt12FilterReducesEachDocument)
{
    StatusDouble status;
    // The tag has to turn up in the log of every case, which shows that the filter names the
    // device it works for through the status object it was given.
    status.tag = L"GD-FILTER";
    for (const FilterCase& c : Cases()) {
        // A new capture for each case keeps the messages of one document out of the checks and the
        // error count of the next.
        xmltest::LogCapture log;
        CXMLTagFilter_1_2 filter(&status);
        _bstr_t text = c.input;
        Filter(filter, c.kind, text);
        // Compared as documents and not as strings, unlike in the test of the 1.2.1 filter,
        // because the result need not match the expected text character for character.
        EXPECT_TRUE(SameDocument(c.expected, text)) << c.name;
        if (c.validFdt12) {
            EXPECT_TRUE(IsValidAgainst(text, fdtdocs::kFdt12)) << c.name;
        }
        // Taken once and kept, since the tag, the wanted lines, the unwanted lines and the error
        // count are all looked up in the same text.
        const std::string logged = log.Take();
        EXPECT_NE(logged.find("GD-FILTER"), std::string::npos) << c.name;
        for (const std::string& line : c.logged) EXPECT_NE(logged.find(line), std::string::npos) << c.name << ": " << line;
        for (const std::string& line : c.notLogged) EXPECT_EQ(logged.find(line), std::string::npos) << c.name << ": " << line;
        EXPECT_EQ(CountOf(logged, "Level: 1"), c.errors) << c.name << "\n" << logged;
    }
}

TEST(XMLTagFilterTest, TheInputsAreValidFdt121Documents)
{
    // Checks the table itself: an input that broke the 1.2.1 schemas would make the filter test
    // prove something about a document that should not occur. This covers also the case whose
    // result is not valid for 1.2.
    for (const FilterCase& c : Cases()) EXPECT_TRUE(IsValidAgainst(c.input, fdtdocs::kFdt121)) << c.name;
}

TEST(XMLTagFilterTest, ClassificationsOfFdt121AreRemovedOthersStay)
{
    StatusDouble status;
    // One filter takes all seven texts in turn, so this would also show a classification carried
    // over from one document to the next.
    CXMLTagFilter_1_2 filter(&status);
    // The attribute must be gone altogether, not just emptied, so the attribute nodes are counted.
    for (const wchar_t* classification : {L"analyser", L"universal", L"programmableController", L"relay"}) {
        _bstr_t text = Information(DeviceType(L"classificationId='" + std::wstring(classification) + L"'", L""));
        filter.FilterInformationDocument(text);
        EXPECT_EQ(fdtdocs::Count(text, L"//@classificationId"), 0) << _bstr_t(classification).utf8();
    }
    // The comparison is case-sensitive: 'Analyser' stays although 'analyser' is removed. A value
    // that is not on the filter's list is passed on unchanged.
    for (const wchar_t* classification : {L"Analyser", L"gasDetector", L""}) {
        _bstr_t text = Information(DeviceType(L"classificationId='" + std::wstring(classification) + L"'", L""));
        filter.FilterInformationDocument(text);
        EXPECT_EQ(fdtdocs::Select(text, L"//@classificationId"), classification) << _bstr_t(classification).utf8();
    }
}

TEST(XMLTagFilterTest, AnUnreadableTextIsLeftAsItCame)
{
    StatusDouble status;
    CXMLTagFilter_1_2 filter(&status);
    for (Kind kind : {Kind::Parameter, Kind::Information, Kind::Functions}) {
        xmltest::LogCapture log;
        // The element is never closed, so the text cannot be parsed. It holds an attribute that
        // the filter removes from a readable parameter document, so the comparison below would
        // show an attempt to edit the text without parsing it.
        _bstr_t text = L"<FDT fdt:modifiedInDevice='1'>";
        Filter(filter, kind, text);
        EXPECT_EQ(text, _bstr_t(L"<FDT fdt:modifiedInDevice='1'>"));
        // The caller gets its text back with no sign of trouble, so the log entry is the only
        // trace of the failure. It is required for each of the three document kinds.
        EXPECT_NE(log.Take().find("Invalid XML format"), std::string::npos);
    }
}

TEST(XMLTagFilterTest, TheFdt121FilterChangesNothing)
{
    StatusDouble status;
    CXMLTagFilter_1_2_1 filter(&status);
    for (const FilterCase& c : Cases()) {
        _bstr_t text = c.input;
        Filter(filter, c.kind, text);
        // Exact string equality is intended here: even a harmless rewrite, such as other quotes
        // around attribute values, would fail.
        EXPECT_EQ(text, _bstr_t(c.input)) << c.name;
    }
    for (Kind kind : {Kind::Parameter, Kind::Information, Kind::Functions}) {
        // Text that is no XML comes back untouched as well, so this filter may be given anything.
        _bstr_t text = L"not XML at all <";
        Filter(filter, kind, text);
        EXPECT_EQ(text, _bstr_t(L"not XML at all <"));
    }
}

TEST(XMLTagFilterTest, ANullDeviceTypeIsOnlyLogged)
{
    xmltest::LogCapture log;
    StatusDouble status;
    // Calls the step directly with a null node, the situation a parameter document without a
    // device type leads to. An exception leaving the call would fail the test; the failure must
    // end up in the log under the method's name.
    CXMLTagFilter_1_2(&status).FilterDeviceType(XmlNode());
    EXPECT_NE(log.Take().find("CXMLTagFilter_1_2::FilterDeviceType"), std::string::npos);
}

}  // namespace
