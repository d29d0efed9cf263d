// The real offline control, opened from the frame's window on the real Quillon DTM whose data set
// was stored in a project: what it shows after Init, OK, Apply and Cancel with the DTM's data set
// and the saved project checked after each, the close questions of each state, the buttons held
// during a transfer, printing, and an online control open beside it on the same DTM.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "frame/FdtDocuments.h"
#include "frame/Project.h"
#include "frame/gui/GuiFrame.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uiofflineendtoend {
namespace {

using namespace realdtmcontrol;

constexpr wchar_t kTag[] = L"PLANT/Q-1";
constexpr LONG kOfflineFunction = 2;
constexpr LONG kOfflineKind = 1;
// The tag parameter: on the offline control's first view, and in the DTM's stored data.
constexpr LONG kTagParameter = 2;
constexpr char kNewTag[] = "OFFTAG42";

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring TextOf(HWND hwnd)
{
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// The first window below the parent, depth first, that the test accepts.
HWND FindBelow(HWND parent, const std::function<bool(HWND)>& accept)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (accept(child)) return child;
        if (HWND found = FindBelow(child, accept)) return found;
    }
    return nullptr;
}

bool Contains(const std::string& bytes, const std::string& text)
{
    if (bytes.find(text) != std::string::npos) return true;
    std::string wide;
    for (const char c : text) wide += std::string{c, '\0'};
    return bytes.find(wide) != std::string::npos;
}

class OfflineEndToEnd : public RealDtmControlFixture {
protected:
    void SetUp() override
    {
        RealDtmControlFixture::SetUp();
        ASSERT_EQ(RegisterOffline(), S_OK);
        projectPath = Utf8ToWide((std::filesystem::path(folder.Path()) / "plant.qfp").string());
        SaveProject();
    }
    void ReleaseControl() override
    {
        if (!gui) return;
        // A close question left open by a test is answered No: nothing more is committed.
        frameObject->dialogAnswer = L"<FDT resultMessage='buttonNo'/>";
        EXPECT_TRUE(gui->CloseControl()) << gui->Status();
        gui.reset();
        Pump();
    }

