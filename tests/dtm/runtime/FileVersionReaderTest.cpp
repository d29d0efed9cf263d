/*
 * Checks how a version reader gets product name, file version and product version out of a module.
 * The program carries its own version resource, so it serves as its own sample: it is opened as
 * the running module, by its path, and by a class id registered with that path. Two helpers state
 * the only two outcomes expected here, all three texts filled or all three empty.
 */
#include "dtm/runtime/environment/FileVersionReaderImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/VersionResource.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Module.h"
#include "tests/platform/com/TempRegistry.h"

// This program's own version resource, with its versions stored with commas and blanks.
QUILLON_VERSION_RESOURCE(
    "ProductName\0Runtime Tests\0FileVersion\0"
    "4, 3, 2, 1\0ProductVersion\0"
    "4,3\0");

namespace {

std::wstring W(const _bstr_t& text) { return text.str(); }

std::unique_ptr<CFileVersionReader> Reader() { return std::unique_ptr<CFileVersionReader>(CreateFileVersionReader()); }

// Commas come back as points while the blanks after them stay, so "4, 3, 2, 1" reads as "4. 3. 2.
// 1" and "4,3" as "4.3".
void ExpectOpened(CFileVersionReader& reader)
{
    EXPECT_EQ(W(reader.GetProductName()), L"Runtime Tests");
    EXPECT_EQ(W(reader.GetFileVersion()), L"4. 3. 2. 1");
    EXPECT_EQ(W(reader.GetProductVersion()), L"4.3");
}

void ExpectClosed(CFileVersionReader& reader)
{
    EXPECT_EQ(W(reader.GetProductName()), L"");
    EXPECT_EQ(W(reader.GetFileVersion()), L"");
    EXPECT_EQ(W(reader.GetProductVersion()), L"");
}

TEST(FileVersionReader, AModuleTellsItsOwnVersionResource)
{
    auto reader = Reader();
    ExpectClosed(*reader);
    ASSERT_TRUE(reader->OpenFromModule(nullptr));  // the running program
    ExpectOpened(*reader);
    ASSERT_TRUE(reader->OpenFromFile(_bstr_t(ModulePathOf(nullptr))));
    ExpectOpened(*reader);
}

TEST(FileVersionReader, FilesWithoutAVersionResourceDoNotOpen)
{
    auto reader = Reader();
    // Opened successfully first, so that the first failing open also has to drop the texts of the
    // earlier one.
    ASSERT_TRUE(reader->OpenFromModule(nullptr));
    // A file of another build, a missing file, a folder, no path.
    for (const wchar_t* path : {L"/bin/sh", L"/nowhere/missing.so", L"/tmp", L""}) {
        EXPECT_FALSE(reader->OpenFromFile(path)) << path;
        ExpectClosed(*reader);
    }
}

TEST(FileVersionReader, ClassIdLeadsToTheRegisteredServer)
{
    TempRegistry registry;
    const CLSID registered = MakeGuid("6E1A3B30-0000-4000-8000-000000000010");
    const CLSID missingFile = MakeGuid("6E1A3B30-0000-4000-8000-000000000011");
    ClassRegistration entry;
    entry.clsid = registered;
    entry.progId = L"Quillon.VersionTest.1";
    entry.modulePath = ModulePathOf(nullptr);
    ASSERT_EQ(RegisterClassEntries(entry), S_OK);
    // The same entry is reused with a new class id, ProgID and path. Registering succeeds although
    // the file does not exist; the fault shows only when the reader opens the class.
    entry.clsid = missingFile;
    entry.progId = L"Quillon.VersionTest2.1";
    entry.modulePath = L"/nowhere/missing.so";
    ASSERT_EQ(RegisterClassEntries(entry), S_OK);

    EXPECT_EQ(W(CFileVersionReaderImpl::GetServerPath(registered)), ModulePathOf(nullptr));
    EXPECT_EQ(W(CFileVersionReaderImpl::GetServerPath(MakeGuid("6E1A3B30-0000-4000-8000-0000000000AA"))), L"");

    auto reader = Reader();
    EXPECT_TRUE(reader->OpenFromCLSID(registered));
    ExpectOpened(*reader);
    // The first class id leads to a path whose file is missing, the second to no path; both end in
    // false.
    EXPECT_FALSE(reader->OpenFromCLSID(missingFile));
    EXPECT_FALSE(reader->OpenFromCLSID(MakeGuid("6E1A3B30-0000-4000-8000-0000000000AA")));
}

}  // namespace
