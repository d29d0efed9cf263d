// The XML loader: good and broken documents with their parse-error report, validation
// through the schema cache (a recording stand-in), the schema folder, namespace checks, and
// loads running beside changes of the cache.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoaderImpl.h"
#include "platform/xml/Xml.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/xml/LogCapture.h"
#include "tests/frame/TempFolder.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// A schema cache that records what it is given. Schema files whose path contains "broken"
// are refused; validation fails for documents whose element is named "invalid" and reports
// every namespace of the cache as used.
class RecordingSchemaCache : public XmlSchemaCache {
public:
    // A second add for the same namespace replaces the stored location. A refused path throws
    // before anything is stored, so the cache stays as it was.
    void add(const std::wstring& namespaceURI, const std::wstring& location) override
    {
        if (location.find(L"broken") != std::wstring::npos) throw _com_error(E_FAIL);
        std::lock_guard<std::mutex> lock(mutex_);
        schemas_[namespaceURI] = location;
    }
    bool contains(const std::wstring& namespaceURI) const override
    {
        // Counted in every call, also those a test makes itself, so a test that checks the number
        // must read it before asking the cache on its own.
        ++lookups;
        std::lock_guard<std::mutex> lock(mutex_);
        return schemas_.count(namespaceURI) != 0;
    }
    long length() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<long>(schemas_.size());
    }
    // The index follows the order of the map, which is sorted by namespace and not by time of
    // adding. It must lie from 0 to length() - 1, as the iterator is advanced without a check.
    std::wstring namespaceURI(long index) const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = schemas_.begin();
        std::advance(it, index);
        return it->first;
    }
    bool validate(XmlDocument& document, XmlParseError& error, std::vector<std::wstring>& used) override
    {
        // Counted before the outcome is known, so refused documents count as well.
        ++validations;
        {
            // The inner block releases the mutex before the document is examined; only the schema
            // map needs it. The namespaces are appended even when validation then fails.
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& entry : schemas_) used.push_back(entry.first);
        }
        // Only the root element's name decides. The fields filled in below are what a test later
        // finds in the loader's report.
        if (document.documentElement().nodeName() != L"invalid") return true;
        error.errorCode = XML_E_INVALIDAGAINSTSCHEMA;
        error.line = 1;
        error.linepos = 2;
        error.reason = L"Element 'invalid' is not declared";
        return false;
    }
    std::wstring dataTypeOf(const XmlNode&) const override { return L""; }

    // Returns a copy made under the lock, so a test can compare or walk it without holding the
    // mutex.
    std::map<std::wstring, std::wstring> Schemas() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return schemas_;
    }
    // Atomic, because the test with parallel loads can validate on several threads at once, and
    // this counter is raised outside the mutex.
    std::atomic<int> validations{0};
    mutable std::atomic<int> lookups{0};

private:
    // Mutable, since the const queries have to lock it too.
    mutable std::mutex mutex_;
    std::map<std::wstring, std::wstring> schemas_;
};

// Gives the exception a load must raise. If the text loads, the failure is recorded and a default
// exception returned, so the caller's checks still run. ADD_FAILURE is used because the fatal FAIL
// works only in functions returning void.
CBaseException LoadFailure(CXMLLoaderImpl& loader, const _bstr_t& text, bool validate = false)
{
    const std::optional<CBaseException> error =
        dtmtest::Raised([&] { loader.LoadFromString(text, validate, GetNullNamespaceManager()); });
    if (!error) ADD_FAILURE() << "the text loaded";
    return error.value_or(CBaseException());
}

// Creates the folders above the file first, so a test can name a nested path directly. Binary mode
// keeps the bytes exactly as given.
void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

// ---- loading and the parse-error report

