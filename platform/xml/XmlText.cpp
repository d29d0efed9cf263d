/*
 * Decodes the UTF-8 of libxml2 into wide text, encodes wide text back, and raises the layer's
 * failures as exceptions. Both Wide overloads end in AppendWide, so malformed bytes get the same
 * treatment whichever is called, and a bad sequence costs a replacement character rather than the
 * whole text.
 */
#include "platform/xml/XmlText.h"

#include <algorithm>
#include <cstddef>

#include "platform/com/ComError.h"

namespace quillon::xml {

namespace {

// Length of the UTF-8 sequence a lead byte starts (0 for a byte that cannot start one).
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

void AppendWide(std::wstring& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Names, URIs and most values are ASCII: a run of it is widened in one step.
        const auto* run = p;
        while (run < end && *run < 0x80) ++run;
        if (run != p) {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(run - p));
            std::copy(p, run, out.begin() + static_cast<std::ptrdiff_t>(at));
            p = run;
            continue;
        }
        int n = SequenceLength(*p);
        // The length test also keeps the reads of p[i] below inside the text when a sequence is
        // cut off at the end.
        if (n == 0 || end - p < n) {
            out.push_back(L'\xFFFD');
            ++p;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For E2 82 AC, n is 3 and the mask
        // 0x0F, so c goes 0x2, 0x82, 0x20AC.
        char32_t c = *p & (0xFF >> (n + 1));
        bool valid = true;
        for (int i = 1; i < n; ++i) {
            if ((p[i] & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (!valid) {
            // Stepping over the lead byte alone lets decoding resume inside the broken sequence:
            // C3 41 gives U+FFFD and then "A".
            out.push_back(L'\xFFFD');
            ++p;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        p += n;
    }
}

std::wstring Wide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    AppendWide(out, text);
    return out;
}

std::wstring Wide(const xmlChar* text) { return Wide(View(text)); }

std::string Utf8(const _bstr_t& text) { return WideToUtf8(std::wstring_view(text, text.length())); }

void Fail(HRESULT hr, const std::wstring& description)
{
    // Stays null if no error object can be created; hr is still thrown, without the description.
    IErrorInfo* info = nullptr;
    ComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
        create->SetSource(const_cast<LPOLESTR>(L"XmlDocument"));
        create.QueryInterface(&info);
    }
    throw _com_error(hr, info);
}

}  // namespace quillon::xml
