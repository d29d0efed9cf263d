// The parameter-level communication service over a command exchange of the tests' own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/CommunicationOptimizer.h"
#include "DeviceModel/communication/CommunicationRequest.h"
#include "DeviceModel/communication/CommunicationService.h"
#include "DeviceModel/communication/HARTCommunicationService.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/DeviceModel/communication/CommunicationTestSupport.h"
#include "tests/DeviceModel/communication/FrameDoubles.h"

namespace {
using namespace hartservicetest;

// Records the commands instead of exchanging them, and runs the actions around them as the
// HART service does.
class TestService : public CCommunicationService {
public:
    TestService(TestStore& store, FakeDTM& dtm, RecordingNotices& notices, DialogContainer& container)
        : CCommunicationService(&store.registry, &dtm, &store.services, &container, &notices)
    {
        SetCommandAssembler(std::make_unique<CCommandAssembler>(&store.services, &store.registry, this));
        // The optimizer receives the assembler by pointer, so the assembler has to be set first.
        SetOptimizer(new CCommunicationOptimizer(GetCommandSelector(), GetCommandAssembler(), &store.registry, this));
    }

    // The position of the record matters. A pre-read action that fails throws before the number is
    // noted, so the list shows what was sent. A refused command is noted because it did reach the
    // device, but its post-read actions are skipped.
    void ExecuteReadCommand(const CCommandIdentifier& identifier) override
    {
        CCommand* command = GetCommandAssembler()->GetCommand(identifier.GetCommandNumber());
        ExecutePossiblePreReadActions(command, identifier.GetTransactionNumber());
        reads.push_back(identifier.GetCommandNumber());
        // As the HART service raises a refusal of the device.
        if (refused.count(identifier.GetCommandNumber()) != 0) {
            // The description given here becomes the tail of the message that the tests expect at
            // the DTM, for example "HART command 1 refused".
            throw CBaseException(
                L"TestService", ErrorCode::RefusedByDevice,
                ("HART command " + std::to_string(identifier.GetCommandNumber()) + " refused").c_str());
        }
        ExecutePossiblePostReadActions(command, identifier.GetTransactionNumber());
    }
    void ExecuteWriteCommand(const CCommandIdentifier& identifier) override
    {
        CCommand* command = GetCommandAssembler()->GetCommand(identifier.GetCommandNumber());
        ExecutePossiblePreWriteActions(command, identifier.GetTransactionNumber());
        // Noted between the two groups of actions, as for reads, so a failed pre-write action
        // leaves no entry.
        writes.push_back(identifier.GetCommandNumber());
        ExecutePossiblePostWriteActions(command, identifier.GetTransactionNumber());
    }
    void SetLibraryInterfaces(CBaseLibraryInterfaces*) override {}

    // Command numbers in the order sent, not parameter ids: reading parameter 7 leaves a 5 here.
    std::vector<std::int32_t> reads;
    std::vector<std::int32_t> writes;
    std::set<std::int32_t> refused;  // read commands the device refuses
};

// Device model for the service tests. Reading uses command 1 for parameter 1, command 2 for 2 and
// 3, command 3 for 5 and 6, command 4 for 4, and command 5 for 7 and 8. Parameter 4 is the one
// that also has a write command, so writing another parameter fails in the selector.
class CommunicationService : public testing::Test {
protected:
    CommunicationService()
    {
        for (std::int32_t id = 1; id <= 8; ++id) store.Numeric(id, EUInt8);
        // 1 is the unit of 2 and 3; 2 and 3 depend on 4 (its write changes them).
        store.Find(2)->SetUnitRelation(store.Find(1));
        store.Find(3)->SetUnitRelation(store.Find(1));
        store.Find(4)->AddDependant(store.Find(2));
        store.Find(4)->AddDependant(store.Find(3));
        AddCommand(*service.GetCommandAssembler(), 1, {}, {P(1)});
        AddCommand(*service.GetCommandAssembler(), 2, {}, {P(2), P(3)});
        AddCommand(*service.GetCommandAssembler(), 3, {}, {P(5), P(6)});
        AddCommand(*service.GetCommandAssembler(), 4, {P(4)}, {P(4)});
        AddCommand(*service.GetCommandAssembler(), 5, {}, {P(7), P(8)});
        CCommandSelector& selector = *service.GetCommandSelector();
        // Naming std::pair in the first element fixes the type of the list; the remaining braces
        // are converted to it.
        for (auto [id, command] : {std::pair{1, 1}, {2, 2}, {3, 2}, {5, 3}, {6, 3}, {4, 4}, {7, 5}, {8, 5}})
            selector.RegisterCommand(id, command, 0, false);
        selector.RegisterCommand(4, 4, 0, true);
        service.SetOperations(&operations);
    }

