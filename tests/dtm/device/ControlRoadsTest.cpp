// The roads the controls take through the real Quillon DTM against the simulated device: a
// control's print request, the printout's progress and device reads, the release of the channel
// while a device method runs, and where the DTM first reaches for its device.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "DeviceModel/communication/Command.h"
#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/Transaction.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/dtm/device/ControlAccessFixture.h"

namespace controlapitest {
namespace {

class ControlRoads : public ControlAccess {
protected:
    bool SetItem(const wchar_t* name, const _variant_t& value)
    {
        auto services = As<IDTMBaseServices>();
        return Call([&](VARIANT_BOOL* r) { return services->SetItem(_bstr_t(name), value, r); });
    }
    bool PrepareToReleaseCommunication()
    {
        return Call([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); });
    }
    std::size_t Calls(const std::wstring& method) { return frame->CallsOf(method).size(); }
    // The unit reads the commands sent bring, by the unit's read command: each sending of a
    // command that answers with whole values reads the units of those values that it does not
    // answer with itself, once per unit.
    std::map<std::uint8_t, unsigned> UnitReads(const std::map<std::uint8_t, unsigned>& sent)
    {
        auto* commands = dynamic_cast<ICommandBasedCommunication*>(Model().GetCommunicationService());
        IVirtualMemory* store = Model().GetParameters()->GetVirtualMemory(kOnlineKind);
        std::map<std::uint8_t, unsigned> reads;
        for (const auto& [number, count] : sent) {
            CCommand* command = commands->GetCommandAssembler()->GetCommand(number);
            CTransaction* transaction = command ? command->GetTransaction(0) : nullptr;
            if (!transaction) continue;
            std::set<std::int32_t> answered;
            std::set<std::int32_t> units;
            for (const CTransactionItem& item : transaction->GetResponseItems()) {
                if (item.GetKind() != EItemParameter) continue;
                answered.insert(item.GetId());
                const CPrimitiveParameter* parameter = store->FindPrimitiveParameter(item.GetId());
                if (parameter->HasUnitRelation()) units.insert(parameter->GetUnitRelation()->GetID());
            }
            for (const std::int32_t unit : units) {
                if (answered.count(unit)) continue;
                const CCommandIdentifier read = commands->GetCommandSelector()->GetCommandIdentifierForParameter(unit, false);
                reads[static_cast<std::uint8_t>(read.GetCommandNumber())] += count;
            }
        }
        return reads;
    }
    // Answers the pages of the running method with OK until it has shown `count` pages in all,
    // counted from `from`; the index after the last one.
    std::size_t AnswerPages(std::size_t from, int count)
    {
        for (int page = 0; page < count; ++page) {
            const int next = online->WaitFor(5000, from);
            if (next < 0) return from;
            from = static_cast<std::size_t>(next) + 1;
            if (page + 1 < count) {
                EXPECT_TRUE(Answer(kOk));
            }
        }
        return from;
    }
};

// A control's print request goes through the documentation service, which asks the frame to print
// only a function whose entry is printable.
TEST_F(ControlRoads, APrintRequestReachesTheFrameForAPrintableFunctionOnly)
{
    ASSERT_TRUE(Register(online, kOnline, L"online-1"));
    struct Case {
        long functionId;
        bool printed;
    };
    for (const Case c : {Case{3, true}, Case{2, true}, Case{10, false}}) {
        SCOPED_TRACE(c.functionId);
        const std::size_t before = Calls(L"OnPrint");
        EXPECT_TRUE(SetItem(L"PrintRequest", _variant_t(std::to_wstring(c.functionId).c_str())));
        const auto prints = frame->CallsOf(L"OnPrint");
        ASSERT_EQ(prints.size() - before, c.printed ? 1u : 0u);
        if (c.printed) {
            EXPECT_NE(prints.back().find(L"functionId=\"" + std::to_wstring(c.functionId) + L"\""), std::wstring::npos)
                << WideToUtf8(prints.back());
        }
    }
}

// The printout tells the frame it is being prepared, and an online printout sends each read
// command once. The only repeats are the unit reads of the communication service: before each
// command that answers with a value measured in a unit it does not answer with, the unit is read
// again (command 1 for the gas units of several values on the views).
TEST_F(ControlRoads, AnOnlinePrintoutShowsProgressAndSendsNoCommandTwice)
{
    RegisterBoth();
    GoOnline();
    const auto before = channel->GetStatistics().commands;
    const std::size_t progress = Calls(L"OnProgress");
    const std::wstring printout = Documentation(3);
    ASSERT_FALSE(printout.empty()) << LogText();
    std::map<std::uint8_t, unsigned> sent;
    for (const auto& [command, count] : channel->GetStatistics().commands) {
        const auto earlier = before.find(command);
        if (const unsigned now = count - (earlier == before.end() ? 0 : earlier->second)) sent[command] = now;
    }
    EXPECT_FALSE(sent.empty()) << "the online printout reads from the device";
    const std::map<std::uint8_t, unsigned> unitReads = UnitReads(sent);
    EXPECT_FALSE(unitReads.empty()) << "values measured in the gas units are printed";
    for (const auto& [command, count] : sent) {
        const auto found = unitReads.find(command);
        const unsigned repeats = found == unitReads.end() ? 0 : found->second;
        EXPECT_GE(count, repeats) << "command " << int(command);
        EXPECT_LE(count, repeats + 1) << "command " << int(command) << " was sent " << count << " times for one "
                                      << "printout, " << repeats << " of them as unit reads";
    }
    const std::wstring title = GetLanguageText(L"DOCUMENTATION_PREPARE_DOCUMENTATION_PROGRESS_TITLE").str();
    const auto events = frame->CallsOf(L"OnProgress");
    ASSERT_GT(events.size(), progress);
    EXPECT_NE(events[progress].find(title), std::wstring::npos) << WideToUtf8(events[progress]);
    EXPECT_NE(events.back().find(L",100,"), std::wstring::npos) << "the progress ends: " << WideToUtf8(events.back());
}

// A method that has changed the device (its abort methods registered) keeps the channel until it
// ends; one that has not lets the release go on and is cancelled by it.
TEST_F(ControlRoads, TheChannelStaysWhileAMethodRunsThatMayNotBeCancelled)
{
    RegisterBoth();
    GoOnline();
    const std::wstring refusal = GetLanguageText(L"METHOD_CANNOT_CANCEL").str();
    ASSERT_TRUE(StartMethod(kOnline, L"transmitter_loop_test"));
    // Start screen, the loop warning, then the choice of the level with the abort method in place.
    std::size_t from = AnswerPages(online->Count(), 3);
    ASSERT_FALSE(Model().GetOperations()->HasNoAbortMethods());
    const std::size_t errors = Calls(L"OnErrorMessage");
    EXPECT_FALSE(PrepareToReleaseCommunication());
    const auto messages = frame->CallsOf(L"OnErrorMessage");
    ASSERT_EQ(messages.size(), errors + 1);
    EXPECT_NE(messages.back().find(refusal), std::wstring::npos) << WideToUtf8(messages.back());
    EXPECT_TRUE(Device().IsWorkerRunning()) << "the worker keeps running";
    EXPECT_TRUE(Model().GetOperations()->IsMethodRunning());

    // Cancelled by its control, the method puts the device back through its abort method.
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(As<IMethodInteraction>()->CancelMethod(_bstr_t(L""), &done), S_OK);
    ASSERT_GE(AnswerUntilEnd(from), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Model().GetOperations()->IsMethodRunning(); }));

    // A method without abort methods is no reason to keep the channel.
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    ASSERT_GE(online->WaitFor(5000, from), 0);
    ASSERT_TRUE(Model().GetOperations()->HasNoAbortMethods());
    EXPECT_TRUE(PrepareToReleaseCommunication());
    ASSERT_TRUE(WaitUntil([&] { return Calls(L"OnPreparedToReleaseCommunication") == 1; }));
    EXPECT_FALSE(Model().GetOperations()->IsMethodRunning()) << "the release cancelled it";
    EXPECT_EQ(frame->CallsOf(L"OnErrorMessage").size(), errors + 1);
}

