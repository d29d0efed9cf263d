/*
 * Keeps two things side by side, joined by the function id: the list document with one element per
 * function, and the map of entries that answer for its state and run it. Init only marks the list
 * as pending; functions added before its first use are queued, and Document() loads the list and
 * appends them. GetXML copies the entries' states into the elements, lets the DTM's hook act and
 * returns a translated copy. Function calls take the other direction: the id is read from the
 * call, checked against the statuses last written, and led to the entry or the DTM's callback.
 */
#include "dtm/functions/FunctionManagerImpl.h"

#include <map>
#include <mutex>

#include "dtm/functions/FunctionActiveX.h"
#include "dtm/functions/XmlDocumentHolder.h"
#include "dtm/interfaces/IDTMBaseCallback.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/Translator.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "dtm/xml/XmlBuilder.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/xml/Xml.h"

namespace {

// Error codes of the function list.

constexpr const wchar_t* kFunctionsNamespace = L"x-schema:DTMFunctionsSchema.xml";
// This namespace and the next are demanded of documents that come from the caller, before anything
// is read from them.
constexpr const wchar_t* kFunctionCallNamespace = L"x-schema:DTMFunctionCallSchema.xml";
constexpr const wchar_t* kOperationPhaseNamespace = L"x-schema:FDTOperationPhaseSchema.xml";

// The built-in list: no function yet, a group with the label key of the DTM's functions.
constexpr const wchar_t* kListTemplate =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' >\t"
    L"<Functions label='{dtmFunctions}' fdt:name='' help=''>\t"
    L"</Functions></FDT>";

// Both attributes are there but empty, so that BuildFunctionCall has only to set them; an
// application id is added as a child only when there is one.
constexpr const wchar_t* kCallTemplate =
    L"<?xml version='1.0'?>\t\t "
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' >\t\t "
    L"<FDTFunctionCall func:functionId='' ops:operationPhase='' />\t\t "
    L"</FDT>";

// The five flags of a new Status element, all clear.
constexpr const wchar_t* kStatusFlags[] = {L"toggle", L"checked", L"hidden", L"enabled", L"separator"};

// Ids are written and searched for through this same conversion, so that the text in the attribute
// and the text in the selection agree.
_bstr_t Number(LONG value) { return CConversions::to_string(value); }

// Selects the elements that stand for one function.
_bstr_t FunctionSelection(LONG functionId) { return L"//*[@functionId='" + Number(functionId) + L"']"; }

// Whether the document's element, or one of its declarations, names the namespace.
bool DeclaresNamespace(const XmlDocument& document, const _bstr_t& namespaceURI)
{
    // Only the root is looked at: a namespace declared further down does not count.
    const XmlNode root = document.documentElement();
    if (!root) return false;
    const std::wstring uri = namespaceURI.str();
    if (root.namespaceURI() == uri) return true;
    const XmlNamedNodeMap attributes = root.attributes();
    for (long i = 0; i < attributes.length(); ++i) {
        const XmlNode attribute = attributes.item(i);
        const std::wstring name = attribute.nodeName();
        // Both the default declaration and a prefixed one such as xmlns:ops count, whereas an
        // ordinary attribute that merely holds the same text does not.
        if ((name == L"xmlns" || name.starts_with(L"xmlns:")) && _variant_t(attribute.nodeValue()).str() == uri)
            return true;
    }
    return false;
}

// The loader knows the schemas that validated a document. A document that no schema validated
// (the frame gave no schemas, or the load does not validate) must at least declare the
// namespace; otherwise 526 with the namespace as detail, as the loader raises it.
void RequireNamespace(const XmlDocument& document, const _bstr_t& namespaceURI)
{
    // The shortcut is for documents without any known schema. As soon as one schema is known, the
    // loader decides, even if the root declares the namespace.
    if (document.namespaces().empty() && DeclaresNamespace(document, namespaceURI)) return;
    GetXMLLoader()->CheckNamespace(document, namespaceURI);
}

// Sets the attribute that the selection finds relative to the element, when there is one.
void SetExistingAttribute(const XmlNode& element, const _bstr_t& selection, const _bstr_t& value)
{
    // A missing attribute is not created, so elements of different kinds can be passed through the
    // same updates: a StandardFunction built here has no label and gets none.
    if (XmlNode attribute = element.selectSingleNode(selection)) attribute.setNodeValue(_variant_t(value));
}

// CheckFunctionAvailable compares these attributes with the text 1, so a change of this conversion
// must be made there too.
_bstr_t Flag(bool value) { return CConversions::to_string(value); }

}  // namespace

