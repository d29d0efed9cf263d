/*
 * Builds the XML documentation of a function from a registered text, from sections of parameters
 * set up in advance, or from the layout of a view. Sections take their values from the offline
 * store; views walk the layout's navigation entries and may first read their parameters from the
 * device. Both end in InsertDocumentVariable, which writes one parameter. Two members steer a
 * build: m_deviceValues turns on the marking of values not read, and m_onlinePrinting allows
 * device reads until one fails. They belong to the object, so two builds on it must not overlap.
 */
#include "DeviceModel/dataset/DocumentationService.h"

#include <limits>

#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/ui/IUIService.h"
#include "dtm/core/DTMBase.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/functions/FunctionManagerImpl.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/ProgressTicker.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/Documentation.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

std::wstring Translated(const std::wstring& key) { return GetLanguageText(key.c_str()).str(); }

// A documentation of one section lists its variables at the top, under that section's name.
std::wstring OnlySectionName(CDMDocumentation& definition)
{
    const std::vector<std::int32_t>& order = definition.GetSectionOrder();
    // With several sections the result is empty, because SectionDocumentation then gives each
    // section a list under its own name.
    return order.size() == 1 ? definition.GetSection(order.front())->GetName() : std::wstring();
}

// Every character outside ASCII as a character reference of its code point, also where the text
// holds it as a surrogate pair.
std::wstring AsciiWithReferences(const std::wstring& text)
{
    std::wstring result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = static_cast<std::uint32_t>(text[i]);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // The high half gives the upper ten bits and the low half the lower ten. For D83D
                // DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600, written as &#128512; and the
                // extra step of i skips the low half.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // ASCII passes unchanged, markup included, so the XML keeps its structure.
        if (code > 127)
            result += L"&#" + std::to_wstring(code) + L";";
        else
            result += static_cast<wchar_t>(code);
    }
    return result;
}

std::wstring ValueText(CPrimitiveParameter& parameter)
{
    const std::int32_t type = parameter.GetValueType();
    // The range tests here and below rely on the enumerators of each family standing next to each
    // other. A parameter whose class does not fit its type makes the cast throw, which
    // InsertDocumentVariable catches.
    if (type >= EEnum8 && type <= EEnum32) {
        auto& enumeration = dynamic_cast<CEnumParameter&>(parameter);
        return Translated(enumeration.GetCurrentValueLabel());
    }
    if (type >= EBitEnum8 && type <= EBitEnum32) {
        auto& bits = dynamic_cast<CBitEnumParameter&>(parameter);
        const std::uint32_t value = CConversions::to_unsigned_long(parameter.GetEngineeringValue().c_str(), 10);
        std::wstring text;
        std::uint32_t bit = 0;
        // Goes through the defined bits, not the bits of the value. With bits 1, 2 and 4 defined,
        // value 5 gives the labels of 1 and 4 joined by " | "; a value with no defined bit set
        // gives an empty text.
        for (std::int32_t i = 0; bits.GetPossibleValue(i, bit); ++i)
            if (bit & value) text += (text.empty() ? L"" : L" | ") + Translated(bits.GetValueLabel(bit));
        return text;
    }
    return parameter.GetEngineeringValue();
}

bool HasRanges(std::int32_t type)
{
    // Enumerations and bit enumerations fall outside, so no minimum and maximum are written for
    // them.
    return (type >= EUInt8 && type <= EInt64) || type == EFloat || type == EDouble;
}

}  // namespace

std::int32_t GetFunctionIdOfFunctionCall(const std::wstring& functionCall)
{
    // Errors in loading or converting are left to the caller; GetFunctionCallDocumentation answers
    // them with an empty text.
    XmlDocument document = GetXMLLoader()->LoadFromString(functionCall.c_str(), true, GetNullNamespaceManager());
    const _bstr_t id = CXMLUtilities::GetAttributeValue(document, L"//FDTFunctionCall", L"func:functionId", true);
    return static_cast<std::int32_t>(CConversions::to_long(id, 10));
}

