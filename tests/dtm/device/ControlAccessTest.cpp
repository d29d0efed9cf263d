// The DTM's private interfaces for its own controls, driven by a scripted control registered
// through the real Quillon DTM (its device model with the Quillon's content) against the
// simulated device on the frame's HART channel: views and values offline, single reads and
// writes online, edit sessions with their edit actions, device methods, user dialogs and the
// observed parameters, with the notices the control receives for each.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>

#include "DeviceModel/model/IObserveService.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "dtm/QuillonDTMCore.h"
#include "dtm/core/DTMCore.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/services/Ravelin/ChannelDictionary.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/FdtDocuments.h"
#include "frame/HartChannel.h"
#include "platform/com/Stream.h"
#include "platform/xml/XmlNodeList.h"
#include "sim/DeviceParameters.h"
#include "sim/DeviceState.h"
#include "sim/HartCoding.h"
#include "tests/dtm/runtime/RecordingLog.h"
#include "tests/dtm/services/ServiceTestSupport.h"
#include "tests/frame/TempFolder.h"

namespace controlapitest {
namespace {

using servicetest::FakeFrame;
using servicetest::Make;
using namespace std::chrono_literals;

constexpr wchar_t kOnline[] = L"QuillonOnline.UICtrl";
constexpr wchar_t kOffline[] = L"QuillonOffline.UICtrl";
constexpr LONG kOnlineKind = 2;
constexpr LONG kOfflineKind = 1;
constexpr LONG kDescriptor = 130;  // a text the device reads and writes with commands 13 and 18
constexpr DWORD kBound = 30000;    // every wait of the test ends after this, failing
const std::wstring kOk = L"<MethodPage><Response clicked='ok'></Response></MethodPage>";

std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

// The Quillon DTM reading its settings, branding and texts from the test's folder.
class TestQuillonDTM : public CQuillonDTMCore {
public:
    using CDTMCoreImpl::GetDeviceModel;
    static inline std::wstring folder;
    // Without a module the DTM offers no channel collection: no satellite library to register.
    BOOL Initialize(HINSTANCE, IDtm* self) override { return CQuillonDTMCore::Initialize(nullptr, self); }
    // The channel collection without the class registry.
    IFdtChannelCollection* OnCreateChannelCollection() override
    {
        IFdtChannelCollection* collection = nullptr;
        CChannelDictionary::CreateInstance(&collection);
        return collection;
    }

protected:
    _bstr_t FindModuleFolder(HINSTANCE) override { return folder.c_str(); }
};
using TestDTM = CDTMCoreT<TestQuillonDTM>;

// A control as the frame opens it: it keeps every notice in arrival order and wakes the test.
class ScriptedControl : public ComObject<ScriptedControl, IDtmActiveXControl, IUpdateUI> {
public:
    struct Notice {
        LONG id;
        std::wstring text;
    };
    ScriptedControl() : arrived(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~ScriptedControl() override { CloseHandle(arrived); }

    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override
    {
        notices.push_back({id, data.vt == VT_BSTR ? Text(data.bstrVal) : std::wstring()});
        SetEvent(arrived);
        return S_OK;
    }

    // Serves the thread's messages (the notices arrive through them) until a notice after the
    // first `from` ones has one of the ids and, when given, the text; its index, or -1 after the
    // bound.
    int WaitForAny(std::initializer_list<LONG> ids, std::size_t from, const wchar_t* text = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
        for (;;) {
            for (std::size_t i = from; i < notices.size(); ++i)
                if (std::find(ids.begin(), ids.end(), notices[i].id) != ids.end() && (!text || notices[i].text == text))
                    return static_cast<int>(i);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return -1;
            WaitForObjectWithMessageLoop(arrived, static_cast<DWORD>(left.count()));
        }
    }
    int WaitFor(LONG id, std::size_t from = 0, const wchar_t* text = nullptr) { return WaitForAny({id}, from, text); }
    std::size_t Count() const { return notices.size(); }
    // The ids of the notices after the first `from` ones that are among the ids.
    std::vector<LONG> Ids(std::size_t from, std::initializer_list<LONG> ids) const
    {
        std::vector<LONG> seen;
        for (std::size_t i = from; i < notices.size(); ++i)
            if (std::find(ids.begin(), ids.end(), notices[i].id) != ids.end()) seen.push_back(notices[i].id);
        return seen;
    }

    std::vector<Notice> notices;  // touched on the test's thread only
    HANDLE arrived;
};

class ControlAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path root(folder.Path());
        fs::copy(fs::path(QUILLON_SOURCE_DIR) / "XML", root / "XML", fs::copy_options::recursive);
        fs::copy(fs::path(QUILLON_SOURCE_DIR) / "NLS", root / "NLS", fs::copy_options::recursive);
        ::setenv("XDG_DATA_HOME", (root / "appdata").c_str(), 1);
        TestQuillonDTM::folder = Utf8ToWide(root.string());
        frame = Make<FakeFrame>();
        frame->schemaPath = Utf8ToWide(QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1");
        frame->dialogAnswer = L"<FDT resultMessage='buttonYes'/>";
        dtm = CreateConfigured();
        ASSERT_TRUE(dtm);
    }
    void TearDown() override
    {
        if (dtm) Release(dtm);
        if (channel) channel->Close();
        PumpMessages();
        ::unsetenv("XDG_DATA_HOME");
    }

