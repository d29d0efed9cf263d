/*
 * Gives a test a uniquely named folder under /tmp and the means to fill, list and compare it. The
 * constructor makes the folder and the destructor removes it with its contents; Shapes turns the
 * tree into sorted text, so that two states compare as plain vectors.
 */
#include "tests/frame/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/com/Bstr.h"

namespace frametest {

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TempFolder::TempFolder()
{
    // An array rather than a pointer to a literal, as mkdtemp writes the chosen name over the X's.
    char pattern[] = "/tmp/quillon-frame-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::WideFile(const std::string& name) const { return Utf8ToWide(File(name)); }

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TempFolder::Shapes(const std::vector<std::string>& leftOut) const
{
    namespace fs = std::filesystem;
    std::vector<std::string> shapes;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        // One more than the folder's length also drops the slash: /tmp/quillon-frame-abc123/a/b
        // becomes a/b.
        const std::string name = entry.path().string().substr(path_.size() + 1);
        if (std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end()) continue;
        // Looks at a link itself, so a dangling one is listed too.
        const fs::file_status status = fs::symlink_status(entry.path());
        std::string shape = name + " " + std::to_string(static_cast<int>(status.type()));
        if (fs::is_symlink(status)) shape += "->" + fs::read_symlink(entry.path()).string();
        if (fs::is_regular_file(status)) shape += ":" + FileText(entry.path());
        shapes.push_back(shape);
    }
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

}  // namespace frametest
