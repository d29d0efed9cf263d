// The layout-file user-interface service: each control's description from the file, chosen by
// its ProgID compared as text, translated at each request; a file that cannot be loaded leaves
// a service that answers empty layouts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../parameters/ParameterTestSupport.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/ui/UIService.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/frame/TempFolder.h"
#include "tests/support/NullNotification.h"

namespace layoutfile_test {

// Keeps the messages in the order they were signalled, so a test can check their number as well as
// their text. Other notifications keep the behaviour of the base class.
class RecordingNotification : public quillon::test::NullNotification {
public:
    void SignalError(const _bstr_t& message) override { errors.push_back(message.str()); }
    std::vector<std::wstring> errors;
};

// The view id tells which description was chosen. Views 1 and 3 share a ProgID, so the order in
// the file matters. The description without a ProgID, view 2, sits inside a Group, so it has to be
// found below the top level too. Its lone brace and its braced element text are there to show what
// translation must leave alone.
constexpr const char* kLayouts =
    "<Layouts>"
    "<UILayoutDescription progId='A.UICtrl'><ApplicationArea>"
    "<GenericView viewId='1' label='{First}'><FdtNumericControl tag='1'/></GenericView>"
    "</ApplicationArea></UILayoutDescription>"
    "<Group><UILayoutDescription><ApplicationArea>"
    "<GenericView viewId='2' label='{Any}' layoutManager='{'>{Any}</GenericView>"
    "</ApplicationArea></UILayoutDescription></Group>"
    "<UILayoutDescription progId='A.UICtrl'><ApplicationArea><GenericView viewId='3'/></ApplicationArea>"
    "</UILayoutDescription>"
    "<UILayoutDescription progId=\"O'Brien.UICtrl\"><ApplicationArea><GenericView viewId='4'/></ApplicationArea>"
    "</UILayoutDescription>"
    "</Layouts>";

class LayoutFileTest : public testing::Test {
protected:
    // Sets up what a layout request needs: two texts to translate and a virtual memory, registered
    // and selected under id 1, that holds one parameter.
    LayoutFileTest()
    {
        // The language texts are reached through a global function and outlive the fixture, so
        // they are cleared here and again in the destructor; otherwise texts from one test would
        // be visible in the next.
        GetLanguageSupport()->Clear();
        GetLanguageSupport()->SetText(L"First", L"First view");
        GetLanguageSupport()->SetText(L"Any", L"Any view");
        registry.AddVirtualMemory(&offline, 1);
        registry.SelectVirtualMemory(1);
        offline.AddParameter(new CUInt16Parameter(L"p1", &offline, 1), 1);
    }
    ~LayoutFileTest() override { GetLanguageSupport()->Clear(); }

    // The stream is a temporary and closes within its statement, so the file is complete before
    // the returned path is used.
    std::wstring Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder.File(name)) << text;
        return folder.WideFile(name);
    }
    std::unique_ptr<CUIService> Service(const std::wstring& path)
    {
        // The service is given the addresses of fixture members, so it must not outlive the test.
        // The file is read during construction: the tests look at the signalled errors directly
        // afterwards, without any request in between.
        return std::make_unique<CUIService>(&registry, nullptr, &services, nullptr, nullptr, path, &frame, nullptr);
    }
    // The view ids of a description and the label of its first view.
    static std::wstring Views(const std::wstring& text)
    {
        XmlDocument document = GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
        // Collects nothing but the ids, each followed by a blank: one view 1 gives "1 ", views 1
        // and 2 would give "1 2 ". An answer without views gives an empty text.
        std::wstring ids;
        XmlNodeList views = document.selectNodes(L"//GenericView");
        for (long i = 0; i < views.length(); ++i) ids += views.item(i).getAttributeNode(L"viewId").text() + L" ";
        return ids;
    }

    frametest::TempFolder folder;
    FakeCommonServices services;
    RecordingNotification frame;
    // Takes the address of services, which is therefore declared above it. The registry comes
    // after it because it is given a pointer to this memory, and members are destroyed in reverse
    // order, so the registry goes first.
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CParameters registry;
};

}  // namespace layoutfile_test

using namespace layoutfile_test;