    ComPtr<IDtm> CreateConfigured(IStream* stored = nullptr)
    {
        ComPtr<IDtm> created;
        EXPECT_EQ(TestDTM::CreateInstance(&created), S_OK) << LogText();
        if (!created) return nullptr;
        ComPtr<IPersistStreamInit> persist;
        EXPECT_EQ(created.As(persist), S_OK);
        EXPECT_EQ(stored ? persist->Load(stored) : persist->InitNew(), S_OK);
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return created->Environment(_bstr_t(L"PLANT/Q-1"), frame.get(), r); }));
        if (!stored) {
            EXPECT_TRUE(
                Call([&](VARIANT_BOOL* r) { return created->InitNew(_bstr_t(QuillonDeviceType().c_str()), r); }));
        }
        const std::wstring user = frame::UserInformationDocument(L"maintenance");
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return created->Config(_bstr_t(user.c_str()), r); }));
        return created;
    }
    void Release(ComPtr<IDtm>& which)
    {
        Call([&](VARIANT_BOOL* r) { return which->PrepareToRelease(r); });
        PumpMessages();
        which = nullptr;
    }
    static std::wstring QuillonDeviceType()
    {
        const XmlDocument branding = GetXMLLoader()->LoadFromFile(_bstr_t(QUILLON_SOURCE_DIR "/XML/DTMInfo.xml"), false,
                                                                  GetNullNamespaceManager());
        const XmlNode type = branding.selectSingleNode(
            L"//SupportedDeviceTypes/DeviceType[@name='Quillon']/DeviceTypeInfoXML/fdt:DtmDeviceType");
        return type ? type.xml() : L"";
    }
    static bool Call(const std::function<HRESULT(VARIANT_BOOL*)>& call)
    {
        VARIANT_BOOL result = 1;
        EXPECT_EQ(call(&result), S_OK);
        return result == VARIANT_TRUE;
    }
    template <class I>
    ComPtr<I> As(const ComPtr<IDtm>& which = nullptr)
    {
        ComPtr<I> part;
        EXPECT_EQ((which ? which : dtm).As(part), S_OK);
        return part;
    }
    bool Register(const ComPtr<ScriptedControl>& control, const wchar_t* progId, const wchar_t* invokeId,
                  const ComPtr<IDtm>& which = nullptr)
    {
        auto services = As<IDTMBaseServices>(which);
        return Call([&](VARIANT_BOOL* r) {
            return services->RegisterActiveXControl(_bstr_t(progId), _bstr_t(invokeId), control.get(), VARIANT_FALSE,
                                                    r);
        });
    }
    void RegisterBoth()
    {
        ASSERT_TRUE(Register(online, kOnline, L"online-1"));
        ASSERT_TRUE(Register(offline, kOffline, L"offline-1"));
    }
    // The frame's channel to a new simulated device, handed to the DTM, which connects at once.
    void GoOnline()
    {
        SetChannel();
        // The online control's first step: the identity check and the online data set.
        ASSERT_TRUE(Session(kOnlineKind, 0, L""));
        ASSERT_GE(online->WaitFor(151, 0, L"1"), 0) << "the identity check confirms the device";
        ASSERT_TRUE(WaitUntil([&] { return OnlineRequestDone(); }));
    }
    void SetChannel()
    {
        frame::HartChannel::Settings settings;
        ComPtr<IFdtCommunication> created;
        ASSERT_EQ(frame::HartChannel::CreateInstance(&created, device, settings), S_OK);
        channel = ComPtr<frame::HartChannel>(static_cast<frame::HartChannel*>(created.get()));
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->SetCommunication(channel.get(), r); }));
    }
    // How often the device was sent the command.
    unsigned Sent(std::uint8_t command)
    {
        const auto commands = channel->GetStatistics().commands;
        const auto found = commands.find(command);
        return found == commands.end() ? 0 : found->second;
    }
    bool OnlineRequestDone() { return !Device().IsOnlineRequestPending() && Device().GetState() == DTMState::Online; }
    // Serves messages until the condition holds (bounded).
    bool WaitUntil(const std::function<bool()>& condition)
    {
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
        bool met = condition();
        while (!met && std::chrono::steady_clock::now() < end) {
            WaitForObjectWithMessageLoop(never, 20);
            met = condition();
        }
        CloseHandle(never);
        return met;
    }
    TestQuillonDTM& Device() { return static_cast<TestDTM*>(dtm.get())->GetDevice(); }
    CHARTDeviceModel& Model() { return *Device().GetDeviceModel(); }

    bool Session(LONG kind, LONG code, const std::wstring& text)
    {
        auto access = As<IParameterAccess>();
        return Call([&](VARIANT_BOOL* r) { return access->ManageEditSession(kind, code, _bstr_t(text.c_str()), r); });
    }
    std::wstring Description(LONG kind, LONG id, const ComPtr<IDtm>& which = nullptr)
    {
        LONG type = -1;
        BSTR text = nullptr;
        EXPECT_EQ(As<IParameterAccess>(which)->GetParameterDescription(kind, id, &type, &text), S_OK);
        return Text(_bstr_t(text, false).GetBSTR());
    }
    static std::wstring ValueOf(const std::wstring& controlData)
    {
        std::wsmatch match;
        return std::regex_search(controlData, match, std::wregex(L"value=\"([^\"]*)\"")) ? match[1].str() : L"<none>";
    }
    std::wstring SetValue(LONG kind, LONG id, const std::wstring& value)
    {
        BSTR error = nullptr;
        EXPECT_EQ(As<IParameterAccess>()->SetEngineeringValue(kind, id, _bstr_t(value.c_str()), &error), S_OK);
        return Text(_bstr_t(error, false).GetBSTR());
    }
    bool Read(LONG id, VARIANT_BOOL urgent = VARIANT_FALSE)
    {
        auto access = As<IParameterAccess>();
        return Call([&](VARIANT_BOOL* r) {
            return access->RequestParameterRead(kOnlineKind, _bstr_t(L"online-key"), id, urgent, r);
        });
    }
    bool Write(LONG id)
    {
        auto access = As<IParameterAccess>();
        return Call([&](VARIANT_BOOL* r) {
            return access->RequestParameterWrite(kOnlineKind, _bstr_t(L"online-key"), id, VARIANT_FALSE, r);
        });
    }
    void ForgetReads()
    {
        auto access = As<IParameterAccess>();
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return access->CancelParameterReads(_bstr_t(L""), VARIANT_TRUE, r); }));
    }
    bool StartMethod(const wchar_t* control, const wchar_t* name)
    {
        auto methods = As<IMethodInteraction>();
        return Call([&](VARIANT_BOOL* r) { return methods->StartMethod(_bstr_t(control), _bstr_t(name), r); });
    }
    bool Answer(const std::wstring& answer)
    {
        auto methods = As<IMethodInteraction>();
        return Call([&](VARIANT_BOOL* r) { return methods->SendMethodResponse(_bstr_t(answer.c_str()), r); });
    }
    // Answers every page of the running method with OK until it ends; the pages answered.
    int AnswerUntilEnd(std::size_t from)
    {
        for (int answered = 0;; ++answered) {
            const int next = online->WaitForAny({5000, 5001}, from);
            if (next < 0) return -1;
            if (online->notices[next].id == 5001) return answered;
            EXPECT_TRUE(Answer(kOk));
            from = static_cast<std::size_t>(next) + 1;
        }
    }
    // The errors the DTM logged, for the failure messages.
    static std::string LogText()
    {
        std::wstring text;
        for (const auto& entry : quillon::test::LoggedEntries())
            if (entry.level <= 2) text += entry.location + L" | " + entry.description + L" | " + entry.detail + L"\n";
        return WideToUtf8(text);
    }
    static std::vector<LONG> GetDataSetIdsOf(std::initializer_list<LONG> kinds)
    {
        std::vector<LONG> ids;
        for (const LONG kind : kinds) ids.push_back(CDTMCoreImpl::GetDataSetMemoryId(kind));
        return ids;
    }
    std::wstring DeviceDescriptor() { return Utf8ToWide(sim::UnpackAscii(device->Value(sim::id::descriptor))); }

    frametest::TempFolder folder;
    quillon::test::ApartmentScope apartment;
    ComPtr<FakeFrame> frame;
    std::shared_ptr<sim::QuillonDevice> device = std::make_shared<sim::QuillonDevice>();
    ComPtr<frame::HartChannel> channel;
    ComPtr<ScriptedControl> online = Make<ScriptedControl>();
    ComPtr<ScriptedControl> offline = Make<ScriptedControl>();
    ComPtr<IDtm> dtm;
};

