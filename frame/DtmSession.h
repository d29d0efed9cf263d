// One DTM object of the frame's project and where the frame has taken it in its life.
//
// The session calls the DTM's FDT interfaces only in the order the DTM's state machine allows: a
// new DTM goes InitNew (stream), Environment, InitNew (device type), Config; a stored one Load,
// Environment, Config; then SetCommunication and back, and at the end PrepareToRelease. A step
// asked out of that order is refused with a FrameError before the DTM is called. Every call runs
// on the frame thread; waits for the DTM's events serve the thread's messages and end after the
// frame's time-out.
#pragma once

#include <chrono>
#include <span>
#include <string>

#include "frame/FrameError.h"
#include "frame/FrameEvents.h"
#include "frame/StreamBytes.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/fdt/IPersistStreamInit.h"

namespace frame {

class FrameContainer;

// The DTM did not take a transfer the frame asked for: nothing of it reached the device.
class TransferRefused : public FrameError {
public:
    using FrameError::FrameError;
};

class DtmSession {
public:
    // The DTM's state as far as the frame has moved it.
    enum class Stage { Up, NewCreated, ExistingCreated, NewEnabled, Running, Configured, CommunicationSet, Released };

    DtmSession(ComPtr<IDtm> dtm, std::wstring systemTag, const CLSID& classId, ComPtr<FrameContainer> container,
               std::chrono::milliseconds timeout);
    // A session the frame did not release lets the DTM go the orderly way, as far as it can.
    ~DtmSession();
    DtmSession(const DtmSession&) = delete;
    DtmSession& operator=(const DtmSession&) = delete;

    const std::wstring& SystemTag() const { return systemTag_; }
    const CLSID& ClassId() const { return classId_; }
    Stage GetStage() const { return stage_; }
    IDtm* Dtm() const { return dtm_; }

    void InitNew();                                // IPersistStreamInit::InitNew
    void Load(std::span<const std::uint8_t> stream);  // IPersistStreamInit::Load
    void Environment();                            // IDtm::Environment with the frame's container
    std::wstring Information();                    // IDtmInformation::GetInformation
    void SetLanguage(long languageId);             // IDtm::SetLanguage (a Windows LCID)
    void InitNew(const std::wstring& deviceType);  // IDtm::InitNew
    void Config(const std::wstring& userInformation);
    std::wstring Functions(const std::wstring& operationPhase);
    void SetCommunication(IFdtCommunication* channel);
    // PrepareToReleaseCommunication, the wait for OnPreparedToReleaseCommunication, ReleaseCommunication.
    void ReleaseCommunication();
    // IDtmOnlineParameter, while the communication is set: the request (TransferRefused when the
    // DTM refuses it), then the wait for its finished event; whether the transfer succeeded.
    bool Upload(const std::wstring& invokeId);
    bool Download(const std::wstring& invokeId);
    // The request alone, and the frame's cancel of it. A cancelled transfer raises no finished
    // event: its end is the progress display hidden (100 percent).
    void RequestTransfer(bool upload, const std::wstring& invokeId);
    void CancelTransfer(const std::wstring& invokeId);
    // IDtmDocumentation::GetDocumentation of the function; the empty text when the DTM has none.
    std::wstring Documentation(long functionId);
    // IDtmParameter: the DTM's FDT parameter document, and a changed one handed back (a
    // FrameError when the DTM refuses it).
    std::wstring Parameters();
    void SetParameters(const std::wstring& parameters);
    // Whether the DTM offers the interface: the frame leaves out what a DTM does not do.
    bool Offers(const IID& iid) const;
    ByteVector Save();  // IPersistStreamInit::Save, clearing the dirty flag
    bool CanSave() const { return stage_ == Stage::Configured || stage_ == Stage::CommunicationSet; }
    // Gives the communication back when needed, then PrepareToRelease and the wait for
    // OnPreparedToRelease; the frame's references go after it.
    void Release();

private:
    void Require(std::initializer_list<Stage> allowed, const char* call) const;
    // Raises a FrameError for a failed call or a VARIANT_FALSE answer, with the DTM's error
    // messages that came since `errorsBefore`.
    void Check(HRESULT hr, VARIANT_BOOL answer, const char* call, std::size_t errorsBefore) const;
    std::size_t Errors() const;
    // Makes a yes/no call of the DTM and raises a FrameError unless it answered yes.
    template <class Call>
    void Ask(const char* name, Call call);
    void WaitForEvent(EventKind kind, std::size_t before, const char* call) const;
    // The finished event of the invoke id after `before` of them; its success flag.
    bool WaitForFinished(EventKind kind, const std::wstring& invokeId, std::size_t before, const char* call) const;
    void Forget();

    ComPtr<IDtm> dtm_;
    ComPtr<IPersistStreamInit> persist_;
    std::wstring systemTag_;
    CLSID classId_;
    ComPtr<FrameContainer> container_;
    std::chrono::milliseconds timeout_;
    Stage stage_ = Stage::Up;
};

const char* StageName(DtmSession::Stage stage);

}  // namespace frame