CFunctionManagerImpl::~CFunctionManagerImpl() = default;

void CFunctionManagerImpl::Init(IDTMStatus* status, IDTMNotification* baseExecutor, CUIManager* uiManager,
                                IDTMBaseCallback* dtmExecutor)
{
    m_status = status;
    m_baseExecutor = baseExecutor;
    m_uiManager = uiManager;
    m_dtmExecutor = dtmExecutor;
    // An empty document together with the pending mark means that the list is still to be loaded;
    // an empty document without the mark is what GetXML takes for a missing Init.
    m_document = XmlDocument();
    m_listPending = true;
    m_pendingElements.clear();
}

XmlDocument& CFunctionManagerImpl::Document()
{
    // Methods that read or change the list must come through here, or they would miss the queued
    // functions.
    if (!m_listPending) return m_document;
    m_document = GetXMLLoader()->LoadFromString(kListTemplate, false, GetNullNamespaceManager());
    // Cleared only after the load succeeded, so a failed load is tried again at the next use.
    // AppendFunctionElement works on m_document itself, as calling back into this method would
    // serve no purpose while the queue is being emptied.
    m_listPending = false;
    for (const FunctionElement& function : m_pendingElements) AppendFunctionElement(function);
    m_pendingElements.clear();
    return m_document;
}

// ---- adding functions

CFunctionBase* CFunctionManagerImpl::AddFunction(LONG functionId, const _bstr_t& label, LONG availabilityMode,
                                                 bool printable)
{
    // The element, or its place in the queue, comes before the entry, and RegisterEntry takes it
    // back if the id is refused.
    XmlNode element = WriteFunctionElement(ElementKind::Plain, functionId, printable, 0);
    CFunctionBase* entry = RegisterEntry(std::make_unique<CFunctionBase>(functionId), element, availabilityMode);
    // The element was written with an empty label; UpdateFunctionStatus copies this one into it.
    entry->SetLabel(label);
    return entry;
}

CFunctionActiveX* CFunctionManagerImpl::AddUIFunction(LONG functionId, const _bstr_t& label, const _bstr_t& progId,
                                                      LONG availabilityMode, bool printable)
{
    XmlNode element = WriteFunctionElement(ElementKind::UserInterface, functionId, printable, 0);
    CFunctionActiveX* entry = RegisterEntry(std::make_unique<CFunctionActiveX>(functionId, progId, m_uiManager),
                                            element, availabilityMode);
    entry->SetLabel(label);
    return entry;
}

CFunctionActiveX* CFunctionManagerImpl::AddStandardFunction(LONG functionId, LONG applicationId,
                                                            const _bstr_t& progId, LONG availabilityMode,
                                                            bool printable)
{
    XmlNode element = WriteFunctionElement(ElementKind::Standard, functionId, printable, applicationId);
    // No label is set, so HasLabel stays false and UpdateFunctionStatus leaves the label alone.
    return RegisterEntry(std::make_unique<CFunctionActiveX>(functionId, progId, m_uiManager), element,
                         availabilityMode);
}

XmlNode CFunctionManagerImpl::WriteFunctionElement(ElementKind kind, LONG functionId, bool printable,
                                                   LONG applicationId)
{
    const FunctionElement function{kind, functionId, printable, applicationId};
    // With the list loaded the element is appended at once. Otherwise the null node returned below
    // tells RegisterEntry that the element is the last one in the queue.
    if (!m_listPending) return AppendFunctionElement(function);
    m_pendingElements.push_back(function);
    return XmlNode();
}