// ---- the whole road of a control -----------------------------------------------------------

TEST_F(ControlAccess, AScriptedControlDrivesTheDtmAgainstTheSimulatedDevice)
{
    RegisterBoth();
    auto access = As<IParameterAccess>();

    // A view's layout and its data, offline.
    BSTR layout = nullptr;
    ASSERT_EQ(access->GetLayoutDescription(_bstr_t(kOffline), kOfflineKind, &layout), S_OK);
    const std::wstring navigation = Text(_bstr_t(layout, false).GetBSTR());
    // The data of the first view that shows controls.
    std::wstring data;
    const std::wregex viewIds(L"[vV]iewId=\"(\\d+)\"");
    for (std::wsregex_iterator view(navigation.begin(), navigation.end(), viewIds), end; view != end; ++view) {
        BSTR viewData = nullptr;
        ASSERT_EQ(access->GetViewDataEx(_bstr_t(kOffline), kOfflineKind, std::stol((*view)[1].str()), &viewData), S_OK);
        data = Text(_bstr_t(viewData, false).GetBSTR());
        if (data.find(L"<ControlData") != std::wstring::npos) break;
    }
    EXPECT_NE(data.find(L"<ControlData"), std::wstring::npos) << WideToUtf8(navigation);

    // A value changed offline and applied: the offline control hears of its views, the frame
    // takes the data set under its lock and is asked to save it.
    std::size_t mark = offline->Count();
    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"ROOM 4"), L"");
    EXPECT_GE(offline->WaitFor(131, mark), 0);
    frame->calls.clear();
    EXPECT_FALSE(Session(kOfflineKind, 2, L""));
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), 1u);
    EXPECT_FALSE(frame->CallsOf(L"SaveRequest").empty());
    EXPECT_TRUE(frame->CallsOf(L"UnlockDataSet").empty()) << "the data set stays locked until the frame saved it";
    // The frame saves as asked: the lock goes back, and what the project stores carries the new
    // value (a DTM loaded from it shows it).
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    ASSERT_EQ(As<IPersistStreamInit>()->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(frame->CallsOf(L"UnlockDataSet").size(), 1u);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    {
        ComPtr<IDtm> reloaded = CreateConfigured(stream.get());
        ASSERT_TRUE(reloaded);
        auto readerControl = Make<ScriptedControl>();
        ASSERT_TRUE(Register(readerControl, kOffline, L"reader", reloaded));
        EXPECT_EQ(ValueOf(Description(kOfflineKind, kDescriptor, reloaded)), L"ROOM 4");
        Release(reloaded);
    }

    // Online: a single read brings the device's value, a single write changes the device.
    GoOnline();
    device->SetValue(sim::id::descriptor, sim::PackAscii("ON THE DEVICE", 16));
    ForgetReads();
    mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor, VARIANT_TRUE));
    ASSERT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_EQ(ValueOf(Description(kOnlineKind, kDescriptor)), L"ON THE DEVICE");
    EXPECT_EQ(SetValue(kOnlineKind, kDescriptor, L"WRITTEN"), L"");
    ASSERT_TRUE(Write(kDescriptor));
    mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor));  // queued behind the write: its answer shows the write is done
    ASSERT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_EQ(DeviceDescriptor().substr(0, 7), L"WRITTEN");
    // The value's notice may be the write's own: a method queued behind both ends only once the
    // worker is done with them, so that the parameter's actions change below while it is idle.
    mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    EXPECT_EQ(AnswerUntilEnd(mark), 2);

    // An edit session whose parameter has a pre-edit action (a device method with two pages).
    {
        IParameters* stores = Model().GetParameters();
        CAutoLock lock(stores->GetLock());
        stores->GetVirtualMemory(kOnlineKind)
            ->GetPrimitiveParameter(kDescriptor)
            ->SetPreEditAction(20014, Model().GetOperations());
    }
    mark = online->Count();
    EXPECT_TRUE(Session(kOnlineKind, 12, L"<ListOfControls><Control tag='130'/></ListOfControls>"));
    const int page = online->WaitFor(1600, mark);
    ASSERT_GE(page, 0);
    EXPECT_NE(online->notices[page].text.find(L"FdtCaptionControl"), std::wstring::npos) << online->notices[page].text;
    EXPECT_EQ(AnswerUntilEnd(mark), 2);
    EXPECT_GE(online->WaitFor(1601, mark), 0);

    // A device method answered to its end: it clears the device's configuration-changed flag.
    const std::vector<std::uint8_t> pollingAddress{0, 1};
    device->Transact(6, pollingAddress);
    ASSERT_NE(device->DeviceStatus() & sim::status::kConfigurationChanged, 0);
    mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"clear_config_chg_flag"));
    EXPECT_EQ(AnswerUntilEnd(mark), 2);
    EXPECT_EQ(device->DeviceStatus() & sim::status::kConfigurationChanged, 0);

    // Another cancelled at its first page.
    mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    const int first = online->WaitFor(5000, mark);
    ASSERT_GE(first, 0);
    auto methods = As<IMethodInteraction>();
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return methods->CancelMethod(_bstr_t(L""), r); }));
    EXPECT_GE(AnswerUntilEnd(static_cast<std::size_t>(first) + 1), 0);

    // A user message and a question through the frame's dialog.
    auto user = As<IUserInteraction>();
    frame->calls.clear();
    EXPECT_EQ(user->ShowUserMessage(1, _bstr_t(L"Title"), _bstr_t(L"A message")), S_OK);
    LONG choice = 0;
    EXPECT_EQ(user->ShowUserQuestion(2, _bstr_t(L"Title"), _bstr_t(L"A question"), 4, 6, &choice), S_OK);
    EXPECT_EQ(choice, 6) << "yes";
    ASSERT_EQ(frame->CallsOf(L"UserDialog").size(), 2u);
    EXPECT_NE(frame->CallsOf(L"UserDialog")[1].find(L"A question"), std::wstring::npos);

    // The observed parameters.
    mark = online->Count();
    Model().GetObserveService()->AddObservedParameter(kDescriptor);
    EXPECT_GE(online->WaitFor(1700, mark), 0);
    BSTR observed = nullptr;
    ASSERT_EQ(As<IObserveUIAccess>()->GetObserveUIParams(&observed), S_OK);
    const std::wstring parameters = Text(_bstr_t(observed, false).GetBSTR());
    EXPECT_NE(parameters.find(L"<ObserveUIParams"), std::wstring::npos) << parameters;
    EXPECT_NE(parameters.find(L"parameterID=\"130\""), std::wstring::npos) << parameters;

    // The online control heard of every step in order.
    const std::vector<LONG> steps = online->Ids(0, {151, 1600, 1601, 5001, 1700});
    const std::vector<LONG> expected{151, 5001, 1600, 5001, 1601, 5001, 5001, 1700};
    EXPECT_EQ(steps, expected);
}

