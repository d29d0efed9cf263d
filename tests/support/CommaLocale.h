// A locale whose decimal separator is a comma, for the tests that show the numbers keep their full
// stop whatever locale the toolkit or the host sets.
#pragma once

#include <string>

namespace testsupport {

// The name of a German locale setlocale takes in this process ("" where none can be had). Where
// the system has none installed, one is compiled from the system's locale sources into a folder
// of the process's own, which LOCPATH then names for the rest of the process.
std::string CommaLocale();

}  // namespace testsupport
