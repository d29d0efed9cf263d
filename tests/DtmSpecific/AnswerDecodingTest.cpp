// Answers of the commands that select a device variable by a code in their answer (9, 54, 80)
// decoded into the content's store: the code selects the record the following values belong
// to, and a code that selects nothing fails the whole answer.
#include <gtest/gtest.h>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DtmSpecific/initializers/CommunicationInitializers.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/DtmSpecific/ContentTestSupport.h"

namespace {

class AnswerDecoding : public testing::Test {
protected:
    void SetUp() override
    {
        registry.AddVirtualMemory(&content.store, 2);
        registry.SelectVirtualMemory(2);
        CCommandInitializer(&assembler, &selector).Initialize();
    }
    std::wstring Value(std::int32_t id) { return content.store.FindPrimitiveParameter(id)->GetEngineeringValue(); }
    // The text of the error the decoding raises, empty when it raises none.
    std::wstring Decode(const std::wstring& answer, std::int32_t command)
    {
        try {
            assembler.AnalyseHexStringByteArray(answer, CCommandIdentifier(command, 0));
        } catch (const CBaseException& error) {
            return error.GetDescription().str() + L" " + error.GetText().str();
        }
        return L"";
    }

    ContentStore content;
    CParameters registry;
    CCommandAssembler assembler{&content.services, &registry, nullptr};
    CCommandSelector selector{&content.services};
};

// Command 54: the code, serial number, unit, limits, damping, span, classification, family.
std::wstring Answer54(const wchar_t* code) { return std::wstring(code) + L"0186A0A142C80000000000003F80000040A0000051FA"; }

}  // namespace

TEST_F(AnswerDecoding, TheCodeInTheAnswerSelectsTheRecord)
{
    EXPECT_EQ(Decode(Answer54(L"00"), 54), L"");
    EXPECT_EQ(Value(16), L" 100000");
    EXPECT_EQ(Value(5), L"161");
    EXPECT_EQ(Value(7), L"250");
}

TEST_F(AnswerDecoding, ACodeThatSelectsNothingFailsTheWholeAnswer)
{
    struct Case {
        std::int32_t command;
        std::wstring answer;
        std::int32_t selector;
    };
    const Case cases[] = {
        {54, Answer54(L"03"), 146},
        {80, L"02A1000000003F800000", 147},
        // Command 9: the second slot's code is 1.
        {9, L"00" L"0051A142C8000030" L"0151A142C8000030" L"0051A142C8000030" L"0051A142C8000030", 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::wstring before16 = Value(16), before5 = Value(5), before4 = Value(4), code = Value(c.selector);
        const std::wstring error = Decode(c.answer, c.command);
        EXPECT_NE(error.find(ParameterTexts::kCollectionNotFound.Text()), std::wstring::npos) << _bstr_t(error.c_str()).utf8();
        EXPECT_EQ(Value(16), before16);
        EXPECT_EQ(Value(5), before5);
        EXPECT_EQ(Value(4), before4);
        EXPECT_EQ(Value(c.selector), code) << "the code is not kept for a later request";
    }
}
