/*
 * Wraps one fdt:DtmDeviceType element, either parsed from a text or attached inside another
 * document, and offers typed reading and writing of its attributes and child lists. All members
 * work on the shared pair of document and element: the element is the root of every search, the
 * document creates new nodes, and a change raises the dirty flag. Until a read or an attach has
 * supplied an element, nearly every operation raises 528. Some readers and setters only log their
 * other failures and give an empty or unchanged result, while the rest pass them on. New children
 * are placed by one table of schema order.
 */
#include "dtm/xml/DeviceType.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/runtime/text/XMLComparer.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/XmlNamedNodeMap.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// Compared as text by the two shortcuts below and given to each element created here, so it has to
// equal the URI that the documents declare for the prefix "fdt".
constexpr const wchar_t* kFdtNamespace = L"x-schema:FDTDataTypesSchema.xml";

// The children of fdt:DtmDeviceType that the writers create, in the order of the schema. A new
// child goes after every child named before it in this list.
constexpr const wchar_t* kSchemaOrder[] = {
    L"fdt:VersionInformation", L"fdt:SupportedLanguages", L"fdt:BusCategories",      L"fdt:DeviceIcon",
    L"fdt:DtmDocuments",       L"fdt:DeviceBitmap",       L"fdt:ClassificationIds", L"fdt:DataSetFormats"};

// Declares the namespaces for the text between head and tail, where ProtocolsDocument places the
// serialised categories.
constexpr const wchar_t* kProtocolsHead =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>";
constexpr const wchar_t* kProtocolsTail = L"</fdt:BusCategories></FDT>";

// The first fdt:DtmDeviceType at any depth. A frame mostly gives the element alone: a document
// element written so is the first in document order, and needs no search of the document.
XmlNode FirstDeviceType(const XmlDocument& document)
{
    XmlNode root = document.documentElement();
    // Prefix and namespace both have to fit. A root written with another prefix is left to the
    // selection.
    if (root && root.nodeName() == L"fdt:DtmDeviceType" && root.namespaceURI() == kFdtNamespace) return root;
    return document.selectSingleNode(L"//fdt:DtmDeviceType");
}

// The longest localized date text.
constexpr std::size_t kMaxDateLength = 255;

std::vector<XmlNode> Select(const XmlNode& context, const _bstr_t& xpath)
{
    // The nodes are copied out of the list, so ExtractRequiredProtocols can insert children while
    // it walks through its result.
    const XmlNodeList list = context.selectNodes(xpath);
    return {list.begin(), list.end()};
}

_bstr_t AttributeOf(const XmlNode& element, const wchar_t* name)
{
    // The empty path stands for the element itself.
    return CXMLUtilities::GetAttributeValue(element, L"", name, false);
}

void SetAttribute(const XmlNode& element, const wchar_t* name, const _bstr_t& value)
{
    CXMLUtilities::SetAttributeValue(element, L"", name, value);
}

// The date as the user's locale writes a short date; "%Y-%m-%d" when no locale is set.
_bstr_t FormatShortDate(const SYSTEMTIME& time)
{
    std::tm calendar{};
    // std::tm counts years from 1900 and months from 0: year 2024 and month 3 become 124 and 2.
    // The day of the week starts with Sunday as 0 in both structures and is copied as it is.
    calendar.tm_year = time.wYear - 1900;
    calendar.tm_mon = time.wMonth - 1;
    calendar.tm_mday = time.wDay;
    calendar.tm_wday = time.wDayOfWeek;

    std::locale user = std::locale::classic();
    try {
        // The empty name asks for the locale of the environment. The constructor throws when that
        // name is unknown, and the classic locale set above then stays.
        user = std::locale("");
    } catch (const std::runtime_error&) {
        // An unknown locale name in the environment counts as no locale.
    }
    // The C locale, whatever its character set ("C.UTF-8"), is no locale of a user.
    const std::string name = user.name();
    // The search looks at position 0 only, so it tests the beginning of the name: "C.UTF-8" is
    // taken as no locale, "de_DE.UTF-8" as a named one.
    const bool named = name != "C" && name != "POSIX" && name.rfind("C.", 0) != 0;
    std::wostringstream out;
    out.imbue(user);
    out << std::put_time(&calendar, named ? L"%x" : L"%Y-%m-%d");
    std::wstring text = out.str();
    if (text.size() > kMaxDateLength) text.resize(kMaxDateLength);
    return text;
}

