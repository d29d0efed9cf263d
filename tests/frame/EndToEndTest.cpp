// quillon-frame against the real Quillon DTM library and the simulated device, as the main job
// runs it: the DTM created through the class registry, taken through its lifecycle, saved into the
// project and loaded back from it.
#include <gtest/gtest.h>

#include <string>

#include "frame/Project.h"
#include "platform/com/Bstr.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::ExpectInOrder;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

TEST(EndToEnd, TheMainJobTakesTheRealDtmThroughItsLifeAndItsProject)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    for (const char* step : {"registered the DTM library", "the class registry finds Quillon.DTMCore in /",
                             "created a Quillon.DTMCore DTM", "device type: Quillon 3 by Dorwick",
                             "OnPreparedToReleaseCommunication", "OnPreparedToRelease", "project saved",
                             "DTM reloaded from the project", "done"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(run.out.find("error from"), std::string::npos) << "the device model is built with its content\n"
                                                              << run.out;
    const frame::Project project = frame::Project::LoadFrom(Utf8ToWide(folder.File("quillon.qfp")));
    const frame::ProjectEntry* entry = project.Find(L"QUILLON-1");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->stream.empty());
}

TEST(EndToEnd, TheDtmReachesTheSimulatedDeviceOverTheHartChannel)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "--online");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    for (const char* step : {"QUILLON-1 is online", "QUILLON-1 is offline", "OnPreparedToReleaseCommunication", "done"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    // Connect, the identity command and disconnect, each once.
    EXPECT_NE(run.out.find("HART channel: 3 requests, 1 transactions, 0 communication errors"), std::string::npos)
        << run.out;
}

// The project's stream of the DTM as text: the participants' texts are stored as UTF-16, whose
// ASCII characters remain when the zero bytes go.
std::string StoredText(const TempFolder& folder)
{
    const frame::Project project = frame::Project::LoadFrom(Utf8ToWide(folder.File("quillon.qfp")));
    const frame::ProjectEntry* entry = project.Find(L"QUILLON-1");
    std::string text;
    if (entry)
        for (const std::uint8_t byte : entry->stream)
            if (byte != 0) text.push_back(static_cast<char>(byte));
    return text;
}

TEST(EndToEnd, TheDataSetIsUploadedStoredAndDownloadedAfterACancelOfEach)
{
    TempFolder folder;
    // The wire time gives each exchange its time on the loop, so that the cancel meets the run.
    const Outcome run = Frame(folder, "--upload --download --cancel-transfers --wire-time");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    for (const char* step : {"upload cancelled", "OnUploadFinished upload-QUILLON-1 succeeded",
                             "upload from the device finished", "download cancelled",
                             "OnDownloadFinished download-QUILLON-1 succeeded", "download to the device finished",
                             "DTM reloaded from the project and saved again unchanged", "done"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(run.out.find("cancelled-upload-QUILLON-1"), std::string::npos) << "a cancelled run finishes nothing";
    EXPECT_NE(run.out.find("Upload from the device"), std::string::npos) << "progress is shown\n" << run.out;
    // A cancelled upload reports 100 as it gives up; the bar of a cancelled transfer stays where
    // the cancel met it.
    EXPECT_EQ(run.out.rfind("100% Upload from the device", run.out.find("upload cancelled")), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.rfind("100% Download to the device", run.out.find("download cancelled")), std::string::npos)
        << run.out;
    // The device's tag "QUILLON1" (packed ASCII), read by the upload, is in both stored data sets.
    const std::string stored = StoredText(folder);
    const std::size_t offline = stored.find("<OfflineData>");
    ASSERT_NE(offline, std::string::npos) << stored;
    EXPECT_EQ(stored.find("45524C30F3B1"), stored.find("<OnlineData>") + 14);
    EXPECT_EQ(stored.find("45524C30F3B1", offline), offline + 15);
}

TEST(EndToEnd, ADeviceOfAnotherTypeGetsTheStopMessageAndNoUpload)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "--upload --device-type 1234");
    EXPECT_EQ(run.exitCode, 1) << run.errors << run.out;
    for (const char* step : {"dialog from QUILLON-1: Device identity", "The connected device is of another type"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(run.out.find("Upload from the device"), std::string::npos) << "no upload ran\n" << run.out;
    // The check failed when the frame went online: the job ends there, with the DTM's words, and
    // asks for no upload.
    EXPECT_NE(run.errors.find("waiting for the DTM to go online: the DTM did not confirm its device: The connected "
                              "device is of another type"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.out.find("OnUploadFinished"), std::string::npos) << run.out;
}

TEST(EndToEnd, TheDocumentationOfAFunctionMatchesTheFrameSchemas)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "--documentation 2");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    EXPECT_NE(run.out.find("documentation of function 2 (Offline UI):"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("valid"), std::string::npos) << run.out;
}

TEST(EndToEnd, AUsersDayChangesTheTagAndKeepsTheDataSetThroughTheProject)
{
    TempFolder folder;
    // Of two changes of the tag the last one holds.
    const Outcome run = Frame(folder, "--day --set tag=TI-100 --set tag=TI-101");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    ExpectInOrder(run, {"QUILLON-1 is online",
                        "OnUploadFinished upload-QUILLON-1 succeeded",
                        "identity check passed",
                        "parameters of QUILLON-1 (the DTM's parameter document):",
                        "DtmDevice fdt:tag=\"QUILLON1\"",
                        "changed tag to TI-101",
                        "DtmDevice fdt:tag=\"TI-101\"",
                        "OnDownloadFinished download-QUILLON-1 succeeded",
                        "the device after the day's transfers:",
                        "documentation of function",
                        "the reloaded DTM's parameter document is the one saved (tag TI-101)",
                        "the reloaded DTM's offline views show the ",
                        "project saved",
                        "done"});
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "a file gets progress as lines";
}

TEST(EndToEnd, ADayWritesDeviceParametersSetThroughTheDtmsOfflineControl)
{
    TempFolder folder;
    // Of two values of one parameter the last one holds; the DTM's tag goes its own way.
    const Outcome run =
        Frame(folder, "--day --set descriptor=ROOM-4 --set message=CHECKED-BY-FRAME --set descriptor=ROOM-9 "
                      "--set tag=TI-7");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    ExpectInOrder(run, {"changed tag to TI-7",
                        "set descriptor to ROOM-9 in the offline data set",
                        "set message to CHECKED-BY-FRAME in the offline data set",
                        "parameters of QUILLON-1 in the offline views (the DTM's view data):",
                        "  descriptor = ROOM-9",
                        "OnDownloadFinished download-QUILLON-1 succeeded",
                        "descriptor went to the device with the download",
                        "descriptor: the device holds ROOM-9, the DTM shows ROOM-9",
                        "message: the device holds CHECKED-BY-FRAME, the DTM shows CHECKED-BY-FRAME",
                        "project saved",
                        "done"});
}

TEST(EndToEnd, AValueTheDtmRefusesStopsTheDayBeforeTheDownload)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "--day --set descriptor=" + std::string(40, 'X'));
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.errors.find("the DTM refuses descriptor="), std::string::npos) << run.errors << run.out;
    EXPECT_EQ(run.out.find("OnDownloadFinished"), std::string::npos) << run.out;
}

