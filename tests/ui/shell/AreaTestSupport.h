// What the area tests share: a shown frame window for an area, the control library's icons by
// number, a controller with an edit model that records the events and help requests reaching
// it, and the check that an area leaves no window, GDI object or widget behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"

namespace uiareastest {

class RecordingModel : public CEditModelBase2 {
public:
    void Init() override {}
    bool OnAction(CActionEvent& event) override
    {
        actions.emplace_back(event.GetActionId(), event.GetButtonState());
        return true;
    }
    bool OnStatusAreaEvent(CStatusAreaEvent& event) override
    {
        statusEvents.emplace_back(event.GetItemId(), event.GetItemValue());
        return true;
    }
    void ShowHelp(int viewId, unsigned long helpContextId) override { helps.emplace_back(viewId, helpContextId); }

    std::vector<std::pair<int, int>> actions;
    std::vector<std::pair<int, int>> statusEvents;
    std::vector<std::pair<int, unsigned long>> helps;
};

// The icons of the online library, from the source tree.
inline ResourceSet OnlineIcons()
{
    ResourceSet set{uishelltest::SourceResourceLibrary(), {}};
    for (int id = 1; id <= 45; ++id) set.icons.push_back({id, id, 16});
    set.icons.push_back({46, 201, 32});
    return set;
}

// A 24-bit bitmap file in the test's temporary folder: all `fill`, its top-left pixel `corner`
// (colours 0x00BBGGRR).
inline std::string WriteBitmapFile(const std::string& name, int width, int height, std::uint32_t fill,
                                   std::uint32_t corner)
{
    const std::string path = testing::TempDir() + name;
    const int row = (width * 3 + 3) & ~3;
    const std::uint32_t pixels = static_cast<std::uint32_t>(row * height);
    std::vector<unsigned char> file(54 + pixels, 0);
    auto put = [&file](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, 54 + pixels, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);  // rows from the bottom
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = (x == 0 && y == height - 1) ? corner : fill;
            const std::size_t at = 54 + static_cast<std::size_t>(y * row + x * 3);
            file[at] = static_cast<unsigned char>(c >> 16);  // blue
            file[at + 1] = static_cast<unsigned char>(c >> 8);
            file[at + 2] = static_cast<unsigned char>(c);
        }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

inline RECT RectInParent(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class AreaTest : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        MoveWindow(parent, 0, 0, 600, 400, TRUE);
        AddRefResources(OnlineIcons());
        controller.SetEditModel(&model);
        model.SetContext(&controller, nullptr, nullptr, L"", L"");
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        quillon::test::PumpPending();
        ReleaseResources();
        CountedControls::TearDown();
    }

    CUIController controller;
    RecordingModel model;
    CTextProvider texts;
};

}  // namespace uiareastest