// ---- refusals ------------------------------------------------------------------------------

TEST_F(ControlAccess, BeforeAControlRegistersEveryCallIsRefused)
{
    auto access = As<IParameterAccess>();
    BSTR layout = nullptr;
    EXPECT_EQ(access->GetLayoutDescription(_bstr_t(kOnline), kOnlineKind, &layout), E_FAIL);
    EXPECT_EQ(layout, nullptr);
    BSTR error = nullptr;
    EXPECT_EQ(access->SetEngineeringValue(kOfflineKind, kDescriptor, _bstr_t(L"X"), &error), E_FAIL);
    EXPECT_FALSE(Session(kOnlineKind, 0, L""));
    EXPECT_FALSE(Device().IsWorkerRunning()) << "a refused call starts nothing";
    EXPECT_FALSE(Read(kDescriptor));
    EXPECT_FALSE(StartMethod(kOnline, L"warning_message"));
    BSTR observed = nullptr;
    EXPECT_EQ(As<IObserveUIAccess>()->GetObserveUIParams(&observed), E_FAIL);
    LONG answer = 7;
    EXPECT_EQ(As<IUserInteraction>()->ShowUserQuestion(2, _bstr_t(L"T"), _bstr_t(L"Q"), 4, 6, &answer), E_FAIL);
    EXPECT_TRUE(frame->CallsOf(L"UserDialog").empty());
}

