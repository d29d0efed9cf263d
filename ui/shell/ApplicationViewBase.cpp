/*
 * Builds a view's dialog template and tooltip, and turns its table of controls into an XML list,
 * updates and a state summary. The functions keep no state of their own: the caller passes in its
 * tooltip handle or its table. CreateViewTooltip has to come before SetTooltip and RemoveTooltip,
 * which do nothing when either handle is no window. The table is a map, so the controls are walked
 * by ascending id, whatever the order they were added in.
 */
#include "ui/shell/ApplicationViewBase.h"

#include "platform/xml/XmlDocument.h"

namespace ApplicationViewDetail {

namespace {

constexpr int kMaxTipWidth = 300;
// Browsers from this major version on draw balloon tooltips.
constexpr unsigned long kBalloonVersion = 5;

unsigned long BrowserMajorVersion()
{
    const std::wstring version =
        ReadRegistryString(L"HKEY_LOCAL_MACHINE", L"SOFTWARE\\Microsoft\\Internet Explorer", L"Version");
    return BstrToULong(StrBefore(version, L"."));
}

}  // namespace

DialogTemplate ViewTemplate(DWORD extraStyle)
{
    DialogTemplate t;
    t.style = WS_CHILD | DS_CONTROL | DS_SETFONT | extraStyle;
    t.exStyle = WS_EX_CONTROLPARENT;
    t.cx = 230;
    t.cy = 131;
    t.fontName = L"Tahoma";
    t.pointSize = 8;
    return t;
}

HWND CreateViewTooltip(HWND view)
{
    DWORD style = WS_POPUP | TTS_ALWAYSTIP;
    if (BrowserMajorVersion() >= kBalloonVersion) style |= TTS_BALLOON;
    HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, style, 0, 0, 0, 0, view, nullptr, nullptr, nullptr);
    if (tooltip) SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
    return tooltip;
}

// The tool is identified by the parent window and the control's handle. Any earlier tool of the
// control is deleted first, so a repeated call replaces the text; on the first call the delete
// finds nothing.
void SetTooltip(HWND tooltip, HWND window, const std::wstring& text)
{
    if (!IsWindow(window) || !IsWindow(tooltip)) return;
    TTTOOLINFOW info;
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND;
    info.hwnd = GetParent(window);
    info.uId = reinterpret_cast<UINT_PTR>(window);
    // The lpszText member wants a writable buffer, and the copy has to live until the messages
    // have returned.
    std::wstring copy = text;
    info.lpszText = copy.data();
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    // A maximum width also makes the tooltip wrap, so long texts break into lines.
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
}

void RemoveTooltip(HWND tooltip, HWND window)
{
    if (!IsWindow(window) || !IsWindow(tooltip)) return;
    SetTooltip(tooltip, window, L"");
    TTTOOLINFOW info;
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND;
    // Parent and handle must be the same pair as in SetTooltip, or the delete would not find the
    // tool.
    info.hwnd = GetParent(window);
    info.uId = reinterpret_cast<UINT_PTR>(window);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

std::wstring ListOfControls(unsigned long viewId, const std::map<unsigned long, std::unique_ptr<IFdtControl>>& table)
{
    XmlDocument document = CreateXmlDocument(L"<ListOfControls/>");
    XmlNode root = document.documentElement();
    root.setAttribute(L"id", _variant_t(FormatUnsigned(viewId).c_str()));
    for (const auto& [id, control] : table) {
        XmlNode element = document.createElement(L"Control");
        element.setAttribute(L"tag", _variant_t(control->GetTag().c_str()));
        element.setAttribute(L"showInstanceDatasetIcon",
                             _variant_t(control->GetShowInstanceDatasetIcon() ? L"1" : L"0"));
        root.appendChild(element);
    }
    return root.xml();
}

void UpdateFromViewData(const std::wstring& viewData,
                        const std::map<unsigned long, std::unique_ptr<IFdtControl>>& table)
{
    const XmlDocument document = CreateXmlDocument(viewData);
    if (!document) return;
    const XmlNodeList all = document.selectNodes(L"//ControlData");
    for (const auto& [id, control] : table) {
        const std::wstring tag = control->GetTag();
        for (long i = 0; i < all.length(); ++i) {
            XmlNode data = all.item(i);
            // A missing attribute reads as the empty default and would equal an empty tag; the
            // getAttributeNode test rules that out.
            if (GetXmlNodeValue(data, L"./@tag", L"") != tag || !data.getAttributeNode(L"tag")) continue;
            control->Update(data);
            break;
        }
    }
}

ViewSummarizedInfo Summarize(unsigned long viewId, const std::map<unsigned long, std::unique_ptr<IFdtControl>>& table)
{
    ViewSummarizedInfo summary;
    summary.viewId = viewId;
    for (const auto& [id, control] : table) {
        // Only a strictly higher kind replaces the summary, so kinds 2, 4 and 4 in id order end
        // with 4 and the second control's tag.
        if (control->GetStateKind() <= summary.state) continue;
        summary.state = control->GetStateKind();
        summary.tag = control->GetTag();
    }
    if (summary.state < 1 || summary.state > 5) {
        summary.state = 0;
        summary.tag.clear();
    }
    return summary;
}

}  // namespace ApplicationViewDetail
