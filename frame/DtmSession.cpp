/*
 * Drives one DTM through its life as a state machine over its COM interfaces. Each step checks
 * with Require that the current stage permits the call, makes it, and moves stage_ on only after
 * success, so a failed step leaves the stage as it was. A new DTM goes InitNew, Environment,
 * InitNew with a device type, Config; a stored one goes Load, Environment, Config.
 * SetCommunication then opens the way to transfers. Answers that come later arrive as events in
 * the shared container, which the session counts before a call and waits on afterwards while
 * pumping messages.
 */
#include "frame/DtmSession.h"

#include <algorithm>

#include "frame/ConsoleReport.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameContainer.h"
#include "frame/FrameError.h"
#include "frame/MessagePump.h"
#include "frame/Project.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"

namespace frame {

// The name goes into the error texts of refused calls. The switch has no default, so a compiler
// can warn about a new stage left out here; a value outside the enum gives "?".
const char* StageName(DtmSession::Stage stage)
{
    switch (stage) {
    case DtmSession::Stage::Up: return "Up";
    case DtmSession::Stage::NewCreated: return "NewCreated";
    case DtmSession::Stage::ExistingCreated: return "ExistingCreated";
    case DtmSession::Stage::NewEnabled: return "NewEnabled";
    case DtmSession::Stage::Running: return "Running";
    case DtmSession::Stage::Configured: return "Configured";
    case DtmSession::Stage::CommunicationSet: return "CommunicationSet";
    case DtmSession::Stage::Released: return "Released";
    }
    return "?";
}

DtmSession::DtmSession(ComPtr<IDtm> dtm, std::wstring systemTag, const CLSID& classId,
                       ComPtr<FrameContainer> container, std::chrono::milliseconds timeout)
    : dtm_(std::move(dtm)), systemTag_(std::move(systemTag)), classId_(classId), container_(std::move(container)),
      timeout_(timeout)
{
    // Registration with the container comes last: when a constructor throws, the destructor does
    // not run, so a DTM refused here must not have been added yet.
    if (!dtm_) throw FrameError("no DTM object");
    ThrowIfFailed(dtm_.As(persist_), "the DTM offers no IPersistStreamInit");
    container_->AddDtm(systemTag_, dtm_);
}

DtmSession::~DtmSession()
{
    // An explicit Release that succeeded leaves nothing to do. Otherwise the orderly release is
    // tried, and when it throws, because the DTM refuses, stays silent or is in a stage Release
    // does not accept (Running, for example), the session drops the DTM without asking it further.
    if (stage_ == Stage::Released) return;
    try {
        Release();
    } catch (const FrameError&) {
        Forget();
    }
}

// Makes no call of the release protocol to the DTM: it takes it out of the container, drops both
// interface references and marks the session Released, which turns later stage-checked calls into
// errors and a second Release into a no-op.
void DtmSession::Forget()
{
    container_->RemoveDtm(systemTag_);
    persist_ = nullptr;
    dtm_ = nullptr;
    stage_ = Stage::Released;
}

void DtmSession::Require(std::initializer_list<Stage> allowed, const char* call) const
{
    if (std::find(allowed.begin(), allowed.end(), stage_) == allowed.end())
        throw FrameError(std::string(call) + " is not a call for a DTM in state " + StageName(stage_));
}

std::size_t DtmSession::Errors() const { return container_->Events().Count(EventKind::ErrorMessage, systemTag_); }

// A call succeeded only if the HRESULT is a success and the DTM answered VARIANT_TRUE. Otherwise
// this throws, with the error messages the DTM sent during the call added to the text.
void DtmSession::Check(HRESULT hr, VARIANT_BOOL answer, const char* call, std::size_t errorsBefore) const
{
    if (SUCCEEDED(hr) && answer == VARIANT_TRUE) return;
    std::string message = std::string(call) + " failed";
    if (FAILED(hr)) {
        // Thrown and caught at once only to borrow ThrowIfFailed's wording for the HRESULT, so
        // that the DTM's own messages can still be appended.
        try {
            ThrowIfFailed(hr, message);
        } catch (const FrameError& e) {
            message = e.what();
        }
    } else {
        message += ": the DTM answered FALSE";
    }
    // Skips the error messages that were there before the call. With errorsBefore = 2 and three
    // messages for this tag, seen is 0 and 1 for the first two, which are passed over, and 2 for
    // the third, which is appended.
    std::size_t seen = 0;
    for (const FrameEvent& e : container_->Events().All()) {
        if (e.kind != EventKind::ErrorMessage || e.subject != systemTag_) continue;
        if (seen++ >= errorsBefore) message += " (" + PrintableText(OneLine(WideToUtf8(e.text))) + ")";
    }
    throw FrameError(message);
}

// Wraps each call that answers through a VARIANT_BOOL. The error count is taken before the call so
// that Check quotes only messages from this one, and the answer starts as FALSE so that a DTM that
// returns success without setting it counts as having refused.
template <class Call>
void DtmSession::Ask(const char* name, Call call)
{
    const std::size_t errors = Errors();
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = call(&answer);
    Check(hr, answer, name, errors);
}

// `before` must be counted ahead of the call that triggers the event: the DTM may signal while
// still inside that call, and a count taken afterwards would include the event and wait for
// another one until the time-out.
void DtmSession::WaitForEvent(EventKind kind, std::size_t before, const char* call) const
{
    const FrameEvents& events = container_->Events();
    if (!PumpUntil([&] { return events.Count(kind, systemTag_) > before; }, timeout_))
        throw FrameError(std::string("the DTM did not signal ") + EventName(kind) + " within " +
                         std::to_string(timeout_.count()) + " ms after " + call);
}

// The start for a DTM without stored data; Load is the other. Both need stage Up, so a session
// takes just one of them.
void DtmSession::InitNew()
{
    Require({Stage::Up}, "IPersistStreamInit::InitNew");
    ThrowIfFailed(persist_->InitNew(), "IPersistStreamInit::InitNew");
    stage_ = Stage::NewCreated;
}

void DtmSession::Load(std::span<const std::uint8_t> stream)
{
    Require({Stage::Up}, "IPersistStreamInit::Load");
    LoadObject(persist_, stream);
    stage_ = Stage::ExistingCreated;
}

void DtmSession::Environment()
{
    Require({Stage::NewCreated, Stage::ExistingCreated}, "IDtm::Environment");
    Ask("IDtm::Environment",
        [&](VARIANT_BOOL* answer) { return dtm_->Environment(_bstr_t(systemTag_), container_.get(), answer); });
    // A loaded DTM is Running at once, while a new one still has to be given its device type
    // through IDtm::InitNew.
    stage_ = stage_ == Stage::NewCreated ? Stage::NewEnabled : Stage::Running;
}

void DtmSession::SetLanguage(long languageId)
{
    Require({Stage::NewEnabled, Stage::Running, Stage::Configured, Stage::CommunicationSet}, "IDtm::SetLanguage");
    Ask("IDtm::SetLanguage", [&](VARIANT_BOOL* answer) { return dtm_->SetLanguage(languageId, answer); });
}

// Permitted from NewEnabled on, so the information can be read before a device type is chosen. A
// successful call that yields no document is an error too.
std::wstring DtmSession::Information()
{
    Require({Stage::NewEnabled, Stage::Running, Stage::Configured, Stage::CommunicationSet},
            "IDtmInformation::GetInformation");
    ComPtr<IDtmInformation> information;
    ThrowIfFailed(dtm_.As(information), "the DTM offers no IDtmInformation");
    _bstr_t text;
    ThrowIfFailed(information->GetInformation(text.GetAddress()), "IDtmInformation::GetInformation");
    if (!text) throw FrameError("IDtmInformation::GetInformation gave no document");
    return text.str();
}

// Takes only a new DTM: one that was loaded has passed from Environment straight to Running and is
// refused here.
void DtmSession::InitNew(const std::wstring& deviceType)
{
    Require({Stage::NewEnabled}, "IDtm::InitNew");
    Ask("IDtm::InitNew", [&](VARIANT_BOOL* answer) { return dtm_->InitNew(_bstr_t(deviceType), answer); });
    stage_ = Stage::Running;
}

void DtmSession::Config(const std::wstring& userInformation)
{
    Require({Stage::Running}, "IDtm::Config");
    Ask("IDtm::Config", [&](VARIANT_BOOL* answer) { return dtm_->Config(_bstr_t(userInformation), answer); });
    stage_ = Stage::Configured;
}

std::wstring DtmSession::Functions(const std::wstring& operationPhase)
{
    Require({Stage::Running, Stage::Configured, Stage::CommunicationSet}, "IDtm::GetFunctions");
    _bstr_t text;
    ThrowIfFailed(dtm_->GetFunctions(_bstr_t(operationPhase), text.GetAddress()), "IDtm::GetFunctions");
    if (!text) throw FrameError("IDtm::GetFunctions gave no function list");
    return text.str();
}

// Needs Configured, so a second channel can be set only after ReleaseCommunication has brought the
// stage back there.
void DtmSession::SetCommunication(IFdtCommunication* channel)
{
    Require({Stage::Configured}, "IDtm::SetCommunication");
    Ask("IDtm::SetCommunication", [&](VARIANT_BOOL* answer) { return dtm_->SetCommunication(channel, answer); });
    stage_ = Stage::CommunicationSet;
}

// Runs in two steps: the DTM is asked to prepare, and only after its event says it has done so is
// the channel taken away. If either step fails the stage stays CommunicationSet.
void DtmSession::ReleaseCommunication()
{
    Require({Stage::CommunicationSet}, "IDtm::PrepareToReleaseCommunication");
    const std::size_t prepared = container_->Events().Count(EventKind::PreparedToReleaseCommunication, systemTag_);
    Ask("IDtm::PrepareToReleaseCommunication",
        [&](VARIANT_BOOL* answer) { return dtm_->PrepareToReleaseCommunication(answer); });
    WaitForEvent(EventKind::PreparedToReleaseCommunication, prepared, "IDtm::PrepareToReleaseCommunication");
    Ask("IDtm::ReleaseCommunication", [&](VARIANT_BOOL* answer) { return dtm_->ReleaseCommunication(answer); });
    stage_ = Stage::Configured;
}

void DtmSession::RequestTransfer(bool upload, const std::wstring& invokeId)
{
    const char* call = upload ? "IDtmOnlineParameter::UploadRequest" : "IDtmOnlineParameter::DownloadRequest";
    Require({Stage::CommunicationSet}, call);
    ComPtr<IDtmOnlineParameter> online;
    ThrowIfFailed(dtm_.As(online), "the DTM offers no IDtmOnlineParameter");
    _bstr_t id(invokeId.c_str());
    // Only the DTM's own refusal of the request becomes TransferRefused; a wrong stage or a
    // missing interface has already been thrown as a plain FrameError above.
    try {
        Ask(call, [&](VARIANT_BOOL* answer) {
            return upload ? online->UploadRequest(id, nullptr, answer) : online->DownloadRequest(id, nullptr, answer);
        });
    } catch (const FrameError& e) {
        throw TransferRefused(std::string("the DTM refused the ") + (upload ? "upload" : "download") + " (" + e.what() +
                              ")");
    }
}

// Takes the id the transfer was requested under. Returning means that the DTM accepted the cancel;
// the end of the transfer is not waited for here.
void DtmSession::CancelTransfer(const std::wstring& invokeId)
{
    ComPtr<IDtmOnlineParameter> online;
    ThrowIfFailed(dtm_.As(online), "the DTM offers no IDtmOnlineParameter");
    _bstr_t id(invokeId.c_str());
    Ask("IDtmOnlineParameter::CancelAction", [&](VARIANT_BOOL* answer) { return online->CancelAction(id, answer); });
}

std::wstring DtmSession::Documentation(long functionId)
{
    Require({Stage::Configured, Stage::CommunicationSet}, "IDtmDocumentation::GetDocumentation");
    ComPtr<IDtmDocumentation> documentation;
    ThrowIfFailed(dtm_.As(documentation), "the DTM offers no IDtmDocumentation");
    const _bstr_t call(FunctionCallDocument(functionId).c_str());
    BSTR text = nullptr;
    ThrowIfFailed(documentation->GetDocumentation(call, &text), "IDtmDocumentation::GetDocumentation");
    // Attaches the returned string without copying it, so that it is freed on leaving. Unlike the
    // other documents, an empty one is returned as an empty string and is no error.
    const _bstr_t owned(text, false);
    return owned.length() ? std::wstring(owned.str()) : std::wstring();
}

std::wstring DtmSession::Parameters()
{
    Require({Stage::Configured, Stage::CommunicationSet}, "IDtmParameter::GetParameters");
    ComPtr<IDtmParameter> parameters;
    ThrowIfFailed(dtm_.As(parameters), "the DTM offers no IDtmParameter");
    _bstr_t text;
    ThrowIfFailed(parameters->GetParameters(_bstr_t(L""), text.GetAddress()), "IDtmParameter::GetParameters");
    if (!text) throw FrameError("IDtmParameter::GetParameters gave no parameter document");
    return text.str();
}

void DtmSession::SetParameters(const std::wstring& document)
{
    Require({Stage::Configured, Stage::CommunicationSet}, "IDtmParameter::SetParameters");
    ComPtr<IDtmParameter> parameters;
    ThrowIfFailed(dtm_.As(parameters), "the DTM offers no IDtmParameter");
    Ask("IDtmParameter::SetParameters", [&](VARIANT_BOOL* answer) {
        return parameters->SetParameters(_bstr_t(L""), _bstr_t(document.c_str()), answer);
    });
}

bool DtmSession::Offers(const IID& iid) const
{
    if (!dtm_) return false;
    // A successful QueryInterface adds a reference, which is given back at once because only the
    // existence of the interface matters. After Release there is no DTM to ask and the answer is
    // false.
    void* found = nullptr;
    if (FAILED(dtm_->QueryInterface(iid, &found)) || !found) return false;
    static_cast<IUnknown*>(found)->Release();
    return true;
}

bool DtmSession::Upload(const std::wstring& invokeId)
{
    // Finish events are counted under the invoke id, not the system tag, and before the request,
    // so an end signalled during the request itself is not missed.
    const std::size_t before = container_->Events().Count(EventKind::UploadFinished, invokeId);
    RequestTransfer(true, invokeId);
    return WaitForFinished(EventKind::UploadFinished, invokeId, before, "IDtmOnlineParameter::UploadRequest");
}

bool DtmSession::Download(const std::wstring& invokeId)
{
    const std::size_t before = container_->Events().Count(EventKind::DownloadFinished, invokeId);
    RequestTransfer(false, invokeId);
    return WaitForFinished(EventKind::DownloadFinished, invokeId, before, "IDtmOnlineParameter::DownloadRequest");
}

// Two failures are kept apart: no finish event within the time-out throws, while an end reported
// with its flag unset returns false.
bool DtmSession::WaitForFinished(EventKind kind, const std::wstring& invokeId, std::size_t before, const char* call) const
{
    const FrameEvents& events = container_->Events();
    if (!PumpUntil([&] { return events.Count(kind, invokeId) > before; }, timeout_))
        throw FrameError(std::string("the DTM did not signal ") + EventName(kind) + " within " +
                         std::to_string(timeout_.count()) + " ms after " + call);
    const FrameEvent* finished = events.Last(kind);
    return finished && finished->flag;
}

ByteVector DtmSession::Save()
{
    if (!CanSave()) throw FrameError(std::string("IPersistStreamInit::Save is not a call for a DTM in state ") +
                                     StageName(stage_));
    return SaveObject(persist_, true);
}

// Communication goes first, which brings the stage back to Configured, one of the two the release
// accepts. The DTM is forgotten only after it has signalled that it is prepared; a throw before
// that leaves the session unreleased, and the destructor tries again.
void DtmSession::Release()
{
    if (stage_ == Stage::Released) return;
    // An interrupted job lets go of its DTM as any other.
    const UninterruptedWaits releasing;
    if (stage_ == Stage::CommunicationSet) ReleaseCommunication();
    Require({Stage::NewEnabled, Stage::Configured}, "IDtm::PrepareToRelease");
    const std::size_t prepared = container_->Events().Count(EventKind::PreparedToRelease, systemTag_);
    Ask("IDtm::PrepareToRelease", [&](VARIANT_BOOL* answer) { return dtm_->PrepareToRelease(answer); });
    WaitForEvent(EventKind::PreparedToRelease, prepared, "IDtm::PrepareToRelease");
    Forget();
}

}  // namespace frame