// The whole content of a file as bytes; false when fewer bytes than its size could be read. A
// file that cannot be read at all is reported at the caller's location.
bool ReadWholeFile(const std::filesystem::path& path, std::string& content,
                   std::source_location where = std::source_location::current())
{
    // This form of the test reports through the error code instead of throwing, so an unreachable
    // path ends as the same MissingFile error as an absent file or a directory.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw CBaseException(CurrentLocation(where), ErrorCode::MissingFile, _bstr_t());
    std::ifstream file(path, std::ios::binary);
    if (!file) throw CBaseException(CurrentLocation(where), ErrorCode::MissingFile, _bstr_t());
    // The size is the position at the end of the file. A failed seek or tell gives -1, which the
    // size test below refuses.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    // The text goes into an attribute of a document, which could not be loaded again beyond
    // the largest document a load accepts.
    if (size < 0 || static_cast<std::uintmax_t>(size) > kXmlMaxDocumentBytes)
        throw CBaseException(CurrentLocation(where), ErrorCode::OutOfMemory, _bstr_t(path.wstring()));
    // Sized for the whole file first. The later cut looks for a zero byte; when there is none,
    // find returns npos, the largest value there is, and min keeps the full size.
    content.assign(static_cast<std::size_t>(size), '\0');
    file.read(content.data(), size);
    if (file.gcount() != size) return false;
    // The text ends at its first zero byte, as a zero-terminated buffer would.
    content.resize(std::min(content.size(), content.find('\0')));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction, persistence and sharing

CDeviceType::CDeviceType(const _bstr_t& xml, IDTMStatus* status) : m_status(status)
{
    ReadFromXML(xml);
    // Has to follow ReadFromXML, which clears the flag. An object made from a text starts as
    // changed, one filled by ReadFromXML or Attach alone does not.
    m_dirty = true;
}

void CDeviceType::RequireElement(LocationLine where) const
{
    // Members that use m_element directly call this first. The location is passed in, so that a
    // shared helper can report its caller's line.
    if (!m_element) throw CBaseException(where, ErrorCode::ClassNotInitialized, _bstr_t());
}

template <class Body>
bool CDeviceType::Logged(Body body) const
{
    try {
        // Runs the body and turns any exception into a log entry and false. Results that the body
        // stored before it failed stay stored. The callers test for a missing element before they
        // come here, so that case still raises.
        body();
        return true;
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), FixedLocation(L""));  // the handlers' line names no function
        return false;
    }
}

void CDeviceType::ReadFromXML(const _bstr_t& text)
{
    RunWithLocation([&] {
        if (GetLogger()->IsLogged(LOG_LEVEL_LIBRARY_TRACE))
            GetLogger()->Log(LOG_LEVEL_LIBRARY_TRACE, L"", FixedLocation(L"CDeviceType::LoadFromXML").Format(), L"",
                             L"");
        // Document and element are kept in locals until both are known to be good. A text that
        // does not load or holds no device type leaves the object on its former element.
        XmlDocument document = LoadDocument(text, false, false, GetFdtCommonNamespaceManager());
        XmlNode element = FirstDeviceType(document);
        if (!element) throw CBaseException(FixedLocation(L"CDeviceType::ReadFromXML"), ErrorCode::InvalidXml, text);
        m_document = document;
        m_element = element;
        m_dirty = false;
    });
}

