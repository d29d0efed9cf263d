/*
 * Holds a DTM information document as a DOM tree, edits and reads it by path, and decides whether
 * an offered device type matches one it lists. A load replaces the tree and then translates its
 * attribute keys; the readers and writers select their nodes in that tree, so a load has to come
 * first. Device types go in as copies but come out attached, sharing the tree's own nodes. Both
 * list searches take the count and attach one entry after the other. The optional status decides
 * whether release and build take part.
 */
#include "dtm/xml/DTMInformationDocumentImpl.h"

#include <string>

#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/Translator.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/XmlNodeList.h"

namespace {

_bstr_t Number(ULONG value) { return CConversions::to_string(static_cast<unsigned long>(value)); }

ULONG ReadNumber(const XmlNode& document, const wchar_t* xpath)
{
    // Parsed in base 10, the form in which Number writes the same attributes.
    return CConversions::to_unsigned_long(CXMLUtilities::GetNodeValue(document, xpath, false), 10);
}

}  // namespace

CDTMInformationDocument* CreateDTMInformationDocument() { return new CDTMInformationDocumentImpl(); }

bool IsDeviceTypeSupported(CDTMInformationDocument& document, CDeviceType& offered)
{
    // Read before the loop: an offered device type that holds no element raises 528 here, even
    // when the document lists nothing.
    const _bstr_t name = offered.GetVerInfo_Name();
    const LONG count = document.GetDeviceTypeCount();
    for (LONG index = 0; index < count; ++index) {
        CDeviceType listed;
        // The count covers device types anywhere in the document, while GetDeviceType finds only
        // those directly below DtmDeviceTypes. An index can therefore be in range and still give
        // nothing, and such an index is passed over.
        if (document.GetDeviceType(index, listed) && listed.GetVerInfo_Name() == name) return true;
    }
    return false;
}

// A missing status gives false, so release and build are then neither written nor read.
bool CDTMInformationDocumentImpl::IsFdt121() const { return m_status && m_status->GetFdtVersion() >= 1; }

void CDTMInformationDocumentImpl::Translate()
{
    RunWithLocation([&] { CTranslator().TranslateAttributeValues(m_document); });
}

void CDTMInformationDocumentImpl::SetFdtVersion(ULONG major, ULONG minor, ULONG release, ULONG build)
{
    RunWithLocation([&] {
        CXMLUtilities::SetAttributeValue(m_document, L"//FDTVersion", L"major", Number(major));
        CXMLUtilities::SetAttributeValue(m_document, L"//FDTVersion", L"minor", Number(minor));
        // Leaves only the lambda. Release and build that the loaded text already carries stay in
        // the document untouched.
        if (!IsFdt121()) return;
        CXMLUtilities::SetAttributeValue(m_document, L"//FDTVersion", L"release", Number(release));
        CXMLUtilities::SetAttributeValue(m_document, L"//FDTVersion", L"build", Number(build));
    });
}

void CDTMInformationDocumentImpl::GetFdtVersion(ULONG& major, ULONG& minor, ULONG& release, ULONG& build)
{
    RunWithLocation([&] {
        // The results are stored one by one, so a failure part way leaves the earlier ones
        // overwritten and the later ones as the caller passed them.
        major = ReadNumber(m_document, L"//FDTVersion/@major");
        minor = ReadNumber(m_document, L"//FDTVersion/@minor");
        release = IsFdt121() ? ReadNumber(m_document, L"//FDTVersion/@release") : 0;
        build = IsFdt121() ? ReadNumber(m_document, L"//FDTVersion/@build") : 0;
    });
}

void CDTMInformationDocumentImpl::SetVersionInformation(const _bstr_t& name, const _bstr_t& vendor,
                                                        const _bstr_t& version, const _bstr_t& date)
{
    RunWithLocation([&] {
        const wchar_t* information = L"//DtmInfo/fdt:VersionInformation";
        CXMLUtilities::SetAttributeValue(m_document, information, L"name", name);
        CXMLUtilities::SetAttributeValue(m_document, information, L"vendor", vendor);
        CXMLUtilities::SetAttributeValue(m_document, information, L"version", version);
        CXMLUtilities::SetAttributeValue(m_document, information, L"date", date);
    });
}

