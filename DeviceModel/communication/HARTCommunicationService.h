// The communication service of a HART DTM: the one object through which every HART command runs.
//
// One execution: the request is assembled from the command table, the channel is taken for the
// exchange alone, the connection is re-established when it is down, the answer's length is checked
// against the table and the data of a command the device carried out (also with a warning,
// CDeviceAnswer judges it) decoded into the current store; a busy device is retried after
// 200 ms (at most 11 retries), more status is read with command 48 when the device asks for it,
// communication errors and response codes are reported to the controls (notifications 550, 551)
// and response codes to the user; three failed commands in a row abort the connection's pending
// requests. Everything runs on the DTM worker thread.
#pragma once

#include <optional>

#include "DeviceModel/communication/CommunicationService.h"
#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/communication/IHARTCommunication.h"
#include "dtm/HART/DataExchangeStatus.h"
#include "dtm/runtime/threading/CriticalSection.h"

class CHartAccessSynchron;
class CHARTResponseCode;

class CHARTCommunicationService : public CCommunicationService, public IHARTCommunication {
public:
    static constexpr DWORD kAccessTimeout = 10000;
    static constexpr DWORD kRawAccessTimeout = 5000;
    static constexpr DWORD kBusyPause = 200;
    static constexpr std::uint32_t kBusyRetryLimit = 10;
    static constexpr std::int32_t kMoreStatusCommand = 48;

    CHARTCommunicationService(CParameters* parameters, IDTMNotification* dtmBase, ICommonServices* commonServices,
                              IContainerServices* containerServices, IControlNotices* uiManager);
    ~CHARTCommunicationService() override;

    // ICommunication
    // Kind 2 executes the command its CommandIdentifier XML names, when the command table defines
    // it and the handling of its parameters allows the access (else CBaseException 567).
    void HandleCommunicationRequest(CCommunicationRequest* request) override;
    // Keeps the HART access object of HART library interfaces; nothing for others.
    void SetLibraryInterfaces(CBaseLibraryInterfaces* libraryInterfaces) override;

    // ICommandBasedCommunication: the request presets are written to the store.
    CCommandIdentifier GetCommandIdentifierForParameterRead(std::int32_t parameterId) override;
    CCommandIdentifier GetCommandIdentifierForParameterWrite(std::int32_t parameterId) override;
    void ExecuteReadCommand(const CCommandIdentifier& identifier) override;
    void ExecuteWriteCommand(const CCommandIdentifier& identifier) override;

    // IHARTCommunication
    CDataExchangeStatus ExecuteCommand(const CCommandIdentifier& identifier) override;
    void SetMethodMode(bool on) override { methodMode_ = on; }
    std::wstring ExecuteCommandRaw(const CCommandIdentifier& identifier, CDataExchangeStatus& status) override;
    void SetMoreStatusEnabled(bool enabled) override { moreStatusEnabled_ = enabled; }
    bool IsMoreStatusEnabled() override { return moreStatusEnabled_; }

    // The service lock, held while a request is built and an answer decoded; the device DTM core
    // holds it around its read-optimizer queries.
    void Lock() override { lock_.Enter(); }
    void Unlock() override { lock_.Leave(); }

    CHartAccessSynchron* GetHartAccess() const { return hartAccess_; }
    // The answer no table defines for its command that ended the latest request, as the DTM
    // judged it; none when another answer ended it. No notification 551 names such an answer, so
    // the end of a control's write tells it.
    const std::optional<CDeviceAnswer>& GetUnknownRefusal() const { return unknownRefusal_; }
    std::uint32_t GetFailureCount() const { return failureCount_; }

private:
    // A command or transaction the table lacks is refused before anything is sent (551).
    void RequireInTable(const CCommandIdentifier& identifier, LocationLine where = {});
    std::wstring BuildRequest(const CCommandIdentifier& identifier);
    // The exchange and the decoding of its answer; every error leaves through the failure path.
    void Exchange(const CCommandIdentifier& identifier, const std::wstring& request, CDataExchangeStatus& status);
    void CheckAndDecode(const CCommandIdentifier& identifier, std::wstring answer);
    [[noreturn]] void FailCommand(const CCommandIdentifier& identifier);
    void StoreDeviceStatus(BYTE deviceStatus);
    void Invalidate(const CCommandIdentifier& identifier);
    void ApplyPreset(const CCommandIdentifier& identifier);
    void SetPresetValue(std::int32_t parameterId, std::int32_t value);
    CDataExchangeStatus RetryWhileBusy(const CDataExchangeStatus& status, const CCommandIdentifier& identifier);
    void AnalyseDataExchangeStatus(const CDataExchangeStatus& status, const CCommandIdentifier& identifier);
    void HandleMoreStatusAvailable(const CDataExchangeStatus& status, const CCommandIdentifier& identifier);
    void HandleCommunicationError(const CDataExchangeStatus& status);
    void HandleResponseCode(const CDataExchangeStatus& status, const CCommandIdentifier& identifier);
    CDeviceAnswer Judge(const CCommandIdentifier& identifier, const CDataExchangeStatus& status);
    // ExecuteCommand for a caller that tells a device staying busy itself, with its refusal.
    CDataExchangeStatus ExecuteJudgedCommand(const CCommandIdentifier& identifier);
    // A read or write whose command the device did not carry out fails as a failed exchange
    // does: a communication error, a refusal, a busy device or a code the command does not
    // define (its answer carried no data the DTM took) raise the device's own words and the
    // values the command reads or writes (ErrorCode::RefusedByDevice). The answer of a command
    // carried out, with or without a warning, is returned.
    CDeviceAnswer RequireAccepted(const CDataExchangeStatus& status, const CCommandIdentifier& identifier, bool write);
    void ShowResponseCodeMessage(std::int32_t type, const std::wstring& message);
    // Whether the handling of every parameter the command sends (write) and receives (read)
    // allows it.
    bool IsAccessAllowed(const CCommandIdentifier& identifier);
    CCommandIdentifier PresetIdentifier(std::int32_t parameterId, bool write);
    // PresetIdentifier; a failure gains the parameter's name in its text and is logged.
    CCommandIdentifier IdentifierWithPresets(std::int32_t parameterId, bool write);
    void ReportCommunicating(bool communicating);

    CHartAccessSynchron* hartAccess_ = nullptr;
    bool methodMode_ = false;
    std::uint32_t busyRetryCount_ = 0;
    std::uint32_t busyRetryLimit_ = kBusyRetryLimit;
    bool moreStatusEnabled_ = true;
    Threading::CCriticalSection lock_;
    std::uint32_t failureCount_ = 0;
    // The command whose caller tells a busy device itself (unset: none).
    CCommandIdentifier busyToldByCaller_;
    std::optional<CDeviceAnswer> unknownRefusal_;
};
