// The DTM class's information document, made once per process for each branding and language: a
// frame asks every DTM of a project for it, and each would otherwise parse, translate and write
// the same document again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"

class CInformationCache {
public:
    struct Entry {
        _bstr_t source{L""};  // the branding template it was made from
        _bstr_t xml{L""};
        // The names of the device types the document offers.
        std::vector<std::wstring> deviceTypes;
    };

    // The entry kept for the key and made from the source, else make()'s (whose exceptions reach
    // the caller, keeping nothing).
    std::shared_ptr<const Entry> Get(const std::wstring& key, const _bstr_t& source, const std::function<Entry()>& make);

private:
    std::mutex m_lock;
    std::map<std::wstring, std::shared_ptr<const Entry>> m_entries;  // guarded by m_lock
};
