/*
 * Turns outgoing document text into a tree, cuts it down with XPath selections and writes it back
 * as text. Each public document filter passes its text and a pointer to its own reduction method
 * to Reduce, and the next filter in the chain runs only when Reduce succeeds. The reductions edit
 * the tree through the base class's change operations, which catch and log their own failures, so
 * one refused change does not stop the ones after it. Parameter and information documents share
 * FilterDeviceType. In the functions document the order counts, since renaming an element replaces
 * it with a copy.
 */
#include "dtm/xml/XMLTagFilter.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

constexpr const wchar_t* kParameterDocument = L"ParameterDocument";
constexpr const wchar_t* kInformationDocument = L"InformationDocument";
constexpr const wchar_t* kFunctionsDocument = L"FunctionsDocument";
// Stands in for the document name in the log lines of FilterDeviceType, because the same code
// serves device types from both the parameter and the information document.
constexpr const wchar_t* kDeviceTypeDocument = L"fdt:DtmDeviceType";

// The application ids that FDT 1.2.1 added; their standard groups and functions become plain
// ones for an FDT 1.2 frame.
constexpr std::array<std::wstring_view, 4> kStandardApplicationIds = {
    L"fdtIdentify", L"fdtCalibration", L"fdtMainOperation", L"fdtNetworkManagement"};

// The device classifications that FDT 1.2.1 added.
constexpr std::array<std::wstring_view, 44> kFdt121ClassificationIds = {
    L"universal", L"analyser", L"remoteIO", L"analogCombinedIO", L"digitalCombinedIO", L"recorder",
    L"controller", L"angle", L"limitSwitch", L"converter", L"motor", L"switchboard", L"circuitBreaker",
    L"powerMonitoring", L"distributionPanel", L"contactor", L"protectionStarter", L"softStarter", L"drive",
    L"axisControl", L"motorControlCenter", L"controlValve", L"electrical", L"density", L"quality",
    L"speedOrRotaryFrequency", L"radiation", L"weightMass", L"distanceOrPositionPresence", L"pushButton",
    L"joystick", L"keypad", L"pilotLight", L"stackLight", L"display", L"combinedButtonsAndLights",
    L"operatorStation", L"generalInput", L"generalOutput", L"combinedInputOutput", L"relay", L"timer",
    L"scanner", L"programmableController"};

