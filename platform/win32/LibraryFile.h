// A library file as the walk of every file the frame touches finds it: each link on the way judged
// by the link rule, the file opened from the folder the walk reached, judged on that descriptor,
// and loaded through it. The file judged is the file loaded: a link or a file another user swaps
// under its name after the walk is never loaded, and nothing of a file that is refused runs.
#pragma once

#include <string>

class LibraryFile {
public:
    // Walks `path` and opens the file it leads to; Why() says why not.
    explicit LibraryFile(const std::string& path);
    ~LibraryFile();
    LibraryFile(const LibraryFile&) = delete;
    LibraryFile& operator=(const LibraryFile&) = delete;

    // The kernel's own name of the file opened; empty when it is refused.
    const std::string& File() const { return file_; }
    // Why the path leads to no library that may be loaded ("it is a folder", a link not followed
    // and the rule); empty when it was opened.
    const std::string& Why() const { return why_; }
    // Loads the opened file, its symbols resolved at once; a library loaded already is counted
    // again. Null with the loader's reason in `why`. The descriptor then stays open while the
    // process lives: the loader knows the library by its name.
    void* Load(std::string& why);

private:
    int fd_ = -1;
    std::string file_;
    std::string why_;
};
