// The HART communication service and the device identification against the simulated Quillon,
// in one process with the frame's HART channel: the DTM side (communication provider with its
// events thread, HART access object) talks FDT documents to the channel, which transacts with
// the device, fault injection included.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/CommunicationOptimizer.h"
#include "DeviceModel/communication/CommunicationRequest.h"
#include "DeviceModel/communication/HARTCommunicationService.h"
#include "DeviceModel/communication/HARTIdentificationService.h"
#include "DeviceModel/communication/HARTTransaction.h"
#include "DeviceModel/model/HartBaseLibraryInterfaces.h"
#include "dtm/HART/CommunicationProvider.h"
#include "dtm/HART/HartAccessSynchron.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/xml/XMLUtilities.h"
#include "frame/HartChannel.h"
#include "platform/com/Com.h"
#include "platform/xml/Xml.h"
#include "sim/QuillonDevice.h"
#include "tests/DeviceModel/communication/CommunicationTestSupport.h"
#include "tests/DeviceModel/communication/FrameDoubles.h"
#include "tests/DeviceModel/communication/SimulatedHartTest.h"
#include "tests/dtm/HART/HartTestSupport.h"
#include "tests/dtm/runtime/RecordingLog.h"

namespace {
using namespace hartservicetest;
using namespace std::chrono_literals;

// Parameter ids, used both as keys of the store and to build the commands' request and answer
// lists. Id 0, written out as a number, receives the device status.
constexpr std::int32_t kUnits = 1, kValue = 2, kTag = 10, kDescriptor = 11, kDate = 12, kMoreStatus = 60;

// Gives the scenarios a small command table over the simulated device: command 1 reads two
// numbers, 13 reads tag, descriptor and date, and 18 writes these three. Faults are injected at
// the device, so what a test sees has passed through the channel and the service.
class HartScenario : public SimulatedHartTest {
protected:
    // The log is cleared first, so a test that searches it finds no entries of an earlier test.
    // The table is built before the connection is made.
    void SetUp() override
    {
        quillon::test::ClearLog();
        SimulatedHartTest::SetUp();
        BuildTable();
        Connect();
    }

    // The sizes matter to the length tests: command 1 answers with one byte for the units and four
    // for the float, five data bytes in all. Commands 13 and 18 share the same three parameters in
    // the same order, so data read with 13 can serve as an answer to 18.
    void BuildTable()
    {
        store.Numeric(0, EUInt8);
        store.Numeric(kUnits, EUInt8);
        store.Numeric(kValue, EFloat);
        store.Primitive(store.factory.CreateStringParameter(kTag, L"tag", EPackedAscii, 8));
        store.Primitive(store.factory.CreateStringParameter(kDescriptor, L"descriptor", EPackedAscii, 16));
        store.Primitive(store.factory.CreateDateParameter(kDate, L"date"));
        store.Numeric(kMoreStatus, EUInt8);
        CCommandAssembler& table = *service.GetCommandAssembler();
        CHARTCommand* read = AddCommand(table, 1, {}, {P(kUnits), P(kValue)});
        struct Code {
            std::int32_t code, type;
            const wchar_t* key;
        };
        // Codes 7 and 9 are left out on purpose of the tests that need a code the command does not
        // define. Code 16 is in the table, so its refusal can be told with the words
        // "access_restricted".
        for (const Code& code : {Code{0, EResponseSuccess, L"success"}, Code{8, EResponseMiscWarning, L"update_failure"},
                                 Code{14, EResponseDataEntryWarning, L"span_too_small"},
                                 Code{16, EResponseModeError, L"access_restricted"},
                                 Code{32, EResponseMiscError, L"busy"}})
            read->AddResponseCode(std::make_unique<CHARTResponseCode>(code.code, code.type, code.key));
        AddCommand(table, 13, {}, {P(kTag), P(kDescriptor), P(kDate)});
        // Command 18 carries three parameters, so writing the tag sends the descriptor and the
        // date too. Those must hold the device's values first, which is why several tests run
        // command 13 before a write.
        AddCommand(table, 18, {P(kTag), P(kDescriptor), P(kDate)}, {P(kTag), P(kDescriptor), P(kDate)})
            ->AddResponseCode(std::make_unique<CHARTResponseCode>(0, EResponseSuccess, L"success"));
        // The last argument tells a write from a read: a tag is read with command 13 and written
        // with command 18. ReadParameter and WriteParameter are given a parameter id and depend on
        // these entries to find the command.
        CCommandSelector& selector = *service.GetCommandSelector();
        selector.RegisterCommand(kUnits, 1, 0, false);
        selector.RegisterCommand(kValue, 1, 0, false);
        for (std::int32_t id : {kTag, kDescriptor, kDate}) {
            selector.RegisterCommand(id, 13, 0, false);
            selector.RegisterCommand(id, 18, 0, true);
        }
    }
    // Kept out of BuildTable so that the one test about further status adds it. The other tests
    // count exchanges with a table that has no command 48.
    void AddMoreStatusCommand() { AddCommand(*service.GetCommandAssembler(), 48, {}, {P(kMoreStatus)}); }

