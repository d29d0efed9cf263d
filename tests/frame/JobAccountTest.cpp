// The job's account from its record: each change where it stands, the project's part, and a job
// with nothing to account for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/JobAccount.h"

namespace {
using frame::ChangeFate;
using frame::JobAccount;

// Joins the account's lines, each closed by a line break, so that one comparison checks the
// wording, the order and that no further line was added.
std::string Text(const JobAccount& account)
{
    std::string text;
    for (const std::string& line : account.Lines()) text += line + "\n";
    return text;
}

TEST(JobAccount, AJobThatAskedAndChangedNothingHasNoAccount)
{
    JobAccount account("/p/q.qfp");
    // An unsaved project alone gives no line here: nothing was asked or changed that could be
    // lost.
    account.Project(JobAccount::ProjectState::Unsaved);
    EXPECT_TRUE(account.Lines().empty());
    EXPECT_FALSE(account.DeviceChanged());
}

// A failed job that wrote some values: what the device holds, what it refused, and what the
// unsaved project loses.
TEST(JobAccount, EachChangeIsSaidWhereItStands)
{
    JobAccount account("/p/q.qfp");
    // Seven names are asked but only six get a change below. "date" is left without one, so it
    // alone is accounted for as not set, with the text it was asked with; for the others the value
    // given to Change replaces "given".
    for (const char* name : {"gasTable", "descriptor", "snsrUpperTrimPoint", "longTag", "message", "tag", "date"})
        account.Ask(name, "given");
    account.Change("gasTable", ChangeFate::Held, "2");
    account.Change("descriptor", ChangeFate::Waiting, "ROOM");
    // The fourth argument is the reason, which ends the line after the colon.
    account.Change("snsrUpperTrimPoint", ChangeFate::Refused, "5.00", "the DTM could not write it");
    account.Change("longTag", ChangeFate::TakenUnread, "HALL", "the read back was refused");
    account.Change("message", ChangeFate::Unanswered, "HI", "no report within the time-out");
    // A waiting value and the DTM's own tag never count as held by the device; both appear only in
    // the project's part, each with its note in brackets.
    account.Change("tag", ChangeFate::OwnTag, "TI-1");
    EXPECT_TRUE(account.DeviceChanged());
    account.Project(JobAccount::ProjectState::Unsaved);
    EXPECT_EQ(Text(account),
              "the device now holds from this job's single writes: gasTable = 2\n"
              "the device does not hold snsrUpperTrimPoint = 5.00: the DTM could not write it\n"
              "the device took the write of longTag = HALL: the read back was refused\n"
              "the device may hold message = HI: no report within the time-out\n"
              "not set: date = given (the job ended before it set them)\n"
              "the project /p/q.qfp was not saved and keeps what it held before\n"
              "gone with the job, which the project does not keep: descriptor = ROOM (waits for a download), tag = "
              "TI-1 (the DTM's own tag)\n");
}

// A download carries the user's waiting values; a saved project keeps them and the DTM's tag.
TEST(JobAccount, ADownloadCarriesTheWaitingValuesAndTheProjectKeepsThem)
{
    JobAccount account("/p/q.qfp");
    account.Ask("descriptor", "ROOM");
    account.Ask("tag", "TI-1");
    account.Change("descriptor", ChangeFate::Waiting, "ROOM");
    account.Change("tag", ChangeFate::OwnTag, "TI-1");
    // The later fate replaces Waiting for the same name: the expected text keeps descriptor = ROOM
    // without "(waits for a download)".
    account.Change("descriptor", ChangeFate::Carried, "ROOM");
    // The downloaded texts are joined in the order given. The device's tag = QUILLON1 and the
    // project's tag = TI-1 stay separate entries.
    account.Downloaded({"tag = QUILLON1", "descriptor = ROOM"}, true);
    account.Project(JobAccount::ProjectState::Saved);
    EXPECT_EQ(Text(account),
              "the device now holds this job's download: tag = QUILLON1, descriptor = ROOM\n"
              "the project /p/q.qfp keeps descriptor = ROOM, tag = TI-1 (the DTM's own tag)\n");
}

TEST(JobAccount, AJobStoppedFromOutsideSaysItsProjectUnsaved)
{
    JobAccount account("/p/q.qfp");
    account.Ask("gasTable", "2");
    account.Change("gasTable", ChangeFate::Held, "2");
    // No Project call is made here, yet the project's line says it was not saved. Nothing is
    // listed as gone, since gasTable is already in the device.
    account.Stopped();
    EXPECT_EQ(Text(account),
              "the device now holds from this job's single writes: gasTable = 2\n"
              "the project /p/q.qfp was not saved and keeps what it held before\n");
}

}  // namespace
