// The view data: one description per control of a view or of a list, translated only where a
// text is meant for the user, and empty after a failure.
#include <gtest/gtest.h>

#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "DeviceModel/ui/ViewBuilder.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "../parameters/ParameterTestSupport.h"

namespace {

class ViewDataTest : public testing::Test {
protected:
    // Parameter 1 carries a different name in each store, so the name column tells which store
    // described it. Parameters 2 and 3 are named alike in both.
    ViewDataTest()
    {
        for (CVirtualMemory* store : {&online, &offline}) {
            store->AddParameter(new CUInt16Parameter(store == &online ? L"online one" : L"p1", store, 1), 1);
            store->AddParameter(new CUInt16Parameter(L"p2", store, 2), 2);
            auto* text = new CStringAsciiParameter(L"p3", store, 8u, 3);
            store->AddParameter(text, 3);
            text->GetValueWrapper()->SetText(L"{X}");
        }
        // Only the online parameter 2 gets a pre-edit action. Its operations are null, which is
        // enough here because these tests look at the flag and do not run the action.
        static_cast<CUInt16Parameter*>(online.GetParameter(2))->SetPreEditAction(7, nullptr);
    }

    static XmlDocument Parse(const std::wstring& text)
    {
        return GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
    }

    // Joins one attribute of all the controls in document order, with a space after each value.
    // One comparison thus checks number, order and content: three controls give "1 2 3 ", none
    // gives an empty text.
    static std::wstring Column(const std::wstring& viewData, const wchar_t* attribute)
    {
        XmlNodeList controls = Parse(viewData).selectNodes(L"/ViewData/ControlData");
        std::wstring values;
        for (long i = 0; i < controls.length(); ++i) {
            XmlNode value = controls.item(i).getAttributeNode(attribute);
            values += (value ? value.text() : L"<absent>") + L" ";
        }
        return values;
    }

    FakeCommonServices services;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CParameterDescriptionBuilder standard{nullptr};
    // Bound to the offline store, while the other description builder is given no store. The view
    // builder takes both and comes last, after everything it points to.
    CParameterDescriptionBuilder instanceDataset{&offline};
    CViewBuilder builder{&online, &standard, &instanceDataset, nullptr};
};

// Tag 2 stands in both views but is disabled only in view 5, and tags 1 and 3 say nothing about
// being enabled.
constexpr const wchar_t* kLayout =
    L"<UILayoutDescription><ApplicationArea>"
    L"<GenericView viewId='5'><FdtNumericControl tag='1'/><FdtNumericControl tag='2' enabled='0'/>"
    L"<FdtTextControl tag='3'/></GenericView>"
    L"<GenericView viewId='6'><FdtNumericControl tag='2'/></GenericView>"
    L"</ApplicationArea></UILayoutDescription>";

}  // namespace

TEST_F(ViewDataTest, AViewsControlsAreDescribedInOrderWithTheirOwnEnabledState)
{
    const std::wstring data = builder.GetViewData(kLayout, 5);
    EXPECT_EQ(L"1 2 3 ", Column(data, L"tag"));
    // Tag 2 keeps its enabled='0'; the two controls without the attribute come out as 1.
    EXPECT_EQ(L"1 0 1 ", Column(data, L"enabled"));
    EXPECT_EQ(L"{X}", Parse(data).selectSingleNode(L"/ViewData/ControlData[@tag='3']").getAttributeNode(L"value").text())
        << "a text that looks like a key is the parameter's value";
    // The layout is readable but has no view 9, and the answer is still a document, just without
    // controls.
    EXPECT_EQ(0, Parse(builder.GetViewData(kLayout, 9)).selectNodes(L"/ViewData/*").length());
}

TEST_F(ViewDataTest, AFailedRequestGivesEmptyViewDataNeverThePreviousView)
{
    // Fills the builder with a real view first, since a leftover can only show if there was
    // something to leave.
    ASSERT_EQ(L"1 2 3 ", Column(builder.GetViewData(kLayout, 5), L"tag"));
    for (const std::wstring broken : {L"<UILayoutDescription>", L""}) {
        const std::wstring data = builder.GetViewData(broken, 5);
        EXPECT_EQ(L"ViewData", Parse(data).documentElement().nodeName());
        EXPECT_EQ(0, Parse(data).selectNodes(L"/ViewData/*").length()) << broken;
    }
    // The document is well formed and tag 1 exists, but 'maybe' is not accepted for the icon
    // attribute. That one bad value empties the whole answer instead of dropping the attribute.
    EXPECT_EQ(0, Parse(builder.GetViewData(L"<ListOfControls><Control tag='1' showInstanceDatasetIcon='maybe'/>"
                                           L"</ListOfControls>"))
                     .selectNodes(L"/ViewData/*")
                     .length());
}

TEST_F(ViewDataTest, AListFlagsPreEditActionsAndTakesInstanceControlsFromTheOfflineStore)
{
    struct Case {
        const wchar_t* list;
        const wchar_t* flag;
        const wchar_t* names;
    };
    // In the second case the icon sends tag 1 to the offline store, hence "p1" where the first
    // case has "online one". Tag 2 has the online pre-edit action and raises the flag to 1. A tag
    // that is not a number yields no control and leaves the flag at 0.
    const Case cases[] = {
        {L"<ListOfControls><Control tag='1'/><Control tag='3'/></ListOfControls>", L"0", L"online one p3 "},
        {L"<ListOfControls><Control tag='1' showInstanceDatasetIcon='1'/><Control tag='2'/></ListOfControls>", L"1",
         L"p1 p2 "},
        {L"<ListOfControls><Control tag='someMethod'/></ListOfControls>", L"0", L""},  // no method layer
    };
    for (const Case& c : cases) {
        const std::wstring data = builder.GetViewData(c.list);
        // The flag sits once on the root element and speaks for the whole list, not for a single
        // control.
        EXPECT_EQ(c.flag, Parse(data).documentElement().getAttributeNode(L"preEditActionFlag").text()) << c.list;
        EXPECT_EQ(c.names, Column(data, L"name")) << c.list;
    }
}
