// Every operation of a frame, or of the DTM's own online control, against every fault of the
// device or its link: the real Quillon DTM in this process, its HART channel to the simulated
// device, one row of the table per test process. Each row asks that the operation ends within its
// time-outs by its error path, that the frame or the control hears of it (a finished event that
// says failed, an error message, a value marked not current, a method's end), that the stored
// data set is the one before or the one after a whole run and never something between, and that
// the same operation succeeds once the fault is cleared.
//
// The DTM's own time-outs are short here: its library is copied beside a settings file of the
// test's own, which the DTM reads from its library's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/FrameHost.h"
#include "frame/Installation.h"
#include "frame/MessagePump.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "sim/HartCoding.h"
#include "tests/frame/TempFolder.h"

namespace faultmatrix {
using namespace std::chrono_literals;
using frame::EventKind;
using sim::Fault;

// The DTM's time-outs for one exchange and for a connect, and the channel's wait for a device
// that does not answer: long enough for a loaded machine, short enough for a table of runs.
constexpr auto kDataExchange = 1500ms;
constexpr auto kNoAnswer = 300ms;
// The frame's wait for any event of the DTM; a busy device costs the DTM ten retries per command.
constexpr auto kFrameTimeout = 60000ms;
// A device method resends a command the device answers busy up to twenty times, each send after
// the DTM's own ten retries: some fifty seconds before it gives up.
constexpr auto kMethodTimeout = 3 * kFrameTimeout;

// The last three are the online control's: a single read and a single write of one value, and
// a device method whose step sends one command.
enum class Operation { Connect, IdentityCheck, Upload, Download, SingleRead, SingleWrite, MethodStep };
constexpr Operation kOperations[] = {Operation::Connect,   Operation::IdentityCheck, Operation::Upload,
                                     Operation::Download,  Operation::SingleRead,    Operation::SingleWrite,
                                     Operation::MethodStep};

bool ThroughTheControl(Operation operation) { return operation >= Operation::SingleRead; }

struct Row {
    const char* name;
    Operation operation;
    Fault fault;
};

const char* OperationName(Operation operation)
{
    switch (operation) {
    case Operation::Connect: return "Connect";
    case Operation::IdentityCheck: return "IdentityCheck";
    case Operation::Upload: return "Upload";
    case Operation::Download: return "Download";
    case Operation::SingleRead: return "SingleRead";
    case Operation::SingleWrite: return "SingleWrite";
    case Operation::MethodStep: return "MethodStep";
    }
    return "?";
}

struct FaultCase {
    const char* name;
    Fault fault;
    // Whether the fault can meet an operation of one exchange after the identity was confirmed.
    bool meetsOneExchange = true;
};

// Each fault stays until it is cleared; the lost link lets the first transactions of the
// operation through.
const FaultCase kFaults[] = {
    {"NoAnswer", Fault::NoAnswer().Always()},
    {"AnswerAfterTheTimeout", Fault::Delayed(kDataExchange + 1000ms).Always()},
    {"BusyForEver", Fault::Busy().Always()},
    {"CommunicationError", Fault::CommunicationError().Always()},
    {"WrongByteCount", Fault::WrongByteCount(-2).Always()},
    // An answer without most of its data; for command 0 one that cuts into the identity itself.
    {"AnswerCutShort", Fault::WrongByteCount(-18).Always()},
    {"WrongCommandNumber", Fault::WrongCommandNumber(99).Always()},
    // The identity commands alone carry the other type, and the control's operations send none.
    {"DeviceOfAnotherType", Fault::WrongIdentity(0x1234, 1).Always(), false},
    // One exchange has no middle: its lost link is the communication error's row.
    {"LinkLostMidOperation", Fault::LinkLostAfter(2), false},
};

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    for (Operation operation : kOperations)
        for (const FaultCase& fault : kFaults) {
            if (ThroughTheControl(operation) && !fault.meetsOneExchange) continue;
            // The method's command carries no answer data in the DTM's table: an answer cut short
            // by the simulator is one of the table's own length.
            if (operation == Operation::MethodStep && fault.fault.kind == sim::FaultKind::WrongByteCount) continue;
            Fault injected = fault.fault;
            // The identity check is the DTM's reading of the device's identity (command 0)
            // before its first transfer: only that command meets the fault.
            if (operation == Operation::IdentityCheck) {
                // An identity two bytes short is an older revision's, which the check takes.
                if (fault.fault.kind == sim::FaultKind::WrongByteCount && fault.fault.byteCountChange > -3) continue;
                injected = injected.ForCommand(0);
                // The check is the one command 0 after the connect's own: a lost link meets it.
                injected.passes = 0;
            }
            rows.push_back({fault.name, operation, injected});
        }
    return rows;
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The DTM library with its data files in a folder of the test's own, its settings with short
// time-outs, registered in a class registry of the test's own. Once per process.
class CopiedLibrary {
public:
    CopiedLibrary()
    {
        namespace fs = std::filesystem;
        const fs::path library = QUILLON_LIBRARY_PATH;
        const fs::path folder = folder_.Path();
        fs::copy_file(library, folder / library.filename());
        // The library loads its language satellite from its own folder.
        for (const fs::directory_entry& entry : fs::directory_iterator(library.parent_path()))
            if (entry.path().filename().string().rfind("libRavelinSatellite", 0) == 0)
                fs::copy_file(entry.path(), folder / entry.path().filename());
        for (const char* data : {"XML", "NLS"})
            fs::copy(library.parent_path() / data, folder / data, fs::copy_options::recursive);
        const fs::path settings = folder / "XML" / "DTMSettings.xml";
        const std::string timeout = std::to_string(kDataExchange.count());
        std::string text = FileText(settings);
        text = std::regex_replace(text, std::regex("Connect=\"[0-9]+\""), "Connect=\"" + timeout + "\"");
        text = std::regex_replace(text, std::regex("Disconnect=\"[0-9]+\""), "Disconnect=\"" + timeout + "\"");
        text = std::regex_replace(text, std::regex("DataExchange=\"[0-9]+\""), "DataExchange=\"" + timeout + "\"");
        // The rows' connect is the one the DTM makes when it is handed the channel.
        text = std::regex_replace(text, std::regex("key=\"ConnectOnSetCommunication\" TurnedOn=\"[01]\""),
                                  "key=\"ConnectOnSetCommunication\" TurnedOn=\"1\"");
        std::ofstream(settings, std::ios::trunc) << text;
        ::setenv("QUILLON_CLASS_REGISTRY", folder_.File("classes.reg").c_str(), 1);
        frame::RegisterLibrary((folder / library.filename()).string());
    }

private:
    frametest::TempFolder folder_;
};

class FaultMatrix : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite() { library_ = std::make_unique<CopiedLibrary>(); }

    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        frame::FrameHost::Settings settings;
        settings.schemaFolder = Utf8ToWide(std::string(FRAME_SCHEMAS) + "/FDT1.2.1/");
        settings.timeout = kFrameTimeout;
        settings.channel.noAnswerTimeout = kNoAnswer;
        settings.channel.closeTimeout = kFrameTimeout;
        device_ = std::make_shared<sim::QuillonDevice>();
        host_ = std::make_unique<frame::FrameHost>(settings, device_);
        // A stop message of the DTM is answered with its default button, as a user would.
        host_->Container().SetDialogHandler([](const std::wstring&, const std::wstring& request) {
            return frame::AnswerUserMessage(request, frame::ReadUserMessage(request).defaultButton);
        });
        session_ = host_->Create(frame::ClassOf(L"Quillon.DTMCore"), kTag);
        session_->InitNew();
        session_->Environment();
        session_->InitNew(frame::FirstDeviceType(session_->Information()));
        session_->Config(frame::UserInformationDocument(L"planningEngineer"));
    }

    void TearDown() override
    {
        device_->ClearFaults();
        try {
            control_.reset();
            if (session_) session_->Release();
        } catch (const frame::FrameError& e) {
            ADD_FAILURE() << "the DTM did not release: " << e.what();
        }
        session_.reset();
        if (host_) {
            EXPECT_TRUE(host_->Channel().Close());
        }
        host_.reset();
        CoUninitialize();
    }

    // Hands over the channel and waits for the DTM's connect to end: online, or an error.
    bool Connect()
    {
        const std::size_t errors = Count(EventKind::ErrorMessage);
        session_->SetCommunication(host_->Communication());
        PumpUntil([&] { return Online() || Count(EventKind::ErrorMessage) > errors; });
        return Online();
    }
    bool Online() const
    {
        const frame::FrameEvent* last = nullptr;
        for (const frame::FrameEvent& event : host_->Container().Events().All())
            if (event.kind == EventKind::OnlineStateChanged && event.subject == kTag) last = &event;
        return last && last->flag;
    }
    void Disconnect() { session_->ReleaseCommunication(); }

    // Whether the DTM will read the device before its online work trusts its image of it, as
    // its own controls ask.
    bool OnlineImageToBeReadAgain() const
    {
        ComPtr<IDTMBaseServices> services;
        EXPECT_TRUE(SUCCEEDED(session_->Dtm()->QueryInterface(IDTMBaseServices::iid, reinterpret_cast<void**>(&services))));
        if (!services) return false;
        _variant_t item;
        EXPECT_EQ(services->GetItem(_bstr_t(L"IsConsistencyUploadNeeded"), &item), S_OK);
        return _bstr_t(item) == _bstr_t(L"1");
    }

    bool Transfer(bool upload)
    {
        lastTransfer_ = (upload ? L"upload-" : L"download-") + std::to_wstring(++transfers_);
        return upload ? session_->Upload(lastTransfer_) : session_->Download(lastTransfer_);
    }

    // The frame's record, for a failed row's message.
    std::string Record() const
    {
        std::string text;
        for (const frame::FrameEvent& event : host_->Container().Events().All())
            text += std::string(frame::EventName(event.kind)) + " " + WideToUtf8(event.subject) + " " +
                    (event.flag ? "yes " : "no ") + WideToUtf8(event.text).substr(0, 200) + "\n";
        return text;
    }

    // The online control's operations; true when the DTM reports them done. The value's state
    // and the device show what became of them.
    bool RunOnTheControl(Operation operation)
    {
        switch (operation) {
        case Operation::SingleRead: return control_->ReadValue(sim::id::descriptor, kFrameTimeout);
        case Operation::SingleWrite:
            control_->SetValue(frame::DtmControl::kOnlineKind, sim::id::descriptor, toWrite_);
            return control_->WriteValue(sim::id::descriptor, kFrameTimeout);
        default: {
            // The method says at its end whether it did its work.
            const std::size_t errors = Count(EventKind::ErrorMessage);
            const frame::DtmControl::MethodRun run = control_->RunMethod(L"clear_config_chg_flag", kMethodTimeout);
            return Count(EventKind::ErrorMessage) == errors && frame::ReadMethodEnd(run.end).Completed();
        }
        }
    }
    // The descriptor as the online control shows it: its value text and whether it is current.
    std::wstring OnlineValue() const
    {
        std::wsmatch match;
        const std::wstring data = control_->Description(frame::DtmControl::kOnlineKind, sim::id::descriptor);
        return std::regex_search(data, match, std::wregex(L"value=\"([^\"]*)\"")) ? match[1].str() : L"<none>";
    }
    bool OnlineValueCurrent() const
    {
        const std::wstring data = control_->Description(frame::DtmControl::kOnlineKind, sim::id::descriptor);
        return data.find(L"available=\"1\"") != std::wstring::npos;
    }

    void TransferRow(const Row& row);
    void ControlRow(const Row& row);

    std::size_t Count(EventKind kind) const { return host_->Container().Events().Count(kind, kTag); }
    void PumpUntil(const std::function<bool()>& done)
    {
        EXPECT_TRUE(frame::PumpUntil(done, kFrameTimeout)) << "no end within " << kFrameTimeout.count() << " ms";
    }

    static constexpr const wchar_t* kTag = L"FAULTED-1";
    static inline std::unique_ptr<CopiedLibrary> library_;
    std::shared_ptr<sim::QuillonDevice> device_;
    std::unique_ptr<frame::FrameHost> host_;
    std::unique_ptr<frame::DtmSession> session_;
    std::unique_ptr<frame::DtmControl> control_;
    // The descriptor a single write sends: another one before the fault than with it and after.
    std::wstring toWrite_ = L"FIRST";
    int transfers_ = 0;
    std::wstring lastTransfer_;
};

