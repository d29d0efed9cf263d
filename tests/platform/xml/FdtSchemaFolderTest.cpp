// The frame's FDT schema folders: every file is a usable schema, and the documents that the DTM
// and the frame exchange validate against them; the FDT 1.2 folder refuses what FDT 1.2.1 added.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/xml/XdrValidator.h"
#include "tests/platform/xml/XdrTestSupport.h"

namespace {

// Validates sample FDT documents against two schema folders and compares each verdict with the one
// expected for that version. The base documents are string constants; DocumentCases derives
// variants from them through Replaced and pairs every text with two verdicts. The fixture loads
// each folder into its own cache once, and the tests share these caches. Beside the documents, the
// tests check that the files load, that both folders hold the same names, that references between
// schemas resolve, and that validating fills in a default attribute. Constants built from other
// constants must stand below them.
const std::string kFolder121 = std::string(FRAME_SCHEMAS_DIR) + "/FDT1.2.1";
const std::string kFolder12 = std::string(FRAME_SCHEMAS_DIR) + "/FDT1.2";

// Sorts the names because a directory iterator gives them in no fixed order, and the lists of both
// folders are compared element by element. Whatever the folder holds is listed, subfolders and
// stray files too, so an entry that does not load as a schema shows up as a difference from the
// number of schemas added. A folder that does not exist makes the iterator throw, which fails the
// calling test.
std::vector<std::string> FileNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Changes the first occurrence alone and works on its own copy, so the base constant stays as it
// is for the next case. When the fragment is absent, it records a failure naming the fragment and
// returns the text unchanged; without that, a case would quietly validate the base document.
// Replacing 'default' by 'Default' in the parameter document, for example, changes one letter of
// dataSetState.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    if (pos != std::string::npos) text.replace(pos, from.size(), to);
    return text;
}

// Documents as the DTM and the frame write them.
const std::string kDeviceType =
    "<fdt:DtmDeviceType>"
    "<fdt:VersionInformation name='Quillon' vendor='Vendor' version='3' date='2024-05-01'/>"
    "<fdt:BusCategories><fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' busCategoryName='HART'>"
    "<fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory></fdt:BusCategories>"
    "<fdt:DeviceIcon path='Quillon.ico'/>"
    "</fdt:DtmDeviceType>";

// Adjacent literals join at compile time, and + then inserts kDeviceType, which must be
// initialised first. The cases search this text for exact fragments, so quotes, spaces and the
// order of similar parts matter. The self-closing StatusInformation stands in alarm_mode alone, as
// the one in gas_concentration has a child; the semantic information case therefore extends the
// second variable.
const std::string kParameterDocument =
    "<?xml version='1.0' ?>\n"
    "<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'\n"
    " fdt:storageState='persistent' fdt:dataSetState='default' >\n" +
    kDeviceType +
    "\n<DtmDevice fdt:tag='GAS-01'>\n"
    "<BusInformation><SlaveAddress slaveAddress='0'/></BusInformation>\n"
    "<ExportedVariables><fdt:DtmVariables name='DTM Variables'>"
    "<fdt:DtmVariable name='gas_concentration'><fdt:Value><fdt:Variant dataType='float' byteLength='4'>"
    "<fdt:NumberData number='1.5'/></fdt:Variant></fdt:Value>"
    "<fdt:Unit><fdt:EnumeratorVariable><fdt:Variable><fdt:EnumeratorEntry index='1' name='ppm'/></fdt:Variable>"
    "</fdt:EnumeratorVariable></fdt:Unit>"
    "<fdt:Ranges><fdt:Range><fdt:LowerRange><fdt:NumberData number='0'/></fdt:LowerRange>"
    "<fdt:UpperRange><fdt:NumberData number='100'/></fdt:UpperRange></fdt:Range></fdt:Ranges>"
    "<fdt:StatusInformation readAccess='1' writeAccess='0'><fdt:EnumeratorEntry index='0' name=''/>"
    "</fdt:StatusInformation></fdt:DtmVariable>"
    "<fdt:DtmVariable name='alarm_mode'><fdt:Value><fdt:Variant dataType='enumerator' byteLength='1'>"
    "<fdt:EnumeratorVariable><fdt:Variable><fdt:EnumeratorEntry index='1' name='{latching}'/></fdt:Variable>"
    "<fdt:EnumeratorEntries><fdt:EnumeratorEntry index='0' name='{none}'/>"
    "<fdt:EnumeratorEntry index='1' name='{latching}'/></fdt:EnumeratorEntries></fdt:EnumeratorVariable>"
    "</fdt:Variant></fdt:Value><fdt:StatusInformation readAccess='1' writeAccess='0'/></fdt:DtmVariable>"
    "</fdt:DtmVariables></ExportedVariables>\n"
    "</DtmDevice>\n"
    "</FDT>\n";