_bstr_t CDeviceType::WriteToXML()
{
    RequireElement();
    // Writes the device type's element alone, not the document around it, and leaves the dirty
    // flag as it is.
    return m_element.xml();
}

void CDeviceType::Attach(const XmlDocument& document, const XmlNode& element, IDTMStatus* status)
{
    // Shares the nodes given: every setter afterwards edits the caller's document. A null element
    // is accepted and makes the next access raise 528.
    m_document = document;
    m_element = element;
    m_status = status;
    m_dirty = false;
}

XmlNode CDeviceType::GetNode()
{
    RequireElement();
    // A deep copy, so the caller may insert it elsewhere while the original stays in its place.
    // Changes to the copy do not come back.
    return m_element.cloneNode(true);
}

void CDeviceType::CopyTo(CDeviceType& target) const { target = *this; }

bool CDeviceType::IsEqual(const CDeviceType& other) const
{
    // Only the elements count; the status and the dirty flag take no part.
    return CXMLComparer().Compare(m_element, other.m_element);
}

// ---------------------------------------------------------------------------------------------
// Reading

_bstr_t CDeviceType::ReadNode(const wchar_t* xpath, LocationLine where) const
{
    RequireElement(where);
    return CXMLUtilities::GetNodeValue(m_element, xpath, false);
}

_bstr_t CDeviceType::ReadVersionInformation(const wchar_t* name, LocationLine where) const
{
    // Needed before the walk, which starts at the element's first child.
    RequireElement(where);
    // The first child named VersionInformation, written "fdt:" in the data-types namespace, is
    // the first that "fdt:VersionInformation" selects, and its unprefixed attribute what "@name"
    // selects; a child written otherwise, or one without the attribute, is left to the
    // selection. Every new DTM reads the name twice, and a selection costs many times this walk.
    for (XmlNode child = m_element.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT || child.baseName() != L"VersionInformation") continue;
        // Stops the walk and does not skip the child: under another prefix or namespace only the
        // selection can tell which element comes first.
        if (child.nodeName() != L"fdt:VersionInformation" || child.namespaceURI() != kFdtNamespace) break;
        const _variant_t value = child.getAttribute(name);
        // VT_NULL means that the attribute is missing. One that is present but empty is a valid
        // answer and is returned without the selection.
        if (value.vt != VT_NULL) return static_cast<_bstr_t>(value);
        break;  // a later one may carry it
    }
    return ReadNode((std::wstring(L"fdt:VersionInformation/@") + name).c_str(), where);
}

_bstr_t CDeviceType::ReadAttribute(const wchar_t* name, LocationLine where) const
{
    // Builds a path relative to the element: "subDeviceType" becomes "@subDeviceType".
    return ReadNode((std::wstring(L"@") + name).c_str(), where);
}

ULONG CDeviceType::ReadNumber(const wchar_t* name, LocationLine where) const
{
    // Base 10, matching the decimal text that the setters write.
    return CConversions::to_unsigned_long(ReadAttribute(name, where), 10);
}

_bstr_t CDeviceType::GetVerInfo_Date(bool localized)
{
    RequireElement();
    const XmlNode date = m_element.selectSingleNode(L"fdt:VersionInformation/@date");
    if (!date) return _bstr_t();
    // Without localisation the attribute's text is returned exactly as stored. Otherwise it is
    // converted to a date value and back, and only the calendar day reaches the formatter.
    if (!localized) return _bstr_t(date.nodeValue());
    _variant_t value(date.nodeValue());
    value.ChangeType(VT_DATE);
    SYSTEMTIME time{};
    VariantTimeToSystemTime(value.date, &time);
    return FormatShortDate(time);
}

_bstr_t CDeviceType::GetVerInfo_Version() { return ReadVersionInformation(L"version"); }

_bstr_t CDeviceType::GetVerInfo_Name() { return ReadVersionInformation(L"name"); }

_bstr_t CDeviceType::GetVerInfo_Vendor() { return ReadVersionInformation(L"vendor"); }

