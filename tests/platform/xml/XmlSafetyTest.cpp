// Loading is safe whatever the text: no entity expansion, no DTD, nothing read from outside,
// bounded size and depth.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>

#include "tests/platform/xml/XmlTestDocuments.h"

using namespace xmltest;

namespace {

// Returns the file's bytes unchanged, or an empty string when it cannot be opened, since the
// iterator then starts at its end. DocumentsWithADtdAreRefusedAndNothingOutsideIsRead uses it both
// to check the content and to cause a read that the watch has to notice.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Watches one file for being opened or read.
class FileWatch {
public:
    // IN_NONBLOCK matters to Touched(): with no event queued, its read returns at once instead of
    // waiting for an access that should never come.
    explicit FileWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK))
    {
        EXPECT_GE(fd_, 0);
        // The file must exist by now, so a SecretFile is built before its watch. Opening alone
        // counts as a touch, even if no byte is read afterwards.
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    ~FileWatch() { ::close(fd_); }
    // Asks the kernel for queued events and takes them out, so a second call reports what happened
    // since the first. The events are not decoded: one file is watched, so a positive byte count
    // is answer enough, and -1 means nothing was queued. Call it while the file still exists,
    // because deleting a watched file queues an event of its own.
    bool Touched()
    {
        char buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        return n > 0;
    }

private:
    int fd_;
};

// Owns a temporary file holding kMarker, from construction to destruction. The process id in the
// name keeps test processes that run side by side apart, but two objects in one process would
// share the same path, so have one at a time.
class SecretFile {
public:
    SecretFile()
        : path_((std::filesystem::temp_directory_path() / ("quillon-secret-" + std::to_string(::getpid()) + ".txt"))
                    .string())
    {
        // The stream is a temporary, flushed and closed at the end of this statement. A watch set
        // up later therefore does not see this write or its opening.
        std::ofstream(path_) << kMarker;
    }
    ~SecretFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }
    std::wstring url() const { return L"file://" + Utf8ToWide(path_); }
    static constexpr const char* kMarker = "SECRET-MARKER-7731";

private:
    std::string path_;
};

// Each level refers ten times to the one below, so lol9 stands for 10^9 copies of the three
// letters of "lol", about three billion characters from a very short text. It is used in an
// attribute and in element content, which are two separate places of expansion.
const wchar_t* kBillionLaughs =
    L"<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'>"
    L"<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>"
    L"<!ENTITY lol2 '&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;'>"
    L"<!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;'>"
    L"<!ENTITY lol4 '&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;'>"
    L"<!ENTITY lol5 '&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;'>"
    L"<!ENTITY lol6 '&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;'>"
    L"<!ENTITY lol7 '&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;'>"
    L"<!ENTITY lol8 '&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;'>"
    L"<!ENTITY lol9 '&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;'>]>"
    L"<lolz a='&lol9;'>&lol9;</lolz>";

// Builds elements one inside the other, the root included in the count: Nested(2) is
// <e><e></e></e>. A depth of 0 gives an empty text, which is no document.
std::wstring Nested(int depth)
{
    std::wstring text;
    for (int i = 0; i < depth; ++i) text += L"<e>";
    for (int i = 0; i < depth; ++i) text += L"</e>";
    return text;
}

}  // namespace

