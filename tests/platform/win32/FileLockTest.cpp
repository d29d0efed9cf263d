// The lock a job holds on a file against other jobs.
#include "platform/win32/FileLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each open of the lock file is a holder of its own, as separate processes are.
TEST(FileLock, OneHolderAtATimeAndTheOthersLearnWhoHoldsIt)
{
    // mkdtemp writes the real name over the six X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/quillon-lock-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/project.lock";
    {
        // The inner block ends the first holder's life before the next one asks; without it the
        // later try would find the lock still held.
        FileLock first;
        ASSERT_EQ(first.Acquire(file, "the first holder", std::chrono::milliseconds(0)), FileLock::Result::Taken);
        FileLock second;
        // Nothing lets go of the lock during these 50 ms, so the wait runs out and the answer is
        // Busy; the detail is then the note the holder passed to its own Acquire.
        EXPECT_EQ(second.Acquire(file, "the second", std::chrono::milliseconds(50)), FileLock::Result::Busy);
        EXPECT_EQ(second.Detail(), "the first holder");
        EXPECT_FALSE(second.Held());
    }
    FileLock again;
    EXPECT_EQ(again.Acquire(file, "a later holder", std::chrono::milliseconds(0)), FileLock::Result::Taken)
        << "the lock goes with its holder";
    FileLock nowhere;
    // A missing folder is Failed, not Busy: there is no holder to name, so the detail gives the
    // cause instead.
    EXPECT_EQ(nowhere.Acquire(std::string(folder) + "/missing/project.lock", "x", std::chrono::milliseconds(0)),
              FileLock::Result::Failed);
    EXPECT_EQ(nowhere.Detail(), "its folder is not there (No such file or directory)");
    std::filesystem::remove_all(folder);
}

TEST(FileLock, TheHolderRemovesItsFileAndAWaiterHearsWhomItWaitsFor)
{
    char folder[] = "/tmp/quillon-lock-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/project.lock";
    // Held by pointer so that reset() can destroy the holder midway while the waiter lives on.
    auto first = std::make_unique<FileLock>();
    ASSERT_EQ(first->Acquire(file, "job 1", std::chrono::milliseconds(0)), FileLock::Result::Taken);
    std::vector<std::string> heard;
    FileLock second;
    EXPECT_EQ(second.Acquire(file, "job 2", std::chrono::milliseconds(60),
                             [&](const std::string& holder) { heard.push_back(holder); }),
              FileLock::Result::Busy);
    EXPECT_EQ(heard, std::vector<std::string>{"job 1"}) << "told once, not at every try";
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the file goes with its holder";
    // The same object that was refused asks again; a wait of zero is enough because the reset has
    // already let the lock go.
    ASSERT_EQ(second.Acquire(file, "job 2", std::chrono::milliseconds(0)), FileLock::Result::Taken);
    // Were the second holding a lock on the removed file, the path would be free and this one
    // would get Taken.
    FileLock third;
    EXPECT_EQ(third.Acquire(file, "job 3", std::chrono::milliseconds(0)), FileLock::Result::Busy)
        << "the new file is the one locked";
    EXPECT_EQ(third.Detail(), "job 2");
    // Release does the removal here, as the object itself lives until the test ends.
    second.Release();
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(folder);
}

}  // namespace