// A control with a matching ProgID gets that description, and one without falls back to the
// description that has no ProgID. That is why names that match nothing expect view 2 and not an
// empty text.
TEST_F(LayoutFileTest, EachControlGetsItsOwnDescriptionOrTheSharedOne)
{
    auto service = Service(Write("layouts.xml", kLayouts));
    EXPECT_TRUE(frame.errors.empty());
    struct Case {
        const wchar_t* progId;
        const wchar_t* views;
    };
    const Case cases[] = {
        {L"A.UICtrl", L"1 "},        // the first of two with the ProgID
        {L"a.uictrl", L"2 "},        // letter case counts
        {L"Other.UICtrl", L"2 "},    // no description of its own
        {L"O'Brien.UICtrl", L"4 "},  // a quote is only a character of the name
        {L"x' or '1'='1", L"2 "},    // query syntax selects nothing
        {L"A.UICtrl' or @progId='O'Brien.UICtrl", L"2 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Views(service->GetLayoutDescription(nullptr, c.progId, 1)), c.views) << c.progId;
    EXPECT_NE(service->GetLayoutDescription(nullptr, L"A.UICtrl", 1).find(L"label=\"First view\""), std::wstring::npos);
    const std::wstring shared = service->GetLayoutDescription(nullptr, L"Other.UICtrl", 1);
    EXPECT_NE(shared.find(L"label=\"Any view\""), std::wstring::npos) << shared;
    EXPECT_NE(shared.find(L"layoutManager=\"{\""), std::wstring::npos) << "a single brace is no key: " << shared;
    EXPECT_NE(shared.find(L">{Any}<"), std::wstring::npos) << "element text is left alone: " << shared;

    // The service was built before this change, so a text translated once and kept would still
    // read "Any view".
    GetLanguageSupport()->SetText(L"Any", L"Jede Ansicht");
    EXPECT_NE(service->GetLayoutDescription(nullptr, L"Other.UICtrl", 1).find(L"Jede Ansicht"), std::wstring::npos)
        << "each request translates in the language of the moment";

    // The control has a description in the file, yet this request answers the empty element.
    EXPECT_EQ(service->GetViewLayoutDescription(nullptr, L"A.UICtrl", 1, 1), L"<UILayoutDescription />");
    // Memory id 1 is the only one the fixture registers; 9 is expected to end in an exception, not
    // in an empty layout.
    EXPECT_THROW(service->GetLayoutDescription(nullptr, L"A.UICtrl", 9), std::exception);
    // Covers the whole test: neither falling back to the shared description nor the exception
    // above leaves a log entry.
    EXPECT_TRUE(services.logger.entries.empty());
}

// There is nothing to fall back to here, so B.UICtrl gets the empty element, while A.UICtrl has a
// description without views.
TEST_F(LayoutFileTest, WithoutASharedDescriptionAnUnnamedControlGetsAnEmptyOne)
{
    auto service = Service(Write("named.xml", "<Layouts><UILayoutDescription progId='A.UICtrl'/></Layouts>"));
    EXPECT_EQ(service->GetLayoutDescription(nullptr, L"B.UICtrl", 1), L"<UILayoutDescription />");
    // Its view data has nothing to describe.
    EXPECT_NE(service->GetViewData(nullptr, L"A.UICtrl", 1, 1).find(L"ViewData"), std::wstring::npos);
    // The ViewData element is still written, but with no control in the description there is no
    // ControlData inside it.
    EXPECT_EQ(service->GetViewData(nullptr, L"A.UICtrl", 1, 1).find(L"ControlData"), std::wstring::npos);
}

TEST_F(LayoutFileTest, AFileThatCannotBeLoadedLeavesADisabledService)
{
    // The first path names a file that is not created, the second one that is cut off in the
    // middle of a tag, so both failing to open and failing to parse are covered.
    const std::wstring paths[] = {folder.WideFile("missing.xml"), Write("malformed.xml", "<Layouts><UILayout")};
    for (const std::wstring& path : paths) {
        // Frame and logger belong to the fixture and are shared by both rounds; left uncleared,
        // the counts of the second round would include those of the first.
        frame.errors.clear();
        services.logger.entries.clear();
        auto service = Service(path);
        // The failure is reported twice, once to the frame with a fixed message and once to the
        // logger with severity 0.
        ASSERT_EQ(frame.errors.size(), 1u);
        EXPECT_EQ(frame.errors[0], L"Error Loading UI Description! DTM's User Interfaces won't work!");
        ASSERT_EQ(services.logger.entries.size(), 1u);
        EXPECT_EQ(services.logger.entries[0].severity, 0);
        // The fixed message goes to the frame; for the logger, it is enough that some description
        // is present.
        EXPECT_FALSE(services.logger.entries[0].description.empty());

        // Removes the entry of the failed load, so that index 0 below is the first request.
        services.logger.entries.clear();
        for (int request = 0; request < 2; ++request)
            EXPECT_EQ(service->GetLayoutDescription(nullptr, L"A.UICtrl", 1), L"<UILayoutDescription />");
        ASSERT_EQ(services.logger.entries.size(), 2u) << "one entry per request";
        EXPECT_EQ(services.logger.entries[0].description,
                  L"Error in CUIService::GetLayoutDescription - there is no layout builder available");
        // Each kind of request answers with its own empty root element, so a caller still receives
        // well-formed XML.
        EXPECT_EQ(service->GetViewData(1, L"<ListOfControls><Control tag='1'/></ListOfControls>"), L"<ViewData />");
        EXPECT_EQ(service->GetParameterDescription(1, 1), L"<ControlData />");
    }
}
