/*
 * Exercises the class registry kept in a text file, and the COM calls that look classes up in it.
 * Each test makes a TempRegistry first, so that it works on a classes.reg in a folder of its own.
 * Entries get there through reg::SetValue, through the test server's own registration or as raw
 * bytes, and are read back through the reg functions, the ProgID calls and CoCreateInstance.
 * Failures are judged by their HRESULT and often by the thread's error text, which has to be
 * fetched before another call replaces it.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "platform/com/Com.h"
#include "tests/platform/com/TempRegistry.h"
#include "tests/platform/com/TestServerApi.h"

namespace reg = quillon::com::registry;

namespace {
using ServerFn = HRESULT (*)();

// Gives null when the library does not load or lacks the name. The handle stays open, so the
// returned function remains valid for the rest of the run.
ServerFn Export(const char* name)
{
    void* lib = ::dlopen(TEST_SERVER_PATH, RTLD_NOW | RTLD_LOCAL);
    return lib ? reinterpret_cast<ServerFn>(::dlsym(lib, name)) : nullptr;
}

// The description the last failing call left as the thread's error information.
std::wstring ErrorText()
{
    // GetErrorInfo empties the thread's slot, so a second call without a new failure gives the
    // placeholder. A test that checks one text several times keeps it in a variable.
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK) return L"<no error information>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    // With false the _bstr_t takes over the BSTR without copying it and frees it after str() has
    // been read.
    return _bstr_t(text, false).str();
}

// Turns every failure into "<missing>", so an absent value and an unreadable registry look the
// same here. Tests that need the reason call reg::GetValue themselves.
std::wstring Value(const std::wstring& key, const std::wstring& name = L"")
{
    std::wstring v;
    return SUCCEEDED(reg::GetValue(key, name, v)) ? v : L"<missing>";
}
}  // namespace

TEST(ClassRegistry, ValuesKeysAndTreesRoundTripThroughTheFile)
{
    TempRegistry temp;
    ASSERT_EQ(reg::SetValue(L"A\\B\\C", L"", L"default"), S_OK);
    // The name holds '=' and '@' and the value a line break and a backslash, all of which mean
    // something in the file's own syntax. They come back unchanged only if writing and reading
    // agree on the escapes.
    ASSERT_EQ(reg::SetValue(L"A\\B", L"name=with@marks", L"line1\nline2\\end"), S_OK);
    EXPECT_EQ(Value(L"A\\B\\C"), L"default");
    EXPECT_EQ(Value(L"a\\b", L"NAME=with@marks"), L"line1\nline2\\end");  // names ignore case
    EXPECT_TRUE(reg::KeyExists(L"A\\B"));
    EXPECT_EQ(reg::SubKeys(L"A"), std::vector<std::wstring>{L"B"});
    std::wstring v;
    // The key exists but has no value of this name; the result is the same as for a key that does
    // not exist.
    EXPECT_EQ(reg::GetValue(L"A\\B\\C", L"other", v), REGDB_E_KEYMISSING);
    EXPECT_EQ(reg::GetValue(L"Nope", L"", v), REGDB_E_KEYMISSING);

    // Refusing to delete is not an error: the call returns S_OK and the key is still there.
    ASSERT_EQ(reg::DeleteKeyIfEmpty(L"A\\B"), S_OK);
    EXPECT_TRUE(reg::KeyExists(L"A\\B")) << "a key with values stays";
    // Takes the key with its values and its subkey C, but leaves the parent A. Deleting a tree
    // that was never there also succeeds.
    ASSERT_EQ(reg::DeleteTree(L"A\\B"), S_OK);
    EXPECT_FALSE(reg::KeyExists(L"A\\B\\C"));
    EXPECT_TRUE(reg::KeyExists(L"A"));
    EXPECT_EQ(reg::DeleteTree(L"Never\\There"), S_OK);
}

TEST(ClassRegistry, RegistrationWritesLooksUpAndRemovesTheClass)
{
    TempRegistry temp;
    ServerFn regServer = Export("DllRegisterServer");
    ServerFn unregServer = Export("DllUnregisterServer");
    ASSERT_TRUE(regServer && unregServer);
    ASSERT_EQ(regServer(), S_OK);
    ASSERT_EQ(regServer(), S_OK);  // twice: one copy of every key

    const std::wstring classKey = L"CLSID\\" + GuidToString(CLSID_TestWidget);
    EXPECT_EQ(Value(classKey), L"TestWidget Class");
    EXPECT_EQ(Value(classKey + L"\\ProgID"), L"Quillon.TestWidget.1");
    EXPECT_EQ(Value(classKey + L"\\VersionIndependentProgID"), L"Quillon.TestWidget");
    EXPECT_EQ(Value(classKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_NE(Value(classKey + L"\\InprocServer32").find(L"com_test_server"), std::wstring::npos);
    EXPECT_TRUE(reg::KeyExists(classKey + L"\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}"));
    EXPECT_EQ(Value(L"Quillon.TestWidget\\CurVer"), L"Quillon.TestWidget.1");
    EXPECT_EQ(reg::SubKeys(L"CLSID").size(), 1u);

    CLSID clsid{};
    // This name carries no version, the next one does; both must give the same class.
    // CLSIDFromString is given a ProgID here, not a GUID in braces.
    ASSERT_EQ(CLSIDFromProgID(L"Quillon.TestWidget", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestWidget);
    ASSERT_EQ(CLSIDFromString(L"Quillon.TestWidget.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestWidget);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progId), S_OK);
    EXPECT_STREQ(progId, L"Quillon.TestWidget.1");
    // The callee allocated the string and the caller frees it. The later ProgIDFromCLSID call
    // fails, so nothing is freed after it.
    CoTaskMemFree(progId);

    // Removal must take the class key and both program names, otherwise a name would still lead to
    // a class that is gone.
    ASSERT_EQ(unregServer(), S_OK);
    EXPECT_FALSE(reg::KeyExists(classKey));
    EXPECT_FALSE(reg::KeyExists(L"Quillon.TestWidget"));
    EXPECT_FALSE(reg::KeyExists(L"Quillon.TestWidget.1"));
    EXPECT_EQ(CLSIDFromProgID(L"Quillon.TestWidget", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(ProgIDFromCLSID(CLSID_TestWidget, &progId), REGDB_E_CLASSNOTREG);
}

TEST(ClassRegistry, CurVerLeadsToTheVersionedClass)
{
    TempRegistry temp;
    // Only the versioned name gets a CLSID. Vendor.Thing has just a CurVer, so its look-up
    // succeeds only by going on to Vendor.Thing.2 and reading the CLSID there.
    ASSERT_EQ(reg::SetValue(L"Vendor.Thing.2\\CLSID", L"", GuidToString(CLSID_TestWidget)), S_OK);
    ASSERT_EQ(reg::SetValue(L"Vendor.Thing\\CurVer", L"", L"Vendor.Thing.2"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"Vendor.Thing", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestWidget);
    EXPECT_EQ(CLSIDFromProgID(L"", &clsid), CO_E_CLASSSTRING);
}

TEST(CoCreateInstance, LoadsTheLibraryAndCreatesTheClass)
{
    TempRegistry temp;
    ASSERT_EQ(Export("DllRegisterServer")(), S_OK);
    ComPtr<ITestWidget> widget;
    ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, widget), S_OK);
    LONG sum = 0;
    EXPECT_EQ(widget->Add(2, 3, &sum), S_OK);
    EXPECT_EQ(sum, 5);
    EXPECT_FALSE(CoAllLibrariesUnloadable()) << "a live object holds its library";
    // Drops the only reference to the object. The library may count as unloadable only after this,
    // so the order of the two checks matters.
    widget = nullptr;
    EXPECT_TRUE(CoAllLibrariesUnloadable());
}

// Walks through the stages at which creation can fail: no entry, a library that does not load, one
// without the entry point, a server that does not serve the class, and an object without the
// wanted interface. Each has its own HRESULT, and the same key is rewritten from stage to stage.
TEST(CoCreateInstance, FailuresGiveClearResults)
{
    TempRegistry temp;
    ComPtr<ITestWidget> widget;
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, widget), REGDB_E_CLASSNOTREG);

    const std::wstring key = L"CLSID\\" + GuidToString(CLSID_TestWidget) + L"\\InprocServer32";
    reg::SetValue(key, L"", L"/nonexistent/libmissing.so");
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, widget), CO_E_DLLNOTFOUND);
    // Kept because reading the text takes it from the thread, and two checks need it.
    const std::wstring loader = ErrorText();
    EXPECT_NE(loader.find(L"cannot load the library /nonexistent/libmissing.so: "), std::wstring::npos) << loader;
    EXPECT_NE(loader.find(L"there is no folder /nonexistent"), std::wstring::npos) << "the walk's reason: " << loader;

    reg::SetValue(key, L"", Utf8ToWide(TEST_NOEXPORTS_PATH));
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, widget), CO_E_ERRORINDLL);
    EXPECT_NE(ErrorText().find(L"exports no DllGetClassObject"), std::wstring::npos);

    // The library loads and has its entry point, but is registered here for a class it does not
    // serve, so the refusal comes from the server itself.
    const std::wstring unserved = L"CLSID\\" + GuidToString(CLSID_Unserved) + L"\\InprocServer32";
    reg::SetValue(unserved, L"", Utf8ToWide(TEST_SERVER_PATH));
    EXPECT_EQ(CoCreateInstance(CLSID_Unserved, widget), CLASS_E_CLASSNOTAVAILABLE);

    reg::SetValue(key, L"", Utf8ToWide(TEST_SERVER_PATH));
    // Here the class can be created, and only the request for IStream fails. The out pointer must
    // stay null.
    ComPtr<IStream> wrongInterface;
    EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, wrongInterface), E_NOINTERFACE);
    EXPECT_FALSE(wrongInterface);
    EXPECT_FALSE(widget);
}

// Reads in pieces of up to 256 bytes until a read gives none. A file that cannot be opened gives
// an empty string, just like an empty file.
std::string FileBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

struct BrokenRegistry {
    const char* what;
    std::string bytes;
    const char* where;  // the line the error names
    const char* why;
};

// Every entry also contains a [Good] key, so a reader that skipped the bad line and went on would
// be noticed.
const BrokenRegistry kBroken[] = {
    {"text before any key", "garbage before a key\n[Good]\n@=yes\n", "line 1", "neither [key] nor name=value"},
    {"a value before any key", "@=orphan\n[Good]\n", "line 1", "before any [key]"},
    {"a line without an equals sign", "[Good]\n@=yes\n\nno equals sign\n", "line 4", "neither"},
    {"an unclosed key", "[Good]\n@=yes\n[\n", "line 3", "neither"},
    {"a key without a name", "[Good]\n[]\n", "line 2", "names no key"},
    {"bytes that are not UTF-8", "[Good]\n@=\xff\xfe\x01\n", "line 2", "not UTF-8"},
};

TEST(ClassRegistry, ABrokenFileIsAnErrorWithItsPathAndLineAndIsNeverRewritten)
{
    for (const BrokenRegistry& c : kBroken) {
        SCOPED_TRACE(c.what);
        TempRegistry temp;
        const std::string file = temp.Folder() + "/classes.reg";
        WriteBytes(file, c.bytes);
        std::wstring value;
        EXPECT_EQ(reg::GetValue(L"Good", L"", value), REGDB_E_READREGDB);
        const std::wstring read = ErrorText();
        EXPECT_NE(read.find(Utf8ToWide(file)), std::wstring::npos) << read;
        EXPECT_NE(read.find(Utf8ToWide(c.where) + L":"), std::wstring::npos) << read;
        EXPECT_NE(read.find(Utf8ToWide(c.why)), std::wstring::npos) << read;
        // A change must read the old file first and stops at the same fault. Writing anyway would
        // lose whatever the reader could not understand.
        EXPECT_EQ(reg::SetValue(L"Other", L"", L"x"), REGDB_E_READREGDB);
        EXPECT_EQ(ErrorText(), read);
        CLSID clsid{};
        // The calls built on the registry pass the read error on; reporting an unregistered class
        // instead would hide the damaged file.
        EXPECT_EQ(CLSIDFromProgID(L"Quillon.TestWidget", &clsid), REGDB_E_READREGDB);
        ComPtr<ITestWidget> widget;
        EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, widget), REGDB_E_READREGDB);
        EXPECT_EQ(Export("DllRegisterServer")(), REGDB_E_READREGDB);
        EXPECT_EQ(FileBytes(file), c.bytes) << "the file stays as it was";
    }
}

TEST(ClassRegistry, WindowsLineEndsAndEmptyLinesRead)
{
    TempRegistry temp;
    // The carriage return must not become part of a key or value: "@=yes\r\n" has to give "yes".
    // The last line end is a bare "\n", so both kinds occur in one file.
    WriteBytes(temp.Folder() + "/classes.reg", "\r\n[Good]\r\n@=yes\r\n\n");
    EXPECT_EQ(Value(L"Good"), L"yes");
}

TEST(ClassRegistry, AFailedReadOrWriteNamesItsCause)
{
    TempRegistry temp;
    const std::string file = temp.Folder() + "/classes.reg";
    ASSERT_EQ(reg::SetValue(L"Good", L"", L"yes"), S_OK);
    const std::string before = FileBytes(file);

    // The new file cannot be written whole, as on a full disk: the write itself fails.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Lowers only the soft limit, to 4 bytes. The hard limit stays as it was, so the old soft
    // limit can be set again below.
    const rlimit small{4, limit.rlim_max};
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with EFBIG, whose text "File too large" is looked for below.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and checked once limit and signal handler are back, because
    // both apply to the whole process, including any file the test output goes to.
    const HRESULT written = reg::SetValue(L"Other", L"", L"x");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(written, REGDB_E_WRITEREGDB);
    std::wstring text = ErrorText();
    EXPECT_NE(text.find(L"cannot write the class registry " + Utf8ToWide(file)), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"File too large"), std::wstring::npos) << text;
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Folder()), {}), 1)
        << "the registry alone: its lock goes with the change, and no temporary file is left beside it";

    ::unlink(file.c_str());
    ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);  // a folder where the file should be
    std::wstring value;
    EXPECT_EQ(reg::GetValue(L"Good", L"", value), REGDB_E_READREGDB);
    text = ErrorText();
    EXPECT_NE(text.find(L"cannot read the class registry " + Utf8ToWide(file)), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"it is a folder"), std::wstring::npos) << text;
    ::rmdir(file.c_str());
}

// Look-ups keep the parsed file; another process changing it must still be seen at once.
TEST(ClassRegistry, ALookUpSeesTheFileAsAnotherWriterLeftIt)
{
    // Rewriting in place keeps the same file under the path, while a rename puts a different one
    // there. A kept copy has to be found stale in both cases.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced by a rename" : "rewritten in place");
        TempRegistry temp;
        ASSERT_EQ(reg::SetValue(L"Quillon.DTMCore\\CLSID", L"", L"{first}"), S_OK);
        // This look-up also makes sure a parsed copy exists before the file changes; without it
        // the later read would prove nothing.
        EXPECT_EQ(Value(L"Quillon.DTMCore\\CLSID"), L"{first}");
        const std::string file = temp.Folder() + "/classes.reg";
        const std::string written = replaced ? file + ".other" : file;
        FILE* f = std::fopen(written.c_str(), "w");
        // The file itself holds two backslashes, the escaped form of the one between the keys. The
        // new value is longer than the old, so the file's size changes as well.
        std::fputs("[Quillon.DTMCore\\\\CLSID]\n@={second, longer}\n", f);
        std::fclose(f);
        if (replaced) {
            ASSERT_EQ(std::rename(written.c_str(), file.c_str()), 0);
        }
        EXPECT_EQ(Value(L"Quillon.DTMCore\\CLSID"), L"{second, longer}");
        // Only the subkey has a line in the file; its parent exists all the same.
        EXPECT_TRUE(reg::KeyExists(L"Quillon.DTMCore"));
    }
}