TEST(XmlLoading, WellFormedTextsAndFilesGiveTheirDocument)
{
    CXMLLoaderImpl loader;
    XmlDocument fromText = loader.LoadFromString(L"<FDT xmlns='x-schema:Unknown.xml'><A v='1'/></FDT>", false,
                                                 GetNullNamespaceManager());
    EXPECT_EQ(fromText.documentElement().nodeName(), L"FDT");
    EXPECT_EQ(fromText.selectSingleNode(L"//A/@v").text(), L"1");

    frametest::TempFolder temp;
    // The two bytes C3 A4 are the UTF-8 form of U+00E4. Reading that single character back shows
    // that the file's declared encoding was applied.
    WriteFile(temp.File("doc.xml"), "<?xml version='1.0' encoding='utf-8'?><Root><Item>\xC3\xA4</Item></Root>");
    XmlDocument fromFile = loader.LoadFromFile(temp.WideFile("doc.xml").c_str(), false, GetNullNamespaceManager());
    EXPECT_EQ(fromFile.selectSingleNode(L"/Root/Item").text(), L"\u00e4");
}

TEST(XmlLoading, BrokenTextsRaise526WithTheParseErrorReport)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* code;
    };
    // The four texts fail in different ways: a tag closed in the wrong order, no content at all, a
    // prefix without a declaration, and a document type that names an external entity.
    const Case cases[] = {
        {L"<a><b></a>", L"c00ce501"},
        {L"", L"c00ce558"},
        {L"<p:a/>", L"c00ce01d"},
        {L"<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>&x;</a>", L"c00ce5a0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << _bstr_t(c.text).utf8());
        CXMLLoaderImpl loader;
        loader.SetResolveExternals(true);  // must not open the door to externals
        const CBaseException error = LoadFailure(loader, c.text);
        EXPECT_EQ(error.GetErrorCode(), 526);
        EXPECT_EQ(error.GetDescription(), _bstr_t(L"Invalid XML format"));
        const std::wstring report = error.GetText().str();
        // The report travels twice, in the exception and in the loader's last error, and the two
        // must be the same text.
        EXPECT_EQ(report, loader.GetLastError().str());
        EXPECT_THAT(report, StartsWith(std::wstring(L"Error #: ") + c.code + L"\n Line #: "));
        EXPECT_THAT(report, HasSubstr(L"\n LinePos #: "));
        EXPECT_THAT(report, HasSubstr(L"\n Position in File #: "));
        EXPECT_THAT(report, HasSubstr(L"\n Reason in File #: "));
        // A document loaded from a string has no address, so the report leaves that part out
        // instead of printing an empty label.
        EXPECT_THAT(report, Not(HasSubstr(L"Document URL")));
        EXPECT_THAT(error.GetLocation().str(), StartsWith(L"CXMLLoaderImpl::LoadFromString ("));
    }
}

TEST(XmlLoading, ParseErrorReportHasFixedLabelsAndLeavesOutEmptyParts)
{
    XmlParseError full;
    // The code is printed as lower-case hexadecimal without a prefix. The cast is needed because
    // the literal lies above the largest positive HRESULT.
    full.errorCode = static_cast<HRESULT>(0xC00CE558u);
    full.line = 3;
    full.linepos = 14;
    full.filepos = 52;
    full.reason = L"Tag mismatch";
    full.srcText = L"<a></b>";
    full.url = L"/data/doc.xml";
    EXPECT_EQ(FormatParseError(full).str(),
              L"Error #: c00ce558\n Line #: 3\n LinePos #: 14\n Position in File #: 52"
              L"\n Reason in File #: Tag mismatch\n Source Text #: <a></b>\n Document URL #: /data/doc.xml");

    // The three numeric positions are printed even when they are zero; only the text parts
    // disappear when empty.
    XmlParseError bare;
    bare.errorCode = static_cast<HRESULT>(0x800C0006u);
    EXPECT_EQ(FormatParseError(bare).str(), L"Error #: 800c0006\n Line #: 0\n LinePos #: 0\n Position in File #: 0");
}