    // The responseCode attribute of every notification 551, in order.
    std::vector<std::wstring> NotifiedResponseCodes()
    {
        std::vector<std::wstring> codes;
        // Either quote style is accepted, each with its own group, so just one of the two groups
        // is matched. A notice without the attribute adds nothing to the list, and a missing
        // number then shows up as a shorter list.
        const std::wregex code(L"responseCode=\"(\\d+)\"|responseCode='(\\d+)'");
        for (const std::wstring& text : notices.Texts(551)) {
            std::wsmatch match;
            if (std::regex_search(text, match, code)) codes.push_back(match[1].matched ? match[1] : match[2]);
        }
        return codes;
    }
    // Counts log entries whose description contains the part. An entry counts once even if the
    // part occurs in it twice, so the result can be compared with a number of retries.
    std::size_t Logged(const std::wstring& part)
    {
        std::size_t count = 0;
        for (const LogEntry& entry : store.services.logger.entries)
            if (entry.description.find(part) != std::wstring::npos) ++count;
        return count;
    }
};

TEST_F(HartScenario, ACommandIsReadFromTheDeviceOverTheChannel)
{
    // The value -1 is a marker: if the answer were not decoded into the store, it would still be
    // there after the command.
    store.Set(kValue, L"-1");
    const CDataExchangeStatus result = service.ExecuteCommand({1, 0});
    EXPECT_EQ(result.kind, CDataExchangeStatus::CommandResponse);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(Transactions(), 1u);
    EXPECT_NE(store.Get(kValue), L"-1");
    EXPECT_TRUE(store.Find(kValue)->IsValueValid());
    EXPECT_EQ(NotifiedResponseCodes(), (std::vector<std::wstring>{L"0"}));
    // The pair of notices brackets the exchange: communicating is switched on once and off once,
    // in that order.
    EXPECT_EQ(notices.Texts(1), (std::vector<std::wstring>{L"<DTMInfo isCommunicating='1' />",
                                                           L"<DTMInfo isCommunicating='0' />"}));
}

TEST_F(HartScenario, BusyThreeTimesThenSuccessTakesFourExchangesWithTheNoticesInOrder)
{
    // Three busy answers and then the real one make four exchanges for the write. With the read of
    // command 13 before it, the total is 1 + 4 = 5.
    device->InjectFault(sim::Fault::Busy().ForCommand(18).Times(3));
    // The descriptor and the date the write carries are the device's: no read goes before it.
    service.ExecuteCommand({13, 0});
    store.Set(kTag, L"NEWTAG");
    store.Find(kTag)->SetPostWriteAction(0);
    service.WriteParameter(kTag, false);
    EXPECT_EQ(Transactions(), 1u + 4u);
    EXPECT_EQ(Logged(L"failed because the device is busy"), 3u);
    EXPECT_EQ(Logged(L"HART Command 18, Transaction 0: Retry of communication successful."), 1u);
    EXPECT_TRUE(dtm.modifiedInDevice) << "the write ended with code 0";
    EXPECT_TRUE(dtm.errors.empty());
    EXPECT_TRUE(container.requests.empty()) << "busy shows no dialog";
}

TEST_F(HartScenario, AWriteTheDeviceRefusesRunsNoPostWriteActionAndChangesNoDeviceFlag)
{
    // The actions 801 and 802 are only recorded, which makes their order visible. The refused
    // write leaves 801 alone in the list, since the action before a write runs before the device
    // has answered.
    RecordingOperations operations;
    service.SetOperations(&operations);
    store.Find(kTag)->SetPreWriteAction(801);
    store.Find(kTag)->SetPostWriteAction(802);
    device->InjectFault(sim::Fault::WithResponseCode(7).ForCommand(18));
    EXPECT_THROW(service.WriteParameter(kTag, false), CBaseException);
    EXPECT_FALSE(dtm.modifiedInDevice);
    EXPECT_EQ(operations.run, (std::vector<std::int32_t>{801}));
    // The fault was good for one answer, so the same write now succeeds. It runs both actions
    // again from the start, and the list grows from 801 to 801, 801, 802.
    service.WriteParameter(kTag, false);
    EXPECT_TRUE(dtm.modifiedInDevice);
    EXPECT_EQ(operations.run, (std::vector<std::int32_t>{801, 801, 802}));
}

// A read or a write fails as a failed exchange does when the device refuses its command; the
// frame hears which parameter and the device's reason. A warning is no refusal, and the command
// itself still answers with the status for its callers that judge it (the device methods).
TEST_F(HartScenario, AReadOrWriteTheDeviceRefusesFailsWithTheDevicesReason)
{
    // Labels show up in the message with ## in front, while a parameter without one is named by
    // its key, such as p1. Setting them lets the test see that the failed parameter is the one
    // named.
    store.Find(kValue)->SetLabel(L"reading");
    store.Find(kTag)->SetLabel(L"tagged");
    // The reason is compared with the end of the message alone. The start differs between a read
    // and a write and is checked separately below.
    struct Case {
        const char* name;
        sim::Fault fault;
        bool write;
        const wchar_t* reason;  // after the parameter's label; null: no failure
    } cases[] = {
        {"MiscWarning", sim::Fault::WithResponseCode(8).ForCommand(1), false, nullptr},
        {"DataEntryWarning", sim::Fault::WithResponseCode(14).ForCommand(1), false, nullptr},
        {"ModeError", sim::Fault::WithResponseCode(16).ForCommand(1), false,
         L"reading from the device. HART command 1, transaction 0 answered with response code 16: access_restricted. "
         L"The command carries p1, ##reading."},
        {"NotDefined", sim::Fault::WithResponseCode(9).ForCommand(1), false,
         L"reading from the device. HART command 1, transaction 0 answered with response code 9, which the command "
         L"does not define. The command carries p1, ##reading."},
        {"CommunicationError", sim::Fault::WithCommunicationStatus(0x82).ForCommand(1), false,
         L"reading from the device. HART command 1, transaction 0 failed with the communication error 130. The command "
         L"carries p1, ##reading."},
        // The answer carries the data the table expects, which a refusal does not give.
        {"ErrorWithData", sim::Fault::Garbled({16, 0, 0, 0x3F, 0x80, 0, 0}).ForCommand(1), false,
         L"reading from the device. HART command 1, transaction 0 answered with response code 16: access_restricted. "
         L"The command carries p1, ##reading."},
        {"WriteRefused", sim::Fault::WithResponseCode(7).ForCommand(18), true,
         L"tagged to the device. HART command 18, transaction 0 answered with response code 7, which the command "
         L"does not define. The command carries ##tagged, descriptor, date."},
    };
    service.ExecuteCommand({13, 0});  // the values the write carries besides the tag are the device's
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        dtm.errors.clear();
        // A refusal is told once in a run of reads. Without the reset, a row after the first
        // refused read could find no message in dtm.errors.
        service.GetOptimizer()->Reset();  // each row a run of reads of its own: its refusal is told
        store.Set(kValue, L"-7");
        // The text is fetched back after the marker is set, so the later comparison uses the
        // store's own form of -7. In the ErrorWithData row the bytes 3F 80 00 00 are the float
        // 1.0, which would replace it if the refused answer were decoded.
        const std::wstring held = store.Get(kValue);
        device->InjectFault(row.fault);
        const auto run = [&] { row.write ? service.WriteParameter(kTag, false) : service.ReadParameter(kValue); };
        if (!row.reason) {
            EXPECT_NO_THROW(run());
            EXPECT_TRUE(dtm.errors.empty());
            continue;
        }
        // The failure has to reach the caller as an exception and the frame as a message.
        // ADD_FAILURE catches the case in which the call returns as if the read or write had
        // worked.
        try {
            run();
            ADD_FAILURE() << "no failure";
        } catch (const CBaseException& error) {
            EXPECT_EQ(error.GetErrorCode(), ErrorCode::RefusedByDevice);
        }
        ASSERT_FALSE(dtm.errors.empty());
        const std::wstring& said = dtm.errors.back();
        // Searching backwards from position 0 can match at the start only, so a result of 0 means
        // the message begins with these words.
        EXPECT_EQ(said.rfind(row.write ? L"Error writing the parameter " : L"Error reading the parameter ", 0), 0u)
            << WideToUtf8(said);
        EXPECT_TRUE(said.ends_with(row.reason)) << WideToUtf8(said);
        if (!row.write) {
            EXPECT_EQ(store.Get(kValue), held) << "nothing of a refused answer is taken";
            EXPECT_FALSE(store.Find(kValue)->IsValueValid());
        }
        // The failure count leads to an abort of the connection when it reaches three. A refusal,
        // and here also a communication error reported by the device, must leave it at 0, or a few
        // refused reads would cut the connection.
        EXPECT_EQ(service.GetFailureCount(), 0u) << "the exchange itself went well";
    }
    // After the faults are gone the same read works, so the refusals left nothing behind that
    // blocks the parameter.
    device->ClearFaults();
    EXPECT_NO_THROW(service.ReadParameter(kValue));
}

