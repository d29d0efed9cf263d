/*
 * Keeps a storage's streams in memory, in a map from name to stream. CreateStream and OpenStream
 * hand out the stored stream itself, so whoever holds the stream of a name shares its bytes and
 * its position with the storage and with other holders.
 */
#include "platform/com/Storage.h"

#include <map>
#include <string>

#include "platform/com/ComObject.h"

namespace {

class MemoryStorage : public ComObject<MemoryStorage, IStorage> {
public:
    HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** stream) override
    {
        if (!name || !stream) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        if (!(mode & STGM_CREATE) && streams_.contains(name)) return STG_E_FILEALREADYEXISTS;
        ComPtr<IStream> made;
        if (const HRESULT hr = CreateMemoryStream(&made); FAILED(hr)) return hr;
        // Stored only once it has been made, so a failed creation leaves an older stream of that
        // name in place.
        streams_[name] = made;
        return made.CopyTo(stream);
    }
    HRESULT OpenStream(const OLECHAR* name, void*, DWORD, DWORD, IStream** stream) override
    {
        if (!name || !stream) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        const auto it = streams_.find(name);
        if (it == streams_.end()) return STG_E_FILENOTFOUND;
        // Rewinds the shared stream, for earlier holders as well.
        const HRESULT hr = it->second->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        return FAILED(hr) ? hr : it->second.CopyTo(stream);
    }

private:
    std::map<std::wstring, ComPtr<IStream>> streams_;
};

}  // namespace

HRESULT CreateMemoryStorage(IStorage** storage)
{
    if (!storage) return E_POINTER;
    return MemoryStorage::CreateInstance(storage);
}
