// The real online control against the real Quillon DTM and the simulated device: every menu of
// the control's menu tree becomes a navigation entry, every view is built when its entry is
// selected, and each view shows its controls with the DTM's labels and units. The table is the
// DTM's own layout description, so it covers every menu and every control kind (the kinds not
// built yet stand as the factories' placeholders, and the same table checks them once built). A
// picture of each view is written into the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "dtm/QuillonDTMCore.h"
#include "dtm/core/DTMCore.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/services/Ravelin/ChannelDictionary.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/FdtDocuments.h"
#include "frame/HartChannel.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/TreeView.h"
#include "platform/win32/Library.h"
#include "platform/xml/Xml.h"
#include "sim/DeviceState.h"
#include "tests/dtm/services/ServiceTestSupport.h"
#include "tests/frame/TempFolder.h"
#include "tests/platform/com/TempRegistry.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace uiviewsendtoend {
namespace {

using servicetest::FakeFrame;
using servicetest::Make;

constexpr wchar_t kOnline[] = L"QuillonOnline.UICtrl";
constexpr LONG kOnlineKind = 2;
const wchar_t kOnlineFunction[] =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall "
    L"func:functionId='3'/></FDT>";

class TestQuillonDTM : public CQuillonDTMCore {
public:
    static inline std::wstring folder;
    BOOL Initialize(HINSTANCE, IDtm* self) override { return CQuillonDTMCore::Initialize(nullptr, self); }
    IFdtChannelCollection* OnCreateChannelCollection() override
    {
        IFdtChannelCollection* collection = nullptr;
        CChannelDictionary::CreateInstance(&collection);
        return collection;
    }

protected:
    _bstr_t FindModuleFolder(HINSTANCE) override { return folder.c_str(); }
};
using TestDTM = CDTMCoreT<TestQuillonDTM>;

std::wstring Text(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Every window below `root` whose class is `name`, depth first.
void Collect(HWND root, const std::wstring& name, std::vector<HWND>& found)
{
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == name) found.push_back(child);
        Collect(child, name, found);
    }
}

// The texts of the view's child windows.
std::multiset<std::wstring> Texts(HWND view)
{
    std::multiset<std::wstring> texts;
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts.insert(Text(child));
    return texts;
}

class ViewsEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path root(folder.Path());
        fs::copy(fs::path(QUILLON_SOURCE_DIR) / "XML", root / "XML", fs::copy_options::recursive);
        fs::copy(fs::path(QUILLON_SOURCE_DIR) / "NLS", root / "NLS", fs::copy_options::recursive);
        ::setenv("XDG_DATA_HOME", (root / "appdata").c_str(), 1);
        TestQuillonDTM::folder = Utf8ToWide(root.string());
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
        frameObject = Make<FakeFrame>();
        frameObject->schemaPath = Utf8ToWide(QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1");
        frameObject->dialogAnswer = L"<FDT resultMessage='buttonOK'/>";
        ASSERT_EQ(TestDTM::CreateInstance(&dtm), S_OK);
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(dtm.As(persist), S_OK);
        ASSERT_EQ(persist->InitNew(), S_OK);
        ASSERT_TRUE(
            Call([&](VARIANT_BOOL* r) { return dtm->Environment(_bstr_t(L"PLANT/Q-1"), frameObject.get(), r); }));
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->InitNew(_bstr_t(DeviceType().c_str()), r); }));
        const std::wstring user = frame::UserInformationDocument(L"maintenance");
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->Config(_bstr_t(user.c_str()), r); }));
        window = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    void TearDown() override
    {
        if (control) {
            ComPtr<IDtmActiveXControl> fdt;
            control.As(fdt);
            VARIANT_BOOL released = VARIANT_FALSE;
            if (fdt) fdt->PrepareToRelease(&released);
            control->Close(OLECLOSE_NOSAVE);
            control = nullptr;
        }
        if (channel) {
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); }));
            EXPECT_TRUE(WaitUntil([&] { return !frameObject->CallsOf(L"OnPreparedToReleaseCommunication").empty(); }));
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); }));
        }
        if (dtm) {
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); }));
            EXPECT_TRUE(WaitUntil([&] { return !frameObject->CallsOf(L"OnPreparedToRelease").empty(); }));
            dtm = nullptr;
        }
        if (channel) channel->Close();
        DestroyWindow(window);
        ::unsetenv("XDG_DATA_HOME");
    }
    static HRESULT CallExport(const char* name)
    {
        const std::wstring path = Utf8ToWide(QUILLON_UI_LIBRARY_DIR "/libQuillonOnline.so");
        HMODULE module = LoadLibraryW(path.c_str());
        if (!module) return E_FAIL;
        auto call = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, name));
        return call ? call() : E_FAIL;
    }
    static std::wstring DeviceType()
    {
        const XmlDocument branding = GetXMLLoader()->LoadFromFile(_bstr_t(QUILLON_SOURCE_DIR "/XML/DTMInfo.xml"), false,
                                                                  GetNullNamespaceManager());
        const XmlNode type = branding.selectSingleNode(
            L"//SupportedDeviceTypes/DeviceType[@name='Quillon']/DeviceTypeInfoXML/fdt:DtmDeviceType");
        return type ? type.xml() : L"";
    }
    static bool Call(const std::function<HRESULT(VARIANT_BOOL*)>& call)
    {
        VARIANT_BOOL result = 1;
        EXPECT_EQ(call(&result), S_OK);
        return result == VARIANT_TRUE;
    }
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool met = condition();
        while (!met && std::chrono::steady_clock::now() < end) {
            WaitForObjectWithMessageLoop(never, 20);
            met = condition();
        }
        CloseHandle(never);
        return met;
    }
    static void Pump()
    {
        WaitUntil([] { return true; });
        quillon::test::PumpPending();
    }
    TestQuillonDTM& Device() { return static_cast<TestDTM*>(dtm.get())->GetDevice(); }
    void GoOnline()
    {
        frame::HartChannel::Settings settings;
        ComPtr<IFdtCommunication> created;
        ASSERT_EQ(frame::HartChannel::CreateInstance(&created, device, settings), S_OK);
        channel = ComPtr<frame::HartChannel>(static_cast<frame::HartChannel*>(created.get()));
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->SetCommunication(channel.get(), r); }));
        ComPtr<IParameterAccess> access;
        ASSERT_EQ(dtm.As(access), S_OK);
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return access->ManageEditSession(kOnlineKind, 0, _bstr_t(L""), r); }));
        ASSERT_TRUE(
            WaitUntil([&] { return !Device().IsOnlineRequestPending() && Device().GetState() == DTMState::Online; }));
    }
    // What a frame does: the function's control through the registry, placed and initialised.
    HWND OpenControl()
    {
        BSTR classId = nullptr;
        ComPtr<IDtmActiveXInformation> information;
        EXPECT_EQ(dtm.As(information), S_OK);
        EXPECT_EQ(information->GetActiveXGuid(_bstr_t(kOnlineFunction), &classId), S_OK);
        CLSID clsid{};
        const _bstr_t id(classId, false);
        EXPECT_TRUE(GuidFromString(id.str(), clsid));
        EXPECT_EQ(CoCreateInstance(clsid, control), S_OK);
        if (!control) return nullptr;
        const RECT position{0, 0, 900, 700};
        EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, window, &position), S_OK);
        ComPtr<IDtmActiveXControl> fdt;
        EXPECT_EQ(control.As(fdt), S_OK);
        VARIANT_BOOL initialised = VARIANT_FALSE;
        EXPECT_EQ(fdt->Init(_bstr_t(L"online-1"), _bstr_t(kOnlineFunction), dtm.get(), &initialised), S_OK);
        Pump();
        HWND controlWindow = nullptr;
        ComPtr<IOleInPlaceObject> inPlace;
        EXPECT_EQ(control.As(inPlace), S_OK);
        EXPECT_EQ(inPlace->GetWindow(&controlWindow), S_OK);
        return controlWindow;
    }
    // The whole layout, or the layout of one view.
    XmlDocument Layout(std::optional<LONG> viewId = std::nullopt)
    {
        ComPtr<IParameterAccess> access;
        EXPECT_EQ(dtm.As(access), S_OK);
        BSTR text = nullptr;
        if (viewId)
            EXPECT_EQ(access->GetControlLayoutDescription(_bstr_t(kOnline), kOnlineKind, *viewId, &text), S_OK);
        else
            EXPECT_EQ(access->GetLayoutDescription(_bstr_t(kOnline), kOnlineKind, &text), S_OK);
        const _bstr_t layout(text, false);
        return GetXMLLoader()->LoadFromString(layout, false, GetNullNamespaceManager());
    }

    frametest::TempFolder folder;
    TempRegistry registry;
    quillon::test::ApartmentScope apartment;
    ComPtr<FakeFrame> frameObject;
    std::shared_ptr<sim::QuillonDevice> device = std::make_shared<sim::QuillonDevice>();
    ComPtr<frame::HartChannel> channel;
    ComPtr<IDtm> dtm;
    ComPtr<IOleObject> control;
    HWND window = nullptr;
};