// A function's element is alike in every DTM that offers the function: it is written once per
// process into a list of its own and copied from there. Copies are made under the lock, as no
// other thread may read the kept lists while one is written.
XmlNode CFunctionManagerImpl::AppendFunctionElement(const FunctionElement& function)
{
    XmlNode parent = m_document.selectSingleNode(L"//Functions");  // no list: E_POINTER
    if (!parent) throw _com_error(E_POINTER);
    static auto& lock = quillon::ProcessLifetime<std::mutex>("the kept lists must not outlive the XML layer");
    static auto& written = quillon::ProcessLifetime<std::map<FunctionElement, std::pair<XmlDocument, XmlNode>>>(
        "the kept lists must not outlive the XML layer");
    std::lock_guard<std::mutex> guard(lock);
    // The whole description is the key, so the same id with another kind, printable flag or
    // application id gets an element of its own. Label and ProgID are not part of it, because
    // neither is written into the element here.
    auto found = written.find(function);
    if (found == written.end()) {
        XmlDocument list = GetXMLLoader()->LoadFromString(kListTemplate, false, GetNullNamespaceManager());
        XmlNode element = BuildFunctionElement(list, function);
        found = written.emplace(function, std::make_pair(list, element)).first;
    }
    // A deep copy, so that Status and the application id come along and the kept element stays
    // untouched when this DTM's statuses are written.
    return parent.appendChild(found->second.second.cloneNode(true));
}

XmlNode CFunctionManagerImpl::BuildFunctionElement(XmlDocument& list, const FunctionElement& function)
{
    const auto [kind, functionId, printable, applicationId] = function;
    const XmlNode parent = list.selectSingleNode(L"//Functions");
    if (!parent) throw _com_error(E_POINTER);
    CXmlBuilder builder(list, parent);
    builder.AddElementNS(kind == ElementKind::Standard ? L"StandardFunction" : L"Function", kFunctionsNamespace);
    const XmlNode element = builder.GetCurrentElement();
    // The id serves as the name until an entry with a name replaces it: function 12 is written
    // with fdt:name 12, and a CFunctionBase, which has no name, leaves it so.
    builder.AddAttribute(L"fdt:name", Number(functionId));
    builder.AddAttribute(L"help", L"");
    // A standard function has its own attribute for printing and carries neither label nor hasGUI.
    // CheckFunctionAvailable therefore looks for both printing attributes.
    if (kind == ElementKind::Standard) {
        builder.AddAttribute(L"printableStandardFunction", Flag(printable));
    } else {
        builder.AddAttribute(L"printable", Flag(printable));
        builder.AddAttribute(L"label", L"");
        builder.AddAttribute(L"hasGUI", Flag(kind == ElementKind::UserInterface));
        if (kind == ElementKind::UserInterface) builder.AddAttribute(L"resizable", L"1");
    }
    builder.AddAttribute(L"functionId", Number(functionId));
    builder.AddElementNS(L"Status", kFunctionsNamespace);
    // With enabled at 0, a new function is refused by CheckFunctionAvailable until
    // UpdateFunctionStatus has run once.
    for (const wchar_t* flag : kStatusFlags) builder.AddAttribute(flag, L"0");
    // Closes Status first, so that the application id becomes its sibling under the function and
    // not its child.
    builder.EndElement();
    if (kind == ElementKind::Standard) {
        builder.AddElement(L"appId:ApplicationId");
        builder.AddAttribute(L"applicationId", ApplicationIdToString(applicationId));
        builder.EndElement();
    }
    builder.EndElement();
    return element;
}

template <class Entry>
Entry* CFunctionManagerImpl::RegisterEntry(std::unique_ptr<Entry> entry, XmlNode element, LONG availabilityMode)
{
    // The smart pointer still owns the entry during the call, so an entry that is refused is
    // deleted when the exception leaves.
    try {
        RegisterFunction(entry.get());
    } catch (...) {
        // The list keeps no element without its entry.
        if (element)
            CXMLUtilities::RemoveXMLElement(element);
        else if (!m_pendingElements.empty())
            m_pendingElements.pop_back();
        throw;
    }
    // The map owns the entry from here on. Nothing that can throw may stand between the
    // registration and this release, or the entry would be deleted twice.
    Entry* registered = entry.release();
    registered->SetAvailabilityMode(availabilityMode);
    return registered;
}

