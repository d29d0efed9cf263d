// The DTM's language files (NLS/Language.xml, and the packed form) as its language table loads
// them: the input's first byte chooses the form (even: the XML file, odd: the packed file), the
// rest is the file. A load either takes the language or raises the DTM's own CBaseException, and a
// refused file leaves the table as it was.
#include <fstream>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupportImpl.h"
#include "fuzz/FuzzCheck.h"
#include "tests/frame/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    if (size == 0) return -1;
    static const frametest::TempFolder folder;
    const std::string path = folder.File("Language");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Text(data + 1, size - 1);

    CLanguageSupportImpl table;
    table.SetLanguageFromString(
        L"<l><languages><language lcid='1031' code='de'/></languages>"
        L"<t key='KEPT'><locale code='de'>vorher</locale></t></l>",
        L"1031", false);
    try {
        if (data[0] % 2 == 0)
            table.SetLanguageFromFile(_bstr_t(path.c_str()), L"1033", true);
        else
            table.SetLanguageFromBinaryFile(_bstr_t(path.c_str()), true);
    } catch (const CBaseException&) {
        Check(table.GetLanguage() == _bstr_t(L"1031"), "a refused language file leaves the language");
        Check(table.GetText(L"KEPT") == _bstr_t(L"vorher"), "a refused language file leaves the texts");
        return 0;
    }
    Check(table.GetLanguage().length() > 0, "a language file that loads sets a language");
    return 0;
}
