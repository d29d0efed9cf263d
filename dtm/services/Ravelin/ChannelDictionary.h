// The channel collection of a DTM: its channel objects by id, in the order they were added. The
// frame looks channels up by their 1-based position or by their id; the DTM adds and empties.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtChannel.h"

class CChannelDictionary
    : public ComObject<CChannelDictionary, IFdtChannelCollection, IChannelCollectionAdministration> {
public:
    // IFdtChannelCollection. A key that names no channel gives a null channel and S_OK; a key of
    // another type than an integer or a text is refused with E_INVALIDARG.
    HRESULT Item(VARIANT* key, IFdtChannel** channel) override;
    HRESULT Count(LONG* count) override;

    // IChannelCollectionAdministration. A channel added under an id that is there already
    // replaces the old one in its place.
    HRESULT Add(BSTR channelId, IFdtChannel* channel) override;
    HRESULT Clear() override;

private:
    using Entry = std::pair<std::wstring, ComPtr<IFdtChannel>>;

    IFdtChannel* Find(const std::wstring& channelId) const;
    IFdtChannel* At(LONG position) const;

    std::vector<Entry> m_channels;
};