const std::string kInformationDocument =
    "<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
    "<FDTVersion major='1' minor='2'/>"
    "<fdt:VersionInformation name='Quillon DTM' vendor='Vendor' version='1.0.0.1' date='2024-05-01'/>"
    "<DtmDeviceTypes>" +
    kDeviceType + "</DtmDeviceTypes></DtmInfo></FDT>";

// Holds two StandardFunction elements and one Function, so both kinds are validated together. A
// Status directly followed by the closing tag of Function occurs for function 10 alone, because in
// the standard functions an ApplicationId follows the Status. The case that adds a list of
// application ids relies on this to reach function 10 rather than the first function.
const std::string kFunctionsDocument =
    "<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    "xmlns:appId='x-schema:FDTApplicationIdSchema.xml' >\t<Functions label='Functions' fdt:name='' help=''>"
    "<StandardFunction fdt:name='2' help='' printableStandardFunction='1' functionId='2'>"
    "<Status toggle='0' checked='0' hidden='0' enabled='1' separator='0'/>"
    "<appId:ApplicationId applicationId='fdtOfflineParameterize'/></StandardFunction>"
    "<StandardFunction fdt:name='3' help='' printableStandardFunction='1' functionId='3'>"
    "<Status toggle='0' checked='0' hidden='0' enabled='0' separator='0'/>"
    "<appId:ApplicationId applicationId='fdtOnlineParameterize'/></StandardFunction>"
    "<Function fdt:name='10' help='' printable='0' label='About' hasGUI='1' resizable='1' functionId='10'>"
    "<Status toggle='0' checked='0' hidden='0' enabled='1' separator='0'/></Function>"
    "\t</Functions></FDT>";

// The call element belongs to the default namespace, while functionId, operationPhase and
// ApplicationId come from three other schemas through their prefixes. Judging this one document
// thus takes four schemas of the same folder.
const std::string kFunctionCall =
    "<?xml version='1.0'?>\t\t <FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    "xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
    "xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' >\t\t <FDTFunctionCall func:functionId='2' "
    "ops:operationPhase='notSupported'><appId:ApplicationId applicationId='fdtOfflineParameterize'/>"
    "</FDTFunctionCall>\t\t </FDT>";

const std::string kUserMessage =
    "<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='messageQuestion' "
    "messageButtons='buttonsOkCancel' messageDefault='buttonCancel' title='Download' ><TextLine "
    "fdt:string='Apply the changed data?'/></FDTUserMessage></FDT>";

const std::string kAuditFunctionEvent =
    "<?xml version='1.0'?>\t\t\t\t <FDT xmlns='x-schema:DTMAuditTrailSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t\t\t\t <AuditTrailEvent>\t\t\t\t <AuditTrailFunctionEvent "
    "fdt:display='Download finished.'/>\t\t\t\t </AuditTrailEvent>\t\t\t\t </FDT>";

const std::string kAuditVariableEvent =
    "<?xml version='1.0'?><FDT xmlns='x-schema:DTMAuditTrailSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><AuditTrailEvent><AuditTrailVariableEvent fdt:name='Alarm 1'>"
    "<ChangedFrom><AuditTrailVariable fdt:display=''/></ChangedFrom><ChangedTo><AuditTrailVariable "
    "fdt:display=''/></ChangedTo></AuditTrailVariableEvent></AuditTrailEvent></FDT>";