_bstr_t CDeviceType::GetDeviceTypeInformation() { return ReadAttribute(L"deviceTypeInformation"); }

_bstr_t CDeviceType::GetSubDeviceType() { return ReadAttribute(L"subDeviceType"); }

ULONG CDeviceType::GetManufacturerId() { return ReadNumber(L"manufacturerId"); }

ULONG CDeviceType::GetDeviceTypeId() { return ReadNumber(L"deviceTypeId"); }

_bstr_t CDeviceType::GetDeviceTypeInformationPath() { return ReadAttribute(L"deviceTypeInformationPath"); }

_bstr_t CDeviceType::GetDtmDevTypeID() { return ReadAttribute(L"dtmDevTypeID"); }

ULONG CDeviceType::GetDtmDevTypeIDVersion() { return ReadNumber(L"dtmDevTypeIDVersion"); }

_bstr_t CDeviceType::GetCurrentDataSetFormat()
{
    RequireElement();
    _bstr_t format;
    // If the lookup fails the entry goes to the log and the format stays empty, which the caller
    // cannot tell from a document that names no current format.
    Logged([&] {
        format = CXMLUtilities::GetAttributeValue(m_element, L".//fdt:DataSetFormats/fdt:Current", L"dataSetID",
                                                  false);
    });
    return format;
}

_bstr_t CDeviceType::GetDeviceIcon(LONG deviceGraphicState)
{
    RequireElement();
    // The last argument lets a single icon stand for all states; bitmaps are looked up without
    // that rule.
    return FindGraphic(L".//fdt:DeviceIcon", deviceGraphicState, true);
}

_bstr_t CDeviceType::GetDeviceBitmap(LONG deviceGraphicState)
{
    RequireElement();
    return FindGraphic(L".//fdt:DeviceBitmap", deviceGraphicState, false);
}

_bstr_t CDeviceType::FindGraphic(const wchar_t* xpath, LONG deviceGraphicState, bool singleServesAll)
{
    _bstr_t path;
    Logged([&] {
        const _bstr_t state = DeviceGraphicStateToString(deviceGraphicState);
        const std::vector<XmlNode> graphics = Select(m_element, xpath);
        // A single icon without a state of its own serves whatever state is asked for. If it names
        // another state, the path stays empty.
        if (singleServesAll && graphics.size() == 1) {
            const _bstr_t own = AttributeOf(graphics.front(), L"deviceGraphicState");
            if (!own || own == state) path = AttributeOf(graphics.front(), L"path");
            // Leaves only the lambda; the function then returns the path found so far.
            return;
        }
        // With several icons, and for every bitmap, the state has to match exactly. The first
        // match in document order wins.
        const auto match = std::find_if(graphics.begin(), graphics.end(), [&](const XmlNode& graphic) {
            return AttributeOf(graphic, L"deviceGraphicState") == state;
        });
        if (match != graphics.end()) path = AttributeOf(*match, L"path");
    });
    return path;
}