void CFunctionManagerImpl::RegisterFunction(IFunction* function)
{
    if (!function) throw CBaseException(CurrentLocation(), ErrorCode::InvalidArgument, _bstr_t());
    const LONG functionId = function->GetId();
    // Tested before the map takes the pointer, since a refused entry must stay with the caller.
    if (m_functions.contains(functionId)) throw CBaseException(CurrentLocation(), ErrorCode::InvalidKey, _bstr_t());
    // The status holder is passed on as it is now, so Init has to come before the first
    // registration; a later Init does not reach entries already in the map.
    if (auto* base = dynamic_cast<CFunctionBase*>(function)) base->SetDTMStatus(m_status);
    m_functions.emplace(functionId, function);
}

void CFunctionManagerImpl::SetDefaultFunctionId(LONG functionId)
{
    // Needs the document itself, so this call ends the pending state and loads the list.
    CXMLUtilities::SetAttributeValue(Document(), L"//FDT", L"defaultFunctionId", Number(functionId));
}

// ---- the list for the frame

_bstr_t CFunctionManagerImpl::GetXML(const _bstr_t& operationState)
{
    if (!m_document && !m_listPending)
        throw CBaseException(FixedLocation(L"CFunctionManagerImpl::GetXML"), ErrorCode::ClassNotInitialized, _bstr_t());
    try {
        const LONG phase = GetOperationPhase(operationState);
        // The order matters: the hook below finds the statuses of this phase, and what it changes
        // in the list is still in the text returned after it.
        UpdateFunctionStatus(phase);
        if (m_dtmExecutor) {
            IUnknown* list = nullptr;  // the hook releases the reference it is given
            // If the holder cannot be created, the hook is left out and the frame still gets its
            // list.
            if (SUCCEEDED(CXmlDocumentHolder::CreateInstance(IUnknown::iid, reinterpret_cast<void**>(&list), Document())))
                m_dtmExecutor->Callback_UpdateFunctions(list, phase);
        }
        return TranslatedText();
    } catch (...) {
        throw ConvertCurrentException(FixedLocation(L"CFunctionManagerImpl::GetXML"));
    }
}

LONG CFunctionManagerImpl::GetOperationPhase(const _bstr_t& operationState)
{
    try {
        const XmlDocument state = GetXMLLoader()->LoadFromString(operationState, false, GetFdtCommonNamespaceManager());
        RequireNamespace(state, kOperationPhaseNamespace);
        return StringToOperationPhase(CXMLUtilities::GetNodeValue(state, L"//@operationPhase", false));
    } catch (...) {
        throw ConvertCurrentException(CurrentLocation());
    }
}

void CFunctionManagerImpl::UpdateFunctionStatus(LONG operationPhase)
{
    // The entries lead, not the elements: an element of a loaded template without an entry keeps
    // the statuses it came with. Several elements with the same id are all updated.
    for (const auto& [functionId, function] : m_functions) {
        for (const XmlNode& element : Document().selectNodes(FunctionSelection(functionId))) {
            SetExistingAttribute(element, L"Status/@enabled", Flag(function->IsEnabled(operationPhase)));
            SetExistingAttribute(element, L"Status/@visible", Flag(function->IsVisible(operationPhase)));
            SetExistingAttribute(element, L"Status/@checked", Flag(function->IsChecked(operationPhase)));
            if (function->HasLabel()) SetExistingAttribute(element, L"./@label", function->GetLabel());
            if (function->HasName()) SetExistingAttribute(element, L"./@fdt:name", function->GetName());
        }
    }
}