// Opens the FDT element and leaves it open: a text built on it must add the body and the closing
// tag. It uses double quotes, unlike the constants above, and so do the bodies appended to it;
// fragments searched in them must be written the same way.
const std::string kHartHead =
    "<?xml version=\"1.0\"?>\t\t<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
    "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t\t";

// Carries no schemaVersion, which the version test needs: the attribute it reads after validating
// can then have come from the schema alone. Adding one here would make that test prove nothing.
const std::string kConnectRequest =
    kHartHead +
    "<ConnectRequest fdt:tag=\"tag\" >\t\t<ShortAddress shortAddress=\"1\" />\t\t</ConnectRequest>\t\t</FDT>";

// The byte array 0102 is two bytes of two hex digits. The odd-length case cuts it to 010, leaving
// half a byte, and the command number case goes from 3 to 256, one above what a byte holds.
const std::string kDataExchangeRequest = kHartHead +
                                         "<DataExchangeRequest commandNumber=\"3\" communicationReference=\"ref-1\" >"
                                         "<fdt:CommunicationData byteArray=\"0102\"/></DataExchangeRequest>\t\t</FDT>";

const std::string kDocumentation =
    "<?xml version='1.0'?>\t\t<FDT xmlns='x-schema:DTMDocumentationSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
    "title='Quillon'>\t\t<fdt:VersionInformation name='Quillon DTM' vendor='Vendor' version='1.0' date='2024'/>"
    "\t\t<DocumentVariables fdt:name='Device setup'><DocumentVariables fdt:name='Alarms'/>"
    "<DocumentVariable fdt:name='Span' fdt:display='100' fdt:statusFlag='ok'><fdt:Unit><fdt:EnumeratorVariable>"
    "<fdt:Variable><fdt:EnumeratorEntry index='1' name='ppm'/></fdt:Variable></fdt:EnumeratorVariable></fdt:Unit>"
    "<fdt:Ranges><fdt:Range><fdt:LowerRange><fdt:NumberData number=''/></fdt:LowerRange><fdt:UpperRange>"
    "<fdt:NumberData number='200'/></fdt:UpperRange></fdt:Range></fdt:Ranges></DocumentVariable>"
    "</DocumentVariables>\t\t</FDT>";

const std::string kProtocols =
    "<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<fdt:BusCategories><fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' busCategoryName='HART'>"
    "<fdt:CommunicationTypeEntry communicationType='supported'/></fdt:BusCategory></fdt:BusCategories></FDT>";

const std::string kChannelParameters =
    "<?xml version='1.0'?><FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
    "xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t<FDTChannelType>\t\t<fdt:VersionInformation name='' />\t"
    "</FDTChannelType>\t<FDTBasicChannel fdt:tag='CHANNEL_TAG' fdt:id='CHANNEL_ID'/></FDT>";

// A text with its expected verdict for each folder. The flags are independent, but the table uses
// three of the four combinations: no case is valid for 1.2 and refused by 1.2.1. The name goes
// into the failure message, since a single test loops over all cases.
struct DocumentCase {
    const char* name;
    std::string text;
    bool valid121;  // against the FDT 1.2.1 folder
    bool valid12;   // against the FDT 1.2 folder
};

