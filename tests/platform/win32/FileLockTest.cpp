// The lock a job holds on a file against other jobs.
#include "platform/win32/FileLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each open of the lock file is a holder of its own, as separate processes are.
TEST(FileLock, OneHolderAtATimeAndTheOthersLearnWhoHoldsIt)
{
    char folder[] = "/tmp/quillon-lock-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/project.lock";
    {
        FileLock first;
        ASSERT_EQ(first.Acquire(file, "the first holder", std::chrono::milliseconds(0)), FileLock::Result::Taken);
        FileLock second;
        EXPECT_EQ(second.Acquire(file, "the second", std::chrono::milliseconds(50)), FileLock::Result::Busy);
        EXPECT_EQ(second.Detail(), "the first holder");
        EXPECT_FALSE(second.Held());
    }
    FileLock again;
    EXPECT_EQ(again.Acquire(file, "a later holder", std::chrono::milliseconds(0)), FileLock::Result::Taken)
        << "the lock goes with its holder";
    FileLock nowhere;
    EXPECT_EQ(nowhere.Acquire(std::string(folder) + "/missing/project.lock", "x", std::chrono::milliseconds(0)),
              FileLock::Result::Failed);
    EXPECT_EQ(nowhere.Detail(), "No such file or directory");
    std::filesystem::remove_all(folder);
}

}  // namespace
