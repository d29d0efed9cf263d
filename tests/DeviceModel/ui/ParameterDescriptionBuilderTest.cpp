// Parameter descriptions: whether a value may be shown (age, validity, handling), its checks and
// changes, the ControlData written for a single parameter, and the class of control it needs.
#include <gtest/gtest.h>

#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/DateParameters.h"
#include "DeviceModel/parameters/IndexParameters.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlNodeList.h"
#include "../parameters/ParameterTestSupport.h"

namespace {

// The builders in these tests get a store directly, without a registry or menus. Each test fills
// the stores with the parameters it needs.
class DescriptionTest : public testing::Test {
protected:
    // Extra arguments go between the store and the id: Make<CStringAsciiParameter>(offline, 41,
    // 8u) calls the constructor with L"p41", the store, 8u and 41. Types that take something after
    // the id, such as the index and the image, are made by hand.
    template <class P, class... Args>
    P* Make(CVirtualMemory& in, std::int32_t id, Args... args)
    {
        auto* parameter = new P(L"p" + std::to_wstring(id), &in, args..., id);
        in.AddParameter(parameter, id);
        return parameter;
    }

    // The attribute of the description's ControlData; "<absent>" when it has none.
    static std::wstring Attribute(const std::wstring& description, const wchar_t* name)
    {
        XmlDocument document = GetXMLLoader()->LoadFromString(description.c_str(), false, GetNullNamespaceManager());
        XmlNode element = document.selectSingleNode(L"/ControlData");
        XmlNode attribute = element.getAttributeNode(name);
        return attribute ? attribute.text() : L"<absent>";
    }

    FakeCommonServices services;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
};

}  // namespace

TEST_F(DescriptionTest, AnOnlineValueIsAvailableOnlyWhileFreshAndValid)
{
    auto* fresh = Make<CUInt16Parameter>(online, 1);
    // The ages 9 and 11 lie on either side of the default limit, so of two otherwise equal
    // parameters one is available and the other is not.
    fresh->SetTimeStamp(CParameterBase::CurrentTime() - 9);
    auto* old = Make<CUInt16Parameter>(online, 2);
    old->SetTimeStamp(CParameterBase::CurrentTime() - 11);
    auto* neverRead = Make<CUInt16Parameter>(online, 3);
    neverRead->SetValueValid(false);
    // Both invalid and far too old, yet available: a parameter that can only be written has no
    // value to wait for from the device.
    auto* writeOnly = Make<CUInt16Parameter>(online, 4);
    writeOnly->SetValueValid(false);
    writeOnly->SetTimeStamp(CParameterBase::CurrentTime() - 1000);
    writeOnly->SetHandling(EParameterHandlingWrite);
    auto* hidden = Make<CUInt16Parameter>(online, 5);
    hidden->SetValueValid(false);
    hidden->SetVisible(false);
    // A parameter that is not read from the device does not age, so the old time stamp has no
    // effect.
    auto* engineered = Make<CUInt16Parameter>(online, 6);
    engineered->SetReadFromDevice(false);
    engineered->SetTimeStamp(CParameterBase::CurrentTime() - 1000);

    CParameterDescriptionBuilder builder(&online);
    struct Case {
        CParameterBase* parameter;
        bool available;
    };
    const Case cases[] = {{fresh, true},    {old, false},   {neverRead, false},
                          {writeOnly, true}, {hidden, true}, {engineered, true}};
    for (const Case& c : cases)
        EXPECT_EQ(builder.GetAvailability(c.parameter).available, c.available) << c.parameter->GetID();

    // The option is the greatest age allowed for a value. With 240 the value aged 11 counts as
    // fresh; with the default put back it is too old again. The attribute in the description
    // follows the same limit.
    builder.SetDescriptionOption(240);
    EXPECT_TRUE(builder.GetAvailability(old).available);
    EXPECT_EQ(Attribute(builder.GetParameterDescription(2, true), L"available"), L"1");
    builder.SetDescriptionOption(CParameterDescriptionBuilder::kDefaultMaximumValueAge);
    EXPECT_EQ(Attribute(builder.GetParameterDescription(2, true), L"available"), L"0");

    // The offline store's values never age and need no device read.
    auto* stored = Make<CUInt16Parameter>(offline, 7);
    stored->SetValueValid(false);
    stored->SetTimeStamp(CParameterBase::CurrentTime() - 1000);
    EXPECT_TRUE(CParameterDescriptionBuilder(&offline).GetAvailability(stored).available);
}