_bstr_t CFunctionManagerImpl::TranslatedText()
{
    // Translation works on a copy made through the text, so the list keeps keys such as
    // {dtmFunctions} and the next GetXML can translate them into another language.
    XmlDocument copy = GetXMLLoader()->LoadFromString(_bstr_t(Document().xml()), false, GetNullNamespaceManager());
    CTranslator().TranslateAttributeValues(copy);
    return _bstr_t(copy.xml());
}

// ---- templates

void CFunctionManagerImpl::LoadTemplate(const _bstr_t& functionList) { LoadList(functionList, false); }

void CFunctionManagerImpl::LoadTemplateFromFile(const _bstr_t& path) { LoadList(path, true); }

void CFunctionManagerImpl::LoadList(const _bstr_t& source, bool fromFile, LocationLine where)
{
    try {
        CXMLLoader* loader = GetXMLLoader();
        // Assigned only when the load succeeds; a failed one leaves the former list and the queue
        // as they were.
        m_document = fromFile ? loader->LoadFromFile(source, false, GetFdtCommonNamespaceManager())
                              : loader->LoadFromString(source, false, GetFdtCommonNamespaceManager());
        // Without this, the next Document() would replace the loaded list by the built-in one.
        // Queued elements are dropped with the former list, but their entries stay registered and
        // serve the template's elements with the same ids.
        m_listPending = false;
        m_pendingElements.clear();
        Translate();
    } catch (...) {
        throw ConvertCurrentException(where);
    }
}

void CFunctionManagerImpl::Translate()
{
    try {
        // Translates the list in place, unlike TranslatedText: the keys are gone afterwards, and
        // these texts stay in the language of the load.
        CTranslator().TranslateAttributeValues(m_document);
    } catch (...) {
        throw ConvertCurrentException(CurrentLocation());
    }
}

// ---- function calls

void CFunctionManagerImpl::CheckFunctionAvailable(LONG functionId, bool forPrinting)
{
    bool available = false;
    try {
        if (const XmlNode element = Document().selectSingleNode(FunctionSelection(functionId))) {
            // Printing does not look at the enabled status, so a disabled function passes here if
            // it is printable.
            if (forPrinting) {
                available = CXMLUtilities::GetNodeValue(element, L"./@printable", false) == _bstr_t(L"1") ||
                            CXMLUtilities::GetNodeValue(element, L"./@printableStandardFunction", false) ==
                                _bstr_t(L"1");
            } else {
                available = CXMLUtilities::GetNodeValue(element, L"./Status/@enabled", false) == _bstr_t(L"1");
            }
        }
    } catch (...) {
        // An error while reading is only logged and counts as not available, so the caller sees
        // the one error raised below.
        LogCaughtException(LOG_LEVEL_ERROR);
    }
    if (!available)
        throw CBaseException(FixedLocation(L"CFunctionManagerImpl::CheckFunctionAvailable"),
                             ErrorCode::FunctionNotFound, Number(functionId));
}

void CFunctionManagerImpl::ExecuteFunction(const _bstr_t& invokeId, const _bstr_t& call)
{
    // A call without a function id gives 0, which the next check refuses unless the list has an
    // enabled function 0.
    const LONG functionId = GetFunctionId(call);
    CheckFunctionAvailable(functionId, false);
    IFunction* function = FindFunction(functionId);
    // Has to precede the command test, because CFunctionActiveX is a command as well and would
    // otherwise be executed. The entry may be null, for an element that only a template brought;
    // both casts then give null and the DTM's callback gets the call.
    if (dynamic_cast<IFunctionActiveXInfo*>(function))
        throw CBaseException(CurrentLocation(), ErrorCode::FunctionNotFound,
                             Number(functionId) + L" (is user interface!)");
    if (auto* command = dynamic_cast<IFunctionCommand*>(function)) {
        // The command receives the executor and reports the end itself, so nothing is signalled
        // here.
        command->Execute(invokeId, m_baseExecutor);
        return;
    }
    bool result = false;
    bool signalLater = false;
    CBaseException kept;
    if (m_dtmExecutor) {
        try {
            _bstr_t resultText;
            result = m_dtmExecutor->Callback_ExecuteFunction(functionId, invokeId, resultText, signalLater);
        } catch (...) {
            // Held back so that the frame first hears that the call has ended, with a false
            // result; the exception follows after the signal.
            kept = ConvertCurrentException(CurrentLocation());
            result = false;
        }
    }
    // A callback that set signalLater reports the end itself. In the other cases it is reported
    // here, as false when there is no callback to run the function.
    if (!signalLater && m_baseExecutor) m_baseExecutor->SignalFunctionFinished(invokeId, result);
    if (kept.HasError()) throw kept;
}