// A warning comes with the command carried out, as a device sends it: the DTM takes its data
// and says a miscellaneous warning once, as information; a data-entry warning shows nothing.
TEST_F(HartScenario, AReadAnsweredWithAWarningTakesItsDataAndSaysTheWarning)
{
    struct Row {
        const char* name;
        std::uint8_t code;
        const wchar_t* said;  // null: no message
    } rows[] = {{"MiscWarning", 8, L"HART command 1, transaction 0 answered with response code 8: update_failure"},
                {"DataEntryWarning", 14, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        container.requests.clear();
        store.Set(kValue, L"-7");
        // Two faults are needed because the first row reads twice, and the second read must be
        // answered with the warning as well. Otherwise its silence would prove nothing about
        // telling the warning once.
        device->InjectFault(sim::Fault::WithResponseCode(row.code).ForCommand(1).Times(2));
        EXPECT_NO_THROW(service.ReadParameter(kValue));
        EXPECT_TRUE(store.Find(kValue)->IsValueValid());
        EXPECT_NE(store.Get(kValue), L"-7") << "the answer's data is the device's";
        EXPECT_TRUE(dtm.errors.empty());
        if (!row.said) {
            EXPECT_TRUE(container.requests.empty());
            continue;
        }
        ASSERT_EQ(container.requests.size(), 1u);
        EXPECT_NE(container.requests[0].find(L"messageInformation"), std::wstring::npos) << container.requests[0];
        EXPECT_NE(container.requests[0].find(row.said), std::wstring::npos) << container.requests[0];
        // No reset of the optimizer comes between the two reads, so they belong to one run and the
        // number of dialogs stays at 1.
        EXPECT_NO_THROW(service.ReadParameter(kValue));
        EXPECT_EQ(container.requests.size(), 1u) << "told once in a run of reads";
    }
}

// A write the device carried out with a data-entry warning ("set to nearest possible value") is
// a write done: the device is marked modified, the steps after a write run, and what the device
// took is read back, whatever the answer said of it; the read-back says it, no message.
TEST_F(HartScenario, AWriteAnsweredWithAWarningRunsItsStepsAndHoldsWhatTheDeviceHolds)
{
    // The table decides the class of a code per command: 8 is a miscellaneous warning for command
    // 1 but a data-entry warning for command 18 here. That class is the reason no dialog is
    // expected below.
    auto* write = dynamic_cast<CHARTCommand*>(service.GetCommandAssembler()->GetCommand(18));
    write->AddResponseCode(
        std::make_unique<CHARTResponseCode>(8, EResponseDataEntryWarning, L"set_to_nearest_possible_value"));
    RecordingOperations operations;
    service.SetOperations(&operations);
    store.Find(kTag)->SetPostWriteAction(802);
    service.ExecuteCommand({13, 0});  // the values the write carries besides the tag are the device's
    // The device takes the new tag but answers with the values it held before.
    sim::Bytes answer = {8, 0};
    // The old values are fetched straight from the device, before the write. Behind the two status
    // bytes, code 8 and device status 0, they form an answer of the right length that contradicts
    // what the device now holds.
    const sim::Bytes held = device->Transact(13, {}).data;
    answer.insert(answer.end(), held.begin(), held.end());
    device->InjectFault(sim::Fault::Garbled(answer).ForCommand(18));
    // Counting starts after the preparation, so the difference of 2 covers the write and its
    // read-back and nothing that went before.
    const unsigned before = Transactions();
    store.Set(kTag, L"NEWTAG");
    EXPECT_NO_THROW(service.WriteParameter(kTag, false));
    EXPECT_EQ(Transactions(), before + 2) << "the write, then the read of what it wrote";
    EXPECT_TRUE(dtm.modifiedInDevice);
    EXPECT_EQ(operations.run, (std::vector<std::int32_t>{802}));
    EXPECT_TRUE(dtm.errors.empty());
    EXPECT_TRUE(container.requests.empty()) << "no message";
    // The write's answer carried the old tag. NEWTAG can be in the store after decoding that
    // answer only because the read-back came last.
    EXPECT_EQ(store.Get(kTag), L"NEWTAG") << "the image holds what the device holds";
    EXPECT_TRUE(store.Find(kTag)->IsValueValid());
}

// A retry runs inside the handling of the busy answer that caused it, and an answer is notified
// after that handling returns. So the final 0 comes first and the three 32 follow as the calls
// unwind. Code that reads these notices must not take their order for the order of the exchanges.
TEST_F(HartScenario, BusyAnswersAreNotifiedInnermostFirst)
{
    device->InjectFault(sim::Fault::Busy().ForCommand(1).Times(3));
    EXPECT_EQ(service.ExecuteCommand({1, 0}).code, 0);
    EXPECT_EQ(NotifiedResponseCodes(), (std::vector<std::wstring>{L"0", L"32", L"32", L"32"}));
}

TEST_F(HartScenario, AlwaysBusyEndsAtTheRetryLimitWithoutADialog)
{
    // The first try and 11 retries make 12 exchanges. ExecuteCommand then returns code 32 instead
    // of throwing, so a direct caller has to look at the status.
    device->InjectFault(sim::Fault::Busy().ForCommand(1).Always());
    const CDataExchangeStatus result = service.ExecuteCommand({1, 0});
    EXPECT_EQ(result.code, 32);
    EXPECT_EQ(Transactions(), 12u);
    ASSERT_EQ(dtm.errors.size(), 1u);
    EXPECT_EQ(dtm.errors[0], L"HART command 1, transaction 0: the device stayed busy.");
    EXPECT_TRUE(container.requests.empty());
    EXPECT_EQ(service.GetFailureCount(), 0u) << "a busy answer is no failure";
}

// A read of a device that stays busy fails once, in the words of the read that names the value.
TEST_F(HartScenario, AReadOfADeviceThatStaysBusyIsToldOnceByTheRead)
{
    // ReadParameter, unlike ExecuteCommand, turns a lasting busy answer into an exception. The
    // command's own message gives way to the one of the read, hence one entry in dtm.errors and
    // not two.
    device->InjectFault(sim::Fault::Busy().ForCommand(1).Always());
    try {
        service.ReadParameter(kValue);
        ADD_FAILURE() << "no failure";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorCode(), ErrorCode::RefusedByDevice);
    }
    EXPECT_EQ(Transactions(), 12u);
    ASSERT_EQ(dtm.errors.size(), 1u);
    EXPECT_TRUE(dtm.errors[0].ends_with(L"HART command 1, transaction 0: the device stayed busy. The command carries "
                                        L"p1, p2."))
        << WideToUtf8(dtm.errors[0]);
    EXPECT_FALSE(store.Find(kValue)->IsValueValid());
}

