// A view's status over its parameters' states in element order, and the layout templates.
#include <gtest/gtest.h>

#include <vector>

#include "DeviceModel/ui/LayoutDescriptionDocument.h"
#include "DeviceModel/ui/ViewStatus.h"
#include "platform/xml/XmlNode.h"

namespace {

// A null error means no error at all, with an empty text beside it; a non-null one, even if empty,
// would set the error mark. The initialisers follow the member order of the structure.
ParameterAvailability State(bool available, bool modified, const wchar_t* error)
{
    return {available, modified, error != nullptr, error ? error : L""};
}

const ParameterAvailability kClean = State(true, false, nullptr);
const ParameterAvailability kChanged = State(true, true, nullptr);
const ParameterAvailability kMissing = State(false, false, nullptr);

}  // namespace

TEST(ViewStatus, TheWalkRollsUpAndStopsAtTheFirstUnavailableValue)
{
    struct Case {
        const char* name;
        std::vector<ParameterAvailability> states;
        std::uint32_t status;
        const wchar_t* error;
    };
    // Order decides the result. An unavailable value in first place gives EViewNotAvailable, and
    // the error B behind it is not taken up. Coming third, after a change and the error A, it ends
    // the walk but leaves the combined status and the text A as they were.
    const Case cases[] = {
        {"empty", {}, EViewClean, L""},
        {"clean", {kClean, kClean}, EViewClean, L""},
        {"changed", {kClean, kChanged}, EViewPendingChange, L""},
        {"rejected", {State(true, false, L"A")}, EViewSemanticError, L"A"},
        {"unavailable then rejected", {kMissing, State(true, false, L"B")}, EViewNotAvailable, L""},
        {"changed and rejected", {kChanged, State(true, false, L"A")}, EViewSemanticErrorAndPendingChange, L"A"},
        {"both then unavailable", {kChanged, State(true, false, L"A"), kMissing}, EViewSemanticErrorAndPendingChange,
         L"A"},
        {"last text wins", {State(true, false, L"A"), kClean, State(true, false, L"B")}, EViewSemanticError, L"B"},
        {"unavailable change not taken", {State(false, true, nullptr)}, EViewNotAvailable, L""},
    };
    for (const Case& c : cases) {
        CViewStatus status;
        // Add returns false when the walk is to end, and the caller has to obey. Going on would
        // hand over states that lie behind an unavailable value, such as the error B in the fifth
        // case.
        for (const ParameterAvailability& state : c.states)
            if (!status.Add(state)) break;
        EXPECT_EQ(status.GetStatus(), c.status) << c.name;
        EXPECT_EQ(status.GetErrorText(), c.error) << c.name;
    }
}

TEST(LayoutDescriptionDocument, TheShapesStartFromTheirTemplates)
{
    XmlDocument navigation = CLayoutDescriptionDocument::CreateNavigationDocument();
    XmlNode placeholder = navigation.selectSingleNode(L"/UILayoutDescription/ApplicationArea/GenericView");
    // The attribute checks below read from this node, so the test stops here if the template lacks
    // it.
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder.getAttributeNode(L"viewId").text(), L"0");
    EXPECT_EQ(placeholder.getAttributeNode(L"layoutManager").text(), L"SingleColumnLayout");
    EXPECT_TRUE(navigation.selectSingleNode(L"/UILayoutDescription/NavigationArea"));

    // Unlike the navigation template, this one has a navigation area but no application area, so
    // code that fills in views cannot count on finding a place for them here.
    XmlDocument states = CLayoutDescriptionDocument::CreateViewStateDocument();
    EXPECT_TRUE(states.selectSingleNode(L"/UILayoutDescription/NavigationArea"));
    EXPECT_FALSE(states.selectSingleNode(L"//ApplicationArea"));
    // Checks merely that the finished text contains the root's name, which leaves the exact form
    // of the output open.
    EXPECT_NE(CLayoutDescriptionDocument::Finish(states).find(L"UILayoutDescription"), std::wstring::npos);
}