TEST_F(DescriptionTest, AValueOutOfRangeIsASemanticErrorAndAWorkingCopyEditIsModified)
{
    auto* level = Make<CUInt16Parameter>(offline, 10);
    level->SetMinimum(0, 0);
    level->SetMaximum(100, 0);
    level->SetValue(50);
    // The copy is made after 50 is set, so 50 is the state that later edits are compared with.
    // Made after the 150, it would leave nothing to report as modified.
    offline.GetAdministration()->MakeCopy();
    CParameterDescriptionBuilder builder(&offline);

    ParameterAvailability state = builder.GetAvailability(level);
    EXPECT_FALSE(state.semanticError);
    EXPECT_FALSE(state.modified);
    // Without an error the attribute is left out, not written empty.
    EXPECT_EQ(Attribute(builder.GetParameterDescription(10, true), L"semanticError"), L"<absent>");

    level->SetValue(150);
    state = builder.GetAvailability(level);
    EXPECT_TRUE(state.semanticError);
    EXPECT_FALSE(state.semanticErrorText.empty());
    EXPECT_TRUE(state.modified);
    const std::wstring description = builder.GetParameterDescription(10, true);
    EXPECT_EQ(Attribute(description, L"semanticError"), state.semanticErrorText);
    EXPECT_EQ(Attribute(description, L"modified"), L"1");

    // A hidden parameter reports no semantic error.
    level->SetVisible(false);
    // The value is still 150, so the error goes away through the visibility alone.
    EXPECT_FALSE(builder.GetAvailability(level).semanticError);
}

TEST_F(DescriptionTest, HandlingDecidesEnabledAndWhetherTheValueIsShown)
{
    auto* readOnly = Make<CUInt16Parameter>(offline, 20);
    readOnly->SetHandling(EParameterHandlingRead);
    auto* writeOnly = Make<CUInt16Parameter>(offline, 21);
    writeOnly->SetHandling(EParameterHandlingWrite);
    writeOnly->SetValue(42);
    Make<CUInt16Parameter>(offline, 22)->SetValue(42);
    CParameterDescriptionBuilder builder(&offline);

    // The second argument asks for an enabled control, but the handling has to allow it too.
    // Parameter 20 stays disabled despite true, and 22, which can be written, is disabled by
    // false.
    std::wstring description = builder.GetParameterDescription(20, true);
    EXPECT_EQ(Attribute(description, L"handling"), L"ParameterHandlingRead");
    EXPECT_EQ(Attribute(description, L"enabled"), L"0");
    description = builder.GetParameterDescription(21, true);
    // The stored 42 is held back because the parameter can only be written. The description still
    // says available, so an empty value here does not mean a missing one.
    EXPECT_EQ(Attribute(description, L"value"), L"");
    EXPECT_EQ(Attribute(description, L"available"), L"1");
    EXPECT_EQ(Attribute(builder.GetParameterDescription(22, true), L"enabled"), L"1");
    EXPECT_EQ(Attribute(builder.GetParameterDescription(22, false), L"enabled"), L"0");
    EXPECT_EQ(Attribute(builder.GetParameterDescription(22, true), L"value"), L"42");
}

TEST_F(DescriptionTest, NoStoreOrAnUnknownIdGivesAnEmptyDescription)
{
    Make<CUInt16Parameter>(offline, 30);
    EXPECT_EQ(CParameterDescriptionBuilder(nullptr).GetParameterDescription(30, true), L"<ControlData />");
    CParameterDescriptionBuilder builder(&offline);
    EXPECT_EQ(builder.GetParameterDescription(31, true), L"<ControlData />");
    // Starts at a value that is none of the results, to show that the type is also set when the id
    // is unknown.
    std::int32_t type = -1;
    EXPECT_EQ(builder.GetCustomParameterDescription(31, type), L"<ControlData />");
    EXPECT_EQ(type, EParameterTypeUnclassified);
    builder.SetVirtualMemory(nullptr);
    // Availability is worked out from the parameter passed in, so it can still be asked after the
    // builder has lost its store.
    EXPECT_TRUE(builder.GetAvailability(offline.GetParameter(30)).available);
}

TEST_F(DescriptionTest, TheParameterTypeFollowsTheValueType)
{
    Make<CFloatParameter>(offline, 40);
    Make<CStringAsciiParameter>(offline, 41, 8u);
    Make<COctetStringParameter>(offline, 42, 8u);
    Make<CDateParameter>(offline, 43);
    Make<CUInt8Parameter>(offline, 44);
    CParameterDescriptionBuilder builder(&offline);
    struct Case {
        std::uint32_t id;
        std::int32_t type;
        const wchar_t* stringLength;
    };
    // The length is written for the two string types only. An octet string of 8 bytes gives 16, as
    // each byte takes two characters.
    const Case cases[] = {{40, EParameterTypeNumeric, L"<absent>"},
                          {41, EParameterTypeString, L"8"},
                          {42, EParameterTypeString, L"16"},
                          {43, EParameterTypeDateTime, L"<absent>"},
                          {44, EParameterTypeNumeric, L"<absent>"}};
    for (const Case& c : cases) {
        // Reset for each case, so a type left over from the previous one cannot satisfy the check.
        std::int32_t type = -1;
        const std::wstring description = builder.GetCustomParameterDescription(c.id, type);
        EXPECT_EQ(type, c.type) << c.id;
        EXPECT_EQ(Attribute(description, L"stringLength"), c.stringLength) << c.id;
    }
}