// The DTM connects at its first online access, not when the frame hands over the channel: a frame
// that opens a project sets the communication of every DTM in it.
TEST_F(ControlRoads, HandingOverTheChannelSendsTheDeviceNothing)
{
    RegisterBoth();
    SetChannel();
    // A method that talks to no device runs on the worker after anything the hand-over queued.
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    ASSERT_GE(AnswerUntilEnd(0), 0);
    EXPECT_EQ(channel->GetStatistics().requests, 0u) << "the DTM reached for its device by itself";
    // The online control's first step connects and checks the device.
    ASSERT_TRUE(Session(kOnlineKind, 0, L""));
    ASSERT_GE(online->WaitFor(151, 0, L"1"), 0);
    EXPECT_GE(Sent(0), 1u);
}

// Before every upload and download the DTM makes sure the device is of its type: a transfer to a
// device of another type stops at the check, with nothing read or written.
TEST_F(ControlRoads, ATransferToADeviceOfAnotherTypeStopsAtTheIdentityCheck)
{
    RegisterBoth();
    device->InjectFault(sim::Fault::WrongIdentity(0x1234, 1).Always());
    SetChannel();
    auto transfers = As<IDtmOnlineParameter>();
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        Device().SetIdentityCheckState(CDTMCoreImpl::NotChecked);
        const std::size_t mark = online->Count();
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) {
            return upload ? transfers->UploadRequest(_bstr_t(L"up-1"), _bstr_t(L""), r)
                          : transfers->DownloadRequest(_bstr_t(L"down-1"), _bstr_t(L""), r);
        }));
        ASSERT_GE(online->WaitFor(upload ? 503 : 502, mark), 0) << LogText();
        EXPECT_NE(online->notices[online->WaitFor(upload ? 503 : 502, mark)].text, L"Success");
        EXPECT_GE(online->WaitFor(151, mark, L"2"), 0) << "the identity check found another device";
    }
    // Only identification went to the device: no data set command was sent.
    for (const auto& [command, count] : channel->GetStatistics().commands)
        EXPECT_EQ(command, 0) << "command " << int(command) << " sent " << count << " times";
}

}  // namespace
}  // namespace controlapitest