TEST_F(HartScenario, MoreStatusAvailableLeadsToCommand48)
{
    // Setting a device-specific status byte makes the device raise bit 0x10 in the status of its
    // answers. The service reacts with command 48, and reading it clears the bit until a status
    // byte changes again.
    AddMoreStatusCommand();
    device->SetValue(sim::id::device_specific_status_0 + 2, std::vector<std::uint8_t>{0x01});
    service.ExecuteCommand({1, 0});
    EXPECT_EQ(Transactions(), 2u) << "command 1, then command 48";
    EXPECT_EQ(std::stoi(store.Get(0)) & 0x10, 0) << "device_status holds the last answer's: command 48's";
    service.ExecuteCommand({1, 0});
    EXPECT_EQ(Transactions(), 3u) << "more status was read, the bit is gone";

    // The byte is changed to a new value, so the device has something to report again. The count
    // rises by one, from 3 to 4, because command 1 is sent and command 48 is not.
    service.SetMoreStatusEnabled(false);
    device->SetValue(sim::id::device_specific_status_0 + 2, std::vector<std::uint8_t>{0x02});
    service.ExecuteCommand({1, 0});
    EXPECT_EQ(Transactions(), 4u) << "disabled";
}

TEST_F(HartScenario, AResponseCodeShowsItsDialogOrNoticeByItsType)
{
    // A miscellaneous warning is said as information; a data-entry warning shows nothing.
    struct Case {
        std::uint8_t code;
        const wchar_t* messageType;  // null: no dialog
        const wchar_t* notified;     // null: no notification 551
        bool carriedOut;             // a warning comes with its data
    } cases[] = {{8, L"messageInformation", L"1", true},
                 {14, nullptr, L"2", true},
                 {16, L"messageStop", L"4", false},
                 {9, nullptr, nullptr, false}};
    // Dialogs, notices and log entries are emptied per row, since the checks below count them from
    // zero. The fault lasts for one answer, so a row does not affect the next.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.code);
        container.requests.clear();
        notices.notices.clear();
        store.services.logger.entries.clear();
        device->InjectFault(sim::Fault::WithResponseCode(row.code).ForCommand(1));
        EXPECT_EQ(service.ExecuteCommand({1, 0}).code, row.code);
        if (row.messageType) {
            ASSERT_EQ(container.requests.size(), 1u);
            EXPECT_NE(container.requests[0].find(row.messageType), std::wstring::npos) << container.requests[0];
            EXPECT_NE(container.requests[0].find(L"Response code"), std::wstring::npos);
        } else {
            EXPECT_TRUE(container.requests.empty());
        }
        const std::vector<std::wstring> texts = notices.Texts(551);
        // A code the table lacks, here 9, has no type to put into a notice. It is logged as
        // unknown instead, and its data is not taken either.
        if (row.notified) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find(std::wstring(L"responseCodeType=\"") + row.notified), std::wstring::npos) << texts[0];
        } else {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(Logged(L"Unknown response code received"), 1u);
        }
        EXPECT_EQ(store.Find(kValue)->IsValueValid(), row.carriedOut) << "an error code carries no data";
    }
}