TEST_F(ControlAccess, AMethodStartsOnlyForARegisteredControlAndARunningWorker)
{
    RegisterBoth();
    EXPECT_FALSE(StartMethod(kOnline, L"warning_message")) << "the worker does not run yet";
    GoOnline();
    EXPECT_FALSE(StartMethod(L"Other.UICtrl", L"warning_message")) << "no control would see its pages";
    EXPECT_FALSE(StartMethod(L"", L"warning_message"));
    const std::size_t mark = online->Count();
    EXPECT_TRUE(StartMethod(kOnline, L"warning_message"));
    EXPECT_EQ(AnswerUntilEnd(mark), 2);
}

TEST_F(ControlAccess, AReadWhileNotOnlineMarksTheValueInvalidAndQueuesNothing)
{
    RegisterBoth();
    ASSERT_TRUE(Session(kOfflineKind, 10, L""));  // starts the worker
    const std::size_t mark = online->Count();
    EXPECT_FALSE(Read(kDescriptor));
    EXPECT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_FALSE(Read(999999)) << "an unknown parameter";
    EXPECT_EQ(GetDataSetIdsOf({0, 1, 2, 4, 5, 12, 7}), (std::vector<LONG>{2, 1, 2, 2, 3, 2, 7}));
}

TEST_F(ControlAccess, AFullQueueRefusesEditSessionsButTakesReads)
{
    RegisterBoth();
    GoOnline();
    auto services = As<IDTMBaseServices>();
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) {
        return services->SetItem(_bstr_t(L"MaxNumberOfWorkerQueueItems"), _variant_t(L"3"), r);
    }));
    // A method waiting for its first answer holds the worker.
    std::size_t mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    const int first = online->WaitFor(5000, mark);
    ASSERT_GE(first, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Session(kOnlineKind, 10, L"")) << i;
    EXPECT_FALSE(Session(kOnlineKind, 10, L"")) << "the queue holds its limit";
    EXPECT_FALSE(Session(kOnlineKind, 17, L"<CommandIdentifier commandNumber='13' commandTransaction='0'/>"));
    EXPECT_EQ(Device().GetWorkerQueueSize(), 3u);
    ForgetReads();
    // The read may run as soon as the method ends, while its pages are still being answered.
    mark = online->Count();
    EXPECT_TRUE(Read(kDescriptor)) << "single reads are not bounded";
    EXPECT_EQ(AnswerUntilEnd(static_cast<std::size_t>(first)), 2);
    EXPECT_GE(online->WaitFor(100, mark, L"130"), 0);
    EXPECT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0; }));
}

