// The FDT documents the frame reads from a DTM and writes to it.
#include <gtest/gtest.h>

#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "platform/xml/Xml.h"

namespace {
using frame::FrameError;

// Holds one complete device type and one bare one. The second has no vendor, no version and no bus
// category, so the tests can see what is left out for it. The fdt prefix is declared on the root
// only, and a DTM and a device type each have a VersionInformation element that must not be mixed
// up.
const std::wstring kInformation =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMInformationSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo><FDTVersion major='1' minor='2' release='1' build='0'/>"
    L"<fdt:VersionInformation name='Quillon DTM' vendor='Dorwick' version='1.0.0.1' date='2024-03-01'/>"
    L"<DtmDeviceTypes><fdt:DtmDeviceType dtmDevTypeID='quillon-1' deviceTypeId='58529'>"
    L"<fdt:VersionInformation name='Quillon' vendor='Dorwick' version='3'/>"
    L"<fdt:BusCategories><fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' busCategoryName='HART'/>"
    L"</fdt:BusCategories></fdt:DtmDeviceType>"
    L"<fdt:DtmDeviceType dtmDevTypeID='quillon-2'><fdt:VersionInformation name='Quillon 2'/></fdt:DtmDeviceType>"
    L"</DtmDeviceTypes></DtmInfo></FDT>";

TEST(FdtDocuments, TheFirstDeviceTypeIsOfferedWithItsNamespaces)
{
    const std::wstring deviceType = frame::FirstDeviceType(kInformation);
    // Loading the returned text by itself is the real check. The fdt prefix is declared on the FDT
    // root, which is not part of the result, so the element parses only if its namespace
    // declaration was carried along with it.
    XmlDocument alone = XmlDocument::Create();
    ASSERT_TRUE(alone.loadXML(_bstr_t(deviceType))) << "the element loads on its own";
    EXPECT_EQ(alone.documentElement().baseName(), L"DtmDeviceType");
    EXPECT_EQ(alone.documentElement().namespaceURI(), L"x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(std::wstring(alone.documentElement().getAttribute(L"dtmDevTypeID").bstrVal), L"quillon-1");
}

// The reason is a part of the expected error text, not the whole of it, so the wording around it
// may change without breaking a row.
struct BadInformation {
    const char* what;
    std::wstring document;
    const char* reason;
};

// The last row has an element with the right local name in the namespace urn:other. It must be
// refused for the same reason as a missing one, which shows that the search goes by namespace as
// well as by name.
const BadInformation kBadInformation[] = {
    {"not XML", L"<FDT", "is not XML"},
    {"no device type", L"<FDT xmlns='x-schema:DTMInformationSchema.xml'><DtmInfo/></FDT>", "lists no device type"},
    {"a device type of another namespace",
     L"<FDT xmlns:x='urn:other'><x:DtmDeviceType/></FDT>", "lists no device type"},
};

TEST(FdtDocuments, InformationWithoutADeviceTypeIsRefused)
{
    for (const BadInformation& c : kBadInformation) {
        try {
            frame::FirstDeviceType(c.document);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const FrameError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// The attributes are pasted as they stand into an FDTVersion element, so a row can leave out a
// part altogether instead of giving it an empty value.
struct VersionCase {
    const wchar_t* attributes;
    const char* shown;
};

// A part counts as given when its attribute is there, even with the value 0: build='0' still ends
// the text as 1.2.1.0. The parts are joined from major downwards and stop at the first missing
// one.
const VersionCase kVersions[] = {
    {L"major='1' minor='2' release='1' build='0'", "FDT version: 1.2.1.0"},
    {L"major='1' minor='2'", "FDT version: 1.2"},
    {L"major='1' minor='2' build='7'", "FDT version: 1.2"},  // no build without its release
    {L"", "FDT version: (not given)"},
};

TEST(FdtDocuments, TheFdtVersionShowsTheGivenParts)
{
    for (const VersionCase& c : kVersions) {
        const std::wstring information = L"<FDT xmlns='x-schema:DTMInformationSchema.xml'><FDTVersion " +
                                         std::wstring(c.attributes) + L"/></FDT>";
        const std::vector<std::string> lines = frame::DescribeInformation(information);
        // Must be an ASSERT because lines[1] is read next. The document has no version information
        // for the DTM and no device types, yet the version still comes second, after the DTM's own
        // line.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.shown);
    }
}

TEST(FdtDocuments, InformationIsDescribedForTheUser)
{
    // The two device types look alike but are built differently. "Quillon 3 by Dorwick" is the
    // name Quillon with version 3 and its vendor, while "Quillon 2" is a name alone, with the
    // missing vendor and protocols dropped together with their wording.
    EXPECT_EQ(frame::DescribeInformation(kInformation),
              (std::vector<std::string>{"DTM: Quillon DTM 1.0.0.1 by Dorwick", "FDT version: 1.2.1.0",
                                        "device type: Quillon 3 by Dorwick, protocols: HART",
                                        "device type: Quillon 2"}));
}

TEST(FdtDocuments, FunctionsAreDescribedAsATree)
{
    // Mixes the sources of a shown name: a label, an fdt:name, and an application id. The last
    // function has both the name '2' and an application id, and the id is the one expected.
    const std::wstring functions =
        L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<Functions label='Quillon'><Function label='Online parameterization' functionId='1'/>"
        L"<Functions label='Diagnosis'><Function fdt:name='Self test' functionId='7'><Status enabled='0'/></Function>"
        L"</Functions><StandardFunction fdt:name='Print' functionId='99'/>"
        L"<StandardFunction fdt:name='2' functionId='2' xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>"
        L"<appId:ApplicationId applicationId='fdtOfflineParameterize'/></StandardFunction></Functions></FDT>";
    // Each nested Functions element adds two spaces of indent, so Self test, inside Diagnosis
    // inside Quillon, stands four spaces in.
    EXPECT_EQ(frame::DescribeFunctions(functions),
              (std::vector<std::string>{"Quillon:", "  Online parameterization [1]", "  Diagnosis:",
                                        "    Self test [7] (disabled)", "  Print [99] (standard)",
                                        "  fdtOfflineParameterize [2] (standard)"}));
    // A list without functions is a valid answer and gives one line saying so; only text that is
    // not XML throws.
    EXPECT_EQ(frame::DescribeFunctions(L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml'/>"),
              std::vector<std::string>{"(no functions)"});
    EXPECT_THROW(frame::DescribeFunctions(L"no list"), FrameError);
}

// A user-interface function comes with the DTM's label or the standard application it stands
// for; one with neither by its name in the list. The window names them (FrameTexts).
TEST(FdtDocuments, UserInterfaceFunctionsComeWithTheirLabelOrApplication)
{
    // The standard functions carry no hasGUI attribute and are still expected, while the plain
    // functions are marked with hasGUI='1'. The second entry has both a label and an application,
    // and both must come through.
    const std::wstring functions =
        L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<Functions><StandardFunction functionId='2'><appId:ApplicationId applicationId='fdtOfflineParameterize'/>"
        L"</StandardFunction><StandardFunction functionId='5' label='Own name'>"
        L"<appId:ApplicationId applicationId='fdtSomethingNew'/></StandardFunction>"
        L"<Function label='About' functionId='10' hasGUI='1'/><Function fdt:name='Nameless' functionId='11' "
        L"hasGUI='1'/></Functions></FDT>";
    std::vector<std::pair<std::wstring, std::wstring>> found;
    for (const frame::UiFunction& function : frame::UserInterfaceFunctions(functions))
        found.emplace_back(function.label, function.application);
    EXPECT_EQ(
        found,
        (std::vector<std::pair<std::wstring, std::wstring>>{
            {L"", L"fdtOfflineParameterize"}, {L"Own name", L"fdtSomethingNew"}, {L"About", L""}, {L"Nameless", L""}}));
}

TEST(FdtDocuments, FunctionIdsComeInDocumentOrder)
{
    // The ids keep the document's order and are not sorted, so 10 comes before 2. The id 'x' is
    // not a number and is skipped without an error.
    EXPECT_EQ(frame::FunctionIds(L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml'><Functions><Function functionId='10'/>"
                                 L"<StandardFunction functionId='2'/><Function functionId='x'/></Functions></FDT>"),
              (std::vector<long>{10, 2}));
}

const std::wstring kParameters =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"fdt:storageState='persistent' fdt:dataSetState='allDataLoaded'><DtmDevice fdt:tag='QUILLON1'>"
    L"<BusInformation address='0'/></DtmDevice></FDT>";

TEST(FdtDocuments, FunctionCallsNameTheirFunction)
{
    const std::wstring call = frame::FunctionCallDocument(42);
    EXPECT_NE(call.find(L"x-schema:DTMFunctionCallSchema.xml"), std::wstring::npos);
    EXPECT_EQ(frame::FunctionIdOf(call), 42);
    // A call without a usable id gives -1, whereas text that is not XML throws. The id '4x' must
    // be rejected as a whole and not read as 4.
    EXPECT_EQ(frame::FunctionIdOf(L"<FDT xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall/></FDT>"), -1);
    EXPECT_EQ(frame::FunctionIdOf(L"<FDT xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
                                  L"<FDTFunctionCall func:functionId='4x'/></FDT>"),
              -1);
    EXPECT_THROW(frame::FunctionIdOf(L"<FDT"), FrameError);
    EXPECT_THROW(frame::UserInterfaceFunctions(L"no list"), FrameError);
    EXPECT_TRUE(frame::UserInterfaceFunctions(L"<FDT/>").empty());
}

TEST(FdtDocuments, AParameterDocumentIsDescribedAndItsTagChanged)
{
    // Namespace declarations are left out of the description, but attributes keep their prefix, as
    // in fdt:tag.
    EXPECT_EQ(frame::DescribeParameters(kParameters),
              (std::vector<std::string>{"FDT fdt:storageState=\"persistent\" fdt:dataSetState=\"allDataLoaded\"",
                                        "  DtmDevice fdt:tag=\"QUILLON1\"", "    BusInformation address=\"0\""}));
    EXPECT_EQ(frame::TagOf(kParameters), L"QUILLON1");
    // The address is checked afterwards because the change must touch the tag and leave the rest
    // of the document as it was.
    const std::wstring changed = frame::WithTag(kParameters, L"TI-101");
    EXPECT_EQ(frame::TagOf(changed), L"TI-101");
    EXPECT_NE(changed.find(L"address=\"0\""), std::wstring::npos) << "the rest stays";
    EXPECT_THROW(frame::TagOf(L"<FDT/>"), FrameError);
    EXPECT_THROW(frame::WithTag(L"<FDT", L"X"), FrameError);
}

// The default button is Cancel while the test answers with OK, so an answer that merely repeated
// the default would be noticed.
const std::wstring kQuestion =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='messageQuestion' "
    L"messageButtons='buttonsOkCancel' messageDefault='buttonCancel' title='Download' >"
    L"<TextLine fdt:string='Apply the data?'/><TextLine fdt:string='It cannot be undone.'/></FDTUserMessage></FDT>";

TEST(FdtDocuments, DialogRequestsAreReadAndAnswered)
{
    const frame::UserMessage message = frame::ReadUserMessage(kQuestion);
    EXPECT_EQ(message.type, L"messageQuestion");
    EXPECT_EQ(message.buttons, L"buttonsOkCancel");
    EXPECT_EQ(message.defaultButton, L"buttonCancel");
    EXPECT_EQ(message.title, L"Download");
    EXPECT_EQ(message.lines, (std::vector<std::wstring>{L"Apply the data?", L"It cannot be undone."}));

    XmlDocument answer = XmlDocument::Create();
    ASSERT_TRUE(answer.loadXML(_bstr_t(frame::AnswerUserMessage(kQuestion, L"buttonOk"))));
    // The question has no resultMessage attribute, so one found here can only come from the
    // answer.
    XmlNode result = answer.selectSingleNode(L"//@resultMessage");
    ASSERT_TRUE(result);
    EXPECT_EQ(result.text(), L"buttonOk");
    EXPECT_TRUE(answer.selectSingleNode(L"//TextLine")) << "the answer keeps the question";
    EXPECT_THROW(frame::ReadUserMessage(L"<FDT/>"), FrameError);
    EXPECT_THROW(frame::AnswerUserMessage(L"<", L"buttonOk"), FrameError);
}

TEST(FdtDocuments, UserInformationAndPhaseNameTheirSchemas)
{
    XmlDocument user = XmlDocument::Create();
    ASSERT_TRUE(user.loadXML(_bstr_t(frame::UserInformationDocument(L"maintenance"))));
    EXPECT_EQ(user.documentElement().namespaceURI(), L"x-schema:FDTUserInformationSchema.xml");
    EXPECT_EQ(std::wstring(user.documentElement().getAttribute(L"userLevel").bstrVal), L"maintenance");
    // The caller passes only the user level; the document must still state that the user is no
    // administrator.
    EXPECT_EQ(std::wstring(user.documentElement().getAttribute(L"administrator").bstrVal), L"0");
    XmlDocument phase = XmlDocument::Create();
    ASSERT_TRUE(phase.loadXML(_bstr_t(frame::OperationPhaseDocument(L"engineering"))));
    EXPECT_EQ(phase.documentElement().namespaceURI(), L"x-schema:FDTOperationPhaseSchema.xml");
    EXPECT_EQ(std::wstring(phase.documentElement().getAttribute(L"operationPhase").bstrVal), L"engineering");
}

}  // namespace
