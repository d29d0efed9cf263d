// What the tests of the controls with an edit field (text, packed ASCII, numeric, enumeration
// text) share: the control in a recording view, wired to the small edit model, and the user's
// keys and clipboard.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Clipboard.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {

// The text on the clipboard as Unicode text, as a copy in another program leaves it.
inline void PutOnClipboard(const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* chars = static_cast<wchar_t*>(GlobalLock(block));
    text.copy(chars, text.size());
    chars[text.size()] = L'\0';
    GlobalUnlock(block);
    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    CloseClipboard();
}

// The control of that id and tag, created in the test's parent window.
template <class Control>
class EditFieldFixture : public quillon::test::CountedControls {
protected:
    EditFieldFixture(int controlId, std::wstring tag) : controlId_(controlId), tag_(std::move(tag)) {}

    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
        control = std::make_unique<Control>(controlId_, view.get(), &controller, false, false);
        control->Create();
        control->SetTag(tag_);
    }
    void TearDown() override
    {
        SetFocus(nullptr);
        control.reset();
        CountedControls::TearDown();
    }
    void Update(const std::wstring& attributes) { control->Update(Element(L"<ControlData " + attributes + L"/>")); }
    HWND Edit() const { return control->GetValueWindow(); }
    std::wstring Shown() const { return control->GetEditText(); }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text) SendMessage(Edit(), WM_CHAR, c, 0);
    }
    void Paste(const std::wstring& text)
    {
        PutOnClipboard(text);
        SendMessage(Edit(), WM_PASTE, 0, 0);
    }
    void Enter() { SendMessage(Edit(), WM_KEYUP, VK_RETURN, 0); }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<Control> control;

private:
    int controlId_;
    std::wstring tag_;
};

}  // namespace uicontrolstest