TEST_F(ControlAccess, ACommandRunsOnlyWhenTheCommandTableHasIt)
{
    RegisterBoth();
    GoOnline();
    frame->calls.clear();
    EXPECT_TRUE(Session(kOnlineKind, 17, L"<CommandIdentifier commandNumber='13' commandTransaction='0'/>"));
    EXPECT_TRUE(Session(kOnlineKind, 17, L"<CommandIdentifier commandNumber='200' commandTransaction='0'/>"));
    ForgetReads();
    const std::size_t mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor));  // behind both commands
    ASSERT_GE(online->WaitFor(100, mark, L"130"), 0);
    // The frame hears of the refused command (its events from the worker come through its own
    // thread's messages); the command of the table ran without a word.
    EXPECT_TRUE(WaitUntil([&] { return !frame->CallsOf(L"OnErrorMessage").empty(); })) << LogText();
    EXPECT_EQ(frame->CallsOf(L"OnErrorMessage").size(), 1u);
    // The tag that command 13 brought back is stored through the frame's data-set lock on the
    // worker; the DTM is released only once the frame has been asked, so no worker call is left
    // halfway when the test ends.
    EXPECT_TRUE(WaitUntil([&] { return !frame->CallsOf(L"LockDataSet").empty(); }));
}

TEST_F(ControlAccess, CancellingReadsRemovesOnlyThoseOfTheKey)
{
    RegisterBoth();
    GoOnline();
    std::size_t mark = online->Count();
    ASSERT_TRUE(StartMethod(kOnline, L"warning_message"));
    const int first = online->WaitFor(5000, mark);
    ASSERT_GE(first, 0);
    ForgetReads();
    auto access = As<IParameterAccess>();
    const auto readAs = [&](const wchar_t* key, LONG id) {
        return Call([&](VARIANT_BOOL* r) {
            return access->RequestParameterRead(kOnlineKind, _bstr_t(key), id, VARIANT_FALSE, r);
        });
    };
    ASSERT_TRUE(readAs(L"a", kDescriptor));
    ASSERT_TRUE(readAs(L"b", sim::id::message));
    EXPECT_EQ(Device().GetWorkerQueueSize(), 2u);
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return access->CancelParameterReads(_bstr_t(L"a"), VARIANT_FALSE, r); }));
    EXPECT_EQ(Device().GetWorkerQueueSize(), 1u);
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return access->CancelParameterReads(_bstr_t(L"x"), VARIANT_TRUE, r); }));
    EXPECT_EQ(Device().GetWorkerQueueSize(), 0u);
    EXPECT_EQ(AnswerUntilEnd(static_cast<std::size_t>(first)), 2);
}

// ---- edit codes carried out at once ---------------------------------------------------------

TEST_F(ControlAccess, OfflineEditsAreDiscardedAppliedFromAViewOrAskedForOnClose)
{
    RegisterBoth();
    const auto offlineValue = [&] { return ValueOf(Description(kOfflineKind, kDescriptor)); };
    const std::wstring original = offlineValue();

    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"ROOM 9"), L"");
    EXPECT_EQ(offlineValue(), L"ROOM 9");
    EXPECT_FALSE(Session(kOfflineKind, 3, L""));
    EXPECT_EQ(offlineValue(), original) << "discarded";

    frame->calls.clear();
    EXPECT_FALSE(Session(kOnlineKind, 15, L"<ApplyData parameterId='130' newValue='ROOM 7'/>"));
    EXPECT_EQ(offlineValue(), L"ROOM 7") << "applied to the offline data set whatever the caller's kind";
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), 1u);
    EXPECT_FALSE(Session(kOfflineKind, 15, L"<Nothing/>"));
    EXPECT_FALSE(Session(kOfflineKind, 15, L"not a document"));
    EXPECT_FALSE(Session(kOfflineKind, 15, L"<ApplyData parameterId='130'/>")) << "no new value";
    EXPECT_EQ(offlineValue(), L"ROOM 7");

    // Closing with unapplied changes asks the user; No discards them.
    frame->calls.clear();
    frame->dialogAnswer = L"<FDT resultMessage='buttonNo'/>";
    EXPECT_TRUE(Session(kOnlineKind, 14, L"")) << "the online control has nothing to ask";
    EXPECT_TRUE(frame->CallsOf(L"UserDialog").empty());
    EXPECT_TRUE(Session(kOfflineKind, 14, L"")) << "nothing unapplied: no question";
    EXPECT_TRUE(frame->CallsOf(L"UserDialog").empty());
    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"ROOM 8"), L"");
    EXPECT_TRUE(Session(kOfflineKind, 14, L""));
    EXPECT_EQ(frame->CallsOf(L"UserDialog").size(), 1u);
    EXPECT_EQ(offlineValue(), L"ROOM 7");

    // The offline control's view states on request.
    const std::size_t mark = offline->Count();
    EXPECT_FALSE(Session(kOfflineKind, 16, L"130"));
    EXPECT_GE(offline->WaitFor(131, mark), 0);
    EXPECT_NE(Device().GetLastViewStates().length(), 0u);
    // The frame reads the same view states as an item of the DTM.
    VARIANT item;
    VariantInit(&item);
    ASSERT_EQ(As<IDTMBaseServices>()->GetItem(_bstr_t(L"OfflineUIIcons"), &item), S_OK);
    const _variant_t icons(item);
    VariantClear(&item);
    ASSERT_EQ(icons.vt, VT_BSTR);
    EXPECT_NE(std::wstring(icons.bstrVal).find(L"UILayoutDescription"), std::wstring::npos);
}

