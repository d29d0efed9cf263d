/*
 * Builds the menu trees into a recording double of IMenuBuilder and compares the recording with
 * the expected calls. The double keeps a flat list of call lines in order and, under each menu id,
 * the elements of that menu; a stack of open menus decides which menu an element belongs to. The
 * fixture runs the menu initializer before each test, so the tests only read what was recorded.
 * They check the totals and both ends of the call list, the order inside chosen menus, and that
 * the parameters and methods named exist in the content.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "DeviceModel/ui/IMenuBuilder.h"
#include "DtmSpecific/initializers/MenuInitializer.h"
#include "DtmSpecific/initializers/MethodInitializer.h"
#include "tests/DtmSpecific/ContentTestSupport.h"

namespace {

// Keeps every call as one line of text, and what each menu holds.
class RecordingBuilder : public IMenuBuilder {
public:
    void AddUserInterface(const std::wstring& progId, std::uint8_t hide) override
    {
        Call(L"ui " + progId + L" " + std::to_wstring(hide));
        // A new tree starts with no open menu, whatever the one before left on the stack.
        current = {};
    }
    void AddParameter(std::int32_t id, std::uint8_t visible, std::uint8_t readOnly, std::uint8_t autoSize,
                      std::int32_t help, std::int32_t width, std::uint8_t icon) override
    {
        // The content uses one fixed value for each of these arguments. Checking them here keeps
        // them out of the recorded lines, and a differing value fails the test that built the
        // menus.
        EXPECT_EQ(visible, 1);
        EXPECT_EQ(autoSize, 0);
        EXPECT_EQ(help, -1);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(icon, 0);
        parameters.insert(id);
        // The prefix keeps the access: id 91 becomes "R91" when read-only and "P91" when editable.
        Element((readOnly ? L"R" : L"P") + std::to_wstring(id));
    }
    void AddMethod(const std::wstring& name, std::uint8_t) override
    {
        methods.insert(name);
        Element(L"M" + name);
    }
    void AddCaption(const std::wstring& text, std::uint8_t) override { Element(L"caption " + text); }
    void AddStaticText(const std::wstring& text, std::uint8_t) override { Element(L"text" + text); }
    void OpenMenu(std::int32_t id, const std::wstring& name, const std::wstring& label, std::uint8_t visible,
                  std::int32_t help) override
    {
        EXPECT_EQ(visible, 1);
        EXPECT_EQ(help, -1);
        // Must come before the push: the parent is still on top of the stack, so the "menu" entry
        // lands in the parent's view and not in the view of the menu being opened.
        Element(L"menu " + std::to_wstring(id));
        Call(L"open " + std::to_wstring(id) + L" " + name + L" " + label);
        current.push_back(id);
    }
    void CloseMenu() override
    {
        Call(L"close");
        // ASSERT_FALSE returns from this function when it fails, so pop_back never runs on an
        // empty vector.
        ASSERT_FALSE(current.empty()) << "a root is never closed";
        current.pop_back();
    }
    void AddColumnBreak() override { Element(L"break"); }
    void AddNewRow() override { Element(L"row"); }

    // Counts the calls that start with the prefix; rfind with position 0 can match only at the
    // start of the line.
    std::size_t Count(const std::wstring& prefix) const
    {
        std::size_t count = 0;
        for (const auto& call : calls) count += call.rfind(prefix, 0) == 0;
        return count;
    }

    std::vector<std::wstring> calls;
    // The ids of the open menus as a stack, the innermost last.
    std::vector<std::int32_t> current;
    // Elements of each menu (the first occurrence of a menu id opened twice).
    std::map<std::int32_t, std::vector<std::wstring>> views;
    std::set<std::int32_t> parameters;
    std::set<std::wstring> methods;

private:
    void Call(const std::wstring& text) { calls.push_back(text); }
    // Files an element under the innermost open menu, or under 0 when none is open.
    void Element(const std::wstring& text)
    {
        // A "menu" entry goes into the view only, since OpenMenu records its own "open" line. The
        // call list therefore holds one line for each opening.
        if (text.rfind(L"menu ", 0) != 0) Call(text);
        const std::int32_t menu = current.empty() ? 0 : current.back();
        if (!finished.count(menu)) views[menu].push_back(text);
        // When a menu opens whose id already has a view, that view is frozen. 1005023 is opened
        // twice: the first time it has no view yet and is filled, the second time the view is
        // found and the repeated elements are left out. substr(5) skips "menu " to reach the id.
        if (text.rfind(L"menu ", 0) == 0 && views.count(std::stoi(text.substr(5)))) finished.insert(std::stoi(text.substr(5)));
    }
    // Ids of the menus whose views take no more elements.
    std::set<std::int32_t> finished;
};

class MenuContent : public testing::Test {
protected:
    void SetUp() override { CMenuInitializer(&builder).Initialize(); }
    RecordingBuilder builder;
};

}  // namespace

TEST_F(MenuContent, BothTreesAreBuiltWithTheListedCalls)
{
    EXPECT_EQ(builder.Count(L"ui "), 2u);
    EXPECT_EQ(builder.Count(L"open "), 27u);
    // One fewer than the menus opened, which fits the offline root: its calls, listed below, hold
    // no caption.
    EXPECT_EQ(builder.Count(L"caption "), 26u);
    EXPECT_EQ(builder.Count(L"P") + builder.Count(L"R"), 114u);
    EXPECT_EQ(builder.Count(L"M"), 17u);
    EXPECT_EQ(builder.Count(L"text"), 3u);
    EXPECT_EQ(builder.Count(L"break"), 13u);
    EXPECT_EQ(builder.Count(L"row"), 8u);
    EXPECT_EQ(builder.Count(L"close"), 27u);
    EXPECT_TRUE(builder.current.empty()) << "every menu is closed";

    const std::vector<std::wstring> first(builder.calls.begin(), builder.calls.begin() + 4);
    EXPECT_EQ(first, (std::vector<std::wstring>{L"ui QuillonOnline.UICtrl 0",
                                                L"open 1005001 Online menu: online_root_menu {bus_devices}",
                                                L"caption {bus_devices}", L"R91"}));
    // Seven calls are the whole offline tree: the user interface, one menu, four parameters and
    // the close.
    const std::vector<std::wstring> last(builder.calls.end() - 7, builder.calls.end());
    EXPECT_EQ(last, (std::vector<std::wstring>{L"ui QuillonOffline.UICtrl 0",
                                               L"open 1010000 Offline menu: offline_root_menu {offline_root_menu_Label}",
                                               L"P2", L"P131", L"P130", L"P129", L"close"}));
}

TEST_F(MenuContent, ViewsHoldTheirElementsInOrder)
{
    EXPECT_EQ(builder.views[1005010],
              (std::vector<std::wstring>{L"caption {status}", L"P0", L"break", L"text", L"P140", L"break", L"row",
                                         L"P141", L"break", L"P142", L"break", L"row", L"P143", L"break", L"P144",
                                         L"break", L"row", L"P102", L"break", L"row", L"R51", L"P96", L"break",
                                         L"row"}));
    EXPECT_EQ(builder.views[1005001],
              (std::vector<std::wstring>{L"caption {bus_devices}", L"R91", L"R93", L"P4", L"R6", L"R133", L"R139",
                                         L"R138", L"menu 1005002", L"menu 1005004"}));
    EXPECT_EQ(builder.views[1005023],
              (std::vector<std::wstring>{L"caption {analog_output}", L"R133", L"P134", L"P135", L"P97", L"P48", L"P53",
                                         L"P49", L"Mtransmitter_loop_test", L"Mtransmitter_dac_trim"}));
    // The same parameter is read-only in one view and editable in another.
    EXPECT_EQ(builder.views[1005016][5], L"R18");
    EXPECT_EQ(builder.views[1005019][4], L"P18");
    // The space after the id ends the match there, so a longer id starting with the same digits
    // would not be counted.
    EXPECT_EQ(builder.Count(L"open 1005023 "), 2u);
    EXPECT_EQ(builder.Count(L"open 1005008 "), 2u);
    // Counted in the call list, which keeps the repeats that the views leave out, so a method in a
    // menu opened twice counts twice.
    EXPECT_EQ(builder.Count(L"Mtransmitter_loop_test"), 3u);
}

TEST_F(MenuContent, EveryParameterAndMethodNamedExists)
{
    ContentStore content;
    for (std::int32_t id : builder.parameters) EXPECT_TRUE(content.store.ExistsParameter(id)) << id;
    std::set<std::wstring> names;
    for (const auto& row : QuillonContent::MethodRows()) names.insert(row.name);
    for (const auto& method : builder.methods) EXPECT_TRUE(names.count(method)) << method;
    // The set holds each name once: the 17 method calls counted above name 13 different methods.
    EXPECT_EQ(builder.methods.size(), 13u);
}