CDocumentationService::CDocumentationService(ICommonServices* commonServices, IParameters* stores,
                                             IDTMNotification* frame, CDeviceType* deviceType)
    : m_commonServices(commonServices), m_stores(stores), m_frame(frame), m_deviceType(deviceType)
{
}

CDocumentationService::~CDocumentationService() = default;

bool CDocumentationService::RegisterFunctionDocumentation(std::int32_t functionId, const std::wstring& text)
{
    // The first text registered for a function stays; a second one is refused until the first is
    // unregistered.
    return m_texts.emplace(functionId, text).second;
}

bool CDocumentationService::UnregisterFunctionDocumentation(std::int32_t functionId)
{
    return m_texts.erase(functionId) > 0;
}

bool CDocumentationService::CreateDocumentation(std::int32_t functionId, const std::wstring& title,
                                                const std::wstring& defaultSectionName)
{
    // An existing definition is left as it is, with its sections and entries.
    if (m_definitions.count(functionId)) return false;
    m_definitions.emplace(functionId, std::make_unique<CDMDocumentation>(title, defaultSectionName));
    return true;
}

bool CDocumentationService::CreateViewDocumentation(std::int32_t functionId, std::int32_t uiKind,
                                                    const std::wstring& title, const std::wstring& defaultSectionName)
{
    if (!CreateDocumentation(functionId, title, defaultSectionName)) return false;
    // The entry in m_viewKinds is what makes GetDocumentation follow the view layout. It is set
    // only after the definition was created, so a refused call can't turn an existing section
    // documentation into a view.
    m_viewKinds[functionId] = uiKind;
    return true;
}

CDMDocumentation* CDocumentationService::Definition(std::int32_t functionId)
{
    const auto found = m_definitions.find(functionId);
    return found == m_definitions.end() ? nullptr : found->second.get();
}

bool CDocumentationService::AddSection(std::int32_t sectionId, const std::wstring& name, std::int32_t functionId)
{
    CDMDocumentation* definition = Definition(functionId);
    return definition && definition->AddSection(sectionId, name);
}

bool CDocumentationService::RemoveSection(std::int32_t sectionId, std::int32_t functionId)
{
    CDMDocumentation* definition = Definition(functionId);
    return definition && definition->RemoveSection(sectionId);
}

void CDocumentationService::SetDefaultSectionName(const std::wstring& name, std::int32_t functionId)
{
    if (CDMDocumentation* definition = Definition(functionId)) definition->SetDefaultSectionName(name);
}

bool CDocumentationService::AddParameter(std::int32_t parameterId, std::int32_t functionId, std::int32_t sectionId)
{
    CDMDocumentation* definition = Definition(functionId);
    if (!definition) return false;
    // The result tells whether the function has a documentation; an unknown section leaves the id
    // unlisted.
    if (CDocumentSection* section = definition->GetSection(sectionId)) section->AddEntry(parameterId);
    return true;
}

bool CDocumentationService::RemoveParameter(std::int32_t parameterId, std::int32_t functionId, std::int32_t sectionId)
{
    CDMDocumentation* definition = Definition(functionId);
    CDocumentSection* section = definition ? definition->GetSection(sectionId) : nullptr;
    if (section) section->RemoveEntry(parameterId);
    // True means the section exists, even when it did not list the parameter.
    return section != nullptr;
}