// The notice as the response code's document is written when each attribute is selected and set.
std::wstring ResponseCodeInfoSetBySelection(const std::vector<std::pair<const wchar_t*, std::wstring>>& values)
{
    // The skeleton fixes the order of the attributes, which lets the result be compared as text.
    // An attribute that is not among the values, such as responseCodeHelp, stays in the document
    // with an empty value.
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(document.loadXML(L"<ResponseCodeInfo commandNumber='' commandTransaction='' responseCode='' "
                                 L"responseCodeType='' responseCodeDescription='' responseCodeHelp=''/>"));
    for (const auto& [name, value] : values)
        CXMLUtilities::SetAttributeValue(document, L"//ResponseCodeInfo", name, value.c_str());
    return document.xml();
}

TEST_F(HartScenario, AResponseCodeNoticeIsTheCodesDocument)
{
    for (const std::uint8_t code : {std::uint8_t{0}, std::uint8_t{8}, std::uint8_t{16}}) {
        SCOPED_TRACE(code);
        notices.notices.clear();
        // Code 0 is what the device gives without a fault, so nothing is injected for it.
        if (code) device->InjectFault(sim::Fault::WithResponseCode(code).ForCommand(1));
        service.ExecuteCommand({1, 0});
        const std::vector<std::wstring> texts = notices.Texts(551);
        ASSERT_EQ(texts.size(), 1u);
        XmlDocument sent = XmlDocument::Create();
        ASSERT_TRUE(sent.loadXML(texts[0].c_str()));
        // The type and the description are taken from the notice itself. The comparison below
        // therefore checks the form of the document, its attributes, their order and their
        // escaping, and not whether these two values are right.
        const std::wstring type = sent.selectSingleNode(L"//@responseCodeType").text();
        const std::wstring description = sent.selectSingleNode(L"//@responseCodeDescription").text();
        EXPECT_FALSE(description.empty());
        EXPECT_EQ(texts[0], ResponseCodeInfoSetBySelection({{L"commandNumber", L"1"},
                                                            {L"commandTransaction", L"0"},
                                                            {L"responseCode", std::to_wstring(code)},
                                                            {L"responseCodeType", type},
                                                            {L"responseCodeDescription", description}}));
    }
}

TEST_F(HartScenario, MethodModeSkipsResponseCodesButNotCommunicationErrors)
{
    // In this mode a response code is left to the caller, so code 16 gives neither a notice nor a
    // dialog although the table defines it.
    service.SetMethodMode(true);
    device->InjectFault(sim::Fault::WithResponseCode(16).ForCommand(1));
    service.ExecuteCommand({1, 0});
    EXPECT_TRUE(notices.Texts(551).empty());
    EXPECT_TRUE(container.requests.empty());

    // A communication error is still announced, under notification 550 with the decimal number:
    // 0x82 is 130. The status comes back with its own kind, and the value read earlier no longer
    // counts as valid.
    device->InjectFault(sim::Fault::WithCommunicationStatus(0x82).ForCommand(1));
    const CDataExchangeStatus result = service.ExecuteCommand({1, 0});
    EXPECT_EQ(result.kind, CDataExchangeStatus::CommunicationStatus);
    EXPECT_EQ(notices.Texts(550), (std::vector<std::wstring>{L"130"}));
    EXPECT_FALSE(store.Find(kValue)->IsValueValid());
}

TEST_F(HartScenario, AShortAnswerIsACommunicationErrorThatChangesNothing)
{
    // The units come first and would be complete even in an answer of four bytes. That 200 is
    // still there afterwards shows the length is checked before anything is decoded, so no half of
    // an answer gets into the store.
    store.Set(kUnits, L"200");
    store.Set(kValue, L"-7");
    const std::wstring before = store.Get(kValue);
    device->InjectFault(sim::Fault::WrongByteCount(-1).ForCommand(1));
    try {
        service.ExecuteCommand({1, 0});
        ADD_FAILURE() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(std::wstring(error.GetDescription()),
                  L"Length of data received from device does not match the expected data length");
    }
    EXPECT_EQ(store.Get(kUnits), L"200");
    EXPECT_EQ(store.Get(kValue), before);
    // The old value is kept but marked as not valid, so code that uses it has to ask IsValueValid
    // and cannot rely on the text alone.
    EXPECT_FALSE(store.Find(kValue)->IsValueValid());
    EXPECT_EQ(service.GetFailureCount(), 1u);
    EXPECT_EQ(dtm.errors, (std::vector<std::wstring>{L"The command could not be exchanged with the device."}));
    // The closing notice must also be sent when the exchange ends in an exception, or the controls
    // would go on showing communication.
    EXPECT_EQ(notices.Texts(1).back(), L"<DTMInfo isCommunicating='0' />");
}

TEST_F(HartScenario, AnAnswerWithoutAnyOfItsDataIsShortToo)
{
    store.Set(kValue, L"-7");
    // Taking five bytes away leaves no data at all. Such an answer must not pass for one that
    // merely has nothing to decode.
    device->InjectFault(sim::Fault::WrongByteCount(-5).ForCommand(1));
    EXPECT_THROW(service.ExecuteCommand({1, 0}), CBaseException);
    EXPECT_FALSE(store.Find(kValue)->IsValueValid());
    EXPECT_EQ(service.GetFailureCount(), 1u);
}

