/*
 * Keeps the key-to-text table of the process and fills it from XML files, XML texts or packed
 * files. An XML source is first read into a LanguageFile with the locales of all its languages,
 * from which LoadTexts merges those of one language; a packed file becomes a PackedLanguage with a
 * single language. Parsing ends before the table is altered, so a failed load leaves the old
 * texts. One lock guards texts, marker, source path and language, and the loaders call Clear while
 * holding it, so it must be re-entrant. Path and language of the last load are remembered to skip
 * a repeated one.
 */
#include "dtm/runtime/text/LanguageSupportImpl.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dtm/runtime/environment/FileCache.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/text/PlainDocument.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "platform/com/Stream.h"
#include "platform/xml/Xml.h"

// What a language file holds, in document order: each listed language with both its lcid and
// code, and each locale with a code under an element with a key.
struct LanguageFile {
    struct Locale {
        std::wstring code;
        std::wstring key;
        std::wstring text;
    };
    // Joins the two names of a language: callers ask by lcid, while the locales carry the code.
    std::vector<std::pair<std::wstring, std::wstring>> languages;  // lcid, code
    std::vector<std::wstring> listed;                              // every lcid, also of a language without a code
    std::vector<Locale> locales;
};

namespace {

// 4 GiB less one byte, the largest size that the ULONG count of a single stream read can express.
constexpr std::uint64_t kMaxPackedFileBytes = 0xFFFFFFFFull;

// Borrows the buffer of the text without copying; the view must not outlive the text.
std::wstring_view View(const _bstr_t& text) { return std::wstring_view(text, text.length()); }

// The key attribute of the locale's parent element; null when the parent has none.
XmlNode KeyOf(const XmlNode& locale)
{
    const XmlNode parent = locale.parentNode();
    // The parent of a root element is the document node, which has no attributes to ask for.
    if (!parent || parent.nodeType() != NODE_ELEMENT) return XmlNode();
    return parent.getAttributeNode(L"key");
}

// Takes every language and not just the wanted one, so that one cached result serves each lcid
// asked of the file.
LanguageFile ReadLanguageFile(const XmlDocument& document)
{
    LanguageFile file;
    for (const XmlNode& language : document.selectNodes(L"//languages/language")) {
        const XmlNode lcidAttribute = language.getAttributeNode(L"lcid");
        const XmlNode codeAttribute = language.getAttributeNode(L"code");
        // Goes by the lcid alone: a language without a code counts as listed for IsLanguageListed,
        // although LoadTexts refuses it.
        if (lcidAttribute) file.listed.push_back(lcidAttribute.text());
        if (lcidAttribute && codeAttribute) file.languages.emplace_back(lcidAttribute.text(), codeAttribute.text());
    }
    for (const XmlNode& locale : document.selectNodes(L"//locale")) {
        const XmlNode codeAttribute = locale.getAttributeNode(L"code");
        const XmlNode key = codeAttribute ? KeyOf(locale) : XmlNode();
        if (key) file.locales.push_back({codeAttribute.text(), key.text(), locale.text()});
    }
    return file;
}

// Language files read by this process, kept while they do not change.
std::shared_ptr<const LanguageFile> CachedLanguageFile(const _bstr_t& path)
{
    static CFileCache<LanguageFile> files;
    return files.Get(path.str(), [](const std::wstring& name) {
        return ReadLanguageFile(
            LoadPlainDocumentFile(name.c_str(), FixedLocation(L"CLanguageSupportImpl::SetLanguage")));
    });
}

// ---- packed language files

struct PackedLanguage {
    // Stays false for content of four bytes or fewer, which leaves no room for a text after the
    // language number.
    bool hasLanguage = false;
    std::wstring language;
    std::vector<std::pair<std::wstring, std::wstring>> texts;
};

[[noreturn]] void ThrowMalformed(const wchar_t* what)
{
    throw CBaseException(FixedLocation(L"CLanguageSupportImpl::SetLanguage"), ErrorCode::UnexpectedFileContent, what);
}

// Little-endian, built from the highest byte down: 09 04 00 00 gives 0x0409 = 1033. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended. The caller must make sure that
// four bytes are left at the position.
std::uint32_t ReadUInt32(std::string_view bytes, std::uint64_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads one length-prefixed string at *at; false when the file ends inside it. The text is
// bounded by its declared length, ends at its first NUL, and its terminator must follow it.
bool ReadPackedString(std::string_view bytes, std::uint64_t& at, std::wstring& text)
{
    // Exactly four bytes left also count as the end, since even an empty string needs its two
    // terminator bytes behind the length.
    if (at + 4 >= bytes.size()) return false;
    const std::int32_t length = static_cast<std::int32_t>(ReadUInt32(bytes, at));
    if (length < 0) ThrowMalformed(L"Negative string length");
    at += 4;
    // Computed in 64 bits: the largest length, 2147483647, gives 4294967294 bytes, and the sum
    // with the position below cannot wrap.
    const std::uint64_t size = 2ull * static_cast<std::uint64_t>(length);
    if (at + size + 2 > bytes.size()) return false;
    if (bytes[at + size] != '\0' || bytes[at + size + 1] != '\0') ThrowMalformed(L"String without its terminator");
    text = CStringUtilities::FromUtf16LE(bytes.substr(at, size));
    const std::size_t end = text.find(L'\0');
    if (end != std::wstring::npos) text.resize(end);
    // A string of length 2 takes 4 + 4 + 2 = 10 bytes: the prefix skipped above, the characters
    // and the terminator.
    at += size + 2;
    return true;
}

PackedLanguage ParsePackedLanguage(std::string_view bytes)
{
    PackedLanguage result;
    if (bytes.size() <= 4) return result;
    result.hasLanguage = true;
    result.language = std::to_wstring(ReadUInt32(bytes, 0));
    std::uint64_t at = 4;
    for (;;) {
        std::wstring key;
        std::wstring text;
        // The key is read before its text. If the file ends inside either one, that pair is
        // dropped and the pairs before it are kept.
        if (!ReadPackedString(bytes, at, key) || !ReadPackedString(bytes, at, text)) break;
        result.texts.emplace_back(std::move(key), std::move(text));
    }
    return result;
}

// The whole file; empty when it cannot be read. Throws the open error's number and 515 for a
// file of 4 GiB or more.
std::string ReadPackedFile(const _bstr_t& path)
{
    ComPtr<IStream> stream;
    const HRESULT opened = CreateFileStream(path.str(), STGM_READ, &stream);
    // The low 16 bits of an HRESULT are its code: 0x80030002 gives error number 2.
    if (FAILED(opened))
        throw CBaseException(FixedLocation(L"CLanguageSupportImpl::SetLanguage"), static_cast<WORD>(opened & 0xFFFF),
                             L"");
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return std::string();
    if (stat.cbSize.QuadPart > kMaxPackedFileBytes)
        throw CBaseException(FixedLocation(L"CLanguageSupportImpl::SetLanguage"), ErrorCode::OutOfMemory, L"");
    std::string bytes(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
    ULONG read = 0;
    // A short read is treated like a failed one, so the zero bytes the buffer was filled with are
    // not parsed as content.
    if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size()) {
        return std::string();
    }
    return bytes;
}

}  // namespace

CLanguageSupport* GetLanguageSupport()
{
    // Made on the first call; the language guarantees that threads calling at the same time get
    // one finished object.
    static CLanguageSupportImpl table;
    return &table;
}

_bstr_t GetLanguageText(const _bstr_t& key) { return GetLanguageSupport()->GetText(key); }

CLanguageSupportImpl::CLanguageSupportImpl() { Clear(); }

CLanguageSupportImpl::~CLanguageSupportImpl()
{
    // A thread still reading the table finds it empty rather than half destroyed.
    CAutoLock lock(lock_);
    Clear();
}

bool CLanguageSupportImpl::HasText(const _bstr_t& key) const
{
    CAutoLock lock(lock_);
    return texts_.find(View(key)) != texts_.end();
}

bool CLanguageSupportImpl::FindText(std::wstring_view key, std::wstring& text) const
{
    CAutoLock lock(lock_);
    const auto found = texts_.find(key);
    if (found == texts_.end()) return false;
    // Copied under the lock, so the caller's text stays valid when the table changes afterwards.
    text = found->second;
    return true;
}

_bstr_t CLanguageSupportImpl::GetText(const _bstr_t& key) const
{
    CAutoLock lock(lock_);
    const auto found = texts_.find(View(key));
    if (found != texts_.end()) return _bstr_t(found->second);
    return _bstr_t(marker_ + key.str());
}

_bstr_t CLanguageSupportImpl::GetErrorTextKey(WORD code) const
{
    return _bstr_t(L"ERROR_TEXT_" + std::to_wstring(code));
}

_bstr_t CLanguageSupportImpl::GetLanguage() const
{
    CAutoLock lock(lock_);
    return _bstr_t(language_);
}

void CLanguageSupportImpl::Clear()
{
    CAutoLock lock(lock_);
    // Declared after the lock and so destroyed before it is released: whatever Change does to
    // revision_ happens while the lock is held.
    const Change change(revision_);
    texts_.clear();
    sourcePath_.clear();
    language_.clear();
}

void CLanguageSupportImpl::SetMissingTextMarker(const _bstr_t& marker)
{
    CAutoLock lock(lock_);
    const Change change(revision_);
    marker_ = marker.str();
}

void CLanguageSupportImpl::SetText(const _bstr_t& key, const _bstr_t& text)
{
    CAutoLock lock(lock_);
    const Change change(revision_);
    // Replaces a text already there. The source path stays, so loading the same file and language
    // again is still skipped and keeps this text.
    texts_.insert_or_assign(key.str(), text.str());
}

void CLanguageSupportImpl::SetLanguageFromFile(const _bstr_t& path, const _bstr_t& lcid, bool keep)
{
    try {
        CAutoLock lock(lock_);
        if (View(path) == sourcePath_ && View(lcid) == language_) return;
        const Change change(revision_);
        // The temporary shared pointer keeps the parsed file alive until LoadTexts returns. Path
        // and language are set only afterwards, because Clear inside LoadTexts empties both and
        // because a load that throws must not be remembered as done.
        LoadTexts(*CachedLanguageFile(path), lcid, keep, FixedLocation(L"CLanguageSupportImpl::SetLanguage"));
        sourcePath_ = path.str();
        language_ = lcid.str();
    } catch (...) {
        // Unwinding has released the lock by the time the handler runs.
        throw ConvertCurrentException(FixedLocation(L"CLanguageSupportImpl::SetLanguageFromFile"));
    }
}

bool CLanguageSupportImpl::IsLanguageListed(const _bstr_t& path, const _bstr_t& lcid)
{
    try {
        {
            CAutoLock lock(lock_);
            if (View(path) == sourcePath_ && View(lcid) == language_) return true;
        }
        // Read outside the lock, so threads looking up texts do not wait for the file.
        const auto file = CachedLanguageFile(path);
        return std::find(file->listed.begin(), file->listed.end(), View(lcid)) != file->listed.end();
    } catch (...) {
        throw ConvertCurrentException(CurrentLocation());
    }
}

void CLanguageSupportImpl::SetLanguageFromString(const _bstr_t& xml, const _bstr_t& lcid, bool keep)
{
    try {
        CAutoLock lock(lock_);
        const Change change(revision_);
        const XmlDocument document =
            LoadPlainDocument(xml, FixedLocation(L"CLanguageSupportImpl::SetLanguageFromString"));
        LoadTexts(ReadLanguageFile(document), lcid, keep,
                  FixedLocation(L"CLanguageSupportImpl::SetLanguageFromString"));
        // The texts no longer come from a file alone; with the path empty, a later load of the
        // previous file is carried out instead of skipped.
        sourcePath_.clear();
        language_ = lcid.str();
    } catch (...) {
        throw ConvertCurrentException(FixedLocation(L"CLanguageSupportImpl::SetLanguageFromString"));
    }
}

// Expects the caller to hold the lock, to have made the Change and to set path and language
// afterwards. With lcid "1033" listed under code "en", it takes the locales whose code is "en".
void CLanguageSupportImpl::LoadTexts(const LanguageFile& file, const _bstr_t& lcid, bool keep, const _bstr_t& location)
{
    const auto language = std::find_if(file.languages.begin(), file.languages.end(),
                                       [&](const auto& listed) { return listed.first == View(lcid); });
    if (language == file.languages.end()) throw CBaseException(location, ErrorCode::LanguageNotSupported, lcid);
    // Comes after the lookup, so an unsupported lcid leaves the table as it was. The iterator
    // points into the file's data and survives the clearing.
    if (!keep) Clear();
    for (const LanguageFile::Locale& locale : file.locales) {
        // When a key occurs twice for the language, the later one in document order wins; with
        // keep it also replaces the text loaded before.
        if (locale.code == language->second) texts_.insert_or_assign(locale.key, locale.text);
    }
}

void CLanguageSupportImpl::SetLanguageFromBinaryFile(const _bstr_t& path, bool keep)
{
    try {
        CAutoLock lock(lock_);
        // The path alone decides here, since the language is known only from the file's content.
        if (View(path) == sourcePath_) return;
        const Change change(revision_);
        // Reading and parsing can throw and therefore come before Clear.
        const PackedLanguage packed = ParsePackedLanguage(ReadPackedFile(path));
        if (!keep) Clear();
        // Must follow Clear, which empties the language. With keep the new language replaces the
        // old one even though texts of the old one remain.
        if (packed.hasLanguage) language_ = packed.language;
        for (const auto& [key, text] : packed.texts) texts_.insert_or_assign(key, text);
        sourcePath_ = path.str();
    } catch (...) {
        throw ConvertCurrentException(FixedLocation(L"CLanguageSupportImpl::SetLanguageFromBinaryFile"));
    }
}