void CDTMInformationDocumentImpl::AddSchemaPath(const _bstr_t& busCategory, const _bstr_t& path)
{
    RunWithLocation([&] {
        // New elements take the root's namespace. With an empty one they would count as different
        // names from their unprefixed neighbours and be written out with an xmlns='' of their own.
        const std::wstring documentNamespace = m_document.documentElement().namespaceURI();
        XmlNode paths = m_document.selectSingleNode(L"//DtmSchemaPaths");
        if (!paths) {
            if (const XmlNode information = m_document.selectSingleNode(L"//DtmInfo"))
                InsertChildNodeInOrder(information,
                                       m_document.createNode(NODE_ELEMENT, L"DtmSchemaPaths", documentNamespace),
                                       {L"FDTVersion", L"fdt:VersionInformation"});
            // Selected again instead of keeping the created node, so that one test covers both
            // cases: DtmInfo was missing and nothing was inserted, or the insertion did not lead
            // to a selectable element.
            paths = m_document.selectSingleNode(L"//DtmSchemaPaths");
            if (!paths) throw CBaseException(CurrentLocation(), ErrorCode::InvalidXml, _bstr_t());
        }
        const XmlNode entry = m_document.createNode(NODE_ELEMENT, L"DtmSchemaPath", documentNamespace);
        CXMLUtilities::SetAttributeValue(entry, L".", L"fdt:busCategory", busCategory);
        CXMLUtilities::SetAttributeValue(entry, L".", L"fdt:path", path);
        // The last argument puts the entry first. Adding path A and then path B lists B before A.
        InsertChildNode(paths, entry, false, true);
    });
}

void CDTMInformationDocumentImpl::AddDeviceType(CDeviceType* deviceType)
{
    RunWithLocation([&] {
        if (deviceType)
            CXMLUtilities::InsertChildNode(m_document, L"//DtmDeviceTypes", deviceType->GetNode(), false, false);
    });
}

_bstr_t CDTMInformationDocumentImpl::GetXML()
{
    // Checked outside RunWithLocation, so the error carries this function's line directly.
    if (!m_document) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, _bstr_t());
    return m_document.xml();
}

void CDTMInformationDocumentImpl::Load(const _bstr_t& source, bool fromFile, LocationLine where)
{
    RunWithLocation(where, [&] {
        // Dropped before the load, so that a failing loader cannot leave the previous document in
        // place and have it taken for the new one.
        m_document = nullptr;
        m_document = LoadDocument(source, fromFile, false, GetFdtCommonNamespaceManager());
        // Has to follow the assignment, because Translate works on m_document and not on a text or
        // a node passed to it.
        Translate();
    });
}

void CDTMInformationDocumentImpl::LoadTemplate(const _bstr_t& xml) { Load(xml, false); }

void CDTMInformationDocumentImpl::LoadTemplateFromFile(const _bstr_t& path) { Load(path, true); }

LONG CDTMInformationDocumentImpl::GetDeviceTypeCount()
{
    return RunWithLocation([&] { return static_cast<LONG>(m_document.selectNodes(L"//fdt:DtmDeviceType").length()); });
}

bool CDTMInformationDocumentImpl::GetDeviceType(LONG index, CDeviceType& target)
{
    return RunWithLocation([&] {
        // With three device types counted, indexes 0 to 2 pass and 3 is refused. This only limits
        // the range; the selection below may still find no element.
        if (index < 0 || index >= GetDeviceTypeCount()) return false;
        const std::wstring xpath = L"//DtmDeviceTypes/fdt:DtmDeviceType[" + std::to_wstring(index) + L"]";
        const XmlNode element = m_document.selectSingleNode(xpath.c_str());
        if (!element) return false;
        // The target gets the element itself and this object's status, not a copy. Writing through
        // the target edits this document, and replacing the document by a load leaves the target
        // on the old tree.
        target.Attach(m_document, element, m_status);
        return true;
    });
}

bool CDTMInformationDocumentImpl::ContainsDeviceType(CDeviceType* deviceType)
{
    if (!deviceType) return false;
    const LONG count = GetDeviceTypeCount();
    for (LONG index = 0; index < count; ++index) {
        // A fresh object for each entry, so nothing of the previous entry is carried into the next
        // comparison.
        CDeviceType listed;
        if (!GetDeviceType(index, listed)) continue;
        // Both have to agree: the same dtmDevTypeID under another name does not count as
        // contained. IsDeviceTypeSupported is looser and compares the name alone.
        if (listed.GetDtmDevTypeID() == deviceType->GetDtmDevTypeID() &&
            listed.GetVerInfo_Name() == deviceType->GetVerInfo_Name())
            return true;
    }
    return false;
}
