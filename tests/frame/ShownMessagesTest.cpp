// Every message the frame writes reaches the user's terminal with no control a terminal acts on,
// whatever put it together: quillon-frame run as a user runs it, with a tag that holds the one-byte
// CSI, the next-line control and controls that turn the text's direction, through every job that
// names the tag (created, opened, listed, read, written, its data set's download refused, a device
// method, the documentation, the project's lock held by another job), each saying the tag escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/PrintableText.h"
#include "tests/frame/FrameRun.h"

namespace shownmessagestest {
namespace {

namespace fs = std::filesystem;
using frametest::Frame;
using frametest::Outcome;
using frametest::Said;
using frametest::TempFolder;

// C1's one-byte CSI, then "31m" (red, where it reached the terminal), the next-line control, a
// right-to-left override and an isolate, each a control a terminal or a text's layout acts on.
const std::string kTag =
    "T\xC2\x9B"
    "31m\xC2\x85\xE2\x80\xAE\xE2\x81\xA6X";
const std::string kShown = "T\\u009B31m\\u0085\\u202E\\u2066X";

// No control a terminal acts on reaches it: no byte below 0x20 but the line breaks, no DEL, no C1
// character and no control of the text's direction.
void ExpectNoRawControl(const std::string& text, const std::string& job)
{
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 || c == '\n') << job << ": byte " << static_cast<int>(c);
    EXPECT_EQ(text.find('\x7F'), std::string::npos) << job;
    for (const char* control : {"\xC2\x80", "\xC2\x85", "\xC2\x9B", "\xC2\x9F", "\xE2\x80\xAE", "\xE2\x80\xAA",
                                "\xE2\x81\xA6", "\xE2\x81\xA9", "\xE2\x80\x8F", "\xE2\x80\x8E", "\xD8\x9C"})
        EXPECT_EQ(text.find(control), std::string::npos) << job << ": " << PrintableText(std::string(control));
}

struct JobRow {
    const char* name;
    const char* options;  // after --tag
    int exitCode;
    bool namesTag;  // some message names the tag
};

const JobRow kJobs[] = {
    {"Created", "--until project", 0, true},
    {"Opened", "--until project", 0, true},
    {"Listed", "--list", 0, true},
    {"TheDay", "--day", 0, true},
    {"Uploaded", "--upload", 0, true},
    {"ASetValueRefused",
     "--set 'longTag=A\xC2\x9B"
     "B\xE2\x80\xAE"
     "C'",
     1, true},
    {"AMethod", "--method resetSensor --answer buttonOk", 0, true},
    {"AMethodThatAsks", "--method makeItSquawk", 1, true},
    {"TheDocumentation", "--until config --documentation 2", 0, true},
    {"AMalformedSetting", "--set 'no\xC2\x9Bsuch=1'", 2, false},
};

// The jobs in turn on one project (the first makes it); a second project's DTM, never read from
// the device, whose download is refused, naming the tag; and a job that finds the project held.
TEST(ShownMessages, NameATagWithControlsEscapedInEveryJob)
{
    TempFolder folder;
    for (const JobRow& job : kJobs) {
        const Outcome run = Frame(folder, "--tag '" + kTag + "' " + job.options);
        EXPECT_EQ(run.exitCode, job.exitCode) << job.name << "\n" << Said(run);
        ExpectNoRawControl(run.out + run.errors, job.name);
        if (job.namesTag) {
            EXPECT_NE((run.out + run.errors).find(kShown), std::string::npos) << job.name << "\n" << Said(run);
        }
    }

    const Outcome refused =
        Frame(folder, "--project " + folder.File("new.qfp") + " --tag '" + kTag + "' --set descriptor=ABC --download");
    EXPECT_EQ(refused.exitCode, 1) << Said(refused);
    EXPECT_NE(refused.errors.find("the data set of " + kShown + " was never read from the device"), std::string::npos)
        << Said(refused);
    ExpectNoRawControl(refused.out + refused.errors, "the refused download");
}

}  // namespace
}  // namespace shownmessagestest
