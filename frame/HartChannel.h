// The frame's HART channel: the IFdtCommunication a DTM receives with IDtm::SetCommunication.
//
// Every request is checked and taken (or refused) on the caller's side at once; its answer comes
// later and asynchronously, from the channel's own thread, through the events sink that the DTM
// handed over with its ConnectRequest. The sink is kept in the global interface table, so each
// answer runs on the sink's own thread. Requests of all connections are served one at a time, in
// order, as on a HART loop: a transaction goes to the simulated device, and its answer is sent
// after the device's delay (and, when asked, after the time the frames take on the wire). A device
// that does not answer is reported as a communication error "timeout" once the channel's
// no-answer time has passed; a request the channel cannot read gets a communication error answer
// when it names an open connection, and is refused (VARIANT_FALSE) when it names none.
//
// Every transaction passes the channel's gate (ChannelGate), which records it with what came back;
// once the gate is closed, a request's answer is a communication error and the device is not
// asked. Connects are answered so too; a disconnect is served, as it asks nothing of the device.
//
// The channel's thread and what it shares with the COM object live on after the object when the
// thread is stuck in a call (a sink whose thread does not serve its queue): nothing it touches is
// freed under it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "frame/ChannelGate.h"
#include "frame/HartWire.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtCommunication.h"
#include "sim/QuillonDevice.h"

class XmlSchemaCache;

namespace frame {

class HartChannel : public ComObject<HartChannel, IFdtCommunication> {
public:
    struct Settings {
        bool wireTime = false;
        HartWire::Preambles preambles;
        std::chrono::milliseconds noAnswerTimeout{1000};
        // How long closing the channel waits for its thread.
        std::chrono::milliseconds closeTimeout{5000};
        // FDT 1.2.1 channels answer a connect with OnConnectResponse2 where the sink offers it.
        bool fdt121 = true;
        // Requests are validated against these schemas; none: only read.
        std::shared_ptr<XmlSchemaCache> schemas;
        // What a damaged channel might hand over instead: every answer document of a transaction
        // passes through it, with the transaction's number in the channel's life (from 0), on
        // the channel's thread, and the sink receives what it returns. None: the documents as
        // built.
        std::function<std::wstring(unsigned transaction, std::wstring document)> answerDocuments;
        // A test's hold on the device's answers: called on the channel's thread with the command
        // of each answer (and the gate) before it goes to its sink, which hears it once the call
        // returns. None: every answer goes at once.
        std::function<void(unsigned command, const ChannelGate& gate)> holdAnswer;
        // A test's record of what the device receives: called on the channel's thread with the
        // command and the request's data of each transaction as it goes on the wire.
        std::function<void(unsigned command, const std::vector<std::uint8_t>& data)> transacting;
        // The gate every transaction passes; none: the channel makes one of its own.
        std::shared_ptr<ChannelGate> gate;
    };

    struct Statistics {
        unsigned requests = 0;      // requests taken
        unsigned refused = 0;       // requests answered VARIANT_FALSE
        unsigned transactions = 0;  // commands handed to the device
        unsigned answers = 0;       // answers delivered to sinks
        unsigned errorAnswers = 0;  // of them, communication errors
        unsigned undelivered = 0;   // answers whose sink could not be reached
        unsigned busyAnswers = 0;   // the device's answers that it is busy (response code 32)
        unsigned turnedAway = 0;    // requests answered with a communication error: the gate was closed
        std::map<std::uint8_t, unsigned> commands;  // transactions by HART command number
        // CPU of the channel's thread: the device's work, the delivery of the answers and the
        // thread's own sleeping and waking, less the time spent inside the sinks' methods (the
        // DTM's taking of the answers, which may run on this thread or be carried to the DTM's
        // own). The checking of each request runs on the caller's thread and is not in it.
        std::chrono::nanoseconds cpu{0};
    };

    HartChannel(std::shared_ptr<sim::QuillonDevice> device, Settings settings);
    ~HartChannel() override;

    HRESULT FinalConstruct();
    void FinalRelease();

    // Ends every open connection with OnAbort and stops the channel's thread, serving the calling
    // thread's messages while it waits. Later requests are refused. True when the thread ended.
    bool Close();
    std::size_t OpenConnections() const;
    Statistics GetStatistics() const;
    // Ends one open connection from the channel's side with OnAbort; false for an unknown one.
    bool AbortConnection(const std::wstring& communicationReference);
    // The gate every transaction passes, with its record; it outlives the channel for whoever holds it.
    std::shared_ptr<ChannelGate> Gate() const;

    // IFdtCommunication
    HRESULT Abort(BSTR abortRequest) override;
    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* result) override;
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT GetSupportedProtocols(BSTR* protocols) override;
    HRESULT SequenceBegin(BSTR request, VARIANT_BOOL* result) override;
    HRESULT SequenceStart(BSTR request, VARIANT_BOOL* result) override;
    HRESULT SequenceEnd(BSTR request, VARIANT_BOOL* result) override;

    class Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace frame
