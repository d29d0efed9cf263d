// What the tests of the controls with the real Quillon DTM online to the simulated device share:
// letting the DTM go as a frame does and waiting for its windows, and the ControlData and the
// layout elements the controls are built from.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/UserInterface.h"
#include "tests/dtm/device/ControlAccessFixture.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "ui/controls/IFdtControl.h"
#include "ui/controls/ILayoutItem.h"
#include "ui/edit/Conversions.h"

namespace uicontrolstest {

class ControlsWithDtmFixture : public controlapitest::ControlAccess {
protected:
    void SetUp() override
    {
        userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        ControlAccess::SetUp();
    }
    // The DTM lets its windows go once its release has run through; with the user interface
    // running they are real windows, so the test waits for them.
    void TearDown() override
    {
        ControlAccess::TearDown();
        EXPECT_TRUE(WaitUntil([&] {
            quillon::test::PumpPending();
            return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) <= userObjects;
        }));
    }
    XmlNode ControlDataOf(LONG id)
    {
        documents.push_back(CreateXmlDocument(Description(controlapitest::kOnlineKind, id)));
        return documents.back() ? documents.back().selectSingleNode(L"//ControlData") : XmlNode();
    }
    // The layout element a view would hold for a control; with the entries, those of the
    // parameter's ControlData (its own choices or bits).
    XmlNode LayoutElement(const std::wstring& kind, LONG id, const std::wstring& extra, bool withEntries)
    {
        const XmlNode data = withEntries ? ControlDataOf(id) : XmlNode();
        std::wstring children;
        if (data)
            for (const XmlNode& child : data.childNodes()) children += child.xml();
        documents.push_back(CreateXmlDocument(L"<" + kind + L" controlId='" + IntToString(id) + L"' tag='" +
                                              IntToString(id) + L"' " + extra + L">" + children + L"</" + kind + L">"));
        return documents.back().documentElement();
    }

    // The window a picture's controls stand on: it erases in the dialog face colour, as the views
    // that host these controls do, so that the picture shows what a view would.
    static HWND PictureHost(int width, int height)
    {
        static const wchar_t* const kClass = [] {
            WNDCLASSEXW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
            wc.lpszClassName = L"QuillonPictureHost";
            RegisterClassExW(&wc);
            return wc.lpszClassName;
        }();
        return CreateWindowExW(0, kClass, L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                               nullptr);
    }

    // Places a control of a picture at y, below the one before, and moves y below it: 8 pixels
    // apart, a row at least each. A width is offered to the control first.
    static void PlaceInColumn(IFdtControl* control, int& y, int availableWidth = 0)
    {
        auto* item = dynamic_cast<ILayoutItem*>(control);
        if (availableWidth > 0) item->SetAvailableWidth(availableWidth);
        item->Move(8, y);
        int width = 0;
        int height = 0;
        item->GetSize(width, height);
        y += std::max(height, 24) + 8;
    }

    DWORD userObjects = 0;
    std::vector<XmlDocument> documents;
};

}  // namespace uicontrolstest