bool CDeviceType::GetDtmDocument(LONG classification, ULONG languageId, LONG& kind, _bstr_t& label,
                                 _bstr_t& location, _bstr_t& parameters)
{
    RequireElement();
    // Ties each kind to the child element that marks it and to the attribute holding its location;
    // AddDtmDocument writes the same pairs.
    struct Location {
        const wchar_t* child;
        LONG kind;
        const wchar_t* attribute;
    };
    static constexpr Location kLocations[] = {{L"fdt:DocumentFile", dtmDocumentFile, L"file"},
                                              {L"fdt:DocumentUrl", dtmDocumentUrl, L"url"},
                                              {L"fdt:DocumentExe", dtmDocumentExe, L"file"}};
    bool found = false;
    Logged([&] {
        // The condition is left open here, so that the language can be added before the closing
        // bracket.
        std::wstring query =
            L".//fdt:DtmDocument[@documentClassification='" + DocumentClassificationToString(classification).str() + L"'";
        // The language narrows the search only if at least one document of the device type carries
        // one. With language 1031 and such a document present, the condition gains " and
        // @documentLanguageId='1031'", which also shuts out entries without a language. Language 0
        // accepts any.
        const bool languagesInUse = static_cast<bool>(m_element.selectSingleNode(L".//fdt:DtmDocument[@documentLanguageId]"));
        if (languageId != 0 && languagesInUse)
            query += L" and @documentLanguageId='" + CConversions::to_string(static_cast<unsigned long>(languageId)).str() + L"'";
        const XmlNode entry = m_element.selectSingleNode((query + L"]").c_str());
        if (!entry) return;
        // Stored before a location is looked for, so it can be filled although the function
        // returns false. The outputs belong together only after true.
        label = AttributeOf(entry, L"label");
        // Tried in the order of the table, and the first child present decides the kind.
        for (const Location& place : kLocations) {
            const XmlNode child = entry.selectSingleNode(place.child);
            if (!child) continue;
            kind = place.kind;
            location = AttributeOf(child, place.attribute);
            // For files and addresses the caller's value is left alone.
            if (place.kind == dtmDocumentExe) parameters = AttributeOf(child, L"parameters");
            found = true;
            return;
        }
    });
    return found;
}

bool CDeviceType::HasProtocol(const _bstr_t& protocolId) const
{
    RequireElement();
    // Selects the attributes themselves, so their node values are the identifiers. The
    // communication type is not looked at: a protocol counts whether it is supported or required.
    const std::vector<XmlNode> categories = Select(m_element, L".//fdt:BusCategory/@busCategory");
    return std::any_of(categories.begin(), categories.end(), [&](const XmlNode& category) {
        return CStringUtilities::Compare(protocolId, _bstr_t(category.nodeValue()), true);
    });
}

_bstr_t CDeviceType::ProtocolsDocument(const std::vector<XmlNode>& busCategories) const
{
    std::wstring document = kProtocolsHead;
    // The whole element is serialised with its children, so anything to be added to a category has
    // to be in place before this call.
    for (const XmlNode& category : busCategories) document += category.xml();
    return document + kProtocolsTail;
}

_bstr_t CDeviceType::ExtractSupportedProtocols()
{
    RequireElement();
    // A category that has both a supported and a required entry appears in this result and in that
    // of ExtractRequiredProtocols.
    const std::vector<XmlNode> supported =
        Select(m_element, L".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='supported']");
    if (supported.empty()) throw CBaseException(CurrentLocation(), ErrorCode::NoProtocols, _bstr_t());
    return ProtocolsDocument(supported);
}

_bstr_t CDeviceType::ExtractRequiredProtocols()
{
    RequireElement();
    // Taken before the unmarked categories are completed below; selecting afterwards would find
    // those too and list them twice.
    std::vector<XmlNode> required =
        Select(m_element, L".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='required']");
    // A bus category that names no communication type counts as required, from now on also in
    // the held document.
    for (const XmlNode& category : Select(m_element, L".//fdt:BusCategory[not(fdt:CommunicationTypeEntry)]")) {
        XmlNode entry = CreateElement(L"fdt:CommunicationTypeEntry");
        XmlNode type = m_document.createAttribute(L"communicationType");
        type.setNodeValue(_variant_t(L"required"));
        entry.attributes().setNamedItem(type);
        // The empty list names no element that has to come before the entry.
        InsertChildNodeInOrder(category, entry, {});
        // Completed categories follow the explicit ones. If A has no type and B is required, the
        // first call lists B, A; a later call finds both marked and lists them in document order
        // as A, B.
        required.push_back(category);
    }
    // Reached with nothing only if there are no categories at all or each of them has an entry and
    // none says "required".
    if (required.empty()) throw CBaseException(CurrentLocation(), ErrorCode::NoProtocols, _bstr_t());
    const _bstr_t document = ProtocolsDocument(required);
    // Checked before it is returned, so a document that the validation refuses raises here and not
    // at the receiver.
    GetXMLLoader()->Validate(CurrentLocation(), document, true);
    return document;
}