    // The service stands last because it is built from the members above it. It is also destroyed
    // first, while they still exist.
    TestStore store;
    FakeDTM dtm;
    RecordingNotices notices;
    DialogContainer container;
    RecordingOperations operations;
    TestService service{store, dtm, notices, container};
};

TEST_F(CommunicationService, ReadingFollowsVisibilityAndHandlingAndMarksTheParameterRead)
{
    // With write handling there is nothing to fetch, so no command is sent, yet the parameter
    // counts as read and will not be asked for again.
    store.Find(5)->SetHandling(EParameterHandlingWrite);
    service.ReadParameter(5);
    EXPECT_TRUE(service.reads.empty());
    EXPECT_TRUE(static_cast<CCommunicationOptimizer*>(service.GetOptimizer())->IsParameterRead(5));

    // An invisible parameter is skipped too. Parameter 7 below, which is visible and has its
    // default handling, shows that an ordinary read does send its command.
    store.Find(6)->SetVisible(false);
    service.ReadParameter(6);
    EXPECT_TRUE(service.reads.empty());

    service.ReadParameter(7);
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{5}));
}

TEST_F(CommunicationService, AUnitThatIsAlsoAResponseParameterIsNotReadAgain)
{
    service.ReadParameter(2);
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{1, 2})) << "the shared unit is read once, before";
    // Parameter 7 now is the unit of 8, and command 5 brings both. A separate read for the unit
    // would send the same command twice.
    store.Find(8)->SetUnitRelation(store.Find(7));
    service.reads.clear();
    service.ReadParameter(8);
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{5}));
}

TEST_F(CommunicationService, RefreshingDependantsReadsTheirSharedCommandOnceAndNothingAlreadyRead)
{
    // The true flag asks for the dependants to be refreshed. The write of 4 affects 2 and 3, both
    // carried by command 2, so one read serves them. Their common unit 1 would need command 1,
    // which does not appear in the list.
    service.WriteParameter(4, true);
    EXPECT_EQ(service.writes, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{2})) << "no unit read while dependants are refreshed";

    service.reads.clear();
    service.WriteParameter(4, true);
    EXPECT_TRUE(service.reads.empty()) << "the read set holds both dependants";
    // The reset empties the read set, so the missing reads after the next write are due to the
    // false flag and not to values already known.
    service.GetOptimizer()->Reset();
    service.WriteParameter(4, false);
    EXPECT_TRUE(service.reads.empty());
}

TEST_F(CommunicationService, FailuresAreLoggedSignalledForgottenAndRaisedAgain)
{
    // Parameter 1 is marked beforehand so that the test can see the mark disappear: a failed read
    // makes the service drop what it had recorded, even for another parameter.
    service.GetOptimizer()->SetParameterRead(1);
    EXPECT_THROW(service.ReadParameter(99), CBaseException);
    ASSERT_EQ(dtm.errors.size(), 1u);
    EXPECT_EQ(dtm.errors[0], L"The parameter with the id 99 does not exist.");
    EXPECT_FALSE(static_cast<CCommunicationOptimizer*>(service.GetOptimizer())->IsParameterRead(1));

    store.Find(1)->SetLabel(L"unit_label");
    try {
        // Parameter 1 has a read command but no write command, so the selector's error travels
        // through WriteParameter. The raised exception keeps its description and gains the method
        // in its location, while the DTM is told a message with the parameter's label.
        service.WriteParameter(1, true);
        ADD_FAILURE() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_NE(std::wstring(error.GetLocation()).find(L"CCommunicationService::WriteParameter"), std::wstring::npos);
        EXPECT_EQ(std::wstring(error.GetDescription()), L"There is no command to write the parameter.");
    }
    ASSERT_EQ(dtm.errors.size(), 2u);
    EXPECT_NE(dtm.errors[1].find(L"unit_label"), std::wstring::npos) << dtm.errors[1];
    EXPECT_EQ(store.services.logger.entries.back().description, L"Error writing parameter");
}