// Returns the cases in groups by verdict: accepted by both, accepted by 1.2.1 alone, and refused
// by both. The 1.2.1 cases start from a text that both folders accept and add or swap a part, so a
// refusal by 1.2 points to that part. The string range case, for example, puts StringData in place
// of the lower NumberData. The two reduced cases after them hold the counterparts that 1.2 is
// expected to take.
std::vector<DocumentCase> DocumentCases()
{
    // These three serve as search texts and must match the constants character by character.
    // busInformation is also a replacement: the second bus information case replaces it by itself
    // twice, so DtmDevice ends up with two BusInformation elements, expected to pass in 1.2.1 and
    // fail in 1.2.
    const std::string deviceTypeOpen = "<fdt:DtmDeviceType>";
    const std::string icon = "<fdt:DeviceIcon path='Quillon.ico'/>";
    const std::string busInformation = "<BusInformation><SlaveAddress slaveAddress='0'/></BusInformation>";
    // Where Replaced is nested, the inner result feeds the outer call: the parameter template
    // first empties the device type, then the tag. The case with documents, bitmaps and data-set
    // formats adds five elements at once, so its refusal by 1.2 does not tell which of them was
    // refused. A text meant to be refused should stay well-formed XML, so that the verdict is the
    // validator's and not the parser's.
    return {
        // documents of both versions
        {"parameter document", kParameterDocument, true, true},
        {"parameter template",
         Replaced(Replaced(kParameterDocument, kDeviceType, "<fdt:DtmDeviceType>\n</fdt:DtmDeviceType>"),
                  "fdt:tag='GAS-01'", "fdt:tag=''"),
         true, true},
        {"parameter document with channel reference",
         Replaced(
             kParameterDocument, busInformation,
             "<fdt:ChannelReferences><fdt:ChannelReference idref='CH1'/></fdt:ChannelReferences>" + busInformation),
         true, true},
        {"information document", kInformationDocument, true, true},
        {"functions document", kFunctionsDocument, true, true},
        {"function call", kFunctionCall, true, true},
        {"function call without phase and application",
         "<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
         "xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall "
         "func:functionId='0' /></FDT>",
         true, true},
        {"user message", kUserMessage, true, true},
        {"audit-trail function event", kAuditFunctionEvent, true, true},
        {"audit-trail variable event", kAuditVariableEvent, true, true},
        {"connect request", kConnectRequest, true, true},
        {"connect request with system tag",
         Replaced(kConnectRequest, "fdt:tag=\"tag\"", "fdt:tag=\"tag\" fdt:systemTag=\"systag\""), true, true},
        {"data exchange request", kDataExchangeRequest, true, true},
        {"disconnect request", kHartHead + "<DisconnectRequest communicationReference=\"ref-1\" />\t\t</FDT>", true,
         true},
        {"abort", kHartHead + "<Abort communicationReference=\"\" /></FDT>", true, true},
        {"data exchange response",
         kHartHead + "<DataExchangeResponse commandNumber=\"3\" communicationReference=\"ref-1\"><Status "
                     "deviceStatus=\"0\"><CommandResponse value=\"32\"/></Status><fdt:CommunicationData "
                     "byteArray=\"00FF\"/></DataExchangeResponse></FDT>",
         true, true},
        {"HART connect response",
         kHartHead + "<ConnectResponse communicationReference=\"ref-1\" fdt:tag=\"tag\"><ShortAddress "
                     "shortAddress=\"1\"/></ConnectResponse></FDT>",
         true, true},
        {"device status above 255",
         kHartHead +
             "<DataExchangeResponse commandNumber=\"3\"><Status deviceStatus=\"256\"/></DataExchangeResponse></FDT>",
         false, false},
        {"communication error",
         kHartHead + "<fdt:CommunicationError communicationError=\"noConnection\" tag=\"t\"/></FDT>", true, true},
        {"documentation", kDocumentation, true, true},
        {"protocols", kProtocols, true, true},
        {"channel parameters", kChannelParameters, true, true},
        {"user information",
         "<FDT xmlns='x-schema:FDTUserInformationSchema.xml' userLevel='planningEngineer' "
         "administrator='1' oemService='0'/>",
         true, true},
        {"operation phase", "<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='engineering'/>", true,
         true},
        {"device list",
         "<FDT xmlns='x-schema:DTMDeviceListSchema.xml'><DeviceList><Device address='3'/></DeviceList></FDT>", true,
         true},
        {"state transition",
         "<FDT xmlns='x-schema:DTMStateSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\t"
         "<DtmStateTransition>\t\t<PreviousState fdt:dtmStateMachine='online' />\t\t<CurrentState "
         "fdt:dtmStateMachine='communicationSet' /></DtmStateTransition></FDT>",
         true, true},
        {"topology scan",
         "<?xml version='1.0'?><TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
         "xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >"
         "</TopologyScan>",
         true, true},
        {"fail-safe data",
         "<?xml version='1.0'?><FDT xmlns='x-schema:FDTFailSafeDataSchema.xml' "
         "xmlns:fdt='x-schema:FDTDataTypesSchema.xml' />",
         true, true},
        {"parent version",
         "<FDT xmlns='x-schema:FDTConnectResponseSchema.xml' "
         "xmlns:dtmInfo='x-schema:DTMInformationSchema.xml'><ParentVersion><dtmInfo:FDTVersion major='1' "
         "minor='2'/></ParentVersion></FDT>",
         true, true},

        // what FDT 1.2.1 added, refused by the FDT 1.2 folder
        {"modified in device",
         Replaced(kParameterDocument, "fdt:dataSetState='default'",
                  "fdt:dataSetState='default' fdt:modifiedInDevice='1'"),
         true, false},
        {"channel information",
         Replaced(kParameterDocument, busInformation,
                  "<fdt:ChannelReferences><fdt:ChannelReference idref='CH1'><fdt:ChannelInformation><fdt:BusCategories>"
                  "<fdt:BusCategory busCategory='x'/></fdt:BusCategories><fdt:ChannelModes><fdt:ChannelMode "
                  "channelMode='communication'/></fdt:ChannelModes></fdt:ChannelInformation></fdt:ChannelReference>"
                  "</fdt:ChannelReferences>" +
                      busInformation),
         true, false},
        {"second bus information", Replaced(kParameterDocument, busInformation, busInformation + busInformation), true,
         false},
        {"bus category of bus information",
         Replaced(kParameterDocument, "<BusInformation>", "<BusInformation fdt:busCategory='x'>"), true, false},
        {"bus redundancy", Replaced(kParameterDocument, "<BusInformation>", "<BusInformation><fdt:BusRedundancy/>"),
         true, false},
        {"two slave addresses",
         Replaced(kParameterDocument, "<SlaveAddress slaveAddress='0'/>",
                  "<SlaveAddress slaveAddress='0'/><SlaveAddress slaveAddress='1'/>"),
         true, false},
        {"string range",
         Replaced(kParameterDocument, "<fdt:LowerRange><fdt:NumberData number='0'/>",
                  "<fdt:LowerRange><fdt:StringData string='a'/>"),
         true, false},
        {"semantic information",
         Replaced(kParameterDocument, "<fdt:StatusInformation readAccess='1' writeAccess='0'/>",
                  "<fdt:StatusInformation readAccess='1' writeAccess='0'/><fdt:SemanticInformation/>"),
         true, false},
        {"raw value", Replaced(kParameterDocument, "<fdt:Range>", "<fdt:Range><fdt:LowerRawValue/>"), true, false},
        {"device type identifier",
         Replaced(kParameterDocument, deviceTypeOpen, "<fdt:DtmDeviceType dtmDevTypeID='QX' dtmDevTypeIDVersion='1'>"),
         true, false},
        {"device type information path",
         Replaced(kParameterDocument, deviceTypeOpen, "<fdt:DtmDeviceType deviceTypeInformationPath='a/b.xml'>"), true,
         false},
        {"icons with graphic states",
         Replaced(kParameterDocument, icon,
                  "<fdt:DeviceIcon deviceGraphicState='device' path='a.ico'/><fdt:DeviceIcon deviceGraphicState='oem' "
                  "path='b.ico'/>"),
         true, false},
        {"documents, bitmaps and data-set formats",
         Replaced(kParameterDocument, icon,
                  icon +
                      "<fdt:DtmDocuments><fdt:DtmDocument label='Manual' documentClassification='help' "
                      "documentLanguageId='1033'><fdt:DocumentFile file='m.pdf'/></fdt:DtmDocument></fdt:DtmDocuments>"
                      "<fdt:DeviceBitmap deviceGraphicState='device' path='q.bmp'/><fdt:ClassificationIds/>"
                      "<fdt:DataSetFormats><fdt:Current dataSetID='1'/><fdt:Supported dataSetID='2' "
                      "levelOfSupport='partial' description=''/></fdt:DataSetFormats><fdt:DeviceTypeVariants/>"),
         true, false},
        {"physical layer",
         Replaced(kParameterDocument, "<fdt:CommunicationTypeEntry communicationType='required'/>",
                  "<fdt:CommunicationTypeEntry communicationType='required'/><fdt:PhysicalLayer/>"),
         true, false},
        {"schema paths",
         Replaced(kInformationDocument, "<DtmDeviceTypes>",
                  "<DtmSchemaPaths><DtmSchemaPath fdt:busCategory='x' fdt:path='p'/></DtmSchemaPaths>"
                  "<DtmDeviceTypes>"),
         true, false},
        {"release and build", Replaced(kInformationDocument, "minor='2'", "minor='2' release='1' build='0'"), true,
         false},
        {"default function", Replaced(kFunctionsDocument, "<FDT ", "<FDT defaultFunctionId='2' "), true, false},
        {"module id", Replaced(kFunctionsDocument, "<Functions ", "<Functions moduleId='m1' "), true, false},
        {"standard application id", Replaced(kFunctionsDocument, "'fdtOfflineParameterize'", "'fdtMainOperation'"),
         true, false},
        {"standard application id in a call", Replaced(kFunctionCall, "'fdtOfflineParameterize'", "'fdtIdentify'"),
         true, false},
        {"standard application ids of a function",
         Replaced(kFunctionsDocument, "separator='0'/></Function>",
                  "separator='0'/><appId:FDTApplicationIds><appId:ApplicationId applicationId='fdtCalibration'/>"
                  "</appId:FDTApplicationIds></Function>"),
         true, false},
        // ... and the same parts as the FDT 1.2 reduction leaves them
        {"reduced standard function",
         Replaced(kFunctionsDocument,
                  "<StandardFunction fdt:name='2' help='' printableStandardFunction='1' functionId='2'>"
                  "<Status toggle='0' checked='0' hidden='0' enabled='1' separator='0'/>"
                  "<appId:ApplicationId applicationId='fdtOfflineParameterize'/></StandardFunction>",
                  "<Function fdt:name='2' help='' functionId='2' label='fdtMainOperation' printable='1'>"
                  "<Status toggle='0' checked='0' hidden='0' enabled='1' separator='0'/></Function>"),
         true, true},
        {"icon without graphic state", Replaced(kParameterDocument, icon, "<fdt:DeviceIcon path='b.ico'/>"), true,
         true},

        // refused by both
        {"empty default button", Replaced(kUserMessage, "messageDefault='buttonCancel'", "messageDefault=''"), false,
         false},
        {"message type outside the list", Replaced(kUserMessage, "'messageQuestion'", "'messageHint'"), false, false},
        {"message without type", Replaced(kUserMessage, "messageType='messageQuestion' ", ""), false, false},
        {"data-set state outside the list", Replaced(kParameterDocument, "'default'", "'Default'"), false, false},
        {"user level outside the list", "<FDT xmlns='x-schema:FDTUserInformationSchema.xml' userLevel='Maintenance'/>",
         false, false},
        {"operation phase outside the list",
         "<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='Engineering'/>", false, false},
        {"function id that is no number", Replaced(kFunctionCall, "func:functionId='2'", "func:functionId='two'"),
         false, false},
        {"command number above 255", Replaced(kDataExchangeRequest, "commandNumber=\"3\"", "commandNumber=\"256\""),
         false, false},
        {"byte array of odd length", Replaced(kDataExchangeRequest, "\"0102\"", "\"010\""), false, false},
        {"connect request without tag", Replaced(kConnectRequest, "fdt:tag=\"tag\" ", ""), false, false},
        {"connect request without short address", Replaced(kConnectRequest, "<ShortAddress shortAddress=\"1\" />", ""),
         false, false},
        {"data type outside the list", Replaced(kParameterDocument, "dataType='float'", "dataType='real'"), false,
         false},
        {"status flag outside the list", Replaced(kDocumentation, "fdt:statusFlag='ok'", "fdt:statusFlag=''"), false,
         false},
        {"audit event with two kinds",
         Replaced(kAuditFunctionEvent, "</AuditTrailEvent>",
                  "<AuditTrailDeviceStatusEvent fdt:statusFlag='ok'/></AuditTrailEvent>"),
         false, false},
        {"communication type outside the list", Replaced(kProtocols, "'supported'", "'optional'"), false, false},
        {"bus category without identifier",
         Replaced(kProtocols, "busCategory='036D1498-387B-11D4-86E1-00E0987270B9' ", ""), false, false},
        {"unknown element in a closed model",
         Replaced(kFunctionCall, "</FDTFunctionCall>", "<Extra/></FDTFunctionCall>"), false, false},
        {"unknown schema", "<FDT xmlns='x-schema:FDTNoSuchSchema.xml'/>", false, false},
    };
}