TEST_F(ControlAccess, AValueTheParameterRefusesComesBackAsItsErrorText)
{
    RegisterBoth();
    EXPECT_NE(SetValue(kOfflineKind, 999999, L"1"), L"") << "no such parameter";
    EXPECT_NE(SetValue(kOfflineKind, kDescriptor, std::wstring(40, L'X')), L"") << "too long for the descriptor";
    BSTR error = nullptr;
    EXPECT_EQ(As<IParameterAccess>()->SetEngineeringValue(42, kDescriptor, _bstr_t(L"X"), &error), S_OK);
    EXPECT_NE(_bstr_t(error, false).length(), 0u) << "no store for the kind";
}

TEST_F(ControlAccess, AFunctionCallNamesTheDataSetKindOfItsControl)
{
    RegisterBoth();
    auto access = As<IParameterAccess>();
    const auto kindOf = [&](const std::wstring& call, LONG before, HRESULT expected = S_OK) {
        LONG kind = before;
        EXPECT_EQ(access->GetFunctionIdOfCall(_bstr_t(call.c_str()), &kind), expected) << WideToUtf8(call);
        return kind;
    };
    const auto call = [](const wchar_t* id) {
        return std::wstring(L"<FDT xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall func:functionId='") +
               id + L"'/></FDT>";
    };
    EXPECT_EQ(kindOf(call(L"3"), 0), 2);
    EXPECT_EQ(kindOf(call(L"2"), 0), 1);
    EXPECT_EQ(kindOf(call(L"5"), 9), 9) << "other functions leave the value";
    kindOf(L"<FDT/>", 9, E_FAIL);
    kindOf(call(L"x"), 9, E_FAIL);
}

TEST_F(ControlAccess, EditActionsSendTheirPageOnlyWhenTheParameterHasOne)
{
    RegisterBoth();
    GoOnline();
    std::size_t mark = online->Count();
    EXPECT_FALSE(Session(kOnlineKind, 12, L"<ListOfControls><Control tag='129'/></ListOfControls>"));
    EXPECT_FALSE(Session(kOnlineKind, 13, L"129"));
    {
        IParameters* stores = Model().GetParameters();
        CAutoLock lock(stores->GetLock());
        stores->GetVirtualMemory(kOnlineKind)->GetPrimitiveParameter(kDescriptor)->SetPostEditAction(20014, Model().GetOperations());
    }
    EXPECT_TRUE(Session(kOnlineKind, 13, L"130"));
    const int page = online->WaitFor(1600, mark);
    ASSERT_GE(page, 0);
    EXPECT_EQ(AnswerUntilEnd(mark), 2);
    const int ended = online->WaitFor(1601, mark);
    EXPECT_GT(ended, page);
    EXPECT_EQ(online->Ids(mark, {1600, 1601}), (std::vector<LONG>{1600, 1601})) << "one page, one end";
    EXPECT_FALSE(Session(kOnlineKind, 1, L"CancelConsistencyUpload")) << "nothing pending";
}

// ---- both threads at once --------------------------------------------------------------------

TEST_F(ControlAccess, TheFrameThreadAsksForViewsWhileTheWorkerReadsFromTheDevice)
{
    RegisterBoth();
    GoOnline();
    const std::int32_t ids[] = {kDescriptor, sim::id::message, sim::id::date, 2, 124};
    std::size_t mark = online->Count();
    int queued = 0;
    for (int round = 0; round < 5; ++round) {
        ForgetReads();
        for (const std::int32_t id : ids) queued += Read(id) ? 1 : 0;
        // Meanwhile the views are built from the values the worker writes.
        for (const std::int32_t id : ids) EXPECT_NE(Description(kOnlineKind, id).find(L"<ControlData"), std::wstring::npos);
        auto access = As<IParameterAccess>();
        BSTR data = nullptr;
        EXPECT_EQ(access->GetViewData(kOnlineKind, _bstr_t(L"<ListOfControls><Control tag='130'/><Control tag='129'/></ListOfControls>"), &data), S_OK);
        SysFreeString(data);
        EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"ROUND " + std::to_wstring(round)), L"");
    }
    EXPECT_GT(queued, 0);
    EXPECT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0; }));
    // The last read's answer has come when the queue is empty and the worker has sent it.
    ForgetReads();
    mark = online->Count();
    ASSERT_TRUE(Read(kDescriptor));
    EXPECT_GE(online->WaitFor(100, mark, L"130"), 0);
}