// A unit read for another value's read is a read of its own: a refusal of its command is told
// once, under that command, and the value it goes with is still read.
TEST_F(CommunicationService, ARefusedUnitIsToldOnceAndTheValuesItGoesWithAreRead)
{
    service.refused = {1};
    store.Find(1)->SetLabel(L"unit");
    // The unit's command 1 fails first and its error is not passed on, because the caller asked
    // for parameter 2. Command 2 is still sent afterwards.
    EXPECT_NO_THROW(service.ReadParameter(2));
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(dtm.errors.size(), 1u);
    EXPECT_EQ(dtm.errors[0], L"Error reading the parameter ##unit from the device. HART command 1 refused");

    // Asked again in the same run of reads: sent, not told again.
    EXPECT_NO_THROW(service.ReadParameter(3));
    // Here the unit is itself the requested parameter, so the refusal is raised to the caller. The
    // DTM still hears nothing new, since command 1 was already reported in this run.
    EXPECT_THROW(service.ReadParameter(1), CBaseException);
    // The first 1, 2 comes from parameter 2 and the second from parameter 3, which has the same
    // unit and the same command. The last 1 is the direct read of the unit.
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{1, 2, 1, 2, 1}));
    EXPECT_EQ(dtm.errors.size(), 1u);
    EXPECT_TRUE(static_cast<CCommunicationOptimizer*>(service.GetOptimizer())->IsParameterRead(2))
        << "what the device answered stays read";

    // A new run of reads tells it anew.
    service.GetOptimizer()->Reset();
    EXPECT_NO_THROW(service.ReadParameter(2));
    EXPECT_EQ(dtm.errors.size(), 2u);
}

// A write the device confirmed stays confirmed when the read of a value that depends on it is
// refused: that refusal is told on its own.
TEST_F(CommunicationService, AConfirmedWriteStaysConfirmedWhenADependantsReadIsRefused)
{
    // Command 2 brings both dependants of parameter 4. It is sent once although it fails, and the
    // single message carries the label of 2, the first dependant.
    service.refused = {2};
    store.Find(2)->SetLabel(L"reading");
    EXPECT_NO_THROW(service.WriteParameter(4, true));
    EXPECT_EQ(service.writes, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{2}));
    ASSERT_EQ(dtm.errors.size(), 1u);
    EXPECT_EQ(dtm.errors[0], L"Error reading the parameter ##reading from the device. HART command 2 refused");
}

TEST_F(CommunicationService, ActionMethodsRunAroundTheCommandAndAFailedOneStopsIt)
{
    // Parameters 5 and 6 share command 3, so reading 5 also runs the action set on 6. That gives
    // 700 before the command and 701 after it; 702 then comes from the write of 4.
    store.Find(5)->SetPreReadAction(700);
    store.Find(6)->SetPostReadAction(701);
    store.Find(4)->SetPreWriteAction(702);
    service.ReadParameter(5);
    // No dependants are refreshed here, which keeps command 2 out of the list of reads compared at
    // the end.
    service.WriteParameter(4, false);
    EXPECT_EQ(operations.run, (std::vector<std::int32_t>{700, 701, 702}));

    // From now on each action reports failure. Reading 6 starts with action 700 of the same
    // command, which throws before the command is noted, so the list keeps the single 3 from the
    // earlier read.
    operations.result = false;
    EXPECT_THROW(service.ReadParameter(6), CBaseException);
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{3})) << "the refused read is not sent";
}

