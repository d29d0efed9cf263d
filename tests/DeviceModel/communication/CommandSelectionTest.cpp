// Command selection and the read optimizer.
#include <gtest/gtest.h>

#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/CommunicationOptimizer.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/DeviceModel/communication/CommunicationTestSupport.h"

namespace {
using namespace hartservicetest;

// Checks how a read or write command is chosen for a parameter and how the optimizer decides
// whether that command still has to be sent. The selector maps a parameter id to a command
// identifier, the assembler knows which items that command carries, and the optimizer combines
// both to keep a set of parameters already read. Asking whether a read is needed also changes that
// set, so the order of the calls inside each test matters. Reset empties the set, and forgetting
// one parameter drops those that share its read command.
TEST(CommandSelector, TheFirstRegisteredCommandWinsAndAMissingDirectionIsAnError)
{
    FakeCommonServices services;
    CCommandSelector selector(&services);
    CCommandIdentifier preset(9, 0);
    preset.SetPreset(125, 0);
    // Parameter 5 is registered for reading twice, first with command 1 and then with command 9
    // and a preset. The first registration decides, so the selector answers 1.
    selector.RegisterCommand(5, 1, 0, false);
    selector.RegisterCommand(5, preset, false);
    EXPECT_TRUE(selector.HasReadCommand(5));
    EXPECT_FALSE(selector.HasWriteCommand(5));
    EXPECT_EQ(selector.GetCommandIdentifierForParameter(5, false).GetCommandNumber(), 1);

    try {
        selector.GetCommandIdentifierForParameter(5, true);
        // Reached only when the call above did not throw. The failure is recorded by hand, since
        // the try block is there to inspect the exception.
        ADD_FAILURE() << "no error";
    } catch (const CBaseException& error) {
        EXPECT_EQ(error.GetErrorCode(), 512);
        EXPECT_EQ(std::wstring(error.GetDescription()), L"There is no command to write the parameter.");
    }
    ASSERT_FALSE(services.logger.entries.empty());
    // The user's text names no parameter, so the id goes to the log entry instead.
    EXPECT_EQ(services.logger.entries.back().description, L"No command to write parameter with ID 5");
    EXPECT_EQ(services.logger.entries.back().severity, 0);
}

// Command table shared by the optimizer tests. Command 1 brings 27 and 28, command 2 holds a
// constant alone, command 3 has a path that cannot be followed, and command 4 brings 29 through a
// collection and 30 directly. Parameters 40 and 41 are registered with the selector but never
// created in the store.
class Optimizer : public testing::Test {
protected:
    Optimizer()
    {
        for (std::int32_t id : {27, 28, 29, 30}) store.Numeric(id, EUInt8);
        auto* collection = static_cast<CStandardCollectionParameter*>(store.factory.CreateCollection(100, L"rec"));
        // Member 1 of collection 100 is parameter 29, so the path {1, false} from root 100 leads
        // to 29.
        collection->AddRecordMember(1, 29, L"", L"");
        AddCommand(assembler, 1, {}, {K(254), P(27), P(28)});
        AddCommand(assembler, 2, {}, {K(1)});
        // Root 101 is never created, which makes this path lead nowhere.
        AddCommand(assembler, 3, {}, {{Item::Indexed, 101, 0, 0, {{1, false}}}});
        AddCommand(assembler, 4, {}, {{Item::Indexed, 100, 0, 0, {{1, false}}}, P(30)});
        selector.RegisterCommand(27, 1, 0, false);
        selector.RegisterCommand(28, 1, 0, false);
        selector.RegisterCommand(40, 2, 0, false);
        selector.RegisterCommand(41, 3, 0, false);
        selector.RegisterCommand(29, 4, 0, false);
    }