// ---------------------------------------------------------------------------------------------
// Writing

XmlNode CDeviceType::CreateElement(const wchar_t* name)
{
    // Gives the namespace together with the prefixed name, so the new element is found by the same
    // "fdt:" selections as those that were loaded.
    return m_document.createNode(NODE_ELEMENT, name, kFdtNamespace);
}

void CDeviceType::InsertInSchemaOrder(const XmlNode& child, const wchar_t* name)
{
    // Compares the texts, not the pointers. A name that is not in the table gives the end
    // position, and the child is then placed after all the listed ones.
    const auto position = std::find_if(std::begin(kSchemaOrder), std::end(kSchemaOrder),
                                       [&](const wchar_t* known) { return std::wstring_view(known) == name; });
    // Passes the names in front of the child's own. For "fdt:DeviceIcon", at index 3, these are
    // VersionInformation, SupportedLanguages and BusCategories.
    InsertChildNodeInOrder(m_element, child, std::vector<std::wstring>(std::begin(kSchemaOrder), position));
}

XmlNode CDeviceType::EnsureContainer(const wchar_t* xpath, const wchar_t* name, LocationLine where)
{
    if (XmlNode container = m_element.selectSingleNode(xpath)) return container;
    InsertInSchemaOrder(CreateElement(name), name);
    // Selected again rather than returning the created node, which proves that the caller's path
    // really reaches it. An existing container is returned unchanged by the line above.
    XmlNode container = m_element.selectSingleNode(xpath);
    if (!container) throw CBaseException(where, ErrorCode::OutOfMemory, _bstr_t());
    return container;
}

void CDeviceType::WriteAttribute(const wchar_t* name, const _bstr_t& value)
{
    SetAttribute(m_element, name, value);
    // Set after the write, so an attribute that could not be written does not mark the object as
    // changed.
    m_dirty = true;
}

void CDeviceType::SetSubDeviceType(const _bstr_t& subDeviceType)
{
    RequireElement();
    // A failed write reaches the caller here and in SetDeviceTypeId; the setters that follow only
    // log it.
    WriteAttribute(L"subDeviceType", subDeviceType);
}

void CDeviceType::SetDeviceTypeId(ULONG deviceTypeId)
{
    RequireElement();
    WriteAttribute(L"deviceTypeId", CConversions::to_string(static_cast<unsigned long>(deviceTypeId)));
}

void CDeviceType::SetDeviceTypeInformationFromString(const _bstr_t& text)
{
    RequireElement();
    Logged([&] { WriteAttribute(L"deviceTypeInformation", text); });
}

void CDeviceType::SetDtmDevTypeID(const _bstr_t& id)
{
    RequireElement();
    Logged([&] { WriteAttribute(L"dtmDevTypeID", id); });
}

void CDeviceType::SetDtmDevTypeIDVersion(LONG version)
{
    RequireElement();
    Logged([&] { WriteAttribute(L"dtmDevTypeIDVersion", CConversions::to_string(static_cast<long>(version))); });
}

void CDeviceType::SetDeviceTypeInformationFromFile(const _bstr_t& path)
{
    RequireElement();
    Logged([&] {
        std::string content;
        // A short read or an empty text leaves the former information in place. A missing file
        // throws inside the read and is logged, so the path below is not written in that case.
        if (ReadWholeFile(std::filesystem::path(path.utf8()), content))
            if (!content.empty()) WriteAttribute(L"deviceTypeInformation", _bstr_t(Utf8ToWide(content)));
        // Written from FDT version value 1 upwards and only when a status is known. It does not
        // depend on the text having been replaced.
        if (m_status && m_status->GetFdtVersion() > 0) WriteAttribute(L"deviceTypeInformationPath", path);
    });
}