std::wstring CDocumentationService::GetDocumentation(std::int32_t functionId, bool online)
{
    // A registered text goes before any definition of the same function. Failed validation is only
    // logged, and the text is returned unchanged.
    if (const auto text = m_texts.find(functionId); text != m_texts.end()) {
        if (!GetXMLLoader()->IsValid(L"user documentation", text->second.c_str(), true))
            LogError(L"Failed to validate user documentation XML", L"");
        return text->second;
    }
    CDMDocumentation* definition = Definition(functionId);
    // A function with neither a text nor a definition gives an empty string, with no error logged
    // or signalled.
    if (!definition) return L"";
    try {
        const _bstr_t name = m_deviceType ? m_deviceType->GetVerInfo_Name() : _bstr_t(L"");
        const _bstr_t version = m_deviceType ? m_deviceType->GetVerInfo_Version() : _bstr_t(L"");
        // An empty title falls back to the device type's name and version with a space between
        // them.
        const std::wstring title =
            definition->GetTitle().empty() ? std::wstring(name.str()) + L" " + version.str() : definition->GetTitle();
        const bool bySections = !m_viewKinds.count(functionId);
        // An earlier view printout may have left this set; the offline values of a section
        // documentation must not be judged by whether the device gave them.
        m_deviceValues = false;
        CDocumentation document;
        document.CreateDocument(title.c_str(), name, m_deviceType ? m_deviceType->GetVerInfo_Vendor() : _bstr_t(L""),
                                version, m_deviceType ? m_deviceType->GetVerInfo_Date(false) : _bstr_t(L""),
                                bySections ? OnlySectionName(*definition).c_str() : L"");
        if (bySections)
            SectionDocumentation(document, *definition, *m_stores->GetVirtualMemory(kOfflineStore));
        else
            BuildViewDocumentation(functionId, document, online);
        // Reached only when the whole build went through; an exception that leaves the build drops
        // the partly built document and returns an empty string.
        return document.GetXML().str();
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR);
        if (m_frame) m_frame->SignalError(GetLanguageText(L"DOCUMENTATION_SERVICE_CONSTRUCTING_ERROR"));
        return L"";
    }
}

void CDocumentationService::SectionDocumentation(CDocumentation& document, CDMDocumentation& definition,
                                                 IVirtualMemory& store)
{
    const std::vector<std::int32_t>& order = definition.GetSectionOrder();
    if (order.size() == 1) {
        CDocumentSection& section = *definition.GetSection(order.front());
        // A single section adds its variables at the top level, since its name already went into
        // CreateDocument.
        for (const std::int32_t id : section.GetEntries()) InsertDocumentVariable(document, store, id);
        return;
    }
    for (const std::int32_t sectionId : order) {
        CDocumentSection& section = *definition.GetSection(sectionId);
        // Written into the definition itself, so the name is still there in later documentations.
        if (sectionId == 0 && section.GetName().empty()) section.SetName(L"General");
        document.PushVariableList(section.GetName().c_str());
        // InsertDocumentVariable catches its own errors, so one bad parameter does not keep the
        // list from being closed.
        for (const std::int32_t id : section.GetEntries()) InsertDocumentVariable(document, store, id);
        document.PopVariableList();
    }
}

void CDocumentationService::InsertDocumentVariable(CDocumentation& document, IVirtualMemory& store,
                                                   std::int32_t parameterId)
{
    // The try block covers a single parameter, so a failure is logged and the variables after it
    // are still written.
    try {
        if (!store.ExistsParameter(parameterId)) return;
        CPrimitiveParameter* parameter = store.FindPrimitiveParameter(parameterId);
        // Unknown, non-primitive and invisible parameters are left out without a log entry.
        if (!parameter || !parameter->IsVisible()) return;
        // Such a parameter stays in the document under its label and unit, but with a notice and
        // an invalid status in place of its value, and without a range.
        if (IsNotRead(*parameter)) {
            document.AddDocumentVariable(Translated(parameter->GetLabel()).c_str(),
                                         Translated(L"DOCUMENTATION_VALUE_NOT_READ").c_str(), fdtStatusInvalid);
            if (!parameter->GetUnit().empty()) document.AddUnit(parameter->GetUnit().c_str());
            return;
        }
        document.AddDocumentVariable(Translated(parameter->GetLabel()).c_str(), ValueText(*parameter).c_str(), 0);
        // AddUnit and AddRange name no variable, so they have to follow the AddDocumentVariable
        // call they belong to.
        if (!parameter->GetUnit().empty()) document.AddUnit(parameter->GetUnit().c_str());
        auto* numeric = dynamic_cast<CNumericParameter*>(parameter);
        if (!numeric || !HasRanges(parameter->GetValueType()) || numeric->HasFullSpanRange()) return;
        for (CNumericRange* range = numeric->GetFirstRange(); range; range = range->GetNext()) {
            // A range from the lowest to the highest double limits nothing and is passed over; if
            // there is no other, no range is written.
            if (range->GetMinimum() == std::numeric_limits<double>::lowest() &&
                range->GetMaximum() == std::numeric_limits<double>::max())
                continue;
            document.AddRange(numeric->GetMinimumText().c_str(), numeric->GetMaximumText().c_str());
            return;
        }
    } catch (...) {
        LogError(L"CDocumentationService::InsertDocumentVariable - failed to create <DocumentVariable> for Parameter",
                 L"");
    }
}