// Keeps one cache per version for the whole suite, so the folders are not read again for each
// test. Two caches are needed: both folders hold the same file names, and a schema is looked up by
// x-schema: plus its file name, so a shared cache could not tell the versions apart. The tests
// must leave the caches as they are, since a schema added by one would be seen by the next.
class FdtSchemaFolders : public ::testing::Test {
protected:
    // Runs before the suite's first test. The results of AddFolder are not looked at here; a file
    // that fails to load is reported by EveryFileIsAUsableSchema, which loads both folders again,
    // and may also surface as a wrong verdict in the document test.
    static void SetUpTestSuite()
    {
        cache121_ = new XdrSchemaCache;
        cache12_ = new XdrSchemaCache;
        cache121_->AddFolder(kFolder121);
        cache12_->AddFolder(kFolder12);
    }
    static void TearDownTestSuite()
    {
        delete cache121_;
        delete cache12_;
    }

    static XdrSchemaCache* cache121_;
    static XdrSchemaCache* cache12_;
};

XdrSchemaCache* FdtSchemaFolders::cache121_ = nullptr;
XdrSchemaCache* FdtSchemaFolders::cache12_ = nullptr;

// Uses a fresh cache per folder, because the fixture does not keep the results of its own loading.
// ADD_FAILURE goes on after a bad file, so one run lists them all with their reasons.
TEST_F(FdtSchemaFolders, EveryFileIsAUsableSchema)
{
    for (const std::string& folder : {kFolder121, kFolder12}) {
        XdrSchemaCache cache;
        XdrSchemaCache::FolderResult result = cache.AddFolder(folder);
        for (const auto& failure : result.unusable) ADD_FAILURE() << failure.path << ": " << failure.reason;
        // Catches a file that is neither added nor reported as unusable: with 20 files and one
        // passed over, 19 would be compared with 20. It holds as long as the folders contain
        // nothing but schemas.
        EXPECT_EQ(result.added.size(), FileNames(folder).size()) << folder;
    }
}

