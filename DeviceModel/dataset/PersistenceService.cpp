/*
 * Turns the two parameter stores into hexadecimal text inside one XML document and back again.
 * Saving fills a fixed template: the stores' bytes are copied under the parameter lock, then the
 * registered providers' texts are added as attributes. Loading goes in stages: the version is
 * compared, both stores' texts are decoded and measured, and only then are the stores written,
 * followed by the providers. Errors on either path are converted, signalled, logged and raised
 * again.
 */
#include "DeviceModel/dataset/PersistenceService.h"

#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"

namespace {

// The version of 0 is only a start value: WriteDataSets overwrites it with kDataVersion, and a
// text still holding 0 would be refused by ReadFromXML.
const wchar_t kTemplate[] =
    L"<?xml version='1.0'?>\t\t\t <DeviceModel version='0'>\t\t\t <OnlineData/>\t\t\t <OfflineData/>"
    L"\t\t\t <TestData/>\t\t\t <AdditionalData/>\t\t\t </DeviceModel>";

XmlDocument Load(const _bstr_t& text) { return GetXMLLoader()->LoadFromString(text, false, GetNullNamespaceManager()); }

// A missing node is reported at the caller's location.
XmlNode RequiredNode(const XmlDocument& document, const wchar_t* path, LocationLine where = {})
{
    XmlNode node = document.selectSingleNode(path);
    // The path doubles as the error's description, so the log names the node that was missing.
    if (!node) throw CBaseException(where, ErrorCode::StreamError, path);
    return node;
}

// A missing store is reported at the caller's location, as are the store's bytes below.
IVirtualMemory* Store(IParameters* parameters, std::int32_t id,
                      std::source_location where = std::source_location::current())
{
    // Raises instead of returning null, so callers can use the result without a check; IsDirty and
    // ClearDirty ask GetVirtualMemory directly because a missing store is no error there.
    IVirtualMemory* store = parameters->GetVirtualMemory(id);
    if (!store) throw CBaseException(CurrentLocation(where), ErrorCode::StreamError, L"No parameter store");
    return store;
}

// The stored bytes of one store: good hexadecimal text of exactly the store's size.
CBinaryBuffer StoredBytes(const std::wstring& text, const CBinaryBuffer* current, const wchar_t* name,
                          std::source_location where = std::source_location::current())
{
    CBinaryBuffer bytes;
    bytes.FromHexString(text);
    // A store without a buffer counts as 0 bytes, so only an empty text fits it. With a 4-byte
    // store, "0A0B0C0D" passes, while "0A0B" decodes to 2 bytes and raises "OnlineData holds 2
    // bytes, the store 4".
    const std::uint32_t expected = current ? current->GetLength() : 0;
    if (bytes.GetLength() != expected)
        throw CBaseException(CurrentLocation(where), ErrorCode::StreamError,
                             (std::wstring(name) + L" holds " + std::to_wstring(bytes.GetLength()) +
                              L" bytes, the store " + std::to_wstring(expected))
                                 .c_str());
    return bytes;
}

}  // namespace

// Both decoded texts travel together, so that neither store is written until both have passed
// their checks. Defining it here lets the header manage with a forward declaration of
// CBinaryBuffer.
struct CPersistenceService::StoreImages {
    CBinaryBuffer online;
    CBinaryBuffer offline;
};

// The pointers are borrowed and must outlive the service. Common services and notification may be
// null, which silences the log or the frame; the parameters are used unchecked.
CPersistenceService::CPersistenceService(ICommonServices* commonServices, IParameters* parameters,
                                         IDTMNotification* notification)
    : m_commonServices(commonServices), m_parameters(parameters), m_notification(notification)
{
}

// emplace keeps the first provider of a name and ignores a later one. The name becomes both an
// element and an attribute name, so it must be valid in XML and must not repeat one of the
// document's own: for "version", the search in ReadAdditionalData would meet the root's attribute
// first.
void CPersistenceService::RegisterDataProvider(IPersistence* provider, const std::wstring& name)
{
    m_providers.emplace(name, provider);
}

IPersistence* CPersistenceService::GetDataProvider(const std::wstring& name)
{
    // Null means either an unknown name or a name registered with a null provider.
    const auto found = m_providers.find(name);
    return found == m_providers.end() ? nullptr : found->second;
}