// ---- the core's notices in their text forms -------------------------------------------------

// What the core itself tells the controls, each notice in its fixed text form and to its target
// only: the offline control's view states after an offline value was set, the identity check to
// the online control, and the whole-data-set transfers to every control.
TEST_F(ControlAccess, TheCoresNoticesCarryTheirTextsToTheirTargets)
{
    RegisterBoth();
    using Notice = std::pair<LONG, std::wstring>;
    const auto since = [](const ScriptedControl& control, std::size_t from, std::initializer_list<LONG> ids) {
        std::vector<Notice> seen;
        for (std::size_t i = from; i < control.notices.size(); ++i)
            if (std::find(ids.begin(), ids.end(), control.notices[i].id) != ids.end())
                seen.emplace_back(control.notices[i].id, control.notices[i].text);
        return seen;
    };

    // 131: the view-state document of the offline control over the offline store (the views its
    // navigation offered the user), no declaration.
    BSTR layout = nullptr;
    ASSERT_EQ(As<IParameterAccess>()->GetLayoutDescription(_bstr_t(kOffline), kOfflineKind, &layout), S_OK);
    SysFreeString(layout);
    std::size_t onlineMark = online->Count();
    std::size_t offlineMark = offline->Count();
    EXPECT_EQ(SetValue(kOfflineKind, kDescriptor, L"STATES"), L"");
    const int states = offline->WaitFor(131, offlineMark);
    ASSERT_GE(states, 0);
    const std::wstring document = offline->notices[states].text;
    EXPECT_EQ(document.rfind(L"<UILayoutDescription", 0), 0u) << WideToUtf8(document);
    XmlDocument parsed = GetXMLLoader()->LoadFromString(document.c_str(), false, GetNullNamespaceManager());
    ASSERT_TRUE(parsed) << WideToUtf8(document);
    EXPECT_GT(parsed.selectNodes(L"/UILayoutDescription/NavigationArea/ApplicationView").length(), 0)
        << WideToUtf8(document);
    EXPECT_EQ(document, Model().GetMenuBuilder()->GetApplicationViewStates(1, kOffline));
    // A value of the online data set sends none.
    EXPECT_EQ(SetValue(kOnlineKind, kDescriptor, L"NO STATES"), L"");

    // 150 and 151: the identity check, to the online control only.
    GoOnline();
    EXPECT_EQ(since(*online, onlineMark, {131, 150, 151}), (std::vector<Notice>{{150, L""}, {151, L"1"}}));
    EXPECT_EQ(since(*offline, offlineMark, {131, 150, 151}), (std::vector<Notice>{{131, document}}));

    // 501/503 and 500/502: every control hears a transfer start and end.
    auto transfers = As<IDtmOnlineParameter>();
    for (const bool upload : {true, false}) {
        onlineMark = online->Count();
        offlineMark = offline->Count();
        const LONG ended = upload ? 503 : 502;
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) {
            return upload ? transfers->UploadRequest(_bstr_t(L"up-1"), _bstr_t(L""), r)
                          : transfers->DownloadRequest(_bstr_t(L"down-1"), _bstr_t(L""), r);
        }));
        ASSERT_GE(online->WaitFor(ended, onlineMark), 0) << upload;
        ASSERT_GE(offline->WaitFor(ended, offlineMark), 0) << upload;
        const std::vector<Notice> expected{{upload ? 501 : 500, L""}, {ended, L"Success"}};
        EXPECT_EQ(since(*online, onlineMark, {500, 501, 502, 503}), expected) << LogText();
        EXPECT_EQ(since(*offline, offlineMark, {500, 501, 502, 503}), expected);
    }
}

// The first transfer checks the device's identity before it works online, and the transfer's own
// check then takes that answer: the device is asked once. Later transfers ask it once each.
TEST_F(ControlAccess, ATransferAsksTheDeviceForItsIdentityOnce)
{
    RegisterBoth();
    SetChannel();
    // The connect reads the identity once by itself.
    ASSERT_TRUE(WaitUntil([&] {
        const auto statistics = channel->GetStatistics();
        return Sent(0) == 1 && statistics.answers > statistics.transactions;
    }));
    auto transfers = As<IDtmOnlineParameter>();
    for (const bool upload : {true, true, false}) {
        const std::size_t mark = online->Count();
        const unsigned before = Sent(0);
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) {
            return upload ? transfers->UploadRequest(_bstr_t(L"up-1"), _bstr_t(L""), r)
                          : transfers->DownloadRequest(_bstr_t(L"down-1"), _bstr_t(L""), r);
        }));
        ASSERT_GE(online->WaitFor(upload ? 503 : 502, mark, L"Success"), 0) << LogText();
        EXPECT_EQ(Sent(0) - before, 1u) << upload;
    }
    EXPECT_EQ(online->Ids(0, {150, 151}), (std::vector<LONG>{150, 151})) << "the device is checked once";
}

}  // namespace
}  // namespace controlapitest