TEST_F(CommunicationService, CommunicatingNoticesAndRequests)
{
    // The notice is sent when the state changes, so setting true twice yields one message and the
    // return to false yields the second.
    service.SetIsCommunicating(true);
    service.SetIsCommunicating(true);
    service.SetIsCommunicating(false);
    EXPECT_EQ(notices.Texts(1), (std::vector<std::wstring>{L"<DTMInfo isCommunicating='1' />",
                                                           L"<DTMInfo isCommunicating='0' />"}));

    CCommunicationRequest read(ECommunicationRead, 7, L"");
    service.HandleCommunicationRequest(&read);
    // The first 7 is a request kind the service does not know, the second a parameter that could
    // be read. It ends in a log entry, and like the null request after it, sends nothing and
    // raises nothing.
    CCommunicationRequest unknown(7, 7, L"");
    service.HandleCommunicationRequest(&unknown);
    service.HandleCommunicationRequest(nullptr);
    EXPECT_EQ(service.reads, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(store.services.logger.entries.back().description, L"Unknown request");
}

TEST_F(CommunicationService, ASynchronizerErrorReportsAndRaises)
{
    // The state is set first so that the last check can show the error handling ending it.
    service.SetIsCommunicating(true);
    try {
        service.SignalSyncronizerCommunicationError(CBaseException(L"here", 568, L"0"));
        ADD_FAILURE() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(std::wstring(error.GetDescription()), L"Error during communication with synchronizer!");
    }
    // Two texts are involved: the DTM is told about the device communication, while the exception
    // raised to the caller names the synchronizer.
    EXPECT_EQ(dtm.errors, (std::vector<std::wstring>{L"Error during communication with the device."}));
    EXPECT_FALSE(service.IsCommunicating());
}

}  // namespace

namespace {

// Uses the real HART service with no access object, so nothing can be exchanged; what is tested is
// the choice of an identifier and the errors raised before a command is sent.
TEST(HARTCommunicationService, RequestPresetsAreWrittenOnlyForTheirOwnRequestItems)
{
    TestStore store;
    FakeDTM dtm;
    RecordingNotices notices;
    DialogContainer container;
    CHARTCommunicationService service(&store.registry, &dtm, &store.services, &container, &notices);
    store.Numeric(125, EUInt8);
    store.Numeric(5, EUInt8);
    store.Numeric(6, EUInt8);
    AddCommand(*service.GetCommandAssembler(), 9, {P(125)}, {P(5)});
    AddCommand(*service.GetCommandAssembler(), 1, {}, {P(6)});
    CCommandIdentifier carried(9, 0);
    // Both identifiers preset parameter 125. The request of command 9 contains it, that of command
    // 1 is empty, so the 3 has a place to go and the 7 has not.
    carried.SetPreset(125, 3);
    CCommandIdentifier stray(1, 0);
    stray.SetPreset(125, 7);
    service.GetCommandSelector()->RegisterCommand(5, carried, false);
    service.GetCommandSelector()->RegisterCommand(6, stray, false);

    // Asking for the identifier is more than a lookup: the preset is stored in parameter 125 on
    // the way, ready to be coded into the request.
    EXPECT_EQ(service.GetCommandIdentifierForParameterRead(5).GetCommandNumber(), 9);
    EXPECT_EQ(store.Get(125), L"3");
    service.GetCommandIdentifierForParameterRead(6);
    EXPECT_EQ(store.Get(125), L"3") << "125 is no request item of command 1";

    try {
        // Parameter 5 was registered for reading alone, so the write lookup fails. The name p5 in
        // the message is the one the test store gives to id 5.
        service.GetCommandIdentifierForParameterWrite(5);
        ADD_FAILURE() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_NE(std::wstring(error.GetText()).find(L"\nCan't find an identifier to write parameter: p5."),
                  std::wstring::npos);
    }
    CDataExchangeStatus status;
    EXPECT_THROW(service.ExecuteCommand({1, 0}), CBaseException) << "no HART access object";
    EXPECT_THROW(service.ExecuteCommand({77, 0}), CBaseException) << "not in the table";
    // 256 is one above the largest command number that the XML form accepts; the raw call has to
    // refuse it as well.
    EXPECT_THROW(service.ExecuteCommandRaw({256, 0}, status), CBaseException);
}

}  // namespace