void CDeviceType::SetVersionInfo(const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                                 const _bstr_t& date)
{
    RequireElement();
    RunWithLocation([&] {
        // The path starts with "./", so only a direct child of the device type is taken, not an
        // element of that name further down.
        const XmlNode information = EnsureContainer(L"./fdt:VersionInformation", L"fdt:VersionInformation");
        SetAttribute(information, L"name", name);
        SetAttribute(information, L"vendor", vendor);
        SetAttribute(information, L"version", version);
        SetAttribute(information, L"date", date);
        m_dirty = true;
    });
}

void CDeviceType::AddDeviceIcon(LONG deviceGraphicState, const _bstr_t& path)
{
    RequireElement();
    // Looked up for the call without a state, so that there is at most one such icon added:
    // calling twice with "a.ico" and "b.ico" leaves one icon with the path "b.ico". An icon with a
    // state gets a new element at each call.
    const XmlNode plain = m_element.selectSingleNode(L".//fdt:DeviceIcon[not(@deviceGraphicState)]");
    if (deviceGraphicState == kDeviceIconWithoutState && plain) {
        SetAttribute(plain, L"path", path);
        m_dirty = true;
        return;
    }
    const XmlNode icon = CreateElement(L"fdt:DeviceIcon");
    if (deviceGraphicState != kDeviceIconWithoutState)
        SetAttribute(icon, L"deviceGraphicState", DeviceGraphicStateToString(deviceGraphicState));
    SetAttribute(icon, L"path", path);
    InsertInSchemaOrder(icon, L"fdt:DeviceIcon");
    m_dirty = true;
}

void CDeviceType::AddDeviceBitmap(LONG deviceGraphicState, const _bstr_t& path)
{
    RequireElement();
    const XmlNode bitmap = CreateElement(L"fdt:DeviceBitmap");
    // A bitmap is written with its state in every case, because FindGraphic gives bitmaps no
    // fallback for a missing one.
    SetAttribute(bitmap, L"deviceGraphicState", DeviceGraphicStateToString(deviceGraphicState));
    SetAttribute(bitmap, L"path", path);
    InsertInSchemaOrder(bitmap, L"fdt:DeviceBitmap");
    m_dirty = true;
}

void CDeviceType::AddDtmDocument(LONG classification, ULONG languageId, LONG kind, const _bstr_t& label,
                                 const _bstr_t& location, const _bstr_t& parameters)
{
    RequireElement();
    const XmlNode entry = CreateElement(L"fdt:DtmDocument");
    SetAttribute(entry, L"label", label);
    SetAttribute(entry, L"documentClassification", DocumentClassificationToString(classification));
    // Language 0 means none and is left out, so the entry does not make GetDtmDocument start
    // filtering by language.
    if (languageId != 0)
        SetAttribute(entry, L"documentLanguageId", CConversions::to_string(static_cast<unsigned long>(languageId)));

    XmlNode child;
    // The element and attribute names have to stay equal to those in the table of GetDtmDocument,
    // or entries written here could not be read back.
    switch (kind) {
    case dtmDocumentFile:
        child = CreateElement(L"fdt:DocumentFile");
        SetAttribute(child, L"file", location);
        break;
    case dtmDocumentUrl:
        child = CreateElement(L"fdt:DocumentUrl");
        SetAttribute(child, L"url", location);
        break;
    case dtmDocumentExe:
        child = CreateElement(L"fdt:DocumentExe");
        SetAttribute(child, L"file", location);
        SetAttribute(child, L"parameters", parameters);
        break;
    default:
        break;  // other kinds have no location child
    }
    // An entry of another kind is still added but has no location child, and GetDtmDocument
    // answers false when it selects that entry.
    if (child) InsertChildNode(entry, child, false, false);

    const XmlNode documents = EnsureContainer(L".//fdt:DtmDocuments", L"fdt:DtmDocuments");
    // New entries go first, and GetDtmDocument takes the first match. Of two entries with the same
    // classification and language, the one added last is therefore found.
    InsertChildNode(documents, entry, false, true);
    m_dirty = true;
}

