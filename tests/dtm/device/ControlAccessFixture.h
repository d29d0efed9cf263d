// The DTM's private interfaces for its own controls, driven by a scripted control registered
// through the real Quillon DTM (its device model with the Quillon's content) against the
// simulated device on the frame's HART channel; the fixture the tests of these interfaces share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

using servicetest::FakeFrame;
using servicetest::Make;
using namespace std::chrono_literals;

inline constexpr wchar_t kOnline[] = L"QuillonOnline.UICtrl";
inline constexpr wchar_t kOffline[] = L"QuillonOffline.UICtrl";
constexpr LONG kOnlineKind = 2;
constexpr LONG kOfflineKind = 1;
constexpr LONG kDescriptor = 130;  // a text the device reads and writes with commands 13 and 18
constexpr DWORD kBound = 30000;    // every wait of the test ends after this, failing
inline const std::wstring kOk = L"<MethodPage><Response clicked='ok'></Response></MethodPage>";

inline std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

// The Quillon DTM reading its settings, branding and texts from the test's folder.
class TestQuillonDTM : public CQuillonDTMCore {
public:
    using CDTMCoreImpl::GetDeviceModel;
    static inline std::wstring folder;
    // Without a module the DTM offers no channel collection: no satellite library to register.
    BOOL Initialize(HINSTANCE, IDtm* self) override { return CQuillonDTMCore::Initialize(nullptr, self); }
    // The requests the worker has ended, each after its serving is over.
    std::atomic<int> requestsEnded{0};
    void ExecuteRequest(CommandRequest* request) override
    {
        CQuillonDTMCore::ExecuteRequest(request);
        ++requestsEnded;
    }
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
        if (dtm) ReleaseAsAFrame();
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
    // As a frame lets go of the DTM: its communication first, then the DTM, each once the DTM
    // said it is ready, and asked again while the DTM is busy (a transfer's end may still be
    // publishing). A DTM that refuses keeps its worker running past the test, into the
    // process's exit.
    void ReleaseAsAFrame()
    {
        if (channel) {
            const std::size_t prepared = frame->CallsOf(L"OnPreparedToReleaseCommunication").size();
            EXPECT_TRUE(WaitUntil([&] {
                return Call([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); });
            })) << LogText();
            EXPECT_TRUE(
                WaitUntil([&] { return frame->CallsOf(L"OnPreparedToReleaseCommunication").size() > prepared; }));
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); })) << LogText();
        }
        EXPECT_TRUE(WaitUntil([&] { return Call([&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); }); }))
            << LogText();
        EXPECT_TRUE(WaitUntil([&] { return !frame->CallsOf(L"OnPreparedToRelease").empty(); }));
        EXPECT_FALSE(Device().IsWorkerRunning());
        dtm = nullptr;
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
        ComPtr<IFdtCommunication> created;
        ASSERT_EQ(frame::HartChannel::CreateInstance(&created, device, channelSettings), S_OK);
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
    // The frame hears a transfer's end last, after the DTM has published its data set; a test that
    // ends at the controls' end notice would release the DTM while its worker still publishes.
    bool WaitForTransferEnd(bool upload, std::size_t endsBefore)
    {
        const std::wstring event = upload ? L"OnUploadFinished" : L"OnDownloadFinished";
        return WaitUntil([&] { return frame->CallsOf(event).size() > endsBefore; });
    }
    TestQuillonDTM& Device() { return static_cast<TestDTM*>(dtm.get())->GetDevice(); }
    CHARTDeviceModel& Model() { return *Device().GetDeviceModel(); }

    // The DTM's documentation of the function, as a frame asks for it to print.
    std::wstring Documentation(long functionId)
    {
        const std::wstring call =
            L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
            L"<FDTFunctionCall func:functionId='" +
            std::to_wstring(functionId) + L"'/></FDT>";
        BSTR text = nullptr;
        EXPECT_EQ(As<IDtmDocumentation>()->GetDocumentation(_bstr_t(call.c_str()), &text), S_OK);
        return Text(_bstr_t(text, false).GetBSTR());
    }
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
    frame::HartChannel::Settings channelSettings;  // the channel SetChannel creates
    ComPtr<frame::HartChannel> channel;
    ComPtr<ScriptedControl> online = Make<ScriptedControl>();
    ComPtr<ScriptedControl> offline = Make<ScriptedControl>();
    ComPtr<IDtm> dtm;
};

}  // namespace controlapitest
