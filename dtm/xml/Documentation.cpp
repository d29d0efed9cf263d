/*
 * Builds the documentation XML in memory by loading a fixed template and inserting elements at a
 * cursor made of the current list and the current variable. CreateDocument comes first;
 * PushVariableList and PopVariableList then move the list, and AddDocumentVariable sets the
 * variable that SetStatusFlag, AddUnit and AddRange work on. A change of list clears the variable,
 * so the next detail needs a new variable first.
 */
#include "dtm/xml/Documentation.h"

#include <utility>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "dtm/xml/XmlBuilder.h"

namespace {

// Has to equal the template's default xmlns, so that lists and variables made later share the
// namespace of the elements already there.
constexpr const wchar_t* kDocumentationNamespace = L"x-schema:DTMDocumentationSchema.xml";

constexpr const wchar_t* kTemplate =
    L"<?xml version='1.0'?>\t\t"
    L"<FDT xmlns='x-schema:DTMDocumentationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' title=''>\t\t"
    L"<fdt:VersionInformation name='' vendor='' version='' date=''/>\t\t"
    L"<DocumentVariables fdt:name=''>\t\t"
    L"</DocumentVariables>\t\t"
    L"</FDT>";

// Raised at the caller's location.
[[noreturn]] void ThrowNotInitialized(LocationLine where = {})
{
    throw CBaseException(where, ErrorCode::ClassNotInitialized, _bstr_t());
}

}  // namespace

void CDocumentation::CreateDocument(const _bstr_t& title, const _bstr_t& name, const _bstr_t& vendor,
                                    const _bstr_t& version, const _bstr_t& date, const _bstr_t& listName)
{
    // Works on a local document until the attributes are written, so an exception up to there
    // leaves the old document and cursor in place.
    XmlDocument document = GetXMLLoader()->LoadFromString(kTemplate, true, GetNullNamespaceManager());
    CXMLUtilities::SetAttributeValue(document, L"/FDT", L"title", title);
    const wchar_t* versionInformation = L"/FDT/fdt:VersionInformation";
    CXMLUtilities::SetAttributeValue(document, versionInformation, L"name", name);
    CXMLUtilities::SetAttributeValue(document, versionInformation, L"vendor", vendor);
    CXMLUtilities::SetAttributeValue(document, versionInformation, L"version", version);
    CXMLUtilities::SetAttributeValue(document, versionInformation, L"date", date);
    CXMLUtilities::SetAttributeValue(document, L"/FDT/DocumentVariables", L"fdt:name", listName);

    m_document = document;
    m_currentList = m_document.selectSingleNode(L"//DocumentVariables");
    m_currentVariable = nullptr;
}

void CDocumentation::PushVariableList(const _bstr_t& name)
{
    if (!m_document) ThrowNotInitialized();
    XmlNode list = CreateListElement(L"DocumentVariables");
    CXMLUtilities::SetAttributeValue(list, L"", L"fdt:name", name);
    // The names given to InsertChildNodeInOrder are the siblings that stay ahead of the new node:
    // under FDT the version information, classification ids and earlier lists, inside a list only
    // its earlier lists.
    if (!m_currentList)
        InsertChildNodeInOrder(m_document.selectSingleNode(L"/FDT"), list,
                               {L"fdt:VersionInformation", L"fdt:ClassificationIds", L"DocumentVariables"});
    else
        InsertChildNodeInOrder(m_currentList, list, {L"DocumentVariables"});
    m_currentList = list;
    m_currentVariable = nullptr;
}

void CDocumentation::PopVariableList()
{
    if (m_currentList) {
        const XmlNode parent = m_currentList.parentNode();
        // With list B inside list A, a pop from B gives A; a pop from A finds FDT as the parent
        // and gives the document's first list, so a surplus pop still leaves a list current.
        if (parent && parent.nodeName() == L"DocumentVariables")
            m_currentList = parent;
        else
            m_currentList = m_document.selectSingleNode(L"//DocumentVariables");
    }
    m_currentVariable = nullptr;
}

void CDocumentation::AddDocumentVariable(const _bstr_t& name, const _bstr_t& display, LONG statusFlag)
{
    if (!m_currentList) ThrowNotInitialized();
    XmlNode variable = CreateListElement(L"DocumentVariable");
    CXMLUtilities::SetAttributeValue(variable, L"", L"fdt:name", name);
    CXMLUtilities::SetAttributeValue(variable, L"", L"fdt:display", display);
    InsertChildNodeInOrder(m_currentList, variable, {L"DocumentVariables", L"DocumentVariable"});
    // Has to be set before SetStatusFlag, which writes to the current variable.
    m_currentVariable = variable;
    SetStatusFlag(statusFlag);
}

void CDocumentation::SetStatusFlag(LONG statusFlag)
{
    // Checked before the zero test, so a missing variable is an error even when nothing would be
    // written.
    const XmlNode& variable = RequireCurrentVariable();
    if (statusFlag == 0) return;
    CXMLUtilities::SetAttributeValue(variable, L"", L"fdt:statusFlag", StatusFlagToString(statusFlag));
}

void CDocumentation::AddUnit(const _bstr_t& unit)
{
    const XmlNode& variable = RequireCurrentVariable();
    if (!unit) return;
    XmlNode unitElement = m_document.createElement(L"fdt:Unit");
    CXmlBuilder builder(m_document, unitElement);
    // No EndElement comes between these calls, so each element nests in the one before, and index
    // and name land on the EnumeratorEntry.
    builder.AddElement(L"fdt:EnumeratorVariable");
    builder.AddElement(L"fdt:Variable");
    builder.AddElement(L"fdt:EnumeratorEntry");
    builder.AddAttribute(L"index", L"1");
    builder.AddAttribute(L"name", unit);
    InsertChildNodeInOrder(variable, unitElement, {});
}

void CDocumentation::AddRange(const _bstr_t& lowerLimit, const _bstr_t& upperLimit)
{
    const XmlNode& variable = RequireCurrentVariable();
    if (!lowerLimit && !upperLimit) return;
    XmlNode ranges = m_document.createElement(L"fdt:Ranges");
    CXmlBuilder builder(m_document, ranges);
    builder.AddElement(L"fdt:Range");
    const std::pair<const wchar_t*, const _bstr_t&> limits[] = {{L"fdt:LowerRange", lowerLimit},
                                                                {L"fdt:UpperRange", upperLimit}};
    // Once either limit is given, both elements are written; the two EndElement calls step back
    // from NumberData and the limit element to fdt:Range, ready for the next limit.
    for (const auto& [element, limit] : limits) {
        builder.AddElement(element);
        builder.AddElement(L"fdt:NumberData");
        builder.AddAttribute(L"number", limit);
        builder.EndElement();
        builder.EndElement();
    }
    InsertChildNodeInOrder(variable, ranges, {L"fdt:Unit"});
}

_bstr_t CDocumentation::GetXML() const { return m_document ? _bstr_t(m_document.xml()) : _bstr_t(); }

XmlNode CDocumentation::CreateListElement(const wchar_t* name)
{
    // createNode takes a namespace, which createElement does not; an element without one would be
    // serialized with an empty xmlns under FDT.
    return m_document.createNode(NODE_ELEMENT, name, kDocumentationNamespace);
}

// Hands the caller's location on, so that the error names the calling method and not this helper.
// The result refers to the member itself and follows the cursor.
const XmlNode& CDocumentation::RequireCurrentVariable(LocationLine where) const
{
    if (!m_currentVariable) ThrowNotInitialized(where);
    return m_currentVariable;
}
