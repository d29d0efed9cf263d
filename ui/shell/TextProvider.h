// The control's texts from the DTM's language table, so that the control follows the DTM's
// language; the numbered texts fall back to a built-in English table where the DTM has none.
#pragma once

#include <map>
#include <string>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "platform/com/ComPtr.h"
#include "ui/shell/ITextResource.h"

// The built-in English texts by number, filled once per library.
const std::map<unsigned long, std::wstring>& DefaultTextTable();

// The provider's text of the key, or the control's own words where there is no provider or it has
// no text of the key.
std::wstring TextOrOwn(ITextResource* texts, const wchar_t* key, const wchar_t* own);

class CTextProvider : public ITextResource {
public:
    CTextProvider();

    // The DTM's text service; the extended alternative is never offered by this system's DTM.
    void BindBaseServices(IDTMBaseServices* services);

    std::wstring GetTextByName(const std::wstring& key) override;
    std::wstring GetTextById(unsigned long id) override;
    // A device name or description: the DTM's translation, or the key itself when the DTM has none.
    std::wstring TranslateName(const std::wstring& key);
    static std::wstring GetDefaultText(unsigned long id);

private:
    // The DTM's text for the key and whether it had one (its "##" marker says it has not).
    std::wstring LookupText(const std::wstring& key, bool& found);
    // The bound service's answer, or the fallback when none is bound or the call fails.
    std::wstring AskService(const std::wstring& key, const std::wstring& fallback);

    ComPtr<IDTMBaseServices> m_baseServices;
};
