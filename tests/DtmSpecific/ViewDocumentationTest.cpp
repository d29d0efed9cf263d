// The printout of the offline and the online function: what each control shows, one variable
// list per navigation entry; an online printout reads the shown parameters from the device first.
#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/dataset/IDocumentationService.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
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

    IDocumentationService* documentation = nullptr;
};

}  // namespace viewdoc_test

using namespace viewdoc_test;

TEST_F(ViewDocumentation, EachFunctionDocumentsItsControlsTreeFromItsStore)
{
    struct Case {
        std::int32_t function;
        std::int32_t store;
    };
    for (const Case c : {Case{2, 1}, Case{3, 2}}) {
        SCOPED_TRACE(c.function);
        XmlDocument printout = Parse(documentation->GetDocumentation(c.function, false));
        ASSERT_TRUE(printout);
        XmlNodeList lists =
            printout.selectNodes(L"/*/*[local-name()='DocumentVariables']/*[local-name()='DocumentVariables']");
        XmlNodeList variables = printout.selectNodes(L"//*[local-name()='DocumentVariable']");
        EXPECT_GT(lists.length(), 0) << "one list per top-level entry";
        EXPECT_GT(variables.length(), 0);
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