TEST(SafeParsing, DocumentsWithADtdAreRefusedAndNothingOutsideIsRead)
{
    SecretFile secret;
    std::wstring url = secret.url();
    // The cases take different routes to the outside: an entity in content, an entity in an
    // attribute, a parameter entity, and an external subset by SYSTEM, by PUBLIC and over HTTP.
    // The bare DOCTYPE shows that the declaration alone is enough for a refusal, and the last case
    // needs nothing external at all.
    std::wstring documents[] = {
        L"<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r>&e;</r>",
        L"<!DOCTYPE r [<!ENTITY e SYSTEM '" + url + L"'>]><r>&e;</r>",
        L"<!DOCTYPE r [<!ENTITY e SYSTEM '" + url + L"'>]><r a='&e;'/>",
        L"<!DOCTYPE r [<!ENTITY % p SYSTEM '" + url + L"'> %p;]><r/>",
        L"<!DOCTYPE r SYSTEM '" + url + L"'><r/>",
        L"<!DOCTYPE r PUBLIC '-//X//Y' '" + url + L"'><r/>",
        L"<!DOCTYPE r SYSTEM 'http://127.0.0.1:9/x.dtd'><r/>",
        L"<!DOCTYPE r><r/>",
        kBillionLaughs,
    };
    FileWatch watch(secret.path());
    for (const std::wstring& text : documents) {
        XmlDocument doc = XmlDocument::Create();
        // Asking for externals must make no difference: the refusal has to hold even when the
        // caller switches them on.
        doc.setResolveExternals(true);
        EXPECT_FALSE(doc.loadXML(text.c_str())) << testing::PrintToString(text);
        EXPECT_EQ(doc.parseError().errorCode, XML_E_DTDPROHIBITED);
        EXPECT_FALSE(doc.documentElement());
        // "root:" is how an entry of /etc/passwd usually starts, so finding it would mean that the
        // entity of the first document had been expanded.
        EXPECT_EQ(doc.xml().find(L"root:"), std::wstring::npos);
    }
    // The same through a file.
    std::string path = secret.path() + ".xml";
    // documents[1] has the entity that points at the secret. This copy has a path of its own, so
    // reading it does not trigger the watch on the secret.
    std::ofstream(path) << WideToUtf8(documents[1]);
    XmlDocument fromFile = XmlDocument::Create();
    EXPECT_FALSE(fromFile.load(Utf8ToWide(path).c_str()));
    EXPECT_EQ(fromFile.parseError().errorCode, XML_E_DTDPROHIBITED);
    std::filesystem::remove(path);

    // This check has to come before ReadAll, which opens the file itself. The second Touched()
    // then proves that the watch does report a read, without which the first result would mean
    // nothing.
    EXPECT_FALSE(watch.Touched()) << "a refused document opened the file";
    EXPECT_EQ(ReadAll(secret.path()), SecretFile::kMarker);
    EXPECT_TRUE(watch.Touched()) << "the watch itself must see a read";
}

TEST(SafeParsing, IncludeElementsAreNotProcessed)
{
    SecretFile secret;
    FileWatch watch(secret.path());
    std::wstring text = L"<r xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='" + secret.url() +
                        L"' parse='text'/></r>";
    XmlDocument doc = Load(text);
    // The include element stays in the tree as an ordinary element, neither replaced by the text
    // of the file nor removed.
    EXPECT_EQ(doc.documentElement().firstChild().nodeName(), L"xi:include");
    EXPECT_EQ(doc.xml().find(L"SECRET"), std::wstring::npos);
    EXPECT_FALSE(watch.Touched());
}

TEST(SafeParsing, DepthIsBounded)
{
    XmlDocument doc = XmlDocument::Create();
    // Both sides of the limit are checked: exactly kXmlMaxDepth levels load, one more is refused.
    // The reason must contain the limit in digits. The far deeper text further down has to end in
    // the same error code.
    EXPECT_TRUE(doc.loadXML(Nested(kXmlMaxDepth).c_str()));
    EXPECT_FALSE(doc.loadXML(Nested(kXmlMaxDepth + 1).c_str()));
    EXPECT_EQ(doc.parseError().errorCode, XML_E_LIMITEXCEEDED);
    EXPECT_NE(doc.parseError().reason.find(std::to_wstring(kXmlMaxDepth)), std::wstring::npos);
    EXPECT_FALSE(doc.loadXML(Nested(100000).c_str()));
    EXPECT_EQ(doc.parseError().errorCode, XML_E_LIMITEXCEEDED);
}

TEST(SafeParsing, SizeIsBounded)
{
    // A sparse file just over the limit: refused before it is read.
    std::string path = (std::filesystem::temp_directory_path() / ("quillon-big-" + std::to_string(::getpid()) + ".xml")).string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "<a>";
    }
    // Growing the file fills it with zero bytes, which a file system with sparse files need not
    // store. The block above has closed the stream, so "<a>" is already in place.
    std::filesystem::resize_file(path, kXmlMaxDocumentBytes + 1);
    XmlDocument doc = XmlDocument::Create();
    EXPECT_FALSE(doc.load(Utf8ToWide(path).c_str()));
    // The code is the real check here: "<a>" followed by zero bytes is not well-formed either, so
    // a failed load alone would not show that the size was the cause.
    EXPECT_EQ(doc.parseError().errorCode, XML_E_LIMITEXCEEDED);
    std::filesystem::remove(path);
}

namespace {

// A start tag of n attributes (namespace declarations when `declarations`), on line 2.
std::wstring TagWithAttributes(std::size_t n, bool declarations = false)
{
    std::wstring text = L"<r>\n  <e";
    for (std::size_t i = 0; i < n; ++i)
        text += (declarations ? L" xmlns:p" : L" a") + std::to_wstring(i) + (declarations ? L"='urn:x'" : L"=''");
    return text + L"/></r>";
}

}  // namespace