TEST(EndToEnd, AMethodRunsAsTheDtmsOnlineControlAndClearsTheConfigurationChangedFlag)
{
    TempFolder folder;
    // The day's download changes the device's configuration; the method clears the flag.
    const Outcome run = Frame(folder, "--day --set descriptor=ROOM-5 --method clear_config_chg_flag");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.out;
    ExpectInOrder(run, {"OnDownloadFinished download-QUILLON-1 succeeded",
                        "method clear_config_chg_flag (2 pages):", "  page 2:", "    answered OK",
                        "method clear_config_chg_flag completed; the device's configuration-changed flag was set, is clear",
                        "done"});
}

TEST(EndToEnd, AMethodTheDtmDoesNotHaveFailsTheJob)
{
    TempFolder folder;
    const Outcome run = Frame(folder, "--method no_such_method");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.errors.find("method no_such_method"), std::string::npos) << run.errors << run.out;
}

TEST(EndToEnd, EachStageEndsWithTheDtmReleased)
{
    for (const std::string stage : {"class", "create", "environment", "device-type", "config", "communication"}) {
        TempFolder folder;
        // In these states a DTM may not be released, so the frame lets go of it; the DTM keeps itself
        // until it is released, which a leak checker reports at the program's end.
        const bool letGo = stage == "create" || stage == "device-type";
        const Outcome run = Frame(folder, "--until " + stage,
                                  letGo ? "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " : "");
        EXPECT_EQ(run.exitCode, 0) << stage << "\n" << run.errors << run.out;
        EXPECT_NE(run.out.find("done"), std::string::npos) << stage << "\n" << run.out;
    }
}

}  // namespace