    // Members are built in the order of their declaration: the assembler needs the store, and the
    // optimizer takes the addresses of the selector and the assembler. Keep this order when adding
    // members.
    TestStore store;
    CCommandAssembler assembler{&store.services, &store.registry, nullptr};
    CCommandSelector selector{&store.services};
    CCommunicationOptimizer optimizer{&selector, &assembler, &store.registry, nullptr};
};

TEST_F(Optimizer, AReadCommandIsNeededOnceUntilTheReset)
{
    // A positive answer has a side effect: it records what the command carries as read. The first
    // question about 27 is answered with true and records 27 and 28, so the question about 28
    // needs no second exchange.
    EXPECT_TRUE(optimizer.IsReadNeeded(27));
    EXPECT_TRUE(optimizer.IsParameterRead(28)) << "every parameter the command carries is recorded";
    EXPECT_FALSE(optimizer.IsReadNeeded(28));
    optimizer.Reset();
    EXPECT_TRUE(optimizer.IsReadNeeded(28));

    EXPECT_TRUE(optimizer.IsReadNeeded(29)) << "an indexed item counts by the parameter it reaches";
    EXPECT_TRUE(optimizer.IsParameterRead(29));
    EXPECT_TRUE(optimizer.IsParameterRead(30));
    EXPECT_FALSE(optimizer.IsReadNeeded(29));
    EXPECT_FALSE(optimizer.IsReadNeeded(99)) << "no read command brings it";
    EXPECT_FALSE(optimizer.IsParameterRead(99));
}

TEST_F(Optimizer, AWrittenParameterMakesItsReadCommandNeededAgain)
{
    EXPECT_EQ(optimizer.GetReadCommandParameters(28), (std::vector<std::int32_t>{27, 28}));
    EXPECT_EQ(optimizer.GetReadCommandParameters(29), (std::vector<std::int32_t>{29, 30}));
    EXPECT_TRUE(optimizer.GetReadCommandParameters(99).empty()) << "no read command";
    EXPECT_TRUE(optimizer.IsReadNeeded(27));
    EXPECT_TRUE(optimizer.IsReadNeeded(29));
    // Forgetting works by command. 28 comes with command 1, so 27 is forgotten with it, while 29
    // and 30 belong to command 4 and stay.
    optimizer.ForgetParameter(28);
    EXPECT_FALSE(optimizer.IsParameterRead(27)) << "the companion of the same command";
    EXPECT_TRUE(optimizer.IsParameterRead(29)) << "another command's parameters stay recorded";
    EXPECT_TRUE(optimizer.IsReadNeeded(27));
    optimizer.ForgetParameter(99);  // nothing to forget
    EXPECT_TRUE(optimizer.IsParameterRead(30));
}

TEST_F(Optimizer, ConstantsOnlyUnresolvedPathsAndMissingCommands)
{
    // Command 2 carries no parameter, so there is nothing missing that a read could bring.
    EXPECT_FALSE(optimizer.IsReadNeeded(40)) << "only constants";
    // The item of command 3 cannot be resolved to a parameter, so it can never be recorded as
    // read. The command therefore stays needed, which the second question confirms.
    EXPECT_TRUE(optimizer.IsReadNeeded(41)) << "a path that leads nowhere";
    EXPECT_TRUE(optimizer.IsReadNeeded(41));
    EXPECT_FALSE(optimizer.IsReadNeeded(99)) << "no read command";
}

TEST_F(Optimizer, MarkingParametersAndCommands)
{
    optimizer.SetPrimitiveParameterRead(100);
    EXPECT_FALSE(optimizer.IsParameterRead(100)) << "a collection is not primitive";
    optimizer.SetPrimitiveParameterRead(27);
    EXPECT_TRUE(optimizer.IsParameterRead(27));
    // Marking 27 alone does not cover command 1: its other parameter 28 is still missing, so the
    // command is needed.
    EXPECT_TRUE(optimizer.IsReadNeeded(28));
    optimizer.Reset();
    // The argument is a parameter id, not a command number. The read command of 27 is command 1,
    // so 28 is marked along with it.
    optimizer.SetCommandRead(27);
    EXPECT_TRUE(optimizer.IsParameterRead(28));
    EXPECT_FALSE(optimizer.IsReadNeeded(28));
}

TEST_F(Optimizer, DecodingAnAnswerMarksItsParametersRead)
{
    // The decoder reports to the optimizer of the communication service it belongs to.
    struct Service : ICommunication {
        void ReadParameter(std::int32_t) override {}
        void WriteParameter(std::int32_t, bool) override {}
        void HandleCommunicationRequest(CCommunicationRequest*) override {}
        ICommunicationOptimizer* GetOptimizer() override { return optimizer; }
        void SetOptimizer(ICommunicationOptimizer*) override {}
        ICommunicationOptimizer* optimizer = nullptr;
    } service;
    service.optimizer = &optimizer;
    // The fixture's assembler has no service and so nobody to report to. This second one shares
    // the store but passes the service on, which is how decoding reaches the optimizer.
    CCommandAssembler decoding(&store.services, &store.registry, &service);
    AddCommand(decoding, 4, {}, {{Item::Indexed, 100, 0, 0, {{1, false}}}, P(30)});
    // The answer holds one byte per item: 01 goes through collection 100 to parameter 29, and 02
    // goes to parameter 30.
    decoding.AnalyseHexStringByteArray(L"0102", {4, 0});
    // Decoding marks the root 100, whereas IsReadNeeded records the parameter that the path
    // reaches.
    EXPECT_TRUE(optimizer.IsParameterRead(100)) << "an indexed item reports its root";
    EXPECT_TRUE(optimizer.IsParameterRead(30));
    EXPECT_EQ(store.Get(29), L"1");
}

}  // namespace