TEST(SafeParsing, AttributesOfOneTagAreBounded)
{
    // The parser compares each attribute of a tag with every one before it: a tag of very many
    // would take time growing with their square, so it is refused before it is parsed.
    const std::wstring many(1000, L'=');
    struct Case {
        std::wstring text;
        bool loads;
    } cases[] = {
        {TagWithAttributes(kXmlMaxAttributes), true},
        {TagWithAttributes(kXmlMaxAttributes + 1), false},
        {TagWithAttributes(kXmlMaxAttributes + 1, true), false},
        {TagWithAttributes(200000), false},
        // '=' outside attribute lists counts for nothing
        {L"<r a='" + many + L"' b=\"" + many + L"\">" + many + L"<!--" + many + L"--><![CDATA[" + many + L"]]><?pi " +
             many + L"?></r>",
         true},
        {L"<r><!-- <e " + many + L" --><e a='>" + many + L"'/></r>", true},
    };
    for (const Case& c : cases) {
        XmlDocument doc = XmlDocument::Create();
        // The message shows the first 80 characters, because the longest text has 200000
        // attributes.
        EXPECT_EQ(doc.loadXML(c.text.c_str()), c.loads) << WideToUtf8(c.text.substr(0, 80));
        if (c.loads) continue;
        XmlParseError error = doc.parseError();
        EXPECT_EQ(error.errorCode, XML_E_LIMITEXCEEDED);
        EXPECT_NE(error.reason.find(std::to_wstring(kXmlMaxAttributes)), std::wstring::npos) << error.reason;
        EXPECT_EQ(error.line, 2);
        EXPECT_EQ(error.linepos, 3);
    }
}

TEST(SafeParsing, OnlyRegularFilesAreRead)
{
    // A pipe without writer would block the opening for ever; a folder or a device is no document.
    auto base = std::filesystem::temp_directory_path() / ("quillon-special-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base);
    std::string pipe = (base / "pipe.xml").string();
    // The test stops here if there is no pipe, as the first load would then not meet the case it
    // is meant for.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, base.string(), std::string("/dev/zero")}) {
        // The load runs on its own thread so that the test can give up waiting after ten seconds.
        // The lambda holds path by reference, which is valid because get() is called within the
        // same round of the loop.
        auto load = std::async(std::launch::async, [&] {
            XmlDocument doc = XmlDocument::Create();
            bool loaded = doc.load(Utf8ToWide(path).c_str());
            return std::make_pair(loaded, doc.parseError().errorCode);
        });
        bool finished = load.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(finished) << path << ": the load still waits";
        // A reader blocked in opening the pipe is released once a writer opens it, and closing at
        // once gives that reader the end of the file. Without this, get() below would wait for
        // ever.
        if (!finished) ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go on
        auto [loaded, code] = load.get();
        EXPECT_FALSE(loaded) << path;
        EXPECT_EQ(code, XML_E_FILENOTFOUND) << path;
    }
    std::filesystem::remove_all(base);
}

TEST(SafeParsing, PredefinedAndCharacterReferencesStillWork)
{
    XmlDocument doc = Load(L"<a v='&lt;&#65;&#x42;&quot;'>&amp;&apos;&gt;</a>");
    // 65 in decimal is 'A' and hexadecimal 42 is 66, 'B', so together with the two named
    // references the value is <AB". None of these needs a DTD.
    EXPECT_EQ(doc.documentElement().getAttribute(L"v").str(), L"<AB\"");
    EXPECT_EQ(doc.documentElement().text(), L"&'>");
}

TEST(SafeParsing, MalformedTextNeverCrashesOrHangs)
{
    // The text with \0 is passed as a pointer, so it ends at that character and the parser is
    // given just "<a/>".
    const wchar_t* texts[] = {
        L"<", L"<a", L"<a b='", L"<a></b>", L"<?xml", L"<?xml version='1.0'?>", L"<!--", L"<![CDATA[x]]>",
        L"<a>&#0;</a>", L"<a>&#xD800;</a>", L"<a xmlns:p=''/>", L"<xmlns:a/>", L"\uFEFF<a/>x", L"<a/>\0<b/>",
        L"<a b='1' b='1'/>", L"<a>]]></a>", L"<:a/>", L"<a:/>",
    };
    for (const wchar_t* text : texts) {
        XmlDocument doc = XmlDocument::Create();
        // Nothing is expected of a text that loads. One that fails must leave both an error code
        // and a reason.
        if (!doc.loadXML(text)) {
            EXPECT_NE(doc.parseError().errorCode, S_OK);
            EXPECT_FALSE(doc.parseError().reason.empty()) << testing::PrintToString(std::wstring(text));
        }
    }
}