// The device's texts as another day left them: a run that read part of them and kept that part
// would show in the stored data set.
void ChangeTheDevice(sim::QuillonDevice& device)
{
    device.SetValue(sim::id::message, sim::PackAscii("CHANGED BY ANOTHER DAY", 32));
    device.SetValue(sim::id::descriptor, sim::PackAscii("CHANGED", 16));
    device.SetValue(sim::id::tag, sim::PackAscii("CHANGED", 8));
    sim::Bytes longTag(32, 0);
    const std::string text = "CHANGED LONG TAG";
    std::copy(text.begin(), text.end(), longTag.begin());
    device.SetValue(sim::id::longTag, longTag);
}

// The DTM's own data set (its offline store) in its persistence stream, whose texts are UTF-16:
// their ASCII characters remain when the zero bytes go.
std::string OfflineData(const frame::ByteVector& stream)
{
    std::string text;
    for (const std::uint8_t byte : stream)
        if (byte != 0) text.push_back(static_cast<char>(byte));
    const std::size_t begin = text.find("<OfflineData>");
    const std::size_t end = text.find("</OfflineData>");
    return begin == std::string::npos || end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

std::string DeviceText(sim::QuillonDevice& device, sim::ParameterId id)
{
    std::string text = sim::UnpackAscii(device.Value(id));
    return text.erase(text.find_last_not_of(' ') + 1);
}

// A configuration command the device counts as a change: it raises the flag that the method
// clears.
void RaiseConfigurationChanged(sim::QuillonDevice& device)
{
    const std::uint8_t pollingAddress[] = {0, 1};
    device.Transact(6, pollingAddress);
}

void FaultMatrix::TransferRow(const Row& row)
{
    const bool upload = row.operation != Operation::Download;
    if (row.operation != Operation::Connect) {
        ASSERT_TRUE(Connect()) << "the DTM did not go online before the fault";
        // The identity is confirmed by a first whole upload, so that the fault meets the
        // transfer's own exchanges; the identity check's row confirms nothing first.
        if (row.operation != Operation::IdentityCheck) {
            ASSERT_TRUE(Transfer(true)) << Record();
        }
        // The connect reads the device's identity by itself; the fault meets the reads after it.
        // The channel's count sends the frame no message: it is looked at between short pumps.
        const auto connectRead = [&] {
            const auto statistics = host_->Channel().GetStatistics();
            return statistics.commands.count(0) && statistics.answers > statistics.transactions;
        };
        const auto end = std::chrono::steady_clock::now() + kFrameTimeout;
        while (!connectRead() && std::chrono::steady_clock::now() < end) frame::PumpUntil(connectRead, 20ms);
        ASSERT_TRUE(connectRead()) << Record();
    }
    if (!upload) {
        EXPECT_FALSE(OnlineImageToBeReadAgain()) << "the upload left the online image confirmed";
    }
    ChangeTheDevice(*device_);
    const frame::ByteVector before = session_->Save();

    // A connect shows what it met with the DTM's first online work: the transfer.
    device_->InjectFault(row.fault);
    bool succeeded = true;
    try {
        if (row.operation == Operation::Connect) {
            ASSERT_TRUE(Connect()) << "the link to the channel is up";
        }
        succeeded = Transfer(upload);
    } catch (const frame::FrameError& e) {
        FAIL() << "the frame did not hear the end of the operation: " << e.what() << "\n" << Record();
    }
    EXPECT_FALSE(succeeded) << "the fault went unnoticed";
    EXPECT_EQ(host_->Container().Events().Count(upload ? EventKind::UploadFinished : EventKind::DownloadFinished,
                                                lastTransfer_),
              1u);
    const frame::ByteVector failed = session_->Save();
    // Part of the set may have reached the device: the DTM's image of it is no longer trusted.
    if (!upload) {
        EXPECT_TRUE(OnlineImageToBeReadAgain()) << "the online image after a failed download";
    }

    // The user clears the fault and, where the DTM closed its connection, hands the channel over
    // again.
    device_->ClearFaults();
    if (!Online()) {
        Disconnect();
        ASSERT_TRUE(Connect()) << "no connect after the fault was cleared\n" << Record();
    }
    EXPECT_TRUE(Transfer(upload)) << "no " << OperationName(row.operation) << " after the fault was cleared";
    const frame::ByteVector after = session_->Save();
    if (upload) {
        EXPECT_TRUE(failed == before || failed == after) << "the stored data set is neither the old nor the new one";
        EXPECT_NE(before, after) << "the device's changes were uploaded";
    } else {
        // A download changes the device, not the DTM's data set; the device holds it whole after
        // the run that succeeded.
        EXPECT_FALSE(OfflineData(failed).empty());
        EXPECT_TRUE(OfflineData(failed) == OfflineData(before) || OfflineData(failed) == OfflineData(after))
            << "the stored data set is neither the old nor the new one";
        EXPECT_EQ(DeviceText(*device_, sim::id::tag), "QUILLON1") << "the download wrote the DTM's tag";
    }
}

// The control registers once the DTM is online and runs its operation once before the fault, so
// that the identity check and the reading of the online data set lie behind it and the fault
// meets the operation's own exchange.
void FaultMatrix::ControlRow(const Row& row)
{
    ASSERT_TRUE(Connect()) << "the DTM did not go online before the fault";
    control_ = std::make_unique<frame::DtmControl>(session_->Dtm(), L"QuillonOnline.UICtrl", L"faults-online");
    ASSERT_TRUE(RunOnTheControl(row.operation)) << "no " << OperationName(row.operation) << " before the fault";
    // The device as another day left it: texts for a read to bring, a flag for the method to
    // clear; and a new text for a write to send.
    ChangeTheDevice(*device_);
    RaiseConfigurationChanged(*device_);
    toWrite_ = L"WRITTEN";
    const std::wstring valueBefore = OnlineValue();
    const std::wstring valueAfter = row.operation == Operation::SingleWrite ? toWrite_ : L"CHANGED";
    const frame::ByteVector before = session_->Save();
    const std::size_t errors = Count(EventKind::ErrorMessage);

    device_->InjectFault(row.fault);
    bool reported = false;
    try {
        reported = RunOnTheControl(row.operation);
    } catch (const frame::FrameError& e) {
        FAIL() << "the control did not hear the end of the operation: " << e.what();
    }
    // The DTM gives up by its error path, which the frame hears of once the exchange and its
    // retries are over.
    PumpUntil([&] { return Count(EventKind::ErrorMessage) > errors; });
    if (row.operation == Operation::MethodStep) {
        EXPECT_FALSE(reported) << "the fault went unnoticed";
    } else {
        EXPECT_TRUE(reported) << "the control heard nothing of the value";
        EXPECT_FALSE(OnlineValueCurrent()) << "the value is shown as current";
        const std::wstring shown = OnlineValue();
        EXPECT_TRUE(shown == valueBefore || shown == valueAfter) << "the value shown: " << WideToUtf8(shown);
    }
    const std::string descriptor = DeviceText(*device_, sim::id::descriptor);
    EXPECT_TRUE(descriptor == "CHANGED" || descriptor == "WRITTEN") << "the device holds " << descriptor;
    const frame::ByteVector failed = session_->Save();

    device_->ClearFaults();
    if (!Online()) {
        Disconnect();
        ASSERT_TRUE(Connect()) << "no connect after the fault was cleared";
    }
    EXPECT_TRUE(RunOnTheControl(row.operation))
        << "no " << OperationName(row.operation) << " after the fault was cleared";
    const frame::ByteVector after = session_->Save();
    // The DTM's image of the device may mark a value whose write it could not confirm as not read;
    // the engineered data set is the old or the new one, never a mix.
    EXPECT_TRUE(OfflineData(failed) == OfflineData(before) || OfflineData(failed) == OfflineData(after))
        << "the stored data set is neither the old nor the new one";
    if (row.operation == Operation::MethodStep) {
        EXPECT_EQ(device_->DeviceStatus() & sim::status::kConfigurationChanged, 0) << "the flag was cleared";
    } else {
        EXPECT_TRUE(frame::PumpUntil([&] { return OnlineValueCurrent(); }, kFrameTimeout)) << "the value is current";
        EXPECT_EQ(OnlineValue(), valueAfter);
    }
    if (row.operation == Operation::SingleWrite) {
        EXPECT_EQ(DeviceText(*device_, sim::id::descriptor), "WRITTEN");
    }
}

TEST_P(FaultMatrix, TheOperationFailsWholeAndSucceedsOnceTheFaultIsCleared)
{
    const Row& row = GetParam();
    if (ThroughTheControl(row.operation))
        ControlRow(row);
    else
        TransferRow(row);
    if (HasFailure()) ADD_FAILURE() << "the frame's record:\n" << Record();
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, ::testing::ValuesIn(Rows()), [](const ::testing::TestParamInfo<Row>& info) {
    return std::string(OperationName(info.param.operation)) + "_" + info.param.name;
});

}  // namespace faultmatrix