// A value of the device is one it gave: a refused or never sent read leaves the store's default,
// or a value that the refusal marked as no longer valid.
bool CDocumentationService::IsNotRead(const CPrimitiveParameter& parameter) const
{
    // Section documentations and parameters that are not read from the device always show their
    // stored value.
    if (!m_deviceValues || !parameter.GetReadFromDevice()) return false;
    // Both tests are needed: a default may be valid without coming from the device, and a value
    // that came from it may have been marked invalid later.
    return !parameter.IsValueValid() || parameter.GetValueOrigin() != EValueOriginDevice;
}

std::wstring CDocumentationService::GetFunctionCallDocumentation(const std::wstring& functionCall, bool online)
{
    std::int32_t functionId = 0;
    try {
        functionId = GetFunctionIdOfFunctionCall(functionCall);
    } catch (...) {
        return L"";
    }
    // Only this path turns characters outside ASCII into references; GetDocumentation returns them
    // as they are.
    return AsciiWithReferences(GetDocumentation(functionId, online));
}

void CDocumentationService::LogError(const wchar_t* description, const std::wstring& text)
{
    // Without common services or a logger the message is dropped, so callers need no check of
    // their own.
    if (IDeviceModelLogger* logger = m_commonServices ? m_commonServices->GetLogger() : nullptr)
        logger->Log(DeviceModelSeverity::Error, description, text);
}

// ---- View documentation ------------------------------------------------------------------------

namespace {

constexpr DWORD kPrintoutProgressInterval = 1500;
constexpr std::int16_t kPrintoutProgressStep = 1;

std::wstring AttributeOr(const XmlNode& element, const wchar_t* name, const wchar_t* fallback)
{
    // The fallback stands in for a missing attribute only; one that is present but empty gives an
    // empty text.
    XmlNode attribute = element.getAttributeNode(name);
    return attribute ? attribute.text() : std::wstring(fallback);
}

// The first generic view with the id below the node; the id is compared here.
XmlNode FindView(const XmlNode& node, const wchar_t* path, const std::wstring& viewId)
{
    // The path selects the candidates and the loop compares ids as exact text, so the id needs no
    // quoting inside the XPath. No match gives an empty node, which tests as false.
    XmlNodeList views = node.selectNodes(path);
    for (long i = 0; i < views.length(); ++i)
        if (AttributeOr(views.item(i), L"viewId", L"") == viewId) return views.item(i);
    return XmlNode();
}

}  // namespace

void CDocumentationService::RequestPrinting(std::int32_t functionId)
{
    const wchar_t* const failed = L"Error requesting printing.";
    try {
        // Without the function list nothing says the function may be printed.
        if (!m_functions)
            throw CBaseException(CurrentLocation(), ErrorCode::NotSpecified,
                                 L"No function list to check the function against");
        // The check's result is not used, so only an exception from it keeps the print signal from
        // being sent. It must therefore stay ahead of SignalPrint.
        m_functions->CheckFunctionAvailable(functionId, true);
        if (m_frame) m_frame->SignalPrint(functionId, true);
    } catch (const CBaseException& error) {
        LogError(failed, error.GetText().length() ? std::wstring(error.GetText().str()) : std::wstring());
    } catch (...) {
        LogError(failed, L"");
    }
}

void CDocumentationService::SetViewServices(CDTMBase* dtm, CFunctionManagerImpl* functions,
                                            ICommunication* communication)
{
    // Each of the three may be null. Without the function list a view documentation stays without
    // variables and printing is not requested; without the DTM or the communication nothing is
    // read from the device.
    m_dtm = dtm;
    m_functions = functions;
    m_communication = communication;
}

