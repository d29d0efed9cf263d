// A check that must not meet what earlier tests of the same program left in the process: run in a
// process of its own, which runs nothing but this test up to the check (the threadsafe death-test
// style starts the program again). The satellite library is such a leftover: once a test loaded
// it, the system's library search finds it, whatever the folders hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

template <class Check>
void InAFreshProcess(Check check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            check();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the check failed in its own process (its output is above)";
}
