// The device model's parameter-level entry to device communication.
#pragma once

#include <cstdint>

class CCommunicationRequest;
class ICommunicationOptimizer;

class ICommunication {
public:
    virtual ~ICommunication() = default;

    // Reads the parameter from the device with its read command. Failures are logged, signalled
    // to the frame and thrown again as CBaseException.
    virtual void ReadParameter(std::int32_t parameterId) = 0;
    // Writes it with its write command and, when asked, re-reads the parameters that depend on it.
    virtual void WriteParameter(std::int32_t parameterId, bool refreshDependants) = 0;
    // Kind 0 reads, kind 1 writes (refreshing dependants); other kinds are the service's own or
    // only logged. A null request does nothing.
    virtual void HandleCommunicationRequest(CCommunicationRequest* request) = 0;
    // The read optimizer, or null; owned by the service.
    virtual ICommunicationOptimizer* GetOptimizer() = 0;
    // Deletes the present optimizer and takes ownership of the new one.
    virtual void SetOptimizer(ICommunicationOptimizer* optimizer) = 0;
    // The service's lock (reentrant), held by a caller that makes several steps towards the
    // service one: asking the read optimizer, queueing a read and recording it. A service that
    // builds its requests under no lock of its own takes none.
    virtual void Lock() {}
    virtual void Unlock() {}
};