TEST(XmlLoading, AFileThatCannotBeReadRaises526NamingTheFile)
{
    CXMLLoaderImpl loader;
    const auto error =
        dtmtest::Raised([&] { loader.LoadFromFile(L"/nonexistent/quillon/doc.xml", false, GetNullNamespaceManager()); });
    // ASSERT ends the test here, because the lines below dereference the optional.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetErrorCode(), 526);
    EXPECT_THAT(error->GetText().str(), HasSubstr(L"\n Document URL #: /nonexistent/quillon/doc.xml"));
    EXPECT_THAT(error->GetLocation().str(), StartsWith(L"CXMLLoaderImpl::LoadFromFile ("));
}

TEST(XmlLoading, ASuccessfulLoadKeepsTheLastReport)
{
    CXMLLoaderImpl loader;
    // LoadFailure serves only to leave a report behind; the exception it returns is not needed.
    LoadFailure(loader, L"<a>");
    const _bstr_t report = loader.GetLastError();
    // Without this check two empty strings would compare equal below and the test would prove
    // nothing.
    ASSERT_GT(report.length(), 0u);
    loader.LoadFromString(L"<a/>", false, GetNullNamespaceManager());
    EXPECT_EQ(loader.GetLastError(), report);
}

TEST(XmlLoading, TheNamespaceManagerDeclaresThePrefixesForSelections)
{
    CXMLLoaderImpl loader;
    // The document binds the prefix t while the selection asks for fdt. The match can only come
    // from the namespace both stand for, which the manager declares for selections.
    const _bstr_t text = L"<FDT xmlns:t='x-schema:FDTDataTypesSchema.xml'><t:Unit name='ppm'/></FDT>";
    XmlDocument declared = loader.LoadFromString(text, false, GetFdtCommonNamespaceManager());
    ASSERT_TRUE(declared.selectSingleNode(L"//fdt:Unit"));
    EXPECT_EQ(declared.selectSingleNode(L"//fdt:Unit/@name").text(), L"ppm");

    // The same text with the null manager finds nothing, so the prefix came from the manager and
    // not from the document.
    XmlDocument plain = loader.LoadFromString(text, false, GetNullNamespaceManager());
    EXPECT_FALSE(plain.selectSingleNode(L"//fdt:Unit"));
}

// ---- IsValid and Validate

TEST(XmlValidation, IsValidAnswersFalseAndLogsTheFailureWithoutRaising)
{
    xmltest::LogCapture log;
    CXMLLoaderImpl loader;
    // The first argument is only a label for the log entry; it appears between the arrows in the
    // message and takes no part in the check.
    EXPECT_TRUE(loader.IsValid(L"settings", L"<a/>", false));
    EXPECT_FALSE(loader.IsValid(L"settings", L"<a>", false));
    const std::string logged = log.Take();
    EXPECT_THAT(logged, HasSubstr("Level: 2\nCXMLLoaderImpl::IsValid ("));
    // The entry joins the general description, the line with the label and the parse-error report,
    // in this order.
    EXPECT_THAT(logged, HasSubstr("\nInvalid XML format\nXML validation at -->settings<-- failed!\nError #: "));
}