    // The project as the frame saves it: the DTM's persistence stream under its tag.
    void SaveProject()
    {
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(dtm.As(persist), S_OK);
        frame::Project project;
        project.Put({kTag, {}, frame::SaveObject(persist.get(), false)});
        project.SaveTo(projectPath);
    }
    std::string ProjectBytes()
    {
        SaveProject();
        std::ifstream file(std::filesystem::path(WideToUtf8(projectPath)), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // The tag as the DTM's offline data set describes it now.
    std::wstring DtmTagText()
    {
        LONG kind = 0;
        BSTR text = nullptr;
        EXPECT_EQ(As<IParameterAccess>()->GetParameterDescription(kOfflineKind, kTagParameter, &kind, &text), S_OK);
        return Text(_bstr_t(text, false));
    }
    bool DtmHasNewTag() { return DtmTagText().find(Utf8ToWide(kNewTag)) != std::wstring::npos; }

    void OpenOffline()
    {
        BSTR functions = nullptr;
        ASSERT_EQ(dtm->GetFunctions(_bstr_t(frame::OperationPhaseDocument(L"engineering").c_str()), &functions), S_OK);
        gui = std::make_unique<frame::GuiFrame>(dtm, kTag, Text(_bstr_t(functions, false)));
        ASSERT_TRUE(gui->Open(kOfflineFunction)) << gui->Status();
        gui->Settle();
        Pump();
        ASSERT_NE(gui->Control(), nullptr);
        control = gui->Control()->Window();
        ASSERT_NE(control, nullptr);
        // The DTM describes its parameters to a registered control's user.
        if (originalTag.empty()) originalTag = DtmTagText();
    }

    // The user's entry as the DTM takes it from the control: the DTM then tells the control the
    // new view states.
    void EnterNewTag(const char* tag = kNewTag)
    {
        BSTR message = nullptr;
        ASSERT_EQ(As<IParameterAccess>()->SetEngineeringValue(kOfflineKind, kTagParameter,
                                                              _bstr_t(Utf8ToWide(tag).c_str()), &message),
                  S_OK);
        EXPECT_EQ(Text(_bstr_t(message, false)), L"");
        EXPECT_TRUE(WaitUntil([&] { return Enabled(L"BUTTON_LABEL_APPLY"); })) << "the control hears the new state";
    }

    std::wstring DtmText(const wchar_t* key)
    {
        BSTR text = nullptr;
        As<IDTMBaseServices>()->GetText(_bstr_t(key), &text);
        return Text(_bstr_t(text, false));
    }
    HWND Button(const wchar_t* key)
    {
        const std::wstring label = DtmText(key);
        return FindBelow(control, [&](HWND w) { return TextOf(w) == label; });
    }
    bool Enabled(const wchar_t* key)
    {
        HWND button = Button(key);
        return button && IsWindowEnabled(button);
    }
    void Click(const wchar_t* key)
    {
        HWND button = Button(key);
        ASSERT_NE(button, nullptr) << WideToUtf8(key);
        SendMessageW(button, BM_CLICK, 0, 0);
        Pump();
    }
    HWND Toolbar()
    {
        return FindBelow(control, [](HWND w) { return ClassOf(w) == L"ToolbarWindow32"; });
    }
    HWND Tree()
    {
        return FindBelow(control, [](HWND w) { return ClassOf(w) == WC_TREEVIEWW; });
    }
    bool PrintEnabled() { return SendMessageW(Toolbar(), TB_ISBUTTONENABLED, 11, 0) != 0; }
    std::size_t CloseRequests() { return frameObject->CallsOf(L"CloseActiveXControlRequest").size(); }
    void Notify(LONG id)
    {
        ComPtr<IUpdateUI> update;
        ASSERT_EQ(gui->Control()->Object()->QueryInterface(IUpdateUI::iid, reinterpret_cast<void**>(&update)), S_OK);
        _variant_t empty(L"");
        EXPECT_EQ(update->UpdateUI(id, empty), S_OK);
        Pump();
    }

    std::wstring projectPath;
    std::wstring originalTag;
    std::unique_ptr<frame::GuiFrame> gui;
    HWND control = nullptr;
};

TEST_F(OfflineEndToEnd, OpensFromTheFrameWindowWithTheTreeHiddenAndTheStateIconsShown)
{
    OpenOffline();
    HWND tree = Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(IsWindowVisible(tree)) << "the view is shown alone";
    EXPECT_NE(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0) << "state icons";
    EXPECT_NE(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0) << "the tree is filled";
    EXPECT_FALSE(Enabled(L"BUTTON_LABEL_OK"));
    EXPECT_FALSE(Enabled(L"BUTTON_LABEL_APPLY"));
    EXPECT_TRUE(Enabled(L"BUTTON_LABEL_CANCEL"));
    EXPECT_TRUE(PrintEnabled());
    EnterNewTag();
    EXPECT_TRUE(Enabled(L"BUTTON_LABEL_OK"));
    EXPECT_EQ(gui->SaveImage(QUILLON_UI_PICTURE_DIR "/offline-control.png"), "");
}

TEST_F(OfflineEndToEnd, ApplyCommitsIntoTheDataSetAndTheSavedProject)
{
    OpenOffline();
    EnterNewTag();
    EXPECT_FALSE(Contains(ProjectBytes(), kNewTag)) << "only in the working copy";
    Click(L"BUTTON_LABEL_APPLY");
    EXPECT_TRUE(DtmHasNewTag());
    EXPECT_TRUE(Contains(ProjectBytes(), kNewTag));
    EXPECT_FALSE(Enabled(L"BUTTON_LABEL_APPLY")) << "nothing left to commit";
    EXPECT_FALSE(Enabled(L"BUTTON_LABEL_OK"));
    EXPECT_EQ(CloseRequests(), 0u);
}

TEST_F(OfflineEndToEnd, OkCommitsAndAsksTheFrameToClose)
{
    OpenOffline();
    EnterNewTag();
    Click(L"BUTTON_LABEL_OK");
    EXPECT_TRUE(DtmHasNewTag());
    EXPECT_TRUE(Contains(ProjectBytes(), kNewTag));
    EXPECT_TRUE(WaitUntil([&] { return CloseRequests() == 1; }));
    frameObject->dialogAnswer = L"<FDT resultMessage='buttonCancel'/>";  // nothing may be asked
    EXPECT_TRUE(gui->CloseControl());
    gui.reset();
}

TEST_F(OfflineEndToEnd, CancelDiscardsTheWorkingCopyAndClosesWithoutAQuestion)
{
    OpenOffline();
    EnterNewTag();
    Click(L"BUTTON_LABEL_CANCEL");
    EXPECT_EQ(DtmTagText(), originalTag);
    EXPECT_FALSE(Contains(ProjectBytes(), kNewTag));
    EXPECT_FALSE(Enabled(L"BUTTON_LABEL_APPLY")) << "the modification is gone";
    EXPECT_TRUE(WaitUntil([&] { return CloseRequests() == 1; }));
    frameObject->dialogAnswer = L"<FDT resultMessage='buttonCancel'/>";
    EXPECT_TRUE(gui->CloseControl());
    gui.reset();
}

// Closing from the frame with a valid modification: Yes commits, No discards, Cancel and a
// dialog ended without a button keep the control open and offer Cancel again.
TEST_F(OfflineEndToEnd, TheCloseQuestionOfValidModifications)
{
    struct Case {
        const char* tag;
        const wchar_t* answer;
        bool closes;
        bool committed;
    };
    const Case cases[] = {
        {"OFFTAG41", L"buttonYes", true, true},
        {"OFFTAG43", L"buttonNo", true, false},
        {"OFFTAG44", L"buttonCancel", false, false},
        {"OFFTAG45", L"noButton", false, false},  // the dialog ended without a button
    };
    for (const Case& c : cases) {
        OpenOffline();
        EnterNewTag(c.tag);
        frameObject->dialogAnswer = std::wstring(L"<FDT resultMessage='") + c.answer + L"'/>";
        EXPECT_EQ(gui->CloseControl(), c.closes) << c.tag;
        EXPECT_EQ(Contains(ProjectBytes(), c.tag), c.committed) << c.tag;
        if (!c.closes) {
            EXPECT_TRUE(Enabled(L"BUTTON_LABEL_CANCEL")) << c.tag;
            frameObject->dialogAnswer = L"<FDT resultMessage='buttonNo'/>";
            EXPECT_TRUE(gui->CloseControl()) << c.tag;
            EXPECT_FALSE(Contains(ProjectBytes(), c.tag)) << c.tag;
        }
        gui.reset();
        Pump();
    }
}

TEST_F(OfflineEndToEnd, ATransferHoldsEveryButtonUntilItsEnd)
{
    OpenOffline();
    EnterNewTag();
    for (const auto& [start, end] : {std::pair{500, 502}, std::pair{501, 503}}) {
        Notify(start);
        EXPECT_FALSE(Enabled(L"BUTTON_LABEL_CANCEL")) << start;
        EXPECT_FALSE(Enabled(L"BUTTON_LABEL_APPLY")) << start;
        EXPECT_FALSE(PrintEnabled()) << start;
        Notify(130);  // a rebuild waits for the end
        EXPECT_FALSE(Enabled(L"BUTTON_LABEL_CANCEL")) << start;
        Notify(end);
        EXPECT_TRUE(Enabled(L"BUTTON_LABEL_CANCEL")) << end;
        EXPECT_TRUE(Enabled(L"BUTTON_LABEL_APPLY")) << end;
        EXPECT_TRUE(PrintEnabled()) << end;
    }
}

TEST_F(OfflineEndToEnd, PrintAsksTheDtmForTheOfflinePrint)
{
    OpenOffline();
    HWND toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    // As a click on the button: the toolbar tells its parent, which hands the command back.
    SendMessageW(GetParent(toolbar), WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), reinterpret_cast<LPARAM>(toolbar));
    Pump();
    ASSERT_TRUE(WaitUntil([&] { return !frameObject->CallsOf(L"OnPrint").empty(); })) << LogText();
    const std::wstring print = frameObject->CallsOf(L"OnPrint").front();
    EXPECT_NE(print.find(L"functionId=\"2\""), std::wstring::npos) << WideToUtf8(print);
}

// An online and an offline control on one DTM at once: each builds its own user interface, the
// offline one commits while the online one is open, and both let go cleanly.
TEST_F(OfflineEndToEnd, AnOnlineControlBesideItOnTheSameDtm)
{
    OpenOffline();
    BSTR classId = nullptr;
    ASSERT_EQ(As<IDtmActiveXInformation>()->GetActiveXGuid(_bstr_t(kOnlineFunction), &classId), S_OK);
    CLSID clsid{};
    ASSERT_TRUE(GuidFromString(Text(_bstr_t(classId, false)), clsid));
    ComPtr<IOleObject> online;
    ASSERT_EQ(CoCreateInstance(clsid, online), S_OK);
    const RECT position{0, 0, 900, 700};
    ASSERT_EQ(online->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, window, &position), S_OK);
    ComPtr<IDtmActiveXControl> onlineFdt;
    ASSERT_EQ(online.As(onlineFdt), S_OK);
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(onlineFdt->Init(_bstr_t(L"online-1"), _bstr_t(kOnlineFunction), dtm.get(), &initialised), S_OK);
    ASSERT_EQ(initialised, VARIANT_TRUE);
    Pump();
    HWND onlineWindow = nullptr;
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(online.As(inPlace), S_OK);
    ASSERT_EQ(inPlace->GetWindow(&onlineWindow), S_OK);
    HWND onlineTree = FindBelow(onlineWindow, [](HWND w) { return ClassOf(w) == WC_TREEVIEWW; });
    ASSERT_NE(onlineTree, nullptr);
    EXPECT_TRUE(IsWindowVisible(onlineTree)) << "the online control keeps its tree";
    EXPECT_NE(SendMessageW(onlineTree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0);
    EXPECT_NE(FindBelow(onlineWindow, [&](HWND w) { return TextOf(w) == DtmText(L"BUTTON_LABEL_CLOSE"); }), nullptr);
    EXPECT_EQ(FindBelow(onlineWindow, [&](HWND w) { return TextOf(w) == DtmText(L"BUTTON_LABEL_APPLY"); }), nullptr);

    EnterNewTag();
    Click(L"BUTTON_LABEL_APPLY");
    EXPECT_TRUE(Contains(ProjectBytes(), kNewTag));
    EXPECT_FALSE(IsWindowVisible(Tree()));

    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(onlineFdt->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    EXPECT_EQ(online->Close(OLECLOSE_NOSAVE), S_OK);
    online = nullptr;
    onlineFdt = nullptr;
    inPlace = nullptr;
    Pump();
    EXPECT_TRUE(Enabled(L"BUTTON_LABEL_CANCEL")) << "the offline control goes on alone";
    EXPECT_TRUE(gui->CloseControl());
    gui.reset();
}

}  // namespace
}  // namespace uiofflineendtoend
