#include "tests/frame/FrameRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

namespace frametest {

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Outcome Frame(const TempFolder& folder, const std::string& arguments, const std::string& environment,
              const std::string& library)
{
    // From the folder, so that the relative paths a row names are the folder's.
    // The DTM speaks the language of the environment's locale: English unless a row asks otherwise.
    const std::string command = "cd " + folder.Path() + " && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 " +
                                environment + QUILLON_FRAME_PATH + " --register " +
                                library + " --registry " + folder.File("classes.reg") + " --project " +
                                folder.File("quillon.qfp") + " --timeout 10000 --job-timeout 60000 " + arguments +
                                " >" + folder.File("out.txt") + " 2>" + folder.File("errors.txt") + " </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

void ExpectInOrder(const Outcome& run, std::initializer_list<const char*> steps)
{
    std::size_t at = 0;
    for (const char* step : steps) {
        const std::size_t found = run.out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "in order: " << step << "\n" << run.out;
        at = found;
    }
}

}  // namespace frametest
