#include "fuzz/FuzzFrame.h"

#include <cstdlib>

#include "dtm/QuillonDTMCore.h"
#include "dtm/core/DTMCore.h"
#include "dtm/interfaces/ControlProgIds.h"
#include "dtm/services/Ravelin/ChannelDictionary.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "platform/com/Apartment.h"
#include "tests/frame/TempFolder.h"

namespace fuzz {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kTag[] = L"QUILLON-FUZZ";

std::wstring& DataFolder()
{
    static std::wstring folder = L"" QUILLON_SOURCE_DIR;
    return folder;
}

// The Quillon DTM with its data files in the data folder and its channel collection made
// without the class registry (no satellite library to register).
class FuzzQuillonDTM : public CQuillonDTMCore {
public:
    BOOL Initialize(HINSTANCE, IDtm* self) override { return CQuillonDTMCore::Initialize(nullptr, self); }
    IFdtChannelCollection* OnCreateChannelCollection() override
    {
        IFdtChannelCollection* collection = nullptr;
        CChannelDictionary::CreateInstance(&collection);
        return collection;
    }

protected:
    _bstr_t FindModuleFolder(HINSTANCE) override { return DataFolder().c_str(); }
};
using FuzzDTM = CDTMCoreT<FuzzQuillonDTM>;

std::wstring& SharedDeviceType()
{
    static std::wstring deviceType;
    return deviceType;
}

frame::ByteVector& SharedNewStream()
{
    static frame::ByteVector stream;
    return stream;
}

}  // namespace

void FuzzFrame::UseDataFolder(const std::string& folder) { DataFolder() = Utf8ToWide(folder); }

void FuzzFrame::Prepare()
{
    // The DTM writes its log below the user's data folder: here one of the target's own.
    static const frametest::TempFolder appData;
    ::setenv("XDG_DATA_HOME", appData.Path().c_str(), 1);
    CoInitialize(nullptr);
    FuzzFrame fuzzFrame;
    auto first = fuzzFrame.Create();
    first->InitNew();
    first->Environment();
    SharedDeviceType() = frame::FirstDeviceType(first->Information());
    first->InitNew(DeviceType());
    first->Config(UserInformation());
    SharedNewStream() = first->Save();
    first->Release();
}

const std::wstring& FuzzFrame::DeviceType() { return SharedDeviceType(); }

const frame::ByteVector& FuzzFrame::NewStream() { return SharedNewStream(); }

const std::wstring& FuzzFrame::UserInformation()
{
    static const std::wstring user = frame::UserInformationDocument(L"planningEngineer");
    return user;
}

FuzzFrame::FuzzFrame(std::function<std::wstring(unsigned, std::wstring)> answerDocuments)
{
    frame::FrameHost::Settings settings;
    settings.channel.answerDocuments = std::move(answerDocuments);
    settings.schemaFolder = L"" QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1/";
    // libFuzzer's own time-out ends an input that hangs; the frame waits longer.
    settings.timeout = 60s;
    host_ = std::make_unique<frame::FrameHost>(settings, std::make_shared<sim::QuillonDevice>());
    // A question of the DTM is answered with its default button, as a user would.
    host_->Container().SetDialogHandler([](const std::wstring&, const std::wstring& request) {
        return frame::AnswerUserMessage(request, frame::ReadUserMessage(request).defaultButton);
    });
}

std::unique_ptr<frame::DtmSession> FuzzFrame::Create()
{
    ComPtr<IDtm> dtm;
    frame::ThrowIfFailed(FuzzDTM::CreateInstance(&dtm), "cannot create the Quillon DTM");
    return std::make_unique<frame::DtmSession>(dtm, kTag, CLSID_DTMCore,
                                               ComPtr<frame::FrameContainer>(&host_->Container()), host_->Timeout());
}

std::unique_ptr<frame::DtmSession> FuzzFrame::CreateConfigured()
{
    auto dtm = Create();
    dtm->InitNew();
    dtm->Environment();
    dtm->InitNew(DeviceType());
    dtm->Config(UserInformation());
    return dtm;
}

std::unique_ptr<frame::DtmSession> FuzzFrame::CreateLoaded(std::span<const std::uint8_t> stream)
{
    auto dtm = Create();
    dtm->Load(stream);
    dtm->Environment();
    dtm->Config(UserInformation());
    return dtm;
}

bool FuzzFrame::GoOnline(frame::DtmSession& dtm)
{
    const frame::FrameEvents& events = host_->Container().Events();
    const auto online = [&] {
        const frame::FrameEvent* last = nullptr;
        for (const frame::FrameEvent& event : events.All())
            if (event.kind == frame::EventKind::OnlineStateChanged && event.subject == kTag) last = &event;
        return last && last->flag;
    };
    const std::size_t errors = events.Count(frame::EventKind::ErrorMessage, kTag);
    dtm.SetCommunication(host_->Communication());
    // The DTM connects at its first online access: the frame asks for it as the DTM's online
    // control does when it opens.
    bool confirmed = false;
    {
        frame::DtmControl control(dtm.Dtm(), ControlProgId::kOnline, L"fuzz-online");
        confirmed = control.OpenOnline(host_->Timeout()) == frame::DtmControl::DeviceCheck::Confirmed;
    }
    // A device the DTM did not confirm is told to the control alone: no online state comes.
    if (!confirmed) return false;
    frame::PumpUntil([&] { return online() || events.Count(frame::EventKind::ErrorMessage, kTag) > errors; },
                     host_->Timeout());
    return online();
}

}  // namespace fuzz