TEST_F(HartScenario, ALongAnswerIsDecodedAfterTheWarning)
{
    store.Set(kValue, L"-7");
    // One byte too many gives six instead of five. The surplus is logged and the expected part is
    // decoded, unlike a short answer, which fails the command.
    device->InjectFault(sim::Fault::WrongByteCount(1).ForCommand(1));
    EXPECT_EQ(service.ExecuteCommand({1, 0}).code, 0);
    ASSERT_EQ(Logged(L"Retrieved data length does not equal the expected data length:"), 1u);
    bool detail = false;
    for (const LogEntry& entry : store.services.logger.entries)
        detail |= entry.text.rfind(L"Expected data length:5, actual data length: 6, response:", 0) == 0;
    EXPECT_TRUE(detail);
    EXPECT_NE(store.Get(kValue), L"-7");
    EXPECT_TRUE(store.Find(kValue)->IsValueValid());
    EXPECT_TRUE(dtm.errors.empty());
}

TEST_F(HartScenario, ThreeFailedCommandsInARowAbortTheConnection)
{
    // One unanswered command raises the failure count by one and throws. The fault is used up by
    // it, so the command after it is answered normally.
    auto failOnce = [&] {
        device->InjectFault(sim::Fault::NoAnswer().ForCommand(1));
        EXPECT_THROW(service.ExecuteCommand({1, 0}), CBaseException);
    };
    failOnce();
    // A command that succeeds sets the count back to 0. The two failures after it therefore make
    // 2, not 3, and the connection stays.
    service.ExecuteCommand({1, 0});
    failOnce();
    failOnce();
    EXPECT_EQ(service.GetFailureCount(), 2u) << "failing, succeeding, failing, failing: no abort";
    EXPECT_TRUE(access.IsConnected());
    // The third failure in a row ends the connection and resets the count, so the device gets
    // three new tries after the reconnect.
    failOnce();
    EXPECT_EQ(service.GetFailureCount(), 0u);
    EXPECT_FALSE(access.IsConnected()) << "the abort ended the connection";
    EXPECT_EQ(service.ExecuteCommand({1, 0}).code, 0) << "the next command connects again";
    EXPECT_TRUE(access.IsConnected());
}

TEST_F(HartScenario, TheReadOptimizerSkipsWhatTheSameCommandReadAndReadsAgainAfterAReset)
{
    ICommunicationOptimizer& optimizer = *service.GetOptimizer();
    optimizer.Reset();
    // Reading the units brings the value along, as command 1 carries both. IsReadNeeded then
    // answers no for the value, and the loop ends with one exchange for two parameters.
    for (std::int32_t id : {kUnits, kValue}) {
        if (optimizer.IsReadNeeded(id)) {
            optimizer.SetPrimitiveParameterRead(id);
            service.ReadParameter(id);
        }
    }
    EXPECT_EQ(Transactions(), 1u);
    optimizer.Reset();
    EXPECT_TRUE(optimizer.IsReadNeeded(kValue));
    service.ReadParameter(kValue);
    EXPECT_EQ(Transactions(), 2u);
}

TEST_F(HartScenario, ReadQueriesOfTheFramesThreadRunBesideTheWorkersCommands)
{
    // The device DTM core asks the optimizer under the service lock on the frame's thread while
    // the worker, as an upload does, asks it without that lock and decodes answers, which marks
    // parameters read, under it.
    std::atomic<bool> done{false};
    // The frame's thread changes the optimizer's state without exchanging anything with the
    // device. Its Reset is called outside the service lock, so the optimizer has to protect its
    // own state.
    std::thread frameThread([&] {
        while (!done) {
            service.Lock();
            if (service.GetOptimizer()->IsReadNeeded(kValue)) service.GetOptimizer()->SetPrimitiveParameterRead(kValue);
            service.Unlock();
            service.GetOptimizer()->Reset();
        }
    });
    // The answer of IsReadNeeded is dropped, since the call is there to meet the other thread.
    // ReadParameter goes to the device whatever the optimizer holds, which makes the count exactly
    // 30.
    for (int i = 0; i < 30; ++i) {
        service.GetOptimizer()->Reset();
        service.GetOptimizer()->IsReadNeeded(kUnits);
        service.ReadParameter(kValue);
    }
    // The flag must be set before the join, because the other thread's loop ends on nothing else.
    done = true;
    frameThread.join();
    EXPECT_EQ(Transactions(), 30u);
}

TEST_F(HartScenario, AnEditSessionCommandRunsOnlyWhenTheTableAndTheHandlingAllowIt)
{
    CCommunicationRequest read(ECommunicationExecuteCommand, _bstr_t(L"<CommandIdentifier commandNumber='13' commandTransaction='0'/>"), L"");
    service.HandleCommunicationRequest(&read);
    EXPECT_EQ(Transactions(), 1u);

    // With a read-only tag, command 18 may not be sent, as it would write the tag. The other two
    // requests fail on the table: it has no command 42, and command 13 has no transaction 1.
    store.Find(kTag)->SetHandling(EParameterHandlingRead);
    for (const wchar_t* text : {L"<CommandIdentifier commandNumber='18' commandTransaction='0'/>",
                                L"<CommandIdentifier commandNumber='42' commandTransaction='0'/>",
                                L"<CommandIdentifier commandNumber='13' commandTransaction='1'/>"}) {
        CCommunicationRequest refused(ECommunicationExecuteCommand, _bstr_t(text), L"");
        try {
            service.HandleCommunicationRequest(&refused);
            ADD_FAILURE() << "not refused";
        } catch (const CBaseException& error) {
            EXPECT_EQ(error.GetErrorCode(), 567);
        }
    }
    EXPECT_EQ(Transactions(), 1u) << "nothing refused was sent";
    // Each of the three refusals leaves its own log entry, while the exchange count stays at the
    // one permitted read.
    EXPECT_EQ(Logged(L"Request denied"), 3u);
}

