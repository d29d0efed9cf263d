// The option control's layout in a view: its count of items per line is written unsigned, so a
// parameter that sets no count gives "4294967295".
#include <gtest/gtest.h>

#include <memory>

#include "../parameters/ParameterTestSupport.h"
#include "DeviceModel/model/LookupService.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/UserInfo.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"

namespace {

constexpr const wchar_t* kProgId = L"Test.UICtrl";

// One case: what is set on the parameter and the two attribute texts expected for it. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct OptionLayout {
    const char* name;
    bool horizontal;
    std::int32_t itemsPerLine;  // -1: not set
    const wchar_t* horizontalText;
    const wchar_t* itemsEachLine;
};

// Needs only one store, registered as dataset 1, and an interface without menus. The test adds the
// parameter and the menu itself.
class OptionControlLayout : public testing::TestWithParam<OptionLayout> {
protected:
    OptionControlLayout()
    {
        registry.AddVirtualMemory(&offline, 1);
        builder.AddUserInterface(kProgId, 1);
    }

    FakeCommonServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CParameters registry;
    CLookupService lookup;
    CMenuBuilder builder{&lookup, &registry};
};

TEST_P(OptionControlLayout, WritesItsItemsPerLineUnsigned)
{
    auto* options = new CEnum8Parameter(L"p62", &offline, 62);
    options->AddPossibleValue(1, L"One", L"");
    options->AddPossibleValue(2, L"Two", L"");
    options->SetPresentation(2);
    // The first case skips the call, so it checks the parameter's own defaults and not a -1 passed
    // in by hand.
    if (GetParam().itemsPerLine >= 0 || GetParam().horizontal)
        options->SetOptionLayout(GetParam().horizontal, GetParam().itemsPerLine);
    offline.AddParameter(options, 62);
    // The menu carries no flags, so an observer may open it.
    builder.OpenMenu(60, L"controls", L"{Controls}", 1, -1);
    builder.AddParameter(62, 1, 0, 0, -1, -1, 0);
    builder.CloseMenu();

    CUserInfo user;
    user.LoadFromXML(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' userLevel='observer'/>");
    const XmlDocument view = GetXMLLoader()->LoadFromString(
        builder.GetViewLayoutDescription(&user, kProgId, 1, 60).c_str(), false, GetNullNamespaceManager());
    const XmlNode control = view.selectSingleNode(L"//GenericView[@viewId='60']/FdtOptionControl");
    // Stops here if the control is missing, because the next two lines read its attributes.
    ASSERT_TRUE(control);
    EXPECT_EQ(control.getAttributeNode(L"horizontal").text(), GetParam().horizontalText);
    EXPECT_EQ(control.getAttributeNode(L"itemsEachLine").text(), GetParam().itemsEachLine);
}

// 4294967295 is 2^32 - 1, which is how -1 reads as an unsigned 32-bit number. A count that is set,
// such as 3, comes out as it is.
INSTANTIATE_TEST_SUITE_P(Layouts, OptionControlLayout,
                         testing::Values(OptionLayout{"NoCount", false, -1, L"0", L"4294967295"},
                                         OptionLayout{"ThreeAcross", true, 3, L"1", L"3"}),
                         [](const testing::TestParamInfo<OptionLayout>& info) { return std::string(info.param.name); });

}  // namespace
