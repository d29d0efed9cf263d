// A folder of the test's own, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace frametest {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::wstring WideFile(const std::string& name) const;
    // Names of the files in the folder, sorted.
    std::vector<std::string> Names() const;
    // Everything under the folder but the left-out names, sorted, each as its path from the folder,
    // its kind, a link's target and a file's text: two calls differ when anything was written.
    std::vector<std::string> Shapes(const std::vector<std::string>& leftOut = {}) const;

private:
    std::string path_;
};

// A test's text with each "{}" standing for the folder's path.
inline std::string InFolder(std::string text, const TempFolder& folder)
{
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, folder.Path());
    return text;
}

// A file's whole text ("" when it cannot be read), and a file made to hold the text.
std::string FileText(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// The text's bytes, as the file writer takes them.
inline std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace frametest