HTREEITEM Item(HWND tree, WPARAM relation, HTREEITEM from = nullptr)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

std::wstring ItemText(HWND tree, HTREEITEM item)
{
    wchar_t text[128] = {};
    TVITEMW record;
    record.mask = TVIF_HANDLE | TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = 128;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return text;
}

// The labels of the tree's items and of the layout's entries, depth first.
void TreeLabels(HWND tree, HTREEITEM parent, std::vector<std::wstring>& labels, std::vector<HTREEITEM>& items)
{
    for (HTREEITEM item = parent ? Item(tree, TVGN_CHILD, parent) : Item(tree, TVGN_ROOT); item;
         item = Item(tree, TVGN_NEXT, item)) {
        labels.push_back(ItemText(tree, item));
        items.push_back(item);
        TreeLabels(tree, item, labels, items);
    }
}

void EntryLabels(const XmlNode& parent, std::vector<std::wstring>& labels, std::vector<int>& views)
{
    const XmlNodeList entries = parent.selectNodes(L"./Entry");
    for (long i = 0; i < entries.length(); ++i) {
        const XmlNode entry = entries.item(i);
        labels.push_back(
            entry.getAttribute(L"label").vt == VT_BSTR ? std::wstring(_bstr_t(entry.getAttribute(L"label"))) : L"");
        views.push_back(std::stoi(std::wstring(_bstr_t(entry.getAttribute(L"assignedApplicationViewId")))));
        EntryLabels(entry, labels, views);
    }
}

std::wstring Attribute(const XmlNode& node, const wchar_t* name)
{
    const _variant_t value = node.getAttribute(name);
    return value.vt == VT_BSTR ? std::wstring(_bstr_t(value)) : L"";
}

// The view on show: the splitter's visible dialog.
HWND ShownView(HWND tree)
{
    for (HWND child = GetWindow(GetParent(tree), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (child != tree && IsWindowVisible(child) && ClassOf(child) == L"#32770") return child;
    return nullptr;
}

TEST_F(ViewsEndToEnd, EveryMenuBuildsItsEntryAndViewWithTheDtmsLabelsAndUnits)
{
    HWND controlWindow = OpenControl();
    ASSERT_TRUE(IsWindow(controlWindow));
    // Registered, the control's DTM goes online to the simulated device.
    GoOnline();
    Pump();
    const XmlDocument layout = Layout();
    ASSERT_TRUE(layout);
    std::vector<HWND> trees;
    Collect(controlWindow, WC_TREEVIEWW, trees);
    ASSERT_EQ(trees.size(), 1u);
    HWND tree = trees.front();

    std::vector<std::wstring> expected;
    std::vector<int> viewIds;
    EntryLabels(layout.selectSingleNode(L"//NavigationArea"), expected, viewIds);
    std::vector<std::wstring> shown;
    std::vector<HTREEITEM> items;
    TreeLabels(tree, nullptr, shown, items);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(items.size(), viewIds.size());

    std::size_t checked = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[i]));
        Pump();
        // The DTM's own layout of the menu's view is the row of the table.
        const XmlDocument own = Layout(viewIds[i]);
        const XmlNodeList views = own.selectNodes(L"//ApplicationArea/GenericView");
        XmlNode element;
        for (long v = 0; v < views.length() && !element; ++v)
            if (Attribute(views.item(v), L"viewId") == std::to_wstring(viewIds[i])) element = views.item(v);
        ASSERT_TRUE(element) << "menu " << WideToUtf8(expected[i]);
        HWND view = ShownView(tree);
        ASSERT_TRUE(view) << "menu " << WideToUtf8(expected[i]);
        const std::multiset<std::wstring> texts = Texts(view);
        for (XmlNode child = element.firstChild(); child; child = child.nextSibling()) {
            if (child.nodeType() != NODE_ELEMENT) continue;
            const std::wstring label = Attribute(child, L"label");
            const std::wstring unit = Attribute(child, L"unit");
            const std::string where = WideToUtf8(expected[i] + L" / " + child.nodeName() + L" " + label);
            if (!label.empty()) {
                EXPECT_TRUE(texts.contains(label)) << where;
            }
            if (!unit.empty()) {
                EXPECT_TRUE(texts.contains(unit)) << where << " unit " << WideToUtf8(unit);
            }
            ++checked;
        }
        quillon::ui::SaveWindowImage(controlWindow,
                                     QUILLON_UI_PICTURE_DIR "/online-view-" + std::to_string(viewIds[i]) + ".png");
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace uiviewsendtoend
