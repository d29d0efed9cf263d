/*
 * Reads the user's level and rights from a user information document and answers queries from the
 * stored result. LoadFromXML first looks in a cache shared by all CUserInfo objects, and only on a
 * miss parses the text, checks its namespace and extracts the answers. The schema generation ties
 * a kept answer to the schemas in force when it was made. The two rights can be asked only after a
 * successful load, while the level has a default.
 */
#include "dtm/xml/UserInfo.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "dtm/runtime/threading/CriticalSection.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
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
        throw CBaseException(FixedLocation(L"CUserInfo::LoadFromXML"), ErrorCode::InvalidXml,
                             kUserInformationNamespace);
}

}  // namespace

// The frame hands every DTM of a project the same user information: what a text answers is kept,
// for the schemas it was checked against (they decide whether it is taken). Bounded; thread-safe.
class CUserInfo::AnswerCache {
public:
    static constexpr std::size_t kMaxKept = 16;

    std::optional<Answers> Find(std::uint64_t generation, const std::wstring& text)
    {
        CAutoLock lock(lock_);
        // A lookup under another generation only misses; Keep is what empties the outdated
        // entries.
        if (generation != generation_) return std::nullopt;
        const auto found = kept_.find(text);
        if (found == kept_.end()) return std::nullopt;
        return found->second;
    }
    void Keep(std::uint64_t generation, std::wstring text, const Answers& answers)
    {
        CAutoLock lock(lock_);
        // The loader's generation starts at 1 and this one at 0, so the first Keep takes this
        // branch. When 16 texts are held, the next one kept clears them all and stands alone.
        if (generation != generation_ || kept_.size() >= kMaxKept) {
            kept_.clear();
            generation_ = generation;
        }
        kept_.insert_or_assign(std::move(text), answers);
    }

private:
    Threading::CCriticalSection lock_;
    std::uint64_t generation_ = 0;
    std::map<std::wstring, Answers> kept_;
};

CUserInfo::AnswerCache& CUserInfo::KeptAnswers()
{
    static AnswerCache cache;
    return cache;
}

void CUserInfo::LoadFromXML(const _bstr_t& xml)
{
    RunWithLocation([&] {
        // Read before the parse: if schemas change meanwhile, the answers are filed under the old
        // number and a lookup with the new one misses them.
        const std::uint64_t generation = GetXMLLoader()->GetSchemaGeneration();
        if (std::optional<Answers> kept = KeptAnswers().Find(generation, xml.str())) {
            m_answers = *kept;
            m_loaded = true;
            return;
        }
        XmlDocument document = LoadDocument(xml, false, true, GetFdtCommonNamespaceManager());
        CheckUserInformationNamespace(document);
        // Only the exact value "1" grants a right; another value, such as "true", reads as false.
        const auto isSet = [&](const wchar_t* xpath) {
            return CXMLUtilities::GetNodeValue(document, xpath, false) == _bstr_t(L"1");
        };
        // Filled locally and assigned at the end, so a raise on the way leaves the previous
        // answers and m_loaded as they were.
        Answers answers;
        answers.level = StringToUserLevel(CXMLUtilities::GetNodeValue(document, L"//@userLevel", false));
        answers.administrator = isSet(L"//@administrator");
        answers.oemService = isSet(L"//@oemService");
        m_answers = answers;
        m_loaded = true;
        KeptAnswers().Keep(generation, xml.str(), answers);
    });
}

LONG CUserInfo::GetUserLevel() const { return m_answers.level; }

bool CUserInfo::IsAdministrator() const
{
    if (!m_loaded) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"");
    return m_answers.administrator;
}

bool CUserInfo::IsOEMService() const
{
    if (!m_loaded) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"");
    return m_answers.oemService;
}