template <std::size_t N>
bool IsOneOf(const std::array<std::wstring_view, N>& texts, const _bstr_t& value)
{
    // The comparison is exact, including case. An empty value gives an empty view, which is in
    // neither list, so an element without the attribute counts as not listed.
    const std::wstring_view text(value, value.length());
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<XmlNode> Select(const XmlNode& context, const wchar_t* xpath)
{
    // The nodes are copied out of the list before a caller changes the tree, so removals cannot
    // disturb a loop over the result.
    const XmlNodeList list = context.selectNodes(xpath);
    return {list.begin(), list.end()};
}

_bstr_t Quoted(const std::wstring& name) { return _bstr_t(L"\"") + _bstr_t(name) + _bstr_t(L"\""); }

// Looks only at a direct child of the element. A missing child or attribute gives an empty string
// rather than an exception, which the callers' list check then turns down.
_bstr_t ApplicationIdOf(const XmlNode& element)
{
    return CXMLUtilities::GetAttributeValue(element, L"./appId:ApplicationId", L"applicationId", false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Change operations

_bstr_t CXMLTagFilterBase::GetLogContext() const
{
    // LogFailure is noexcept and calls this method, so an exception from GetTag must end here;
    // outside this block it would terminate the process. The line is then logged without a
    // context.
    try {
        return m_status ? m_status->GetTag() : _bstr_t();
    } catch (...) {
        return _bstr_t();
    }
}

void CXMLTagFilterBase::LogChange(int level, const LocationLine& location, const _bstr_t& text) const
{
    GetLogger()->Log(level, GetLogContext(), location.Format(), text, nullptr);
}

// Meant to be called from a catch block: the exception itself is not passed in, only the level,
// the context and the location.
void CXMLTagFilterBase::LogFailure(const LocationLine& location) const noexcept
{
    LogCaughtException(LOG_LEVEL_ERROR, GetLogContext(), location);
}

void CXMLTagFilterBase::RemoveXMLAttribute(const XmlNode& node, const _bstr_t& name, const wchar_t* documentName,
                                           int level)
{
    // One location serves both the line for the change and the line for a failure.
    const LocationLine location;
    try {
        // Only a removal that took something away is reported.
        const bool present = node && node.nodeType() == NODE_ELEMENT && node.getAttributeNode(name);
        // Whether the attribute was there has to be found out before this call, as it cannot be
        // told afterwards. A null node or one that is not an element also gets this far; the call
        // then raises InvalidArgument, which ends up in the log as a failure.
        CXMLUtilities::RemoveXMLAttribute(node, name);
        if (present)
            LogChange(level, location,
                      _bstr_t(L"Removed attribute ") + Quoted(name.str()) + L" from node " + Quoted(node.nodeName()) +
                          L" in " + documentName);
    } catch (...) {
        LogFailure(location);
    }
}

void CXMLTagFilterBase::RemoveXMLElement(const XmlNode& node, const wchar_t* documentName, int level)
{
    const LocationLine location;
    try {
        CXMLUtilities::RemoveXMLElement(node);
        // The removed node is detached but still held by the caller's reference, so its name can
        // be read after the removal. Logging second means that a refused removal is not reported
        // as a change.
        LogChange(level, location, _bstr_t(L"Removed element ") + Quoted(node.nodeName()) + L" from " + documentName);
    } catch (...) {
        LogFailure(location);
    }
}

void CXMLTagFilterBase::ReplaceXMLElement(const XmlNode& oldNode, const XmlNode& newNode, const wchar_t* documentName,
                                          int level)
{
    const LocationLine location;
    try {
        // If the replacement is refused, the old element is not reported as replaced: control goes
        // straight to the failure line.
        CXMLUtilities::ReplaceXMLElement(oldNode, newNode);
        LogChange(level, location,
                  _bstr_t(L"Replaced element ") + Quoted(oldNode.nodeName()) + L" with " + Quoted(newNode.nodeName()) +
                      L" from " + documentName);
    } catch (...) {
        LogFailure(location);
    }
}

void CXMLTagFilterBase::RemoveXMLElements(const std::vector<XmlNode>& nodes, const wchar_t* documentName, int level)
{
    // Each removal catches its own failure, so a node that cannot be removed does not keep the
    // rest of the list from going.
    for (const XmlNode& node : nodes) RemoveXMLElement(node, documentName, level);
}

void CXMLTagFilterBase::KeepFirstXMLElement(const std::vector<XmlNode>& nodes, const wchar_t* documentName, int level)
{
    // Starts at index 1: of three nodes, the second and third go. An empty list or a single node
    // leaves nothing to do.
    for (std::size_t i = 1; i < nodes.size(); ++i) RemoveXMLElement(nodes[i], documentName, level);
}

// ---------------------------------------------------------------------------------------------
// FDT 1.2

void CXMLTagFilter_1_2::FilterParameterDocument(_bstr_t& text)
{
    if (Reduce(text, &CXMLTagFilter_1_2::ReduceParameterDocument)) m_next.FilterParameterDocument(text);
}

void CXMLTagFilter_1_2::FilterInformationDocument(_bstr_t& text)
{
    if (Reduce(text, &CXMLTagFilter_1_2::ReduceInformationDocument)) m_next.FilterInformationDocument(text);
}

void CXMLTagFilter_1_2::FilterFunctionsDocument(_bstr_t& text)
{
    if (Reduce(text, &CXMLTagFilter_1_2::ReduceFunctionsDocument)) m_next.FilterFunctionsDocument(text);
}

bool CXMLTagFilter_1_2::Reduce(_bstr_t& text, Reduction reduction, LocationLine where)
{
    try {
        // The selections name the prefixes as the FDT documents write them.
        XmlDocument document = GetXMLLoader()->LoadFromString(text, false, GetNullNamespaceManager());
        (this->*reduction)(document);
        // Assigned only after the whole reduction has returned, so an exception from the load or a
        // selection leaves the caller's text untouched. Single changes that failed were already
        // logged further down and do not prevent this write.
        text = document.xml();
        return true;
    } catch (...) {
        LogFailure(where);
        return false;
    }
}

void CXMLTagFilter_1_2::ReduceParameterDocument(XmlNode& document)
{
    RemoveXMLAttribute(document.selectSingleNode(L"//FDT"), L"fdt:modifiedInDevice", kParameterDocument,
                       LOG_LEVEL_INFO);
    // A document without this element passes a null node, which FilterDeviceType logs before the
    // remaining steps go on.
    FilterDeviceType(document.selectSingleNode(L"//FDT/fdt:DtmDeviceType"));
    RemoveXMLElements(Select(document, L"//fdt:ChannelInformation"), kParameterDocument, LOG_LEVEL_INFO);
    KeepFirstXMLElement(Select(document, L"//DtmDevice/BusInformation"), kParameterDocument, LOG_LEVEL_WARNING);
    // Runs after the surplus elements are gone, so nothing is reduced or logged for those. This
    // selection is wider than the one above and also reaches BusInformation elements that are not
    // children of a DtmDevice.
    for (const XmlNode& busInformation : Select(document, L"//BusInformation")) ReduceBusInformation(busInformation);
    RemoveXMLElements(Select(document, L"//fdt:SemanticInformation"), kParameterDocument, LOG_LEVEL_INFO);
    RemoveXMLElements(Select(document, L"(//fdt:LowerRawValue|//fdt:UpperRawValue)"), kParameterDocument,
                      LOG_LEVEL_INFO);
    // Only the string and time values go; the LowerRange and UpperRange elements stay, with
    // whatever other children they have.
    RemoveXMLElements(Select(document, L"(//fdt:LowerRange/fdt:StringData|//fdt:LowerRange/fdt:TimeData|"
                                       L"//fdt:UpperRange/fdt:StringData|//fdt:UpperRange/fdt:TimeData)"),
                      kParameterDocument, LOG_LEVEL_INFO);
}

void CXMLTagFilter_1_2::ReduceBusInformation(const XmlNode& busInformation)
{
    RemoveXMLAttribute(busInformation, L"fdt:busCategory", kParameterDocument, LOG_LEVEL_INFO);
    // The element is optional, so it is looked up first: passing a null node to RemoveXMLElement
    // would log a failure for a document that simply lacks it.
    if (XmlNode redundancy = busInformation.selectSingleNode(L"fdt:BusRedundancy"))
        RemoveXMLElement(redundancy, kParameterDocument, LOG_LEVEL_INFO);
    // The three names are alternatives, and the union comes back in document order. If
    // MasterSlaveBus is followed by SlaveAddress, MasterSlaveBus stays and SlaveAddress goes.
    KeepFirstXMLElement(Select(busInformation, L"(SlaveAddress|MasterSlaveBus|UserDefinedBus)"), kParameterDocument,
                        LOG_LEVEL_WARNING);
}

void CXMLTagFilter_1_2::ReduceInformationDocument(XmlNode& document)
{
    if (XmlNode schemaPaths = document.selectSingleNode(L"//DtmSchemaPaths"))
        RemoveXMLElement(schemaPaths, kInformationDocument, LOG_LEVEL_INFO);
    // Not tested for null: without an FDTVersion element, each of the two removals logs a failure
    // and the method carries on with the device types.
    const XmlNode version = document.selectSingleNode(L"//FDTVersion");
    RemoveXMLAttribute(version, L"release", kInformationDocument, LOG_LEVEL_INFO);
    RemoveXMLAttribute(version, L"build", kInformationDocument, LOG_LEVEL_INFO);
    for (const XmlNode& deviceType : Select(document, L"//DtmDeviceTypes/fdt:DtmDeviceType"))
        FilterDeviceType(deviceType);
}

void CXMLTagFilter_1_2::ReduceFunctionsDocument(XmlNode& document)
{
    RemoveXMLAttribute(document.selectSingleNode(L"//FDT"), L"defaultFunctionId", kFunctionsDocument, LOG_LEVEL_INFO);
    // Both kinds of group lose the attribute here, so the copies made below no longer carry it.
    for (const XmlNode& group : Select(document, L"(//Functions|//StandardFunctions)"))
        RemoveXMLAttribute(group, L"moduleId", kFunctionsDocument, LOG_LEVEL_INFO);

    // Groups nest: the inner ones are renamed first, so that the copy of an outer group
    // carries them in their new form.
    const std::vector<XmlNode> groups = Select(document, L"//StandardFunctions");
    // Document order lists an outer group before the groups inside it, so walking backwards
    // reaches the inner ones first. In the other direction, an inner entry of this list would
    // point into the old subtree that was just replaced, and renaming it would not touch the
    // document.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group)
        if (IsOneOf(kStandardApplicationIds, ApplicationIdOf(*group)))
            RenameStandardElement(*group, L"Functions", false);
    // Selected only now, because renaming a group copies everything below it; functions selected
    // earlier could belong to the detached originals.
    for (const XmlNode& function : Select(document, L"//StandardFunction"))
        if (IsOneOf(kStandardApplicationIds, ApplicationIdOf(function)))
            RenameStandardElement(function, L"Function", true);

    // Comes after the renames, so functions that have just become Function elements are covered
    // too. These ids sit inside FDTApplicationIds, unlike the direct child that
    // RenameStandardElement removes.
    for (const XmlNode& id : Select(document, L"//Function/appId:FDTApplicationIds/appId:ApplicationId"))
        if (IsOneOf(kStandardApplicationIds, CXMLUtilities::GetAttributeValue(id, L".", L"applicationId", false)))
            RemoveXMLElement(id, kFunctionsDocument, LOG_LEVEL_WARNING);
}

// A DOM element cannot change its name, so a copy under the new name takes its place. For example,
// a StandardFunction with printableStandardFunction="1" and the application id fdtCalibration
// becomes a Function with label="fdtCalibration" and printable="1". All edits are made on the
// detached copy, so an exception before the replacement leaves the element in the document as it
// was.
void CXMLTagFilter_1_2::RenameStandardElement(const XmlNode& element, const wchar_t* newName, bool renameFlags)
{
    struct FlagRename {
        const wchar_t* from;
        const wchar_t* to;
    };
    static constexpr FlagRename kFlags[] = {{L"printableStandardFunction", L"printable"},
                                            {L"resizableStandardFunction", L"resizable"}};
    try {
        const _bstr_t applicationId = ApplicationIdOf(element);
        const XmlNode copy = CXMLUtilities::CloneNode(element, newName);
        // The label takes over the id before the child holding it is removed; a label already on
        // the element is overwritten.
        CXMLUtilities::SetAttributeValue(copy, L".", L"label", applicationId);
        RemoveXMLElement(copy.selectSingleNode(L"./appId:ApplicationId"), kFunctionsDocument, LOG_LEVEL_WARNING);
        const std::span<const FlagRename> flags =
            renameFlags ? std::span<const FlagRename>(kFlags) : std::span<const FlagRename>();
        for (const FlagRename& flag : flags) {
            // A flag the element does not carry is skipped, so no empty attribute appears under
            // the new name.
            const XmlNode attribute = copy.selectSingleNode(_bstr_t(L"./@") + flag.from);
            if (!attribute) continue;
            CXMLUtilities::SetAttributeValue(copy, L".", flag.to, _bstr_t(attribute.nodeValue()));
            RemoveXMLAttribute(copy, flag.from, kFunctionsDocument, LOG_LEVEL_WARNING);
        }
        ReplaceXMLElement(element, copy, kFunctionsDocument, LOG_LEVEL_WARNING);
    } catch (...) {
        LogFailure(LocationLine());
    }
}

void CXMLTagFilter_1_2::FilterDeviceType(const XmlNode& element)
{
    try {
        // Raised inside the try block, so a null element takes the same path to the log as any
        // other failure.
        if (!element) throw CBaseException(CurrentLocation(), ErrorCode::InvalidArgument, _bstr_t());
        RemoveXMLAttribute(element, L"deviceTypeInformationPath", kDeviceTypeDocument, LOG_LEVEL_INFO);
        // A classification outside the list stays: "drive" is removed, while a value that is not
        // listed is kept.
        if (IsOneOf(kFdt121ClassificationIds,
                    CXMLUtilities::GetAttributeValue(element, L".", L"classificationId", false)))
            RemoveXMLAttribute(element, L"classificationId", kDeviceTypeDocument, LOG_LEVEL_INFO);
        RemoveXMLAttribute(element, L"dtmDevTypeID", kDeviceTypeDocument, LOG_LEVEL_INFO);
        RemoveXMLAttribute(element, L"dtmDevTypeIDVersion", kDeviceTypeDocument, LOG_LEVEL_INFO);
        RemoveXMLElements(Select(element, L".//fdt:BusCategories/fdt:BusCategory/fdt:PhysicalLayer"),
                          kDeviceTypeDocument, LOG_LEVEL_INFO);
        ReduceDeviceIcons(element);
        RemoveFirst(element, L".//fdt:DtmDocuments");
        RemoveXMLElements(Select(element, L".//fdt:DeviceBitmap"), kDeviceTypeDocument, LOG_LEVEL_INFO);
        // One node goes for each selection. In the last one, a DeviceTypeVariants element precedes
        // the variants inside it in document order, so the container is the match and takes them
        // along.
        for (const wchar_t* single : {L".//fdt:ClassificationIds", L".//fdt:DataSetFormats",
                                      L"(.//fdt:DeviceTypeVariants|.//fdt:DeviceTypeVariant)"})
            RemoveFirst(element, single);
    } catch (...) {
        LogFailure(LocationLine());
    }
}

void CXMLTagFilter_1_2::RemoveFirst(const XmlNode& element, const wchar_t* xpath)
{
    if (const XmlNode node = element.selectSingleNode(xpath)) RemoveXMLElement(node, kDeviceTypeDocument, LOG_LEVEL_INFO);
}

void CXMLTagFilter_1_2::ReduceDeviceIcons(const XmlNode& element)
{
    // FDT 1.2 knows one icon and no graphic states: the icon without a state stays, else the
    // first icon without its state.
    const std::vector<XmlNode> icons = Select(element, L".//fdt:DeviceIcon");
    if (const XmlNode plain = element.selectSingleNode(L".//fdt:DeviceIcon[not(@deviceGraphicState)]")) {
        // With one icon that has a state followed by two without, the second stays and the first
        // and third go.
        for (const XmlNode& icon : icons)
            if (icon != plain) RemoveXMLElement(icon, kDeviceTypeDocument, LOG_LEVEL_INFO);
    } else if (!icons.empty()) {
        RemoveXMLAttribute(icons.front(), L"deviceGraphicState", kDeviceTypeDocument, LOG_LEVEL_INFO);
        KeepFirstXMLElement(icons, kDeviceTypeDocument, LOG_LEVEL_INFO);
    }
}
