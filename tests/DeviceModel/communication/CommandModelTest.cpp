// The command model: identifiers, commands with their transactions and response codes, the
// command store and the XML form of an identifier.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "DeviceModel/communication/CommandIdentifierHelper.h"
#include "DeviceModel/communication/CommandStore.h"
#include "DeviceModel/communication/HARTCommand.h"
#include "DeviceModel/communication/HARTTransaction.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"

namespace {

// Exercises the command model from the outside: identifiers with their presets, commands with
// numbered transactions, response codes, the store that files commands by number, and the XML form
// of an identifier. The response code tests cover the two levels a code can be filed at, the
// command and a transaction, and a table shared between commands that must stay untouched when one
// of them adds a code. The store test also checks the ids under which command names reach the
// lookup of the common services. Language texts live in a global object, so the test that sets one
// clears it again before it ends.
TEST(CommandIdentifier, DefaultIsUnsetAndACopyCarriesEveryPreset)
{
    const CCommandIdentifier unset;
    EXPECT_EQ(unset.GetCommandNumber(), -1);
    EXPECT_EQ(unset.GetTransactionNumber(), -1);
    EXPECT_EQ(unset.GetPresetParameterId(), 0);
    EXPECT_TRUE(unset.GetReadPresets().empty());

    CCommandIdentifier identifier(9, 0);
    identifier.SetPreset(125, 3);
    identifier.AddReadPreset(1, 2);
    identifier.AddWritePreset(3, 4);
    CCommandIdentifier copy = identifier;
    // Assigning to itself must not empty the preset lists, as an assignment that clears before it
    // copies would. The expectations below then check the copy and the self-assignment together.
    copy = copy;
    EXPECT_EQ(copy.GetCommandNumber(), 9);
    EXPECT_EQ(copy.GetTransactionNumber(), 0);
    EXPECT_EQ(copy.GetPresetParameterId(), 125);
    EXPECT_EQ(copy.GetPresetValue(), 3);
    EXPECT_EQ(copy.GetReadPresets(), (CCommandIdentifier::Presets{{1, 2}}));
    EXPECT_EQ(copy.GetWritePresets(), (CCommandIdentifier::Presets{{3, 4}}));
}

TEST(HARTCommand, TransactionsAreNumberedAutomaticallyOrReplacedByNumber)
{
    CHARTCommand command(48);
    EXPECT_EQ(command.GetName(), L"48");
    ASSERT_NE(command.GetTransaction(0), nullptr);
    // This constant is a marker: it gives transaction 0 a response item, so the check below can
    // tell the original transaction from an empty replacement.
    command.AddResponseConstant(7, 0);

    // Passing 0 asks for the next free automatic number and does not name transaction 0. That one
    // exists from construction, so the first call gives 1 and the second gives 2.
    EXPECT_EQ(command.AddTransaction(0), 1);
    EXPECT_TRUE(command.HasResponseItems(0)) << "transaction 0 stays in place";
    EXPECT_EQ(command.AddTransaction(0), 2);

    EXPECT_EQ(command.AddTransaction(5), 5);
    // Again a marker, this time on the request side: adding transaction 5 a second time must drop
    // it.
    command.AddRequestConstant(1, 5);
    EXPECT_EQ(command.AddTransaction(5), 5);
    EXPECT_FALSE(command.HasRequestItems(5)) << "the old transaction 5 was replaced by an empty one";
    EXPECT_EQ(command.AddTransaction(0), 3) << "an explicit number leaves the automatic one alone";

    // A lookup of an unknown transaction answers null, while the calls that work on its items
    // throw, so callers who want to probe use GetTransaction.
    EXPECT_EQ(command.GetTransaction(4), nullptr);
    EXPECT_THROW(command.HasRequestItems(4), CBaseException);
    EXPECT_THROW(command.AddRequestParameter(1, 4, 0, -1, 0), CBaseException);
}

TEST(HARTCommand, ResponseCodesAreFoundInTheTransactionOrTheCommand)
{
    CHARTCommand command(1);
    command.AddResponseCode(std::make_unique<CHARTResponseCode>(8, EResponseMiscWarning, L"first"));
    // The same code 8 is filed twice; the later entry replaces the earlier one, as the description
    // found below shows.
    command.AddResponseCode(std::make_unique<CHARTResponseCode>(8, EResponseMiscWarning, L"update_failure"));
    auto* transaction = static_cast<CHARTTransaction*>(command.GetTransaction(0));
    transaction->AddResponseCode(std::make_unique<CHARTResponseCode>(16, EResponseModeError, L"access_restricted"));

    ASSERT_NE(command.FindResponseCode(8), nullptr);
    EXPECT_EQ(command.FindResponseCode(8)->GetDescription(), L"update_failure");
    EXPECT_EQ(transaction->FindResponseCode(16)->GetType(), EResponseModeError);
    EXPECT_EQ(command.FindResponseCode(5), nullptr);
    EXPECT_EQ(transaction->FindResponseCode(5), nullptr);
}

TEST(HARTCommand, SharedResponseCodesChangeOnlyForTheCommandThatAddsOne)
{
    // The table is held by a shared pointer in the test as well, so its content can still be
    // checked after both commands have received it.
    auto shared = std::make_shared<CResponseCodeTable::Codes>();
    (*shared)[8] = std::make_unique<CHARTResponseCode>(8, EResponseMiscWarning, L"update_failure");
    CHARTCommand first(1);
    CHARTCommand second(1);
    first.ShareResponseCodes(shared);
    second.ShareResponseCodes(shared);
    EXPECT_EQ(second.FindResponseCode(8)->GetDescription(), L"update_failure");

    // Adding a code gives the first command a table of its own. Code 16 and the replaced code 8
    // appear there, while the second command still finds the old 8 and no 16, and the shared table
    // keeps its single entry.
    first.AddResponseCode(std::make_unique<CHARTResponseCode>(16, EResponseModeError, L"access_restricted"));
    first.AddResponseCode(std::make_unique<CHARTResponseCode>(8, EResponseMiscError, L"replaced"));
    EXPECT_EQ(first.FindResponseCode(16)->GetType(), EResponseModeError);
    EXPECT_EQ(first.FindResponseCode(8)->GetDescription(), L"replaced");
    EXPECT_EQ(second.FindResponseCode(16), nullptr);
    EXPECT_EQ(second.FindResponseCode(8)->GetDescription(), L"update_failure");
    EXPECT_EQ(shared->size(), 1u);
}

TEST(HARTCommand, AResponseCodesDescriptionTextFollowsTheLanguage)
{
    // The code object is built once, before any text is set, so a changed result can come only
    // from looking up the key again and not from a new object.
    const CHARTResponseCode code(8, EResponseMiscWarning, L"update_failure");
    // The order matters: the null step sets nothing and must come first, while the key has no
    // text. Each later step overwrites the text of the step before.
    const std::pair<const wchar_t*, const wchar_t*> steps[] = {
        {nullptr, L"update_failure"},  // no translation: the key
        {L"Update failure", L"Update failure"},
        {L"Aktualisierungsfehler", L"Aktualisierungsfehler"},
    };
    for (const auto& [translation, expected] : steps) {
        if (translation) GetLanguageSupport()->SetText(L"update_failure", translation);
        EXPECT_EQ(code.GetDescriptionText(), expected);
        // The second call guards against a remembered text that differs from the first answer or
        // survives a language change.
        EXPECT_EQ(code.GetDescriptionText(), expected) << "asked again";
    }
    // The language support is global, so the text is removed for the tests that follow. With it
    // gone the description falls back to its key.
    GetLanguageSupport()->Clear();
    EXPECT_EQ(code.GetDescriptionText(), L"update_failure");
}

TEST(CommandStore, TheFirstCommandOfANumberStaysAndNamesAreRegisteredApartFromParameterIds)
{
    FakeCommonServices services;
    CCommandStore store(&services);
    // This command is created with new and not deleted here, since an accepted command passes to
    // the store. The second one is a local object, so the store must leave a refused command to
    // its caller, or it would be destroyed twice.
    auto* first = new CHARTCommand(0);
    EXPECT_TRUE(store.AddCommand(first, 0));
    CHARTCommand second(0);
    EXPECT_FALSE(store.AddCommand(&second, 0));
    EXPECT_EQ(store.GetCommand(0), first);
    // The name is the command number as text, and its id is the number plus 30000, so that 0 gives
    // 30000. The offset keeps command names away from the ids of parameters.
    EXPECT_EQ(services.lookup.GetIDForName(L"0"), 30000);

    EXPECT_TRUE(store.AddCommand(new CHARTCommand(29998), 29998));
    EXPECT_TRUE(store.AddCommand(new CHARTCommand(29999), 29999));
    EXPECT_EQ(services.lookup.GetIDForName(L"29998"), 59998);
    // Here the offset is not applied. 29998 still becomes 29998 + 30000 = 59998, but 29999 is
    // registered under its own number, so the pair of commands marks the boundary.
    EXPECT_EQ(services.lookup.GetIDForName(L"29999"), 29999);

    store.RemoveCommand(0);
    EXPECT_EQ(store.GetCommand(0), nullptr);
    EXPECT_FALSE(services.lookup.HasName(L"0"));
    // Removing a number that is no longer filed must do nothing.
    store.RemoveCommand(0);
    EXPECT_EQ(store.GetCommand(77), nullptr);
}

TEST(CommandIdentifierHelper, ReadsTheXmlFormAndRefusesWhatItCannotUse)
{
    CCommandIdentifierHelper helper;
    helper.ReadFromXML(L"<CommandIdentifier commandNumber='48' commandTransaction='0'/>");
    EXPECT_EQ(helper.GetCommandNumber(), 48);
    EXPECT_EQ(helper.GetTransactionNumber(), 0);

    struct Case {
        const wchar_t* text;
        const char* why;
    };
    for (const Case& bad : {Case{L"<CommandIdentifier commandNumber='256' commandTransaction='0'/>", "above 255"},
                            Case{L"<CommandIdentifier commandNumber='-1' commandTransaction='0'/>", "negative"},
                            Case{L"<CommandIdentifier commandNumber='4x' commandTransaction='0'/>", "no number"},
                            Case{L"<CommandIdentifier commandTransaction='0'/>", "no command number"},
                            Case{L"<Other commandNumber='1' commandTransaction='0'/>", "no element"},
                            Case{L"<CommandIdentifier", "not XML"}}) {
        // A fresh helper for each text starts at command number -1, so a number left behind by a
        // refused text would show in the last check.
        CCommandIdentifierHelper other;
        bool refused = false;
        try {
            other.ReadFromXML(bad.text);
        } catch (const CBaseException&) {
            // Both handlers count as a refusal, because the test fixes that the text is rejected
            // and not which exception type reports it.
            refused = true;
        } catch (const std::exception&) {
            refused = true;
        }
        EXPECT_TRUE(refused) << bad.why;
        // A refused text must not leave a half-read identifier: for 256 the number has to stay at
        // -1 and not hold the value that was out of range. For the text with -1 this check alone
        // proves nothing, so the refusal is checked as well.
        EXPECT_EQ(other.GetCommandNumber(), -1) << bad.why;
    }
}

}  // namespace