_bstr_t CPersistenceService::WriteToXML()
{
    try {
        XmlDocument document = Load(kTemplate);
        if (!document)
            throw CBaseException(FixedLocation(L"CPersistenceService::WriteToXML"), ErrorCode::StreamError, L"");
        // The lock taken in WriteDataSets is released when it returns, so the providers called
        // next do not run under it.
        WriteDataSets(document);
        SaveAdditionalData(document);
        return document.xml().c_str();
    } catch (...) {
        const CBaseException error = ConvertCurrentException(FixedLocation(L"CPersistenceService::WriteToXML"));
        Report(L"PERSISTENCE_SERVICE_ERROR_SAVING_DATA", L"Error during saving Device Model data.");
        // An empty text would replace the stored data set: the save fails instead.
        throw error;
    }
}

void CPersistenceService::WriteDataSets(XmlDocument& document)
{
    // The nodes are looked up before the lock is taken, which keeps the locked part down to
    // copying the bytes.
    XmlNode online = RequiredNode(document, L"//OnlineData");
    XmlNode offline = RequiredNode(document, L"//OfflineData");
    RequiredNode(document, L"/DeviceModel").setAttribute(L"version", std::to_wstring(kDataVersion));
    CAutoLock lock(m_parameters->GetLock());
    // GetBuffer(false) is the applied buffer, so offline edits not yet applied are left out of the
    // save. A null buffer leaves the node empty, which StoredBytes accepts again for a store
    // without a buffer.
    if (const CBinaryBuffer* buffer = Store(m_parameters, kOnlineStore)->GetBuffer(false))
        online.setText(buffer->ToHexString().c_str());
    if (const CBinaryBuffer* buffer = Store(m_parameters, kOfflineStore)->GetBuffer(false))
        offline.setText(buffer->ToHexString().c_str());
}

// A provider registered as "Abc" ends up as an element Abc under AdditionalData, with its text in
// an attribute also called Abc. The map yields the providers in name order, not in the order of
// registration.
void CPersistenceService::SaveAdditionalData(XmlDocument& document)
{
    try {
        for (const auto& [name, provider] : m_providers) {
            if (!provider) continue;
            XmlNode element = document.createElement(name.c_str());
            if (!element) continue;
            element.setAttribute(name.c_str(), provider->WriteToXML());
            if (XmlNode parent = document.selectSingleNode(L"//AdditionalData")) parent.appendChild(element);
        }
    } catch (...) {
        throw ConvertCurrentException(FixedLocation(L"CPersistenceService::SaveAdditionalData"));
    }
}

namespace {

std::uint32_t StoredLength(const XmlDocument& document, const wchar_t* path, LocationLine where = {})
{
    // The text is decoded to count its bytes, so text that cannot be decoded fails here as it
    // would in a load.
    CBinaryBuffer bytes;
    bytes.FromHexString(RequiredNode(document, path, where).text());
    return bytes.GetLength();
}

}  // namespace

// Works on the text alone, without stores or lock, so two texts can be compared before one is
// loaded. The version is kept as text and not compared with kDataVersion.
std::optional<CPersistenceService::Shape> CPersistenceService::ShapeOf(const _bstr_t& text)
{
    try {
        const XmlDocument document = Load(text);
        Shape shape;
        shape.version = RequiredNode(document, L"/DeviceModel/@version").text();
        shape.online = StoredLength(document, L"//OnlineData");
        shape.offline = StoredLength(document, L"//OfflineData");
        return shape;
    } catch (...) {
        return std::nullopt;  // a load of it finds out and reports why
    }
}

void CPersistenceService::ReadFromXML(const _bstr_t& text)
{
    // Declared outside the try block so that a mismatch is handled after it; raised inside, it
    // would be caught below and reported as a general loading error.
    bool versionMatches = false;
    try {
        XmlDocument document = Load(text);
        XmlNode root = document ? document.selectSingleNode(L"/DeviceModel") : XmlNode();
        const _variant_t version = root ? root.getAttribute(L"version") : _variant_t();
        // A missing document, root or attribute gives a variant that is not a string; it becomes
        // an empty version text here instead of failing in the conversion.
        const _bstr_t versionText = version.vt == VT_BSTR ? static_cast<_bstr_t>(version) : _bstr_t(L"");
        versionMatches = CConversions::to_unsigned_long(versionText, 10) == kDataVersion;
        if (versionMatches) {
            // ReadStoreImages runs to its end before ReadDataSets starts, so a bad text leaves
            // both stores untouched. The providers come last and find the new store contents in
            // place.
            ReadDataSets(ReadStoreImages(document));
            ReadAdditionalData(document);
            // ReadDataSets has already reset the flag; this reset also covers offline changes made
            // while the providers read their texts.
            ClearDirty();
        }
    } catch (...) {
        const CBaseException error = ConvertCurrentException(FixedLocation(L"CPersistenceService::ReadFromXML"));
        // Signal swallows exceptions from the notification, so a failing frame cannot take the
        // place of the load error raised next.
        Report(L"PERSISTENCE_SERVICE_ERROR_LOADING_DATA", L"Error during loading Device Model data.");
        throw error;
    }
    if (versionMatches) return;
    Log(L"Error during loading Device Model data: data version mismatch or invalid data!");
    Signal(L"PERSISTENCE_SERVICE_ERROR_DATA_VERSION_MISMATCH");
    // The stores stay as they were; the load of the whole data set fails with them.
    throw CBaseException(FixedLocation(L"CPersistenceService::ReadFromXML"), ErrorCode::StreamError,
                         L"Data version mismatch");
}