TEST(XmlValidation, ValidateRaises526WithTheContextInItsDetail)
{
    CXMLLoaderImpl loader;
    EXPECT_NO_THROW(loader.Validate(L"", L"<a/>", false));
    // Validate fails for broken markup even with validation switched off, since the text has to be
    // parsed in any case.
    const auto error = dtmtest::Raised([&] { loader.Validate(L"DTMParameter", L"<a><b></a>", false); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->GetErrorCode(), 526);
    EXPECT_THAT(error->GetText().str(), StartsWith(L"XML validation at -->DTMParameter<-- failed!\nError #: c00ce501"));
    EXPECT_THAT(error->GetLocation().str(), StartsWith(L"CXMLLoaderImpl::Validate ("));
}

// A missing cache is no error for the caller. The request to validate is dropped with a logged
// warning, and the document comes back as from a plain load.
TEST(XmlValidation, WithoutASchemaCacheAValidatingLoadWarnsAndStillLoads)
{
    xmltest::LogCapture log;
    CXMLLoaderImpl loader;
    XmlDocument document =
        loader.LoadFromString(L"<FDT xmlns='x-schema:DTMParameterSchema.xml'/>", true, GetNullNamespaceManager());
    EXPECT_TRUE(document.documentElement());
    // Take also empties the capture, which is why the second one further down sees only what the
    // plain load wrote.
    const std::string logged = log.Take();
    EXPECT_THAT(logged, HasSubstr("Level: 2\nCXMLLoaderImpl::LoadFromString ("));
    EXPECT_THAT(logged, HasSubstr("\nXML validation not possible. Schema cache is not available yet!\n"));
    loader.LoadFromString(L"<a/>", false, GetNullNamespaceManager());
    EXPECT_EQ(log.Take(), "");  // no warning for a load that does not validate
}

TEST(XmlValidation, AValidatingLoadGoesThroughTheSchemaCache)
{
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    cache->add(L"x-schema:DTMParameterSchema.xml", L"/schemas/DTMParameterSchema.xml");
    loader.SetSchemaCache(cache);

    XmlDocument document = loader.LoadFromString(L"<valid/>", true, GetNullNamespaceManager());
    // The counter belongs to the recording cache, so it shows whether the loader asked it. The
    // plain load that follows must leave it at 1.
    EXPECT_EQ(cache->validations, 1);
    loader.LoadFromString(L"<valid/>", false, GetNullNamespaceManager());
    EXPECT_EQ(cache->validations, 1);  // only validating loads ask the cache

    const CBaseException error = LoadFailure(loader, L"<invalid/>", true);
    EXPECT_EQ(error.GetErrorCode(), 526);
    EXPECT_THAT(error.GetText().str(), HasSubstr(L"Reason in File #: Element 'invalid' is not declared"));
    // The same text gives both answers: its markup is well formed, so only the schema cache can
    // refuse it.
    EXPECT_FALSE(loader.IsValid(L"x", L"<invalid/>", true));
    EXPECT_TRUE(loader.IsValid(L"x", L"<invalid/>", false));
}

// Texts loaded again are served from what their first loads gave: each load still gets a
// document of its own, a broken text the same report, and a schema added counts.
TEST(XmlLoading, ATextLoadedAgainAndAgainBehavesAsAtItsFirstLoad)
{
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    loader.SetSchemaCache(cache);
    const _bstr_t text = L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:Item name='a'/></FDT>";
    // Each round makes two validating requests, one load and one IsValid, so eight in all. At most
    // three may reach the cache.
    for (int load = 0; load < 4; ++load) {
        XmlDocument document = loader.LoadFromString(text, true, GetFdtCommonNamespaceManager());
        XmlNode item = document.selectSingleNode(L"//fdt:Item");
        ASSERT_TRUE(item) << "load " << load;
        EXPECT_EQ(_bstr_t(item.getAttribute(L"name")), _bstr_t(L"a")) << "load " << load;
        // The change is made on the caller's document. If the next round were handed the same
        // document, or one copied from it after the change, the name would no longer be a.
        item.setAttribute(L"name", _variant_t(L"changed by its owner"));
        EXPECT_TRUE(loader.IsValid(L"x", text, true));
    }
    EXPECT_LE(cache->validations, 3) << "a text that came before is not validated again";

    const int before = cache->validations;
    // The schema goes straight into the cache, not through the loader, so the loader has to notice
    // the change by itself. Exactly one new validation is expected for a text it already knows.
    cache->add(L"x-schema:Another.xml", L"/schemas/Another.xml");
    loader.LoadFromString(text, true, GetNullNamespaceManager());
    EXPECT_EQ(cache->validations, before + 1) << "a schema added may change the outcome";

    std::vector<std::wstring> reports;
    // A kept failure has to act like a first one: it raises the error again and sets the last
    // error again. The valid load in each round puts another text in between.
    for (int load = 0; load < 3; ++load) {
        const CBaseException error = LoadFailure(loader, L"<invalid/>", true);
        EXPECT_EQ(error.GetErrorCode(), 526);
        EXPECT_EQ(loader.GetLastError(), error.GetText());
        reports.push_back(error.GetText().str());
        loader.LoadFromString(L"<valid/>", false, GetNullNamespaceManager());
    }
    // The last report is compared with the first, so a repeated failure may not lose its position
    // or its reason.
    EXPECT_EQ(reports[2], reports[0]);
    EXPECT_THAT(reports[2], HasSubstr(L"Element 'invalid' is not declared"));
}

TEST(XmlValidation, CheckNamespaceRequiresASchemaTheDocumentUsed)
{
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    cache->add(L"x-schema:FDTUserInformationSchema.xml", L"/schemas/FDTUserInformationSchema.xml");
    loader.SetSchemaCache(cache);
    // The document itself names no namespace. CheckNamespace accepts it because the recording
    // cache reports each schema it holds as used.
    XmlDocument validated = loader.LoadFromString(L"<FDT/>", true, GetNullNamespaceManager());
    EXPECT_NO_THROW(loader.CheckNamespace(validated, L"x-schema:FDTUserInformationSchema.xml"));

    const _bstr_t missing = L"x-schema:DTMParameterSchema.xml";
    XmlDocument unvalidated = loader.LoadFromString(L"<FDT/>", false, GetNullNamespaceManager());
    // Both documents fail for their own reason: the first used a schema, but not this one, and the
    // second was never validated and so used none. The error text is the bare namespace in both
    // cases.
    for (const XmlDocument& document : {validated, unvalidated}) {
        const auto error = dtmtest::Raised([&] { loader.CheckNamespace(document, missing); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), 526);
        EXPECT_EQ(error->GetText(), missing);
    }
    // A null document is a misuse of the call and raises a COM error, not the 526 for an
    // unsuitable document.
    EXPECT_EQ(dtmtest::ComErrorOf([&] { loader.CheckNamespace(XmlDocument(), missing); }), E_POINTER);
}

// ---- the schema cache

TEST(XmlSchemaCacheOfTheLoader, SetGetAndReleaseTheCache)
{
    CXMLLoaderImpl loader;
    EXPECT_EQ(loader.GetSchemaCache(), nullptr);
    auto cache = std::make_shared<RecordingSchemaCache>();
    loader.SetSchemaCache(cache);
    EXPECT_EQ(loader.GetSchemaCache(), cache);
    // Leaves a report in the loader, so the empty last error after the release shows that it was
    // cleared.
    LoadFailure(loader, L"<a>");
    loader.ReleaseSchemaCache();
    EXPECT_EQ(loader.GetSchemaCache(), nullptr);
    EXPECT_EQ(loader.GetLastError().length(), 0u);
    // The one reference left is the local variable. Anything the loader keeps from earlier loads
    // must not hold on to the cache either.
    EXPECT_EQ(cache.use_count(), 1);  // the loader holds no reference any more
}

TEST(XmlSchemaCacheOfTheLoader, AddsEveryXmlFileOfAFolderTreeOnce)
{
    frametest::TempFolder temp;
    // The names cover the selection rules: the extension counts in any case, another extension
    // does not count, and files or folders whose name begins with a dot are passed over.
    for (const char* name : {"a.XML", ".hidden.xml", "b.xsd", "sub/c.xml", ".dot/d.xml", "sub/deeper/e.xml"}) {
        WriteFile(temp.File(name), "<Schema/>");
    }
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    loader.SetSchemaCache(cache);

    EXPECT_TRUE(loader.AddSchemas(_bstr_t(temp.Path().c_str()), true));
    // The namespace is made from the file name alone, with its case kept and without the
    // subfolder: sub/deeper/e.xml becomes x-schema:e.xml.
    const std::map<std::wstring, std::wstring> expected = {
        {L"x-schema:a.XML", temp.WideFile("a.XML")},
        {L"x-schema:c.xml", temp.WideFile("sub/c.xml")},
        {L"x-schema:e.xml", temp.WideFile("sub/deeper/e.xml")},
    };
    EXPECT_EQ(cache->Schemas(), expected);
    // The result tells whether something was added, not whether the folder could be read, so a
    // repeated call gives false.
    EXPECT_FALSE(loader.AddSchemas(_bstr_t(temp.Path().c_str()), true));  // all present already
}

TEST(XmlSchemaCacheOfTheLoader, AFileAddedToTheFolderIsFoundByTheNextLook)
{
    frametest::TempFolder temp;
    WriteFile(temp.File("a.xml"), "<Schema/>");
    WriteFile(temp.File("sub/b.xml"), "<Schema/>");
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    loader.SetSchemaCache(cache);
    const _bstr_t folder = temp.Path().c_str();
    EXPECT_TRUE(loader.AddSchemas(folder, true));
    // A second look that adds nothing comes first, so an answer remembered for the unchanged
    // folder exists when the next file appears.
    EXPECT_FALSE(loader.AddSchemas(folder, true));
    // One file goes to the top and one into a subfolder, because a look that noticed changes only
    // in the top folder would miss the second.
    for (const char* added : {"c.xml", "sub/d.xml"}) {
        WriteFile(temp.File(added), "<Schema/>");
        EXPECT_TRUE(loader.AddSchemas(folder, true)) << added;
        EXPECT_TRUE(cache->contains(L"x-schema:" + std::filesystem::path(added).filename().wstring())) << added;
    }
    EXPECT_EQ(cache->Schemas().size(), 4u);
}

// Callers keep what validated under one schema generation; every change of the schemas starts a new one.
TEST(XmlSchemaCacheOfTheLoader, EveryChangeOfTheSchemasStartsANewGeneration)
{
    frametest::TempFolder temp;
    WriteFile(temp.File("a.xml"), "<Schema/>");
    CXMLLoaderImpl loader;
    std::uint64_t generation = loader.GetSchemaGeneration();
    // Compares the generation with the one seen at the previous call and then makes the new value
    // the reference. Each call therefore covers only what happened since the last, and must come
    // directly after the step it checks.
    const auto changed = [&] {
        const std::uint64_t now = loader.GetSchemaGeneration();
        return std::exchange(generation, now) != now;
    };
    loader.SetSchemaCache(std::make_shared<RecordingSchemaCache>());
    EXPECT_TRUE(changed()) << "a cache set";
    EXPECT_TRUE(loader.AddSchemas(_bstr_t(temp.Path().c_str()), true));
    EXPECT_TRUE(changed()) << "a schema added";
    // A look that finds all schemas present must keep the generation, or callers would throw away
    // kept results for nothing.
    EXPECT_FALSE(loader.AddSchemas(_bstr_t(temp.Path().c_str()), true));
    EXPECT_FALSE(changed()) << "nothing added";
    loader.ReleaseSchemaCache();
    EXPECT_TRUE(changed()) << "the cache released";
}

TEST(XmlSchemaCacheOfTheLoader, AFolderReachedAgainThroughALinkIsReadOnce)
{
    frametest::TempFolder temp;
    WriteFile(temp.File("a.xml"), "<Schema/>");
    WriteFile(temp.File("sub/c.xml"), "<Schema/>");
    // A link back up the tree repeats the walk until the system refuses the path (two such
    // links double it at each level, which never ends).
    std::filesystem::create_directory_symlink(".", temp.File("self"));
    std::filesystem::create_directory_symlink("sub", temp.File("linked"));
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    loader.SetSchemaCache(cache);
    EXPECT_TRUE(loader.AddSchemas(_bstr_t(temp.Path().c_str()), true));
    std::vector<std::wstring> namespaces;
    // The map is sorted by namespace, so the expected list does not depend on the order in which
    // the folders are walked.
    for (const auto& entry : cache->Schemas()) namespaces.push_back(entry.first);
    EXPECT_EQ(namespaces, (std::vector<std::wstring>{L"x-schema:a.xml", L"x-schema:c.xml"}));
    // Comparing the schemas alone would not show repeated visits, as a second add of a file
    // changes nothing; the number of lookups does.
    EXPECT_EQ(cache->lookups, 2);  // each file of the tree is looked at once
}

TEST(XmlSchemaCacheOfTheLoader, WithoutRecursionSubfoldersAreLeftOut)
{
    frametest::TempFolder temp;
    WriteFile(temp.File("top.xml"), "<Schema/>");
    WriteFile(temp.File("sub/below.xml"), "<Schema/>");
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    loader.SetSchemaCache(cache);
    // With false as second argument only top.xml is taken, although sub holds a file that would
    // qualify.
    EXPECT_TRUE(loader.AddSchemas(_bstr_t(temp.Path().c_str()), false));
    EXPECT_EQ(cache->Schemas().size(), 1u);
    EXPECT_TRUE(cache->contains(L"x-schema:top.xml"));
    // A folder that does not exist adds nothing and gives false; no exception is raised.
    EXPECT_FALSE(loader.AddSchemas(L"/nonexistent/quillon/schemas", true));
}

TEST(XmlSchemaCacheOfTheLoader, NamedSchemasAreJoinedToTheirFolder)
{
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    loader.SetSchemaCache(cache);
    // An empty folder becomes ./ in the location. The next call shows that a final slash is not
    // doubled, and the one after it that a missing slash is put in.
    EXPECT_TRUE(loader.AddSchemas(L"", std::vector<_bstr_t>{L"FDTDataTypesSchema.xml"}));
    EXPECT_TRUE(loader.AddSchemas(L"/schemas/", std::vector<_bstr_t>{L"DTMInformationSchema.xml"}));
    // One new schema is enough for true. FDTDataTypesSchema.xml is known already, so it keeps its
    // first location ./ and is not moved to /frame.
    EXPECT_TRUE(loader.AddSchemas(L"/frame", std::vector<_bstr_t>{L"DTMFunctionsSchema.xml", L"FDTDataTypesSchema.xml"}));
    const std::map<std::wstring, std::wstring> expected = {
        {L"x-schema:FDTDataTypesSchema.xml", L"./FDTDataTypesSchema.xml"},
        {L"x-schema:DTMInformationSchema.xml", L"/schemas/DTMInformationSchema.xml"},
        {L"x-schema:DTMFunctionsSchema.xml", L"/frame/DTMFunctionsSchema.xml"},
    };
    EXPECT_EQ(cache->Schemas(), expected);
}

TEST(XmlSchemaCacheOfTheLoader, ASchemaThatCannotBeAddedIsLoggedAndSkipped)
{
    xmltest::LogCapture log;
    CXMLLoaderImpl loader;
    auto cache = std::make_shared<RecordingSchemaCache>();
    loader.SetSchemaCache(cache);
    // The file that fails comes first, so good.xml is added only if the loader goes on after the
    // error. The call gives true for that one success, while the next has none and gives false.
    EXPECT_TRUE(loader.AddSchemas(L"/s", std::vector<_bstr_t>{L"broken.xml", L"good.xml"}));
    EXPECT_FALSE(loader.AddSchemas(L"/s", std::vector<_bstr_t>{L"broken2.xml"}));
    EXPECT_EQ(cache->Schemas().size(), 1u);
    const std::string logged = log.Take();
    EXPECT_THAT(logged, HasSubstr("Level: 1\nCXMLLoaderImpl::AddSchema ("));
    EXPECT_THAT(logged, HasSubstr("] /s/broken.xml\n"));
    EXPECT_THAT(logged, HasSubstr("] /s/broken2.xml\n"));
}

TEST(XmlSchemaCacheOfTheLoader, LoadsRunInParallelWhileTheCacheChanges)
{
    // Three readers make 200 validating loads each while another thread keeps setting and
    // releasing the cache. A load may meet a cache or none, and must succeed either way, because
    // the recording cache accepts this text.
    CXMLLoaderImpl loader;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                try {
                    XmlDocument document = loader.LoadFromString(L"<valid><x/></valid>", true, GetNullNamespaceManager());
                    if (!document.selectSingleNode(L"/valid/x")) ++failures;
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    std::thread frame([&] {
        while (!stop) {
            loader.SetSchemaCache(std::make_shared<RecordingSchemaCache>());
            loader.ReleaseSchemaCache();
        }
    });
    // The readers are joined before stop is set, so the cache keeps changing until the last load
    // is done. The failures are read after all threads have ended.
    for (std::thread& reader : readers) reader.join();
    stop = true;
    frame.join();
    EXPECT_EQ(failures, 0);
}

// ---- the frame's FDT schema folder

TEST(XmlFdtSchemas, TheLoaderValidatesAgainstTheFramesSchemaFolder)
{
    // The macro has to be a string literal, as it is joined to the path by standing next to it.
    const _bstr_t folder = QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1";
    CXMLLoaderImpl loader;
    // No cache was set before this call, so AddSchemas creates one itself, which the check of
    // GetSchemaCache below confirms.
    ASSERT_TRUE(loader.AddSchemas(folder, true));
    EXPECT_FALSE(loader.AddSchemas(folder, true));  // every file is there already
    ASSERT_TRUE(loader.GetSchemaCache());
    EXPECT_TRUE(loader.GetSchemaCache()->contains(L"x-schema:FDTDataTypesSchema.xml"));

    const _bstr_t good = L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' userLevel='operator'/>";
    XmlDocument document = loader.LoadFromString(good, true, GetFdtCommonNamespaceManager());
    // This cache reports only the schemas really used, unlike the recording one, so the second
    // check fails for a namespace the document does not name.
    EXPECT_NO_THROW(loader.CheckNamespace(document, L"x-schema:FDTUserInformationSchema.xml"));
    EXPECT_THROW(loader.CheckNamespace(document, L"x-schema:DTMParameterSchema.xml"), CBaseException);
    EXPECT_NO_THROW(loader.Validate(L"", good, true));

    // Well-formed text whose only fault is a level outside the schema's list. It passes without
    // validation and fails with it, so the refusal comes from the schema.
    const _bstr_t bad = L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' userLevel='superuser'/>";
    EXPECT_TRUE(loader.IsValid(L"unvalidated", bad, false));
    EXPECT_FALSE(loader.IsValid(L"user information", bad, true));
    const CBaseException error = LoadFailure(loader, bad, true);
    EXPECT_EQ(error.GetErrorCode(), 526);
    EXPECT_THAT(error.GetText().str(), StartsWith(L"Error #: c00ce00d\n"));
}

TEST(XmlFdtSchemas, TheProcessWideLoaderDropsItsSchemasWhenReleased)
{
    // This loader is shared by the whole process, so schemas added here remain for later users
    // until they are released.
    CXMLLoader* loader = GetXMLLoader();
    ASSERT_EQ(loader, GetXMLLoader());
    ASSERT_TRUE(loader->AddSchemas(QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2", std::vector<_bstr_t>{
                                                                                   L"FDTOperationPhaseSchema.xml"}));
    const _bstr_t bad = L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='lunch'/>";
    // Must fail first; without this the success after the release would not show that the schema
    // had been in effect.
    EXPECT_FALSE(loader->IsValid(L"", bad, true));
    // Besides being the step under test, this takes the added schema out of the shared loader
    // again.
    loader->ReleaseSchemaCache();
    EXPECT_TRUE(loader->IsValid(L"", bad, true));  // no schemas: loads without validation
}
