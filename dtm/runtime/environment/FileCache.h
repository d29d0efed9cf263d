// What files yield, read once per process and again only when a file changes: a DTM library
// that serves a thousand DTMs reads its settings, texts and templates once, not a thousand
// times.
//
// A value is read again when the file's stamp (identity, size, change times) differs from the
// one taken before it was last read, so a file replaced or rewritten is seen at the next look.
// A file whose stamp cannot be taken is read every time and nothing is kept for it. Values are
// shared and never changed once read; callers copy what they change. Thread-safe; a read runs
// outside the cache's lock, so two threads may read one changed file at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "dtm/runtime/threading/CriticalSection.h"
#include "platform/win32/FileStamp.h"

template <class Value>
class CFileCache {
public:
    // The value of the file: the kept one while the file is unchanged, else read(path) (whose
    // exceptions reach the caller, keeping nothing).
    template <class Read>
    std::shared_ptr<const Value> Get(const std::wstring& path, Read read)
    {
        const FileStamp stamp = GetFileStamp(path);
        if (stamp.exists) {
            CAutoLock lock(lock_);
            const auto found = entries_.find(path);
            if (found != entries_.end() && found->second.first == stamp) return found->second.second;
        }
        auto value = std::make_shared<const Value>(read(path));
        if (stamp.exists) {
            CAutoLock lock(lock_);
            entries_.insert_or_assign(path, std::make_pair(stamp, value));
        }
        return value;
    }

    // Forgets every kept value.
    void Clear()
    {
        CAutoLock lock(lock_);
        entries_.clear();
    }

private:
    Threading::CCriticalSection lock_;
    std::map<std::wstring, std::pair<FileStamp, std::shared_ptr<const Value>>> entries_;
};