TEST_F(FdtSchemaFolders, BothVersionsOfferTheSameFiles)
{
    EXPECT_EQ(FileNames(kFolder121), FileNames(kFolder12));
    // Equal lists alone would also hold for two folders that lack the same file, so fourteen names
    // are looked up as well. Asking the 1.2.1 cache is enough: the lists just compared carry the
    // names over to 1.2, and the test above checks that its files load.
    for (const char* name : {"DTMInformationSchema.xml", "DTMParameterSchema.xml", "DTMFunctionsSchema.xml",
                             "DTMFunctionCallSchema.xml", "FDTUserMessageSchema.xml", "FDTUserInformationSchema.xml",
                             "DTMAuditTrailSchema.xml", "FDTHARTCommunicationSchema.xml", "DTMProtocolsSchema.xml",
                             "FDTBasicChannelParameterSchema.xml", "DTMDocumentationSchema.xml",
                             "FDTOperationPhaseSchema.xml", "FDTDataTypesSchema.xml", "FDTApplicationIdSchema.xml"}) {
        EXPECT_TRUE(cache121_->Contains(std::string("x-schema:") + name)) << name;
    }
}

// Each name pairs a schema's URI with a type name inside it. It is looked up in the cache the
// reference came from, so a 1.2 schema that leans on something 1.2.1 alone has fails here, rather
// than as an unclear refusal of some document. Elements and attributes are gathered and looked up
// separately, as a schema declares the two kinds apart.
TEST_F(FdtSchemaFolders, ReferencesBetweenSchemasResolveInTheirFolder)
{
    for (XdrSchemaCache* cache : {cache121_, cache12_}) {
        for (const auto& [uri, schema] : *cache->Snapshot()) {
            for (const XdrName& name : schema->ForeignElementReferences()) {
                std::shared_ptr<const XdrSchema> other = cache->Find(name.first);
                EXPECT_TRUE(other && other->FindElementType(name.second))
                    << uri << " -> " << name.first << " " << name.second;
            }
            for (const XdrName& name : schema->ForeignAttributeReferences()) {
                std::shared_ptr<const XdrSchema> other = cache->Find(name.first);
                EXPECT_TRUE(other && other->FindAttributeType(name.second))
                    << uri << " -> " << name.first << " " << name.second;
            }
        }
    }
}

