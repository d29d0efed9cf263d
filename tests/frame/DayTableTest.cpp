// quillon-frame's tables against the real Quillon DTM and the simulated device: what a user meets
// over a project's days (the DTM opened from its stored data, a stream the DTM refuses, the lock,
// the documents, the lists, the progress), and the --set changes over kinds of parameter. Each row
// shows what the device holds and what the saved project keeps afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frame/Project.h"
#include "platform/com/Bstr.h"
#include "platform/win32/FileLock.h"
#include "tests/frame/FrameRun.h"
#include "tests/frame/TempFolder.h"

namespace {
using frametest::FileText;
using frametest::Frame;
using frametest::Outcome;
using frametest::TempFolder;

// Counts overlapping hits, because the search resumes one character after the last hit: "aa" is
// found twice in "aaa". An empty part is found at each position and once at the end, so the result
// is the text's length plus one; the callers here always pass a real text.
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The project's stored stream of the DTM changed in place; the project itself stays well formed.
void ChangeStoredStream(const TempFolder& folder, const std::function<void(frame::ByteVector&)>& change)
{
    // The project file must already exist and hold an entry for QUILLON-1, since the result of
    // Find is dereferenced unchecked. Rows that use this helper therefore name a first job, even
    // an empty one.
    frame::Project project = frame::Project::LoadFrom(folder.WideFile("quillon.qfp"));
    // A copy, not a reference into the project: nothing changes in the project until Put hands the
    // copy back, and nothing on disk until SaveTo.
    frame::ProjectEntry entry = *project.Find(L"QUILLON-1");
    // The callback may change the length as well as the bytes; the truncating row cuts a stream of
    // 101 bytes to its first 50.
    change(entry.stream);
    project.Put(entry);
    project.SaveTo(folder.WideFile("quillon.qfp"));
}

// One scenario over one or two runs of the frame in a folder of its own. The members are filled by
// position in the table below, so their order here is part of every row. The texts are searched as
// substrings.
struct ProjectRow {
    const char* name;
    // Null and "" differ: null runs nothing beforehand, while "" runs the frame once with no
    // options, which is how the damaged-stream rows get a stored project to damage.
    const char* firstJob;  // none: the project is new
    // Runs after the first job and before the project's text is remembered, so an edit made here
    // counts as the state the job must keep. Null when nothing is to be prepared.
    std::function<void(const TempFolder&)> between;
    std::string job;
    int exitCode;
    std::vector<const char*> shown;   // in the output
    // Guards against a job that shows the right lines and still goes further than it should, such
    // as a refused download that nevertheless reports itself finished.
    std::vector<const char*> absent;  // nowhere in the output
    // Null leaves the error output unchecked; it does not demand that the output be empty.
    const char* error;                // in the error output
    // What the project file holds afterwards, and anything else left on disk.
    std::function<void(const TempFolder&, const std::string& projectBefore)> after;
    // Last, and with a default, so that rows which need no variables can simply end before it.
    const char* environment = "";  // variables for the job, as "NAME=value "
};

// Compares the whole file text, so a project saved again with any difference fails, even if its
// entries mean the same. Fits only rows whose project exists before the job.
void Kept(const TempFolder& folder, const std::string& before)
{
    EXPECT_EQ(FileText(folder.File("quillon.qfp")), before) << "the project is left as it was";
}

// The project's record of the DTM's known values replaced, as an edit by hand would.
void ChangeStoredRecord(const TempFolder& folder, const frame::KnownValues& record)
{
    frame::Project project = frame::Project::LoadFrom(folder.WideFile("quillon.qfp"));
    frame::ProjectEntry entry = *project.Find(L"QUILLON-1");
    // Only the record changes; the stream keeps the values the first job read from the device.
    // Record and stream then disagree, which is the state the first row of the table asks about.
    entry.knownValues = record;
    // The record is the very thing changed here, so Put is told explicitly that it is given;
    // ChangeStoredStream leaves the record alone and uses the default.
    project.Put(entry, frame::Project::Record::Given);
    project.SaveTo(folder.WideFile("quillon.qfp"));
}

// Non-ASCII output is written as UTF-8 bytes. The literal is split after "\xC3\x9C" because a hex
// escape takes every hex digit that follows: joined to "ber", it would swallow the b and the e.
// "Ger\xC3\xA4t" needs no split, as t is no hex digit. A new row needs a name of its own, made of
// letters, digits and underscores, since it becomes part of the test's name.
const ProjectRow kProjectRows[] = {
    // The DTM read its data set from the device, but the record says otherwise: the question names
    // the values it does not know without calling them the DTM's initial ones.
    {"AHandEditedRecordIsNotTakenForInitialValues",
     "--upload",
     [](const TempFolder& f) { ChangeStoredRecord(f, frame::KnownValues::These({})); },
     "--download",
     1,
     {"the project's record of QUILLON-1 does not show every value read from the device or given with --set; the "
      "download would write values the record does not show read from the device:",
      "  descriptor = GAS DETECTOR (Descriptor)", "-> Cancel"},
     {"initial values", "download to the device finished"},
     "the download was not made and the device keeps its values",
     Kept},
    {"ASecondRunOpensTheStoredDtmAndKeepsItsTag",
     "--day --set tag=TI-5",
     nullptr,
     "--day",
     0,
     {"project: ", "(1 DTM: QUILLON-1)", "opened the project's DTM QUILLON-1 (Quillon.DTMCore",
      "DtmDevice fdt:tag=\"TI-5\"", "the reloaded DTM's parameter document is the one saved (tag TI-5)"},
     {"created a"},
     nullptr,
     [](const TempFolder& f, const std::string&) {
         const frame::Project project = frame::Project::LoadFrom(f.WideFile("quillon.qfp"));
         // Exactly one entry: the second day reused the stored DTM and did not add another beside
         // it.
         ASSERT_EQ(project.Entries().size(), 1u);
     }},
    {"ATruncatedStoredStreamIsRefusedAndKept",
     "",
     [](const TempFolder& f) { ChangeStoredStream(f, [](frame::ByteVector& s) { s.resize(s.size() / 2); }); },
     "--online",
     1,
     {"opened the project's DTM QUILLON-1"},
     {"created a", "project saved"},
     "IPersistStreamInit::Load",
     Kept},
    {"AStoredStreamWithFlippedBytesIsRefusedAndKept",
     "",
     [](const TempFolder& f) {
         // Inverts 16 bytes from the middle on and keeps the length, so the stream is damaged
         // without being short; in 100 bytes these are the bytes 50 to 65. The stream must have at
         // least 31 bytes for the range to fit.
         ChangeStoredStream(f, [](frame::ByteVector& s) {
             for (std::size_t i = s.size() / 2; i < s.size() / 2 + 16; ++i) s[i] ^= 0xFF;
         });
     },
     "--online",
     1,
     {"opened the project's DTM QUILLON-1"},
     {"created a", "project saved"},
     "quillon-frame: IPersistStreamInit::Load: the DTM QUILLON-1 refuses its stored data (",
     Kept},
    {"AJobWaitingForTheProjectSaysForWhom",
     nullptr,
     [](const TempFolder& f) {
         // Held by the test for as long as the process lives; each row has a folder of its own.
         static FileLock held;
         // With a wait of 0 ms the lock must be free at once, as it is in a fresh folder. The
         // holder text given here is what the job has to repeat in both its waiting and its
         // giving-up message, so the three texts change together, as do the 200 ms in the option
         // and the messages.
         ASSERT_EQ(held.Acquire(f.File("quillon.qfp.lock"), "quillon-frame process 99 (tag HOLDER)",
                                std::chrono::milliseconds(0)),
                   FileLock::Result::Taken);
     },
     "--online --project-wait 200",
     1,
     {"the project is in use by quillon-frame process 99 (tag HOLDER); waiting up to 200 ms"},
     {"created a"},
     "is in use by quillon-frame process 99 (tag HOLDER); gave up after waiting 200 ms",
     nullptr},
    // The new DTM looks for its device at address 0; the device is elsewhere.
    {"ADtmThatFindsNoDeviceFailsTheJob",
     nullptr,
     nullptr,
     "--online --address 5",
     1,
     {"Cannot connect to the device."},
     {"done"},
     "quillon-frame: waiting for the DTM to go online: QUILLON-1 did not go online: it found no device it serves "
     "on the HART channel (the DTM looks at short address 0 (its parameter document's SlaveAddress), the "
     "simulated device is at 5)",
     nullptr},
    {"TheLockFileGoesWithTheJob",
     nullptr,
     nullptr,
     "--online",
     0,
     {"done"},
     {},
     nullptr,
     [](const TempFolder& f, const std::string&) {
         EXPECT_FALSE(std::filesystem::exists(f.File("quillon.qfp.lock")));
         // Shows that the job really ran through and saved; without this the missing lock file
         // would also fit a job that never started on the project.
         EXPECT_TRUE(std::filesystem::exists(f.File("quillon.qfp")));
     }},
    {"AnOnlineDocumentGoesToItsFileOnceConnected",
     nullptr,
     nullptr,
     "--documentation 3 --output online.xml",
     0,
     {"QUILLON-1 is online", "documentation of function 3 (Online UI):", "written to online.xml"},
     {"Cannot connect", "dialog from"},
     nullptr,
     [](const TempFolder& f, const std::string&) {
         // Read back from the file, since the output only says where the document went.
         const std::string document = FileText(f.File("online.xml"));
         // rfind with position 0 tries the start of the text alone, so this asks whether the
         // document begins with the XML declaration. A hit further in gives npos and fails.
         EXPECT_EQ(document.rfind("<?xml", 0), 0u) << document.substr(0, 200);
         EXPECT_NE(document.find("title=\"Online UI\""), std::string::npos);
     }},
    {"TheListNamesParametersTheirStateAndTheMethods",
     nullptr,
     nullptr,
     "--list",
     0,
     {"descriptor (Descriptor) = ", "; --set: goes to the device with the download", "snsrValue (Gas reading) = ",
      "; read-only: the device reports it", "snsrUnits (Unit) = 57 (%) (the device: 161 (%LEL))",
      "alm1Setpoint (Alarm 1 set point) = 0.00 % (the device: 20.00 %LEL); --set refuses it: only the device method "
      "SetpointEdit writes it",
      "device methods of QUILLON-1 (--method NAME):", "  SetpointEdit", "  clear_config_chg_flag",
      "the listing leaves the project as it was: not saved"},
     {"can be set", "project saved"},
     nullptr,
     [](const TempFolder& f, const std::string&) {
         // No first job ran in this row, so a project file found here could only come from the
         // listing itself.
         EXPECT_FALSE(std::filesystem::exists(f.File("quillon.qfp"))) << "a listing makes no project";
     }},
    {"AnUnknownMethodIsRefusedAtOnce",
     nullptr,
     nullptr,
     "--method no_such_method",
     1,
     {},
     {"OnlineStateChanged"},
     "offers no method no_such_method (--list lists the methods it offers)",
     nullptr},
    {"ProgressRunsOnceFrom0To100", nullptr, nullptr, "--upload --download", 0, {}, {"never read"}, nullptr, nullptr},
    // A data set never read from the device holds the DTM's initial values ("????????" for the
    // texts): written over the device's own only when the user says so.
    {"ANeverReadDataSetIsNotDownloadedByDefault",
     nullptr,
     nullptr,
     "--download",
     1,
     {"the data set of QUILLON-1 was never read from the device; the download would write the DTM's initial values:",
      "  tag = ???????? (Tag)", "dialog from QUILLON-1: Download to the device", "Write them to the device?",
      "-> Cancel"},
     {"% Download to the device", "download to the device finished"},
     "the download was not made and the device keeps its values",
     nullptr},
    {"ANeverReadDataSetIsDownloadedWhenAnsweredOk",
     nullptr,
     nullptr,
     "--download --answer buttonOk",
     0,
     {"was never read from the device", "-> Ok", "download to the device finished", "done"},
     {"left unused"},
     nullptr,
     nullptr},
    {"ANeverReadDataSetIsDownloadedWhenAnsweredYes",
     nullptr,
     nullptr,
     "--download --answer buttonYes",
     0,
     {"was never read from the device", "-> Ok", "download to the device finished", "done"},
     {"not a button of this dialog", "left unused"},
     nullptr,
     nullptr},
    {"AStoredDataSetNeverReadIsAskedForToo",
     "--online",
     nullptr,
     "--download",
     1,
     {"opened the project's DTM QUILLON-1", "was never read from the device", "-> Cancel"},
     {"download to the device finished"},
     "the download was not made",
     Kept},
    {"ADataSetReadInAnEarlierJobIsDownloadedWithoutAQuestion",
     "--upload",
     nullptr,
     "--download",
     0,
     {"opened the project's DTM QUILLON-1", "download to the device finished"},
     {"never read", "dialog from"},
     nullptr,
     nullptr},
    // The simulated device starts from its own values in every job: a second day reads them again.
    {"TheSimulatedDeviceKeepsNothingBetweenJobs",
     "--day --set descriptor=PLANTA",
     nullptr,
     "--day",
     0,
     {"keeps nothing between jobs", "opened the project's DTM QUILLON-1", "descriptor = GAS DETECTOR (Descriptor)",
      "the upload replaced values of the offline data set that the device did not hold: descriptor = PLANTA (the "
      "device holds GAS DETECTOR)"},
     {"descriptor = PLANTA (Descriptor)", "descriptor: the device holds PLANTA"},
     nullptr,
     nullptr},
    // The language reaches the DTM: its function list, progress and view labels in German.
    {"TheDayInGerman",
     nullptr,
     nullptr,
     "--day --language de",
     0,
     {"language: de (1031)",
      "\xC3\x9C"
      "ber den Quillon-DTM [10]",
      "Laden aus dem Ger\xC3\xA4t", "descriptor = GAS DETECTOR (Beschreibung)", "done"},
     {"About the Quillon DTM", "(Descriptor)", "Upload from the device"},
     nullptr,
     nullptr},
    {"TheLanguageOfAGermanLocale",
     nullptr,
     nullptr,
     "--online",
     0,
     {"language: de (1031)",
      "\xC3\x9C"
      "ber den Quillon-DTM [10]"},
     {"About the Quillon DTM"},
     nullptr,
     nullptr,
     "LANG=de_DE.UTF-8 "},
    {"TheOptionOverTheLocale",
     nullptr,
     nullptr,
     "--online --language en",
     0,
     {"language: en (1033)", "About the Quillon DTM [10]"},
     {"Quillon-DTM"},
     nullptr,
     nullptr,
     "LANG=de_DE.UTF-8 "},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProjectRow. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ProjectRow& row, std::ostream* out) { *out << row.name; }

class ProjectDays : public ::testing::TestWithParam<ProjectRow> {};

// Plays one row in a fixed order: first job, change between, remember the project, the job itself,
// then the checks. The folder is new for each row, so no row sees another's project or lock file.
TEST_P(ProjectDays, OpenKeepOrRefuseWhatTheProjectHolds)
{
    const ProjectRow& row = GetParam();
    TempFolder folder;
    if (row.firstJob) {
        const Outcome first = Frame(folder, row.firstJob);
        // Fatal, because the rest of the row would judge a project that was never properly made.
        ASSERT_EQ(first.exitCode, 0) << first.errors << first.out;
    }
    if (row.between) row.between(folder);
    // Taken after the change between the jobs: a row that damages the stream expects the damaged
    // project back unchanged, not the sound one from before.
    const std::string before = FileText(folder.File("quillon.qfp"));
    const Outcome run = Frame(folder, row.job, row.environment);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.errors << run.out;
    // Each part is looked for on its own from the start of the output, so the order in the row
    // says nothing about the order in which the lines appear.
    for (const char* part : row.shown) EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    for (const char* part : row.absent) EXPECT_EQ(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    if (row.error) {
        EXPECT_NE(run.errors.find(row.error), std::string::npos) << row.error << "\n" << run.errors;
    }
    // This row needs counts, which the shown and absent lists cannot express: a progress that
    // starts or finishes twice would still contain every expected text.
    if (std::string(row.name) == "ProgressRunsOnceFrom0To100") {
        for (const char* transfer : {"Upload from the device", "Download to the device"}) {
            // The two leading spaces matter: the percentage is padded to three places, and a bare
            // "0% " would also match inside "10% " and "100% ".
            EXPECT_EQ(Occurrences(run.out, "  0% " + std::string(transfer)), 1u) << run.out;
            EXPECT_EQ(Occurrences(run.out, "100% " + std::string(transfer)), 1u) << run.out;
        }
        // Compares over all progress in the run, not just the two transfers: as many ends as
        // arrivals at 100, so two transfers alone would give two of each.
        EXPECT_EQ(Occurrences(run.out, "progress of QUILLON-1 ended"), Occurrences(run.out, "100% ")) << run.out;
    }
    // Reached even when the checks above failed, since EXPECT does not end the test; the state on
    // disk is then reported along with the output.
    if (row.after) row.after(folder, before);
}

// The row's name replaces the running index in the test's name, as in
// Frame/ProjectDays.OpenKeepOrRefuseWhatTheProjectHolds/TheDayInGerman, so a single row can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Frame, ProjectDays, ::testing::ValuesIn(kProjectRows),
                         [](const ::testing::TestParamInfo<ProjectRow>& row) { return std::string(row.param.name); });

const frametest::SetRow kSetRows[] = {
    {"DownloadedTextOfTheDownload",
     "descriptor=ROOM-4",
     0,
     {"set descriptor to ROOM-4 in the offline data set", "descriptor went to the device with the download",
      "descriptor: the device holds ROOM-4, the DTM shows ROOM-4"},
     nullptr,
     "descriptor (Descriptor) = ROOM-4 (the device: GAS DETECTOR); --set: goes to the device with the download"},
    {"DownloadedDate",
     "date=2025-06-30",
     0,
     {"date went to the device with the download", "date: the device holds 2025-06-30, the DTM shows 2025-06-30"},
     nullptr,
     "date (Date) = 2025-06-30 (the device: 2024-03-01); --set: goes to the device with the download"},
    {"UpperCasedByTheDtm",
     "descriptor=lowercase",
     0,
     {"set descriptor to LOWERCASE in the offline data set (given as lowercase)",
      "descriptor: the device holds LOWERCASE, the DTM shows LOWERCASE"},
     nullptr,
     "descriptor (Descriptor) = LOWERCASE (the device: GAS DETECTOR); --set: goes to the device with the download"},
    {"WrittenOnlineByItsOwnCommand",
     "avgInterval=5",
     0,
     {"avgInterval written to the device on its own (the online control's single write)",
      "avgInterval: the device holds 5 h, the DTM shows 5 h"},
     nullptr,
     "avgInterval (Averaging interval) = 5 h (the device: 8 h); --set: written to the device by the online control's "
     "single write; "
     "the device method selectAvgInterval writes it too"},
    {"WrittenOnlineLongText",
     "longTag=MY-LONG-TAG",
     0,
     {"longTag written to the device on its own", "longTag: the device holds MY-LONG-TAG, the DTM shows MY-LONG-TAG"},
     nullptr,
     "longTag (Long tag) = MY-LONG-TAG (the device: QUILLON GAS DETECTOR); --set: written to the device by the online "
     "control's single write"},
    // A Latin-1 text comes back as it was given; a fill byte the field would drop is refused as a
    // character above Latin-1 is, before anything is set.
    {"ALatin1TextComesBackUnchanged",
     "longTag=S\u00FCd-\u00C4",
     0,
     {"longTag written to the device on its own",
      "longTag: the device holds S\u00FCd-\u00C4, the DTM shows S\u00FCd-\u00C4"},
     nullptr,
     "longTag (Long tag) = S\u00FCd-\u00C4 (the device: QUILLON GAS DETECTOR); --set: written to the device by the "
     "online control's single write"},
    {"AFillCharacterIsRefused",
     "longTag=A\u00FF",
     1,
     {},
     "the DTM refuses longTag=A\u00FF: The text contains characters that cannot be stored.",
     nullptr},
    {"WholeNumberWrittenOnline",
     "final_assembly_number=3832860",
     0,
     {"final_assembly_number written to the device on its own",
      "final_assembly_number: the device holds 3832860, the DTM shows 3832860"},
     nullptr,
     "final_assembly_number (Final assembly number) = 3832860 (the device: 120034); --set: written to the device by "
     "the online control's "
     "single write"},
    {"ReadOnlyMeasuredValue",
     "snsrValue=3",
     1,
     {},
     "--set refused, nothing changed: snsrValue is read-only: the device reports it",
     nullptr},
    {"AnIdentityTheViewsDoNotShow",
     "snsrSerialNumber=12",
     1,
     {},
     "no view of the DTM shows a parameter snsrSerialNumber",
     nullptr},
    {"OutOfRange",
     "avgInterval=99",
     1,
     {},
     "the DTM refuses avgInterval=99: The value is out of range (1 to 24)",
     nullptr},
};

class SetKinds : public ::testing::TestWithParam<frametest::SetRow> {};

// All checking is done by the shared CheckSetRow; what belongs to one kind of parameter stays in
// the row, so a new kind needs a row and no code here.
TEST_P(SetKinds, ReachTheDeviceOrAreRefusedWithTheDtmsReason) { frametest::CheckSetRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Frame, SetKinds, ::testing::ValuesIn(kSetRows),
                         [](const ::testing::TestParamInfo<frametest::SetRow>& row) { return std::string(row.param.name); });

// A copy of the DTM's installation (its libraries and data folders) with one file broken, or
// the frame's schema folder with one schema broken.
struct InstallationRow {
    const char* name;
    // A relative path with its subfolder, joined to whichever copied folder the schema flag
    // selects.
    const char* file;      // below the installation ("NLS/Language.xml") or the schema folder
    const char* contents;  // none: the file is removed
    bool schema;
    // Must appear exactly once in the error output, so it has to be specific enough not to match a
    // second line.
    const char* said;  // in the error output: the file and the cause
};

// A missing and a damaged language file are expected to give the same message, while a missing
// DTMInfo.xml is named as not existing. The settings row checks only the part before the cause.
const InstallationRow kInstallationRows[] = {
    {"NoLanguageFile", "NLS/Language.xml", nullptr, false, "NLS/Language.xml cannot be read: Invalid XML format"},
    {"DamagedLanguageFile", "NLS/Language.xml", "<Language><Text", false,
     "NLS/Language.xml cannot be read: Invalid XML format"},
    {"NoSettingsFile", "XML/DTMSettings.xml", nullptr, false, "XML/DTMSettings.xml cannot be read"},
    {"NoInformationFile", "XML/DTMInfo.xml", nullptr, false, "XML/DTMInfo.xml cannot be read: the file does not exist"},
    {"DamagedSchema", "FDTDataTypesSchema.xml", "<Schema broken", true,
     "FDTDataTypesSchema.xml: the schema is no well-formed XML"},
};

void PrintTo(const InstallationRow& row, std::ostream* out) { *out << row.name; }

class BrokenInstallations : public ::testing::TestWithParam<InstallationRow> {};

// Builds a complete private copy, breaks one file in it and runs a day against it. The built
// libraries, data and schemas stay untouched, so the other tests can go on using them.
TEST_P(BrokenInstallations, AreSaidWithTheFileAndTheCause)
{
    namespace fs = std::filesystem;
    const InstallationRow& row = GetParam();
    TempFolder folder;
    const fs::path built = fs::path(QUILLON_LIBRARY_PATH).parent_path();
    const fs::path installed = folder.File("dtm");
    // Has to come before the copying: a library cannot be copied into a folder that does not exist
    // yet.
    fs::create_directory(installed);
    // Looks at the top level only and at names that end in .so; a name such as libx.so.1 has the
    // extension .1 and is passed over.
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
        if (entry.path().extension() == ".so") fs::copy(entry.path(), installed / entry.path().filename());
    for (const char* data : {"NLS", "XML"}) fs::copy(built / data, installed / data, fs::copy_options::recursive);
    const fs::path schemas = folder.File("schemas");
    // The target does not exist yet, so the contents of FDT1.2.1 land directly in it and a schema
    // is found as schemas/FDTDataTypesSchema.xml, the path the next step relies on.
    fs::copy(fs::path(QUILLON_FRAME_PATH).parent_path() / "schemas" / "FDT1.2.1", schemas, fs::copy_options::recursive);
    // For NLS/Language.xml this gives dtm/NLS/Language.xml in the test's folder, for the schema
    // row schemas/FDTDataTypesSchema.xml.
    const fs::path broken = (row.schema ? schemas : installed) / row.file;
    if (row.contents)
        std::ofstream(broken, std::ios::trunc) << row.contents;
    else
        fs::remove(broken);

    // The last argument names the copied library in place of the built one; the broken data lies
    // beside that copy. The empty text before it stands for no variables. The schema folder is
    // passed in every row, broken or not.
    const Outcome run = Frame(folder, "--day --schemas " + schemas.string(), "",
                              (installed / fs::path(QUILLON_LIBRARY_PATH).filename()).string());
    EXPECT_EQ(run.exitCode, 1) << run.errors << run.out;
    EXPECT_NE(run.errors.find(row.said), std::string::npos) << row.said << "\n" << run.errors;
    // The DTM's message and the frame's failure, a line each, the message said once.
    EXPECT_LE(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;
    // First and last hit at the same place mean a single one. Two misses would be equal as well,
    // which is why the check for its presence above is needed too.
    EXPECT_EQ(run.errors.find(row.said), run.errors.rfind(row.said)) << run.errors;
    // Traces of later stages of the day: the job has to stop at the broken file and not run on
    // into a connection or an upload that then fails for a less telling reason.
    for (const char* unsaid : {"##", "did not go online", "upload from the device failed", "OnUploadFinished"})
        EXPECT_EQ(run.out.find(unsaid), std::string::npos) << unsaid << "\n" << run.out;
    EXPECT_FALSE(fs::exists(folder.File("quillon.qfp"))) << "nothing of a broken installation is kept";
}

INSTANTIATE_TEST_SUITE_P(Frame, BrokenInstallations, ::testing::ValuesIn(kInstallationRows),
                         [](const ::testing::TestParamInfo<InstallationRow>& row) {
                             // The same naming as in the other two suites, so the names in this
                             // table must also be unique and free of spaces and punctuation.
                             return std::string(row.param.name);
                         });

}  // namespace