CPersistenceService::StoreImages CPersistenceService::ReadStoreImages(const XmlDocument& document)
{
    const std::wstring onlineText = RequiredNode(document, L"//OnlineData").text();
    const std::wstring offlineText = RequiredNode(document, L"//OfflineData").text();
    CAutoLock lock(m_parameters->GetLock());
    StoreImages images;
    images.online = StoredBytes(onlineText, Store(m_parameters, kOnlineStore)->GetBuffer(false), L"OnlineData");
    // The size is measured on the applied buffer, while ReadDataSets writes the working one; the
    // check relies on both having the same size.
    images.offline = StoredBytes(offlineText, Store(m_parameters, kOfflineStore)->GetBuffer(false), L"OfflineData");
    return images;
}

void CPersistenceService::ReadDataSets(const StoreImages& images)
{
    CAutoLock lock(m_parameters->GetLock());
    // Both stores are fetched before the first write, so a missing one raises while nothing has
    // changed yet.
    IVirtualMemory* online = Store(m_parameters, kOnlineStore);
    IVirtualMemory* offline = Store(m_parameters, kOfflineStore);
    if (CBinaryBuffer* buffer = online->GetBuffer(false)) buffer->Set(images.online.GetData(), images.online.GetLength());
    online->RunUpdaters(true);
    // Offline data goes into the working buffer and reaches the applied one through Apply, whereas
    // the online buffer is written directly.
    if (CBinaryBuffer* buffer = offline->GetBuffer(true)) buffer->Set(images.offline.GetData(), images.offline.GetLength());
    offline->RunUpdaters(true);
    IParameterBufferAdministration* administration = offline->GetAdministration();
    administration->Apply();
    // Reset after the write, the updaters and Apply, so that none of them leaves freshly loaded
    // data marked as changed.
    administration->ResetChanged();
}

void CPersistenceService::ReadAdditionalData(const XmlDocument& document)
{
    try {
        for (const auto& [name, provider] : m_providers) {
            if (!provider) continue;
            // A text without the provider's element leaves that provider as it is; an element
            // without the attribute hands it an empty text.
            if (!document.selectSingleNode((L"//" + name).c_str())) continue;
            const XmlNode attribute = document.selectSingleNode((L"//@" + name).c_str());
            provider->ReadFromXML(attribute ? _bstr_t(attribute.text().c_str()) : _bstr_t(L""));
        }
    } catch (...) {
        throw ConvertCurrentException(FixedLocation(L"CPersistenceService::ReadAdditionalData"));
    }
}

bool CPersistenceService::IsDirty()
{
    IVirtualMemory* offline = m_parameters->GetVirtualMemory(kOfflineStore);
    return offline && offline->GetAdministration()->IsChanged();
}

void CPersistenceService::ClearDirty()
{
    if (IVirtualMemory* offline = m_parameters->GetVirtualMemory(kOfflineStore)) offline->GetAdministration()->ResetChanged();
}

void CPersistenceService::Report(const wchar_t* messageKey, const wchar_t* logText)
{
    Signal(messageKey);
    Log(logText);
}

void CPersistenceService::Signal(const wchar_t* messageKey)
{
    // Covers the language lookup as well as the frame's call: callers are already handling an
    // error and must get on to their own throw.
    try {
        if (m_notification) m_notification->SignalError(GetLanguageText(messageKey));
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L">>DeviceModel<<");
    }
}

void CPersistenceService::Log(const wchar_t* description)
{
    if (IDeviceModelLogger* logger = m_commonServices ? m_commonServices->GetLogger() : nullptr)
        logger->Log(DeviceModelSeverity::Error, description, L"");
}