TEST_F(FdtSchemaFolders, DocumentsAgainstEachVersion)
{
    for (const DocumentCase& c : DocumentCases()) {
        XmlDoc document121 = ParseXml(c.text);
        XdrValidator validator121(*cache121_);
        // EXPECT rather than ASSERT, so one wrong verdict does not hide the rest of the table or
        // the other version's result. For the second bus information case, valid121 is true and
        // valid12 false: the first validator must accept the text and the second refuse it.
        EXPECT_EQ(validator121.Validate(document121.get()), c.valid121)
            << c.name << " (FDT 1.2.1): " << validator121.Error().reason;
        // Parses the text a second time because Validate writes schema defaults into the tree, as
        // the test below shows. A connect request validated by the 1.2.1 folder would carry
        // schemaVersion 1.21 into the 1.2 check, whose default is 1.2, and the second verdict
        // would no longer be about the text as written.
        XmlDoc document12 = ParseXml(c.text);
        XdrValidator validator12(*cache12_);
        EXPECT_EQ(validator12.Validate(document12.get()), c.valid12)
            << c.name << " (FDT 1.2): " << validator12.Error().reason;
    }
}

// The version probe of the HART communication: validating a connect request fills in the
// FDT/@schemaVersion that the installed schema declares.
TEST_F(FdtSchemaFolders, HartSchemaDeclaresItsVersionAsDefault)
{
    // Pairs each cache with the version its HART schema must declare. The pointers are read when
    // the test runs, after SetUpTestSuite has set them; a table at namespace scope would hold
    // null.
    struct Case {
        XdrSchemaCache* cache;
        const char* version;
    } cases[] = {{cache121_, "1.21"}, {cache12_, "1.2"}};
    for (const Case& c : cases) {
        XmlDoc document = ParseXml(kConnectRequest);
        XdrValidator validator(*c.cache);
        ASSERT_TRUE(validator.Validate(document.get())) << validator.Error().reason;
        EXPECT_EQ(AttributeOf(xmlDocGetRootElement(document.get()), "schemaVersion"), c.version);
        // Vectors compare by order too: the root's namespace comes first, then the one that
        // fdt:tag uses. The parentheses around the vector keep the macro from splitting the list
        // at its comma.
        EXPECT_EQ(validator.UsedNamespaces(), (std::vector<std::string>{"x-schema:FDTHARTCommunicationSchema.xml",
                                                                        "x-schema:FDTDataTypesSchema.xml"}));
    }
}

}  // namespace
