// Points the class registry at a file of the test's own for the test's lifetime.
#pragma once

#include <string>

class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};
