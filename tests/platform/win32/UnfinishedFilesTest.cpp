// The writer's temporary file and a stop from outside: the temporary is an unfinished file of the
// process from the moment it exists until it is put in place or removed, however the write ends;
// once a stop removed the process's unfinished files, no write makes one any more, the class
// registry's neither; and what a killed write left beside the registry goes with its next write.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/UnfinishedFiles.h"
#include "tests/frame/TempFolder.h"
#include "tests/platform/com/TempRegistry.h"

namespace unfinishedfilestest {
namespace {

namespace fs = std::filesystem;
namespace registry = quillon::com::registry;
using frametest::Bytes;
using frametest::FileText;
using frametest::TempFolder;
using frametest::WriteFile;

std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".tmp")) found.push_back(entry.path().filename().string());
    return found;
}

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The caller's replacement throws: the exception reaches the caller, and neither the temporary
// file nor the folder's descriptor stays behind.
TEST(WriterStop, AReplacementThatThrowsLeavesNoTemporaryAndNoDescriptor)
{
    TempFolder folder;
    const std::string path = folder.File("p.qfp");
    WriteFile(path, "what it held");
    const std::size_t before = OpenDescriptors();
    bool written = false;
    EXPECT_THROW(ReplaceFileContents(path, Bytes("new"),
                                     [&](const PutInPlace&) -> std::string {
                                         written = Temporaries(folder.Path()).size() == 1;
                                         throw std::runtime_error("the caller's record failed");
                                     }),
                 std::runtime_error);
    EXPECT_TRUE(written) << "the temporary was there while the replacement ran";
    EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>{});
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(FileText(path), "what it held");
}

// While the replacement runs, the temporary is one of the process's unfinished files: a stop then
// removes it.
TEST(WriterStop, TheTemporaryIsUnfinishedFromItsMaking)
{
    TempFolder folder;
    const std::string path = folder.File("p.qfp");
    std::vector<std::string> removed;
    const std::string why = ReplaceFileContents(path, Bytes("new"), [&](const PutInPlace& put) {
        removed = RemoveUnfinishedFiles(std::chrono::seconds(10));
        return put();
    });
    EXPECT_NE(why, "");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(fs::path(removed.front()).parent_path(), folder.Path());
    EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path));
}

// The stop removes the temporary in the folder the writer made it in: a folder put under its path
// meanwhile, and a file there of the temporary's name, are left as they are.
TEST(WriterStop, RemovesTheTemporaryInTheFolderItWasMadeIn)
{
    TempFolder folder;
    fs::create_directory(folder.File("a"));
    std::string temporary;
    std::vector<std::string> removed;
    const std::string why = ReplaceFileContents(folder.File("a/p.qfp"), Bytes("new"), [&](const PutInPlace& put) {
        const std::vector<std::string> made = Temporaries(folder.File("a"));
        if (made.size() != 1) return std::string("no temporary");
        temporary = made.front();
        fs::rename(folder.File("a"), folder.File("b"));
        fs::create_directory(folder.File("a"));
        WriteFile(folder.File("a/" + temporary), "another file of that name");
        removed = RemoveUnfinishedFiles(std::chrono::seconds(10));
        return put();
    });
    ASSERT_FALSE(temporary.empty()) << why;
    EXPECT_EQ(removed, std::vector<std::string>{folder.File("a/" + temporary)}) << "named by the path it was made at";
    EXPECT_EQ(Temporaries(folder.File("b")), std::vector<std::string>{});
    EXPECT_EQ(FileText(folder.File("a/" + temporary)), "another file of that name");
    EXPECT_FALSE(fs::exists(folder.File("b/p.qfp")));
}

// Once a stop removed the unfinished files, a write that begins writes nothing: the file, a new one
// and the class registry keep what they hold, and no temporary is left.
TEST(WriterStop, AWriteAfterTheRemovalWritesNothing)
{
    TempFolder folder;
    TempRegistry classes;
    ASSERT_EQ(registry::SetValue(L"CLSID\\{1}", L"", L"before the stop"), S_OK);
    const std::string registryFile = classes.Folder() + "/classes.reg";
    const std::string held = FileText(registryFile);
    WriteFile(folder.File("p.qfp"), "what it held");
    RemoveUnfinishedFiles(std::chrono::seconds(10));

    EXPECT_EQ(ReplaceFileContents(folder.File("p.qfp"), Bytes("new")),
              "the process is ending: nothing more is written");
    EXPECT_NE(ReplaceFileContents(folder.File("new.xml"), Bytes("new")), "");
    EXPECT_EQ(registry::SetValue(L"CLSID\\{2}", L"", L"after the stop"), REGDB_E_WRITEREGDB);

    EXPECT_EQ(FileText(folder.File("p.qfp")), "what it held");
    EXPECT_FALSE(fs::exists(folder.File("new.xml")));
    EXPECT_EQ(FileText(registryFile), held);
    EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>{});
    EXPECT_EQ(Temporaries(classes.Folder()), std::vector<std::string>{});
}

// A write of the registry that a kill cut short left its temporary: the next change of the
// registry removes it, as a project's save removes a project's.
TEST(WriterStop, TheRegistrysStaleTemporariesGoWithItsNextWrite)
{
    TempRegistry classes;
    ASSERT_EQ(registry::SetValue(L"CLSID\\{1}", L"", L"first"), S_OK);
    const std::string stale = classes.Folder() + "/" + ShortNameOf("classes.reg") + "-0123456789abcdef.tmp";
    const std::string foreign = classes.Folder() + "/" + ShortNameOf("other.reg") + "-0123456789abcdef.tmp";
    WriteFile(stale, "a killed write's");
    WriteFile(foreign, "another file's");

    ASSERT_EQ(registry::SetValue(L"CLSID\\{2}", L"", L"second"), S_OK);

    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(foreign)) << "only the registry's own";
}

}  // namespace
}  // namespace unfinishedfilestest