TEST_F(HartScenario, RawCommandsServeOneByteNumbersOnly)
{
    CDataExchangeStatus result;
    // The raw answer is text with two hex digits per byte, so the five data bytes of command 1
    // make ten characters. Command 300 does not fit into one byte and is refused before an
    // exchange takes place.
    const std::wstring answer = service.ExecuteCommandRaw({1, 0}, result);
    EXPECT_EQ(answer.size(), 10u);
    EXPECT_EQ(result.code, 0);
    EXPECT_THROW(service.ExecuteCommandRaw({300, 0}, result), CBaseException);
    EXPECT_EQ(Transactions(), 1u);
}

// Takes the device's own answer to command 0 as the expected identity, so the tests do not depend
// on particular type or revision numbers.
class Identification : public HartScenario {
protected:
    void Expect(const sim::Bytes& identity)
    {
        // Bytes 1, 2 and 5 of the answer to command 0 are the ones compared; the answer needs at
        // least six bytes for this.
        identification.SetExpectedIdentity(identity[1], identity[2], identity[5]);
    }

    // This runs while the fixture is constructed, before SetUp, and asks the device directly
    // instead of through the channel. The identity is thus known before a test injects a fault.
    sim::Bytes identity = device->Transact(0, {}).data;
    CHARTIdentificationService identification{&access};
};

TEST_F(Identification, TheSimulatedQuillonIsRecognised)
{
    Expect(identity);
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    // The text is the general one even after a success, so it says nothing about whether a check
    // failed. The result of the check has to be used for that.
    EXPECT_EQ(identification.GetErrorText(), L"The connected device could not be identified.");
}

TEST_F(Identification, ADeviceOfAnotherTypeOrRevisionIsRefusedWithTheExpectedAndReceivedBytes)
{
    Expect(identity);
    // The false type 0x1234 arrives as two bytes, 0x12 = 18 and 0x34 = 52, followed in the text by
    // the revision 9.
    device->InjectFault(sim::Fault::WrongIdentity(0x1234, 9).ForCommand(0));
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    const std::wstring expected = L"The connected device is of another type: expected " + std::to_wstring(identity[1]) +
                                  L", " + std::to_wstring(identity[2]) + L", " + std::to_wstring(identity[5]) +
                                  L"; received 18, 52, 9.";
    EXPECT_EQ(identification.GetErrorText(), expected);
}

TEST_F(Identification, ARefusalThatCarriesTheIdentityIdentifiesNothing)
{
    Expect(identity);
    // The bytes after the status are the expected identity, so a check that looked at the data
    // alone would accept the device. Code 16 has to be judged first.
    sim::Bytes refused = {16, 0};
    refused.insert(refused.end(), identity.begin(), identity.end());
    device->InjectFault(sim::Fault::Garbled(refused).ForCommand(0));
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(identification.GetErrorText(),
              L"The connected device could not be identified. HART command 0, "
              L"transaction 0 answered with response code 16: access_restricted");
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected()) << "the fault was for one answer";
}

// The identity command is asked again while the device is busy, as every command is; a device
// that stays busy is named so.
TEST_F(Identification, ABusyDeviceIsAskedAgainAndNamedBusyWhenItStaysSo)
{
    Expect(identity);
    // Three busy answers and the good one make 4 exchanges. The second check adds 12, the first
    // try and 11 retries, which gives 16 in total.
    device->InjectFault(sim::Fault::Busy().ForCommand(0).Times(3));
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(Transactions(), 4u);

    device->InjectFault(sim::Fault::Busy().ForCommand(0).Always());
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(Transactions(), 4u + 12u) << "11 retries, as for every command";
    EXPECT_EQ(identification.GetErrorText(),
              L"The connected device could not be identified. HART command 0, transaction 0: the device stayed busy.");
}

TEST_F(Identification, AKeptConfirmationAnswersTheNextCheckOnly)
{
    Expect(identity);
    // Asking to keep a confirmation does not create one. The first check still goes to the device,
    // and its success is what the next KeepConfirmation can hold on to.
    identification.KeepConfirmation(true);
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(Transactions(), 1u) << "nothing confirmed yet: the device is asked";
    identification.KeepConfirmation(true);
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(Transactions(), 1u) << "the confirmation just made answers";
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(Transactions(), 2u) << "kept for one check";
    // Turning it off drops the request before a check could use it, so the count goes from 2 to 3.
    identification.KeepConfirmation(true);
    identification.KeepConfirmation(false);
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(Transactions(), 3u) << "turned off again";

    // A failed check confirms nothing: the next asks the device again, and sees the change.
    device->InjectFault(sim::Fault::WrongIdentity(0x1234, 9).ForCommand(0).Always());
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    // The failed check just made was the fourth exchange. Since it left no confirmation to keep,
    // this check becomes the fifth.
    identification.KeepConfirmation(true);
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(Transactions(), 5u);
}

TEST_F(Identification, AChannelTimeOutIsReportedAsSuch)
{
    Expect(identity);
    // With no answer at all the text speaks of the connection and not of the identity. The cause
    // is found in the log alone, which SetUp emptied, so the entry searched for below belongs to
    // this test.
    device->InjectFault(sim::Fault::NoAnswer().ForCommand(0));
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected());
    EXPECT_EQ(identification.GetErrorText(), L"Cannot connect to the device.");
    bool timeout = false;
    for (const auto& entry : quillon::test::LoggedEntries())
        timeout |= entry.location.find(L"CHARTIdentificationService") != std::wstring::npos &&
                   entry.detail.find(L"timeout") != std::wstring::npos;
    EXPECT_TRUE(timeout) << "the log names the channel's time-out";
}

}  // namespace