bool CDocumentationService::IsOnlineKind(std::int32_t kind)
{
    // These kinds take their values from the online store and may read the device; all others
    // print the offline store and send no reads.
    return kind == 0 || kind == 2 || kind == 4 || kind == 12;
}

void CDocumentationService::BuildViewDocumentation(std::int32_t functionId, CDocumentation& document, bool online)
{
    // The document then keeps only what CreateDocument put into it.
    if (!m_uiService || !m_functions) return;
    const std::int32_t kind = m_viewKinds.at(functionId);
    // Starts as permission to read the device. AddViewDocumentation clears it after a failed read,
    // so it has to be set anew for each printout.
    m_onlinePrinting = online && IsOnlineKind(kind);
    // The online store holds the device's values only where a read brought them, whether this
    // printout reads or not.
    m_deviceValues = IsOnlineKind(kind);
    IVirtualMemory& store = *m_stores->GetVirtualMemory(IsOnlineKind(kind) ? kOnlineStore : kOfflineStore);
    // The layout is looked up by the ActiveX ProgID of the function's call together with the view
    // kind.
    const std::wstring progId =
        m_functions->FindActiveXProgId(m_functions->CreateFunctionCall(functionId, false, 0, 0)).str();
    const XmlDocument layout = GetXMLLoader()->LoadFromString(
        m_uiService->GetLayoutDescription(m_dtm ? m_dtm->GetUserInfo() : nullptr, progId, kind).c_str(), false,
        GetNullNamespaceManager());
    // A printout shows the device as it is now: what earlier work recorded as read may have
    // changed in the device since, so the reads of this printout start afresh.
    if (m_onlinePrinting && m_communication) {
        // Done once, ahead of the first view, so that the reads recorded from here on are shared
        // by all views of this printout.
        if (ICommunicationOptimizer* optimizer = m_communication->GetOptimizer()) optimizer->Reset();
    }
    // The frame shows that the printout is being prepared: the device reads may take a while.
    std::unique_ptr<CProgressTicker> ticker(CreateProgressTicker());
    // Stays false without a frame or when a start step fails; StopProgress is then left out, while
    // Terminate is called in every case.
    const bool ticking = m_frame && ticker->Initialize(m_frame, nullptr, true) &&
                         ticker->RunProgress(kPrintoutProgressInterval, kPrintoutProgressStep,
                                             GetLanguageText(L"DOCUMENTATION_PREPARE_DOCUMENTATION_PROGRESS_TITLE"));
    try {
        // Takes only the entries directly below the navigation area. Nested ones are reached by
        // recursion, and selecting them here too would print them twice.
        XmlNodeList entries = layout.selectNodes(L"//NavigationArea/Entry");
        for (long i = 0; i < entries.length(); ++i)
            AddViewDocumentation(layout, entries.item(i), document, store, kind, progId);
    } catch (...) {
        // The ticker is shut down before the exception goes on to GetDocumentation, which logs it
        // and signals the frame.
        if (ticking) ticker->StopProgress(true);
        ticker->Terminate();
        throw;
    }
    if (ticking) ticker->StopProgress(true);
    ticker->Terminate();
}

