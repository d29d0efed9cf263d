#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/frame/TempFolder.h"

namespace testsupport {
namespace {

constexpr const char* kName = "de_DE.UTF-8";

bool Takes(const char* name)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool taken = std::setlocale(LC_NUMERIC, name) != nullptr;
    std::setlocale(LC_NUMERIC, previous.c_str());
    return taken;
}

// localedef comes with the C library; the sources it reads with Debian's "locales" package, which
// the set-up installs. Compiled once per process into a folder that lives as long as the process:
// the toolkit may take the locale at any time up to its end.
std::string CompiledLocale()
{
    static const frametest::TempFolder folder;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder.File(kName) + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    ::setenv("LOCPATH", folder.Path().c_str(), 1);
    return Takes(kName) ? kName : "";
}

}  // namespace

std::string CommaLocale()
{
    static const std::string name = Takes(kName) ? std::string(kName) : CompiledLocale();
    return name;
}

}  // namespace testsupport
