// The project file as the frame opens it: the bytes are a file in a folder of the target's own,
// opened and locked by the frame's project file. A file the frame refuses stays as it was, with
// nothing beside it (the lock goes with the frame's job); a project it reads is saved again and
// reads back the same.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame/FrameError.h"
#include "frame/ProjectFile.h"
#include "fuzz/FuzzCheck.h"
#include "tests/frame/TempFolder.h"

namespace fuzz {
namespace {

using namespace std::chrono_literals;

const frametest::TempFolder& Folder()
{
    static const frametest::TempFolder folder;
    return folder;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The project the frame opens from the file; whether it took it.
bool Opened(const std::string& path, frame::Project& project)
{
    try {
        frame::ProjectFile file(path, "fuzz", 0ms);
        Check(!file.IsNew(), "an existing file opens as an existing project");
        project = file.Contents();
        return true;
    } catch (const frame::FrameError&) {
        return false;
    }
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    const std::string path = Folder().File("project.qfp");
    const std::string bytes = Text(data, size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    frame::Project project;
    if (!Opened(path, project)) {
        Check(FileText(path) == bytes, "a refused project file is left as it was");
        Check(Folder().Names() == std::vector<std::string>{"project.qfp"},
              "a refused project file leaves nothing beside it");
        return 0;
    }
    {
        frame::ProjectFile file(path, "fuzz", 0ms);
        file.Save();
    }
    frame::Project again;
    Check(Opened(path, again), "a saved project opens again");
    Check(again.Entries() == project.Entries(), "a saved project reads back the DTMs it held");
    return 0;
}
