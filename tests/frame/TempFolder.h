// A folder of the test's own, removed with everything in it when the test ends.
#pragma once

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

private:
    std::string path_;
};

}  // namespace frametest