void CDocumentationService::AddViewDocumentation(const XmlDocument& layout, const XmlNode& entry,
                                                 CDocumentation& document, IVirtualMemory& store, std::int32_t kind,
                                                 const std::wstring& progId)
{
    const std::wstring label = AttributeOr(entry, L"label", L"");
    const std::wstring viewId = AttributeOr(entry, L"assignedApplicationViewId", L"0");
    // Opened before the view and the child entries are handled, so nested entries become nested
    // lists. The matching PopVariableList comes after the last child.
    document.PushVariableList(label.c_str());
    const auto menuId = static_cast<std::int32_t>(CConversions::to_unsigned_long(viewId.c_str(), 10));
    const XmlDocument viewLayout = GetXMLLoader()->LoadFromString(
        m_uiService->GetViewLayoutDescription(m_dtm ? m_dtm->GetUserInfo() : nullptr, progId, kind, menuId).c_str(),
        false, GetNullNamespaceManager());
    // The view's own layout is asked first; the main layout serves when it does not hold the view.
    XmlNode view = FindView(viewLayout, L"//ApplicationArea/GenericView", viewId);
    if (!view) view = FindView(layout, L"//GenericView", viewId);
    if (view) {
        std::vector<std::int32_t> ids;
        // Only the tags of the view's direct children count, in layout order, which becomes the
        // order of the printed variables.
        XmlNodeList tags = view.selectNodes(L"./*/@tag");
        for (long i = 0; i < tags.length(); ++i) {
            // Converting tag by tag inside the loop lets one that is no number drop out without
            // losing the rest.
            try {
                ids.push_back(
                    static_cast<std::int32_t>(CConversions::to_unsigned_long(tags.item(i).text().c_str(), 10)));
            } catch (...) {
                // A method button or an image: not a parameter.
            }
        }
        CDTMStateMachine* machine = m_dtm ? m_dtm->GetStateMachine() : nullptr;
        // The result goes back into the flag, so after one failed read neither the remaining views
        // nor the child entries try again. Their parameters are still printed, and IsNotRead marks
        // those without a value from the device.
        if (machine && machine->IsCommunicationSet() && m_onlinePrinting)
            m_onlinePrinting = UploadParametersForOnlinePrinting(ids, store);
        // Has to follow the upload, as it prints what the store holds at that moment.
        for (const std::int32_t id : ids) InsertDocumentVariable(document, store, id);
    }
    XmlNodeList children = entry.selectNodes(L"./Entry");
    for (long i = 0; i < children.length(); ++i)
        AddViewDocumentation(layout, children.item(i), document, store, kind, progId);
    document.PopVariableList();
}

bool CDocumentationService::UploadParametersForOnlinePrinting(const std::vector<std::int32_t>& ids,
                                                              IVirtualMemory& store)
{
    try {
        ICommunicationOptimizer* optimizer = m_communication ? m_communication->GetOptimizer() : nullptr;
        std::vector<std::int32_t> toRead;
        for (const std::int32_t id : ids) {
            // IsReadNeeded records everything the read command carries. If one command carries 10
            // and 11, asking for 10 gives true and asking for 11 then gives false, so the command
            // is sent once. Without an optimizer every id is read.
            if (optimizer && !optimizer->IsReadNeeded(id)) continue;
            // Recorded as read as soon as it is chosen: a later view of this printout that shows
            // it again does not send its command again.
            if (optimizer) optimizer->SetPrimitiveParameterRead(id);
            toRead.push_back(id);
        }
        // The first read that throws ends the loop, and the ids after it are not read.
        for (const std::int32_t id : toRead) ReadParameterForPrinting(store, id);
        return true;
    } catch (...) {
        // The failure is logged and signalled here and comes back as false, so the printout goes
        // on with the values at hand.
        const CBaseException error =
            ConvertCurrentException(FixedLocation(L"CDocumentationService::UploadParametersForOnlinePrinting"));
        RuntimeLog(LOG_LEVEL_ERROR, _bstr_t(), error.GetLocation(), error.GetDescription(), error.GetText());
        if (m_frame) m_frame->SignalError(GetLanguageText(L"ERROR_UPLOAD_PRINT"));
        return false;
    }
}

void CDocumentationService::ReadParameterForPrinting(IVirtualMemory& store, std::int32_t parameterId)
{
    if (!m_communication || !store.ExistsParameter(parameterId)) return;
    CParameterBase* parameter = store.GetParameter(parameterId);
    // Only primitive parameters meant to be read from the device are sent; the rest count as done,
    // not as failures.
    if (!parameter || parameter->GetKind() != EPrimitive || !parameter->GetReadFromDevice()) return;
    // Exceptions are left to UploadParametersForOnlinePrinting, which then stops the reads.
    m_communication->ReadParameter(parameterId);
}