namespace {

TEST(IdentityCheck, ComparesBytesOneTwoAndFiveOnly)
{
    // CheckIdentity works on the text it is given and needs no access object, so null is enough
    // here. A check of the connected device with null fails with an error text and does not crash.
    CHARTIdentificationService identification(nullptr);
    identification.SetExpectedIdentity(0xE4, 0xA1, 0x03);
    // Split into bytes this is FF E4 A1 FF FF 03 FF. Bytes 1, 2 and 5 match, and the FF in the
    // other places shows that they are ignored.
    EXPECT_TRUE(identification.CheckIdentity(L"FFE4A1FFFF03FF"));
    EXPECT_FALSE(identification.CheckIdentity(L""));
    EXPECT_EQ(identification.GetErrorText(), L"The connected device could not be identified.");
    // Five bytes end at index 4, so there is no byte 5 to compare and the call throws. An empty
    // text is treated differently: it returns false.
    EXPECT_THROW(identification.CheckIdentity(L"FEE4A10507"), std::invalid_argument) << "five bytes";
    EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected()) << "no access object";
    EXPECT_EQ(identification.GetErrorText(), L"Cannot connect to the device.");
}

}  // namespace

namespace {
using namespace hartservicetest;

// A channel that answers every request at once, inside the call: the connect with a reference,
// each transaction with the answer set by the test. The requests are kept.
class AnsweringChannel : public quillon::com::ComObject<AnsweringChannel, IFdtCommunication> {
public:
    // The provider is held as a plain pointer and must outlive the requests made to this channel.
    explicit AnsweringChannel(CCommunicationProvider* provider) : provider_(provider) {}

    std::vector<std::wstring> transactions;
    std::wstring answer;

    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR invokeId, BSTR, BSTR, VARIANT_BOOL* taken) override
    {
        *taken = VARIANT_TRUE;
        // The provider gets its response before ConnectRequest has returned, so it must already be
        // prepared to match the invoke id. The reference ref-1 given here is the one the
        // transaction's answer has to carry.
        provider_->OnConnectResponse2(invokeId, harttest::ParentVersion(1, 2, 1, 0), harttest::ConnectResponse(L"ref-1").c_str());
        return S_OK;
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* taken) override
    {
        // The request is kept before the response is delivered, so it is recorded even if handling
        // the response leads to further calls.
        transactions.push_back(request);
        *taken = VARIANT_TRUE;
        provider_->OnTransactionResponse(invokeId, answer.c_str());
        return S_OK;
    }
    HRESULT Abort(BSTR) override { return S_OK; }
    // The call itself succeeds but the request is not taken, so no disconnect response will
    // follow.
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL* taken) override
    {
        *taken = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT GetSupportedProtocols(BSTR* protocols) override
    {
        *protocols = _bstr_t(L"HART").copy();
        return S_OK;
    }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL* taken) override { return Refuse(taken); }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL* taken) override { return Refuse(taken); }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL* taken) override { return Refuse(taken); }

private:
    // Sequences are declined through the flag and not through an error code, so a caller has to
    // look at both.
    static HRESULT Refuse(VARIANT_BOOL* taken)
    {
        *taken = VARIANT_FALSE;
        return S_OK;
    }

    CCommunicationProvider* provider_;
};

TEST(ExtendedCommand, ACommandAbove255TravelsAsCommand31WithItsNumberInFront)
{
    // The inner block makes the COM pointers and the provider go away before CoUninitialize;
    // released after it, they would use COM when it is no longer initialised.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
        harttest::TestStatus status;
        CCommunicationProvider provider;
        ComPtr<IFdtCommunication> channel;
        ASSERT_EQ(AnsweringChannel::CreateInstance(&channel, &provider), S_OK);
        auto* answering = static_cast<AnsweringChannel*>(channel.get());
        // The answer's data 012C1122 starts with the command number, 0x012C = 300. What remains,
        // 1122, is the two-byte value of parameter 6.
        answering->answer = L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
                            L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DataExchangeResponse commandNumber='31' "
                            L"communicationReference='ref-1'><Status deviceStatus='0'><CommandResponse value='0'/>"
                            L"</Status><fdt:CommunicationData byteArray='012C1122'/></DataExchangeResponse></FDT>";
        // The provider is not handed the channel directly. It gets the status object with this
        // cookie, so the channel must be registered before Initialize.
        status.communicationCookie = GetGIT().RegisterInterface(channel.get(), IFdtCommunication::iid);
        provider.Initialize(&status, nullptr);
        CHartAccessSynchron access;
        access.SetCommunicationProvider(&provider);
        access.SetConnectParameters(L"QUILLON-1", 0, L"");
        CHartBaseLibraryInterfaces interfaces(&access, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

        TestStore store;
        FakeDTM dtm;
        RecordingNotices notices;
        DialogContainer container;
        CHARTCommunicationService service(&store.registry, &dtm, &store.services, &container, &notices);
        service.SetLibraryInterfaces(&interfaces);
        store.Numeric(5, EUInt8);
        store.Numeric(6, EUInt16);
        // The value 10 becomes the byte 0A. Behind the two-byte command number the request data
        // reads 012C0A, which is what the test looks for.
        store.Set(5, L"10");
        AddCommand(*service.GetCommandAssembler(), 300, {P(5)}, {P(6)});

        EXPECT_EQ(service.ExecuteCommand({300, 0}).code, 0);
        ASSERT_EQ(answering->transactions.size(), 1u);
        EXPECT_NE(answering->transactions[0].find(L"commandNumber=\"31\""), std::wstring::npos)
            << answering->transactions[0];
        EXPECT_NE(answering->transactions[0].find(L"012C0A"), std::wstring::npos) << answering->transactions[0];
        // 0x1122 is 4386. Had the number stayed in front, the first two bytes 012C would have been
        // decoded and given 300.
        EXPECT_EQ(store.Get(6), L"4386") << "0x1122 after the command number was dropped";

        // The provider is ended before the cookie is revoked, so the registration outlasts its
        // use.
        provider.Terminate();
        GetGIT().RevokeInterface(status.communicationCookie);
    }
    CoUninitialize();
}

}  // namespace
