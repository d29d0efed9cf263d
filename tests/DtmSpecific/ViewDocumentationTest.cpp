// The printout of the offline and the online function: what each control shows, one variable
// list per navigation entry; an online printout reads the shown parameters from the device first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/dataset/IDocumentationService.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DtmSpecific/methods/ParameterId.h"
#include "dtm/interfaces/DTMStates.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/DtmSpecific/QuillonTestDTM.h"
#include "tests/dtm/device/WiredDTMTest.h"

namespace viewdoc_test {

using namespace devicetest;

class ViewDocumentation : public WiredDTMTest<QuillonTestDTM> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::Wired));
        documentation = dtm->GetDeviceModel()->GetDocumentationService();
        ASSERT_NE(documentation, nullptr);
    }
    static XmlDocument Parse(const std::wstring& text)
    {
        return GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
    }
    std::size_t Errors() const { return recording.Events(L"Error").size(); }
    static std::wstring NameOf(const XmlNode& list)
    {
        const XmlNode name = list.selectSingleNode(L"@*[local-name()='name']");
        return name ? name.text() : L"<none>";
    }

    // The value as a read from the device leaves it.
    static void TakeAsTheDevices(CPrimitiveParameter& parameter)
    {
        const std::vector<std::uint8_t> bytes(parameter.GetTransmitData(),
                                              parameter.GetTransmitData() + parameter.GetTransmitSize());
        parameter.SetTransmittedData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

    IDocumentationService* documentation = nullptr;
};

}  // namespace viewdoc_test

using namespace viewdoc_test;

