#include "dtm/xml/UserInfo.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"

namespace {

constexpr const wchar_t* kUserInformationNamespace = L"x-schema:FDTUserInformationSchema.xml";

// A document that was validated names the schemas it used; one that could not be (the loader
// has no schemas yet) must at least be written in the user information namespace.
void CheckUserInformationNamespace(const XmlDocument& document)
{
    CXMLLoader& loader = *GetXMLLoader();
    if (loader.GetSchemaCache()) {
        loader.CheckNamespace(document, kUserInformationNamespace);
        return;
    }
    const XmlNode root = document.documentElement();
    if (!root || root.namespaceURI() != kUserInformationNamespace)
        throw CBaseException(FormatLocation(L"CUserInfo::LoadFromXML"), ErrorCode::InvalidXml, kUserInformationNamespace);
}

}  // namespace

void CUserInfo::LoadFromXML(const _bstr_t& xml)
{
    RunWithLocation(L"CUserInfo::LoadFromXML", [&] {
        XmlDocument document = LoadDocument(xml, false, true, GetFdtCommonNamespaceManager());
        CheckUserInformationNamespace(document);
        m_document = document;
    });
}

LONG CUserInfo::GetUserLevel() const
{
    if (!m_document) return fdtUserLevelObserver;
    return StringToUserLevel(CXMLUtilities::GetNodeValue(m_document, L"//@userLevel", false));
}

bool CUserInfo::IsAdministrator() const { return IsFlagSet(L"//@administrator"); }

bool CUserInfo::IsOEMService() const { return IsFlagSet(L"//@oemService"); }

bool CUserInfo::IsFlagSet(const wchar_t* xpath) const
{
    return m_document && CXMLUtilities::GetNodeValue(m_document, xpath, false) == _bstr_t(L"1");
}
