// What the file-version reader reads of the built DTM library: the library's own version data.
#include <gtest/gtest.h>

#include <memory>

#include "dtm/runtime/environment/FileVersionReaderImpl.h"
#include "platform/base/Utf8.h"
#include "platform/base/VersionResource.h"

// The library is opened by its path, and its file and product versions are expected to be the same
// text.
TEST(LibraryVersion, TheReaderReportsTheLibrarysVersionData)
{
    std::unique_ptr<CFileVersionReader> reader(CreateFileVersionReader());
    ASSERT_TRUE(reader->OpenFromFile(_bstr_t(QUILLON_LIBRARY_PATH)));
    EXPECT_EQ(std::wstring(reader->GetProductName().str()), L"Quillon DTM");
    EXPECT_EQ(std::wstring(reader->GetFileVersion().str()), QUILLON_TEST_VERSION);
    EXPECT_EQ(std::wstring(reader->GetProductVersion().str()), QUILLON_TEST_VERSION);
    // These two names are taken from the resource directly, past the reader. A missing name makes
    // at() throw, which fails the test.
    const auto texts = quillon::ReadVersionResource(Utf8ToWide(QUILLON_LIBRARY_PATH));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->at(L"InternalName"), L"Quillon.dll");
    EXPECT_EQ(texts->at(L"OriginalFilename"), L"Quillon.dll");
}