TEST_F(ViewDocumentation, EachFunctionDocumentsItsControlsTreeFromItsStore)
{
    // The same parameter holds a value of its own in each store.
    IParameters* stores = dtm->GetDeviceModel()->GetParameters();
    std::wstring error;
    ASSERT_TRUE(stores->GetVirtualMemory(1)
                    ->GetPrimitiveParameter(QuillonContent::ParameterId::tag)
                    ->SetFromEngineeringValue(L"OFFLINE1", error));
    CPrimitiveParameter* onlineTag =
        stores->GetVirtualMemory(2)->GetPrimitiveParameter(QuillonContent::ParameterId::tag);
    ASSERT_TRUE(onlineTag->SetFromEngineeringValue(L"ONLINE01", error));
    TakeAsTheDevices(*onlineTag);
    struct Case {
        std::int32_t function;
        const wchar_t* tag;                 // the tag as that function's store holds it
        std::vector<std::wstring> entries;  // the lists below the control's one top-level entry
        std::size_t tags;                   // the views that show the tag
    };
    const Case cases[] = {
        {2, L"OFFLINE1", {}, 1},
        {3, L"ONLINE01", {L"Device setup", L"Diagnostics and service"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        XmlDocument printout = Parse(documentation->GetDocumentation(c.function, false));
        ASSERT_TRUE(printout);
        XmlNodeList tops =
            printout.selectNodes(L"/*/*[local-name()='DocumentVariables']/*[local-name()='DocumentVariables']");
        ASSERT_EQ(tops.length(), 1) << "one list per top-level entry of the control's tree";
        EXPECT_EQ(NameOf(tops.item(0)), L"Quillon gas detector");
        std::vector<std::wstring> entries;
        XmlNodeList lists = tops.item(0).selectNodes(L"*[local-name()='DocumentVariables']");
        for (long i = 0; i < lists.length(); ++i) entries.push_back(NameOf(lists.item(i)));
        EXPECT_EQ(entries, c.entries);
        XmlNodeList tags = printout.selectNodes(L"//*[local-name()='DocumentVariable'][@*[local-name()='name']='Tag']");
        ASSERT_EQ(static_cast<std::size_t>(tags.length()), c.tags);
        for (long i = 0; i < tags.length(); ++i)
            EXPECT_EQ(tags.item(i).selectSingleNode(L"@*[local-name()='display']").text(), c.tag);
    }
    EXPECT_EQ(Errors(), 0u);
}

// Values recorded as read by earlier work may be stale: an online printout with communication
// set reads its parameters afresh, so here (the frame's channel answers nothing) the first read
// fails, which the frame hears once, and the printout still documents the stored values.
TEST_F(ViewDocumentation, AnOnlinePrintoutReadsFromTheDeviceEvenWhatWasReadBefore)
{
    ICommunicationOptimizer* optimizer = dtm->GetDeviceModel()->GetCommunicationService()->GetOptimizer();
    ASSERT_NE(optimizer, nullptr);
    IVirtualMemory* online = dtm->GetDeviceModel()->GetParameters()->GetVirtualMemory(2);
    for (std::int32_t id : online->GetParameterIds()) optimizer->SetParameterRead(id);

    EXPECT_FALSE(documentation->GetDocumentation(3, true).empty());
    EXPECT_EQ(Errors(), 0u) << "no communication set: no reads";

    MoveTo(DTMState::CommunicationSet);
    EXPECT_FALSE(documentation->GetDocumentation(2, true).empty());
    EXPECT_EQ(Errors(), 0u) << "the offline function never reads";
    const std::wstring printout = documentation->GetDocumentation(3, true);
    EXPECT_GT(Parse(printout).selectNodes(L"//*[local-name()='DocumentVariable']").length(), 0);
    // The communication reports its failed read; the printout then stops reading, once.
    const auto errors = recording.Events(L"Error");
    ASSERT_FALSE(errors.empty()) << "a parameter marked read was read again";
    EXPECT_EQ(
        std::count_if(errors.begin(), errors.end(),
                      [](const RaisedEvent& e) { return e.text == GetLanguageText(L"ERROR_UPLOAD_PRINT").str(); }),
        1);
    EXPECT_EQ(errors.back().text, GetLanguageText(L"ERROR_UPLOAD_PRINT").str());
}

// The online printout holds the device's values only: a value no read brought (the store's
// default), or one a refused read left not valid, is printed as not read, whatever the store holds.
TEST_F(ViewDocumentation, AnOnlineValueTheDeviceDidNotGiveIsPrintedAsNotRead)
{
    IVirtualMemory* online = dtm->GetDeviceModel()->GetParameters()->GetVirtualMemory(2);
    CPrimitiveParameter* tag = online->GetPrimitiveParameter(QuillonContent::ParameterId::tag);
    std::wstring error;
    ASSERT_TRUE(tag->SetFromEngineeringValue(L"ONLINE01", error));
    struct Case {
        const char* name;
        bool given;  // the device gave the value
        bool valid;  // no refused read marked it since
        const wchar_t* display;
        const wchar_t* flag;
    };
    const std::wstring notRead = GetLanguageText(L"DOCUMENTATION_VALUE_NOT_READ").str();
    const Case cases[] = {
        {"never read", false, true, notRead.c_str(), L"invalid"},
        {"read", true, true, L"ONLINE01", L""},
        {"read, then refused", true, false, notRead.c_str(), L"invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.given) TakeAsTheDevices(*tag);
        tag->SetValueValid(c.valid);
        for (const bool reading : {false, true}) {
            XmlDocument printout = Parse(documentation->GetDocumentation(3, reading));
            XmlNodeList tags =
                printout.selectNodes(L"//*[local-name()='DocumentVariable'][@*[local-name()='name']='Tag']");
            ASSERT_GT(tags.length(), 0);
            for (long i = 0; i < tags.length(); ++i) {
                EXPECT_EQ(tags.item(i).selectSingleNode(L"@*[local-name()='display']").text(), c.display);
                const XmlNode flag = tags.item(i).selectSingleNode(L"@*[local-name()='statusFlag']");
                EXPECT_EQ(flag ? flag.text() : std::wstring(), c.flag);
            }
        }
    }
    // The offline printout is the engineered data set's: nothing in it is a device's value.
    XmlDocument offline = Parse(documentation->GetDocumentation(2, true));
    EXPECT_EQ(offline.selectNodes(L"//*[@*[local-name()='statusFlag']]").length(), 0);
}