LONG CFunctionManagerImpl::GetFunctionId(const _bstr_t& call)
{
    try {
        const XmlDocument document = GetXMLLoader()->LoadFromString(call, true, GetFdtCommonNamespaceManager());
        RequireNamespace(document, kFunctionCallNamespace);
        const XmlNode functionId = document.selectSingleNode(L"//@func:functionId");
        if (!functionId) return 0;
        _variant_t value = functionId.nodeTypedValue();
        // The value may arrive as text: 12 as a string becomes the number 12, and text that is no
        // number raises.
        value.ChangeType(VT_I4);
        return value.lVal;
    } catch (...) {
        throw ConvertCurrentException(CurrentLocation());
    }
}

IFunction* CFunctionManagerImpl::FindFunction(LONG functionId)
{
    const auto found = m_functions.find(functionId);
    return found == m_functions.end() ? nullptr : found->second.get();
}

IFunction* CFunctionManagerImpl::FindFunction(const _bstr_t& call) { return FindFunction(GetFunctionId(call)); }

_bstr_t CFunctionManagerImpl::FindActiveXProgId(const _bstr_t& call)
{
    // The cast gives null both for an unknown id and for an entry without a control, so the two
    // share one error.
    auto* userInterface = dynamic_cast<IFunctionActiveXInfo*>(FindFunction(call));
    if (!userInterface) throw CBaseException(CurrentLocation(), ErrorCode::FunctionNotFound, call);
    return userInterface->GetProgId();
}

_bstr_t CFunctionManagerImpl::FindActiveXClassId(const _bstr_t& call)
{
    const _bstr_t progId = FindActiveXProgId(call);
    CLSID classId{};
    if (FAILED(CLSIDFromProgID(progId, &classId)))
        throw CBaseException(CurrentLocation(), ErrorCode::InvalidProgId, progId);
    return _bstr_t(GuidToRegistryString(classId));
}

_bstr_t CFunctionManagerImpl::CreateFunctionCall(LONG functionId, bool check, LONG operationPhase,
                                                 LONG applicationId)
{
    // The check uses the statuses last written to the list. The operationPhase given here only
    // goes into the call and does not refresh them.
    if (check) CheckFunctionAvailable(functionId, false);
    return BuildFunctionCall(functionId, operationPhase, applicationId);
}

_bstr_t CFunctionManagerImpl::CreatePrintFunctionCall(LONG functionId, bool check, LONG operationPhase,
                                                      LONG applicationId)
{
    if (check) CheckFunctionAvailable(functionId, true);
    return BuildFunctionCall(functionId, operationPhase, applicationId);
}

_bstr_t CFunctionManagerImpl::BuildFunctionCall(LONG functionId, LONG operationPhase, LONG applicationId)
{
    XmlDocument document = GetXMLLoader()->LoadFromString(kCallTemplate, false, GetNullNamespaceManager());
    XmlNode call = document.selectSingleNode(L"//FDTFunctionCall");
    call.setAttribute(L"func:functionId", _variant_t(Number(functionId)));
    call.setAttribute(L"ops:operationPhase", _variant_t(OperationPhaseToString(operationPhase)));
    // 0 stands for no application id: function 12 with 0 gives a call element with functionId 12
    // and no child.
    if (applicationId != 0) {
        XmlNode application = document.createElement(L"appId:ApplicationId");
        application.setAttribute(L"applicationId", _variant_t(ApplicationIdToString(applicationId)));
        InsertChildNode(call, application, false, true);
    }
    return _bstr_t(document.xml());
}
