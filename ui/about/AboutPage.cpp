#include "ui/about/AboutPage.h"

#include <cwctype>

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// Runs of white space become one space; none is kept at either end.
std::wstring Folded(const std::wstring& text)
{
    std::wstring folded;
    bool space = false;
    for (const wchar_t c : text) {
        if (std::iswspace(static_cast<wint_t>(c))) {
            space = !folded.empty();
            continue;
        }
        if (space) folded.push_back(L' ');
        space = false;
        folded.push_back(c);
    }
    return folded;
}

bool IsHeading(const std::wstring& name)
{
    return name.size() == 2 && (name[0] == L'h' || name[0] == L'H') && name[1] >= L'1' && name[1] <= L'6';
}

}  // namespace

AboutPage ReadAboutPage(const std::wstring& path)
{
    AboutPage page;
    if (path.empty()) {
        page.error = L"The DTM names no about page.";
        return page;
    }
    XmlDocument document = XmlDocument::Create();
    document.setValidateOnParse(false);
    if (!document.load(_bstr_t(path.c_str()))) {
        page.error = L"The about page " + path + L" cannot be read: " + Folded(document.parseError().reason);
        return page;
    }
    const XmlNodeList blocks = document.selectNodes(L"//body/*");
    for (long i = 0; i < blocks.length(); ++i) {
        const XmlNode block = blocks.item(i);
        std::wstring text = Folded(block.text());
        if (text.empty()) continue;
        if (page.title.empty() && IsHeading(block.baseName()))
            page.title = std::move(text);
        else
            page.paragraphs.push_back(std::move(text));
    }
    if (page.title.empty()) {
        const XmlNode title = document.selectSingleNode(L"//head/title");
        if (title) page.title = Folded(title.text());
    }
    if (page.title.empty() && page.paragraphs.empty()) page.error = L"The about page " + path + L" says nothing.";
    return page;
}
