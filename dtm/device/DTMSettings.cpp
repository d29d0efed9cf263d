/*
 * Loads the settings from an XML file into public fields and turns the logger's share of them into
 * a configuration document. Read must run before BuildLoggerConfiguration, which works only from
 * the fields and never goes back to the file. Until then the log file name is empty and the
 * configuration comes out empty. Failures are caught at two levels: per value for time-outs and
 * logger attributes, and once around the whole of Read for everything else.
 */
#include "dtm/device/DTMSettings.h"

#include "dtm/runtime/errors/BaseException.h"

#include <functional>

#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"

namespace {

// The attribute of the element; raises when it is absent.
_bstr_t Attribute(const XmlNode& element, const wchar_t* name)
{
    const _variant_t value = element.getAttribute(name);
    // An absent attribute comes back as VT_NULL, not as an error, so it is turned into an
    // exception here; ReadLogger relies on that to choose the fallback. An attribute that is
    // present but empty passes as an empty text.
    if (value.vt == VT_NULL) throw std::runtime_error("attribute missing");
    return _bstr_t(value);
}

// The attribute of the selected element, which must be there.
_bstr_t SelectedAttribute(const XmlDocument& document, const wchar_t* xpath, const wchar_t* name)
{
    return CXMLUtilities::GetAttributeValue(document, xpath, name, true);
}

}  // namespace

void CDTMSettings::Read(const _bstr_t& path)
{
    // Cleared first, so that a successful second Read doesn't still report the fault of an earlier
    // one. The other fields are not reset: what this Read can't reach keeps its former value.
    m_readFault.clear();
    try {
        XmlDocument document = GetXMLLoader()->LoadFromFile(path, false, GetNullNamespaceManager());
        ReadCommunication(document);
        // Without a Logger entry this is skipped and no fault is recorded, so the fallbacks in
        // ReadLogger do not apply.
        if (XmlNode logger = document.selectSingleNode(L"//add[@key='Logger']")) ReadLogger(logger);
        // From here a failure ends the reading: if the interval throws,
        // DispatchMessageOnWaitForResponse is not read either, while the time-outs and logger
        // settings above are already in place.
        CyclicTimeInterval = CConversions::to_unsigned_long(
            SelectedAttribute(document, L"//add[@key='CyclicParameterReading']", L"TimeInterval"));
        DispatchMessageOnWaitForResponse = CConversions::to_bool(
            SelectedAttribute(document, L"//add[@key='DispatchMessageOnWaitForResponse']", L"TurnedOn"));
    } catch (...) {
        // What was read stands; the rest keeps its defaults, and the DTM says why.
        const CBaseException error = ConvertCurrentException(CurrentLocation());
        m_readFault = path.str() + std::wstring(L" cannot be read: ") + error.GetDescription().str();
        if (error.GetText().length()) m_readFault += L" (" + std::wstring(error.GetText().str()) + L")";
    }
}

void CDTMSettings::ReadCommunication(const XmlDocument& document)
{
    // Each value on its own: one that cannot be read keeps its default and leaves the others.
    static const std::pair<ULONG CDTMSettings::*, const wchar_t*> timeouts[] = {
        {&CDTMSettings::ConnectTimeout, L"Connect"},
        {&CDTMSettings::DisconnectTimeout, L"Disconnect"},
        {&CDTMSettings::DataExchangeTimeout, L"DataExchange"},
    };
    for (const auto& [member, name] : timeouts) {
        try {
            // The assignment comes last, so a throw from the lookup or the conversion leaves the
            // member untouched.
            this->*member =
                CConversions::to_unsigned_long(SelectedAttribute(document, L"//add[@key='CommunicationTimeouts']", name));
        } catch (...) {
        }
    }
    try {
        DocumentationTimeout =
            CConversions::to_unsigned_long(SelectedAttribute(document, L"//add[@key='DocumentationTimeout']", L"Wait"));
    } catch (...) {
    }
    try {
        ConnectOnSetCommunication = CConversions::to_bool(
            SelectedAttribute(document, L"//add[@key='ConnectOnSetCommunication']", L"TurnedOn"));
    } catch (...) {
    }
}

void CDTMSettings::ReadLogger(const XmlNode& logger)
{
    struct Setting {
        _bstr_t CDTMSettings::*member;
        const wchar_t* name;
        const wchar_t* fallback;
        bool throughUtilities;
    };
    // Fallbacks count per attribute: a Logger entry holding only LogFilename gets level "1",
    // 1048576 bytes and 3 files. A missing LogFilename becomes empty, which keeps logging off.
    static const Setting settings[] = {
        {&CDTMSettings::LogLevel, L"LogLevel", L"1", false},
        {&CDTMSettings::LogFilename, L"LogFilename", L"", false},
        {&CDTMSettings::Truncate, L"Truncate", L"1", false},
        {&CDTMSettings::AppBaseRelativePath, L"AppBaseRelativePath", L"Dorwick/DTMlogging", false},
        {&CDTMSettings::maxSizeInBytes, L"maxSizeInBytes", L"1048576", true},
        {&CDTMSettings::numberOfMaxLogFiles, L"numberOfMaxLogFiles", L"3", true},
    };
    for (const Setting& setting : settings) {
        try {
            this->*setting.member = setting.throughUtilities
                                        ? CXMLUtilities::GetAttributeValue(logger, L"", setting.name, true)
                                        : Attribute(logger, setting.name);
        } catch (...) {
            this->*setting.member = setting.fallback;
        }
    }
}

_bstr_t CDTMSettings::GetLogFolder(const _bstr_t& appDataFolder) const
{
    return CombinePath(appDataFolder, AppBaseRelativePath);
}

_bstr_t CDTMSettings::BuildLoggerConfiguration(const _bstr_t& appDataFolder) const
{
    if (CStringUtilities::Compare(LogLevel, L"0", false) || !LogFilename.length()) return _bstr_t(L"");
    // The log file takes the name after the first folder of the configured file name.
    const std::wstring configured = LogFilename.str();
    // Only the first forward slash counts: "a/b/c.log" gives "b/c.log", and "c.log" stays whole.
    const std::size_t slash = configured.find(L'/');
    const _bstr_t fileName = slash == std::wstring::npos ? LogFilename : _bstr_t(configured.substr(slash + 1).c_str());
    const _bstr_t outFile = CombinePath(GetLogFolder(appDataFolder), fileName);

    XmlDocument configuration =
        GetXMLLoader()->LoadFromString(L"<Configuration outFile='' truncate='' logLevel=''/>", false, nullptr);
    const std::pair<const wchar_t*, _bstr_t> attributes[] = {
        {L"outFile", outFile},           {L"truncate", Truncate},
        {L"logLevel", LogLevel},         {L"maxSizeInBytes", maxSizeInBytes},
        {L"numberOfMaxLogFiles", numberOfMaxLogFiles},
    };
    for (const auto& [name, value] : attributes) CXMLUtilities::SetAttributeValue(configuration, L"/Configuration", name, value);
    return _bstr_t(configuration.documentElement().xml().c_str());
}
