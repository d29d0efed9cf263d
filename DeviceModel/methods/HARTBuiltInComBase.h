// The base of the HART communication built-ins: after each exchange the answer's status is
// tested against the method's masks; an abort mask ends the method (CBuiltInAbortException), a
// retry mask runs the built-in again after 200 ms, at most the masks' retry limit of times.
//
// Every failure leaves as CBuiltInAbortException: codes 1, 3 and 4 with their own texts, and
// whatever is raised inside the error scope (communication errors, mask aborts, nested runs) as
// code 5 with the caught error's description (a mask abort's text says what in the answer ended
// the method).
#pragma once

#include <cstdint>
#include <functional>

#include "DeviceModel/methods/BuiltinComBase.h"
#include "dtm/HART/DataExchangeStatus.h"
#include "dtm/runtime/errors/LocationLine.h"

class CCommandIdentifier;
class CHARTBuiltInMasks;
class ICommunication;
class IHARTCommunication;
class IIdentificationService;

class CHARTBuiltInComBase : public CBuiltinComBase {
public:
    static constexpr unsigned kRetryPauseMilliseconds = 200;
    static constexpr BYTE kMoreStatusAvailable = 0x10;
    static constexpr std::int32_t kMoreStatusCommand = 48;

    CHARTBuiltInComBase(CVirtualMemory* store, ICommunication* communication, IIdentificationService* identification,
                        CHARTBuiltInMasks* masks);
    void Execute() override {}

    std::uint32_t GetRetryCount() const { return m_retryCount; }
    // Byte 0 the response code, byte 1 the communication status, byte 2 the device status.
    static void FillStatusBuffer(std::uint8_t* buffer, const CDataExchangeStatus& status);

protected:
    // Counts this run; code 3 once the runs exceed the retry limit.
    void CheckRetryLimit();
    void CheckAbortMasks(const CDataExchangeStatus& status, std::int32_t command);
    // Whether the device carried the command out with the code, as every answer is judged.
    bool IsCarriedOut(std::int32_t command, std::uint8_t code) const;
    // Runs the built-in again (nested) for each retry mask that matches.
    void CheckRetryMasks(const CDataExchangeStatus& status);
    // The more-status masks on the device status of a command-48 answer.
    void CheckMoreStatusMasks(const CDataExchangeStatus& status);
    // Command 48 on the raw path; its answer's data as hex text.
    std::wstring ReadMoreStatus(IHARTCommunication& hart, CDataExchangeStatus& status);
    // One command judged by the masks, with its status into the buffer (when given) and the more
    // status read when the device has some (for send only when there is a buffer).
    void RunCommand(IHARTCommunication& hart, const CCommandIdentifier& identifier, std::uint8_t* statusBuffer,
                    bool moreStatusOnlyWithBuffer);
    // Code 1 when the communication service is not a HART one.
    IHARTCommunication& Hart();
    // Runs the work; whatever escapes becomes code 5 with the caught error's description.
    void ErrorScope(LocationLine where, const std::function<void()>& work);
    void RetryAfterPause();
    IIdentificationService* GetIdentification() const { return m_identification; }

private:
    ICommunication* m_communication;
    IIdentificationService* m_identification;
    CHARTBuiltInMasks* m_masks;
    std::uint32_t m_retryCount = 0;
};