TEST_F(DescriptionTest, ADateIsShownAsYearMonthDay)
{
    auto* date = Make<CDateParameter>(offline, 50);
    // Months count from 1, so 3 is March. Month and day are filled up to two digits in the text.
    date->GetValueWrapper()->SetYear(2014);
    date->GetValueWrapper()->SetMonth(3);
    date->GetValueWrapper()->SetDay(5);
    EXPECT_EQ(Attribute(CParameterDescriptionBuilder(&offline).GetParameterDescription(50, true), L"value"),
              L"2014-03-05");
}

TEST_F(DescriptionTest, AnIndexOffersTheElementsOfItsArrayAndSelectsItsValue)
{
    auto* array = new CHARTIndexArray(L"gases", &offline, 60);
    offline.AddParameter(array, 60);
    // The elements sit at 0 and 3 with a gap between them, so a choice's tag can be told from its
    // position in the list. Parameters 61 and 62 are not in the store; the choices are built from
    // the elements' labels.
    array->AddElement(0, 61, -1, true, L"methane", L"");
    array->AddElement(3, 62, -1, true, L"propane", L"");
    // The last argument is the id of the array, through which the builder finds the choices in the
    // store.
    auto* index = new CIndex8Parameter(L"gasIndex", &offline, 63, 60);
    offline.AddParameter(index, 63);
    index->SetValue(3);

    const std::wstring description = CParameterDescriptionBuilder(&offline).GetParameterDescription(63, true);
    EXPECT_EQ(Attribute(description, L"selectedIndex"), L"3");
    // An index offers choices in place of a range, so no minimum is written.
    EXPECT_EQ(Attribute(description, L"min"), L"<absent>");
    XmlDocument document = GetXMLLoader()->LoadFromString(description.c_str(), false, GetNullNamespaceManager());
    XmlNodeList choices = document.selectNodes(L"/ControlData/ChoiceCollection/Choice");
    ASSERT_EQ(choices.length(), 2);
    // The second choice carries the element's index 3, not its position 1, and so matches the
    // selectedIndex above.
    EXPECT_EQ(choices.item(1).getAttributeNode(L"tag").text(), L"3");
    EXPECT_EQ(choices.item(1).getAttributeNode(L"caption").text(), GetLanguageText(L"propane").str());

    // Without a store the array cannot be found: no choices, the value still selected.
    XmlDocument page = GetXMLLoader()->LoadFromString(L"<ControlData/>", false, GetNullNamespaceManager());
    XmlNode element = page.selectSingleNode(L"/ControlData");
    // This form fills an element that the caller already has, instead of returning a new
    // description as text.
    CParameterDescriptionBuilder(nullptr).FillControlData(element, *index);
    EXPECT_FALSE(page.selectSingleNode(L"//Choice"));
    EXPECT_EQ(element.getAttributeNode(L"selectedIndex").text(), L"3");
}

TEST_F(DescriptionTest, AnImageNamesOnlyItsTagAndItsPathBesideTheLibrary)
{
    offline.AddParameter(new CImageParameter(L"logo", &offline, 70, L"images/logo.png"), 70);
    const std::wstring description = CParameterDescriptionBuilder(&offline).GetParameterDescription(70, true);
    EXPECT_EQ(Attribute(description, L"tag"), L"70");
    // The image name is translated first and only then made absolute, so a language could supply
    // its own picture.
    const std::wstring expected(static_cast<const wchar_t*>(
        CDirectoryHelper::GetAbsolutePath(GetLanguageText(L"images/logo.png").str().c_str())));
    EXPECT_EQ(Attribute(description, L"imagePath"), expected);
    // A match at position 0 means that the path starts with the module's folder.
    EXPECT_EQ(expected.rfind(static_cast<const wchar_t*>(CDirectoryHelper::GetModuleFolder()), 0), 0u);
    // These attributes are present but empty, while parameterID is not written at all.
    for (const wchar_t* empty : {L"name", L"label", L"value", L"unit"}) EXPECT_EQ(Attribute(description, empty), L"");
    EXPECT_EQ(Attribute(description, L"parameterID"), L"<absent>");
}