void CDeviceType::AddBusCategory(const _bstr_t& busCategory, const _bstr_t& busCategoryName, LONG usage)
{
    RequireElement();
    const XmlNode categories = EnsureContainer(L".//fdt:BusCategories", L"fdt:BusCategories");
    const XmlNode category = CreateElement(L"fdt:BusCategory");
    SetAttribute(category, L"busCategory", busCategory);
    if (!!busCategoryName) SetAttribute(category, L"busCategoryName", busCategoryName);

    // Each entry goes first, so "supported" ends up before "required".
    const bool required = usage == fdtBusCategoryRequired || usage == kBusCategorySupportedAndRequired;
    // A usage outside the three values sets neither flag and writes no entry.
    // ExtractRequiredProtocols later treats such a category as required.
    const bool supported = usage == fdtBusCategorySupported || usage == kBusCategorySupportedAndRequired;
    for (const auto& [wanted, text] : {std::pair{required, L"required"}, std::pair{supported, L"supported"}}) {
        if (!wanted) continue;
        const XmlNode entry = CreateElement(L"fdt:CommunicationTypeEntry");
        SetAttribute(entry, L"communicationType", text);
        InsertChildNode(category, entry, false, true);
    }
    InsertChildNode(categories, category, false, true);
    m_dirty = true;
}

void CDeviceType::AddCurrentDataSetFormat(const _bstr_t& dataSetId, const _bstr_t& description)
{
    RequireElement();
    XmlNode formats = m_element.selectSingleNode(L".//fdt:DataSetFormats");
    // Looked for only when the container exists; otherwise the null node leads into the branch
    // that creates both.
    XmlNode current = formats ? m_element.selectSingleNode(L".//fdt:Current") : XmlNode();
    if (current) {
        SetAttribute(current, L"dataSetID", dataSetId);
        // Written even when empty, so that the description of the previous format does not remain
        // beside the new id. For a new element below, an empty description is simply left out.
        SetAttribute(current, L"description", description);
    } else {
        if (!formats) {
            formats = CreateElement(L"fdt:DataSetFormats");
            if (!formats) throw CBaseException(CurrentLocation(), ErrorCode::OutOfMemory, _bstr_t());
            InsertInSchemaOrder(formats, L"fdt:DataSetFormats");
        }
        current = CreateElement(L"fdt:Current");
        if (!current) throw CBaseException(CurrentLocation(), ErrorCode::OutOfMemory, _bstr_t());
        SetAttribute(current, L"dataSetID", dataSetId);
        if (!!description) SetAttribute(current, L"description", description);
        // Goes first, in front of any Supported entries already in the container.
        InsertChildNode(formats, current, false, true);
    }
    m_dirty = true;
}

void CDeviceType::AddSupportedDataSetFormat(const _bstr_t& dataSetId, LONG levelOfSupport, const _bstr_t& description)
{
    RequireElement();
    const XmlNode formats = m_element.selectSingleNode(L".//fdt:DataSetFormats");
    // The container comes from AddCurrentDataSetFormat, which has to be called before. Without it
    // the call is logged and dropped, and the caller gets no error.
    if (!formats) {
        GetLogger()->Log(LOG_LEVEL_ERROR, L"", CurrentLocation(),
                         L"You should call CDeviceType::AddCurrentDataSetFormat first.", L"");
        return;
    }
    const XmlNode supported = CreateElement(L"fdt:Supported");
    SetAttribute(supported, L"dataSetID", dataSetId);
    SetAttribute(supported, L"levelOfSupport", LevelOfSupportToString(levelOfSupport));
    SetAttribute(supported, L"description", description);
    // Appended at the end, which keeps Current first and lists the supported formats in the order
    // of the calls.
    InsertChildNode(formats, supported, false, false);
    m_dirty = true;
}
