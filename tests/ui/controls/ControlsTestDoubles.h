// A view for the controls' tests: a real parent window, and a record of what the controls
// asked of the view (tooltips by window, state recomputations).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/xml/Xml.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/UIUtilities.h"

namespace uicontrolstest {

class RecordingView : public IApplicationView {
public:
    explicit RecordingView(HWND window = nullptr) : window_(window) {}
    unsigned long GetViewId() const override { return 7; }
    HWND GetWindow() const override { return window_; }
    bool IsActive() const override { return true; }
    void Activate() override {}
    void Deactivate() override {}
    void UpdateFromViewData(const std::wstring&) override {}
    void SetController(IUIController*) override {}
    bool GetScrollOffset(POINT&) const override { return true; }
    void SetScrollOffset(POINT) override {}
    void SetTooltip(HWND window, const std::wstring& text) override { tooltips[window] = text; }
    void RemoveTooltip(HWND window) override { tooltips.erase(window); }
    void RecomputeState(unsigned long controlId) override { recomputed.push_back(controlId); }
    int GetState() const override { return 0; }
    void OnUpdateUI(int, const std::wstring&) override {}
    std::wstring GetListOfControls() const override { return L""; }
    void RefreshControlsEnabled() override {}
    void DetachHostedDialogs() override {}
    ViewSummarizedInfo GetSummary() const override { return {}; }

    std::map<HWND, std::wstring> tooltips;
    std::vector<unsigned long> recomputed;

private:
    HWND window_;
};

// The document element of the text, which must parse.
inline XmlNode Element(const std::wstring& xml)
{
    XmlDocument document = CreateXmlDocument(xml);
    return document ? document.documentElement() : XmlNode();
}

}  // namespace uicontrolstest
