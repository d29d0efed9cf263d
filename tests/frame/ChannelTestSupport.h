// The channel as a DTM sees it: a sink that records the channel's answers, hand-written request
// documents, and the answer documents read back into their parts.
#pragma once

#include <string>
#include <vector>

#include "frame/HartChannel.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/win32/Win32.h"

namespace frametest {

struct Received {
    std::string method;  // "OnConnectResponse", "OnConnectResponse2", "OnDisconnectResponse", ...
    std::wstring invokeId;
    std::wstring document;
    std::wstring parentVersion;
    DWORD thread = 0;
};

class RecordingSink : public ComObject<RecordingSink, IFdtCommunicationEvents, IFdtCommunicationEvents2> {
public:
    RecordingSink();
    ~RecordingSink() override;

    std::vector<Received> received;  // touched only on the sink's own thread
    HANDLE arrived = nullptr;        // auto-reset: set at every answer

    HRESULT OnAbort(BSTR communicationReference) override;
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentVersion, BSTR response) override;

private:
    HRESULT Record(const char* method, BSTR invokeId, BSTR document, BSTR parentVersion = nullptr);
};

// Request documents as a DTM writes them.
std::wstring ConnectRequestText(int shortAddress, const std::wstring& tag = L"QUILLON-1");
std::wstring DisconnectRequestText(const std::wstring& reference);
std::wstring DataExchangeRequestText(int command, const std::wstring& reference, const std::string& hex = "");
std::wstring AbortText(const std::wstring& reference);
std::wstring SequenceText(const wchar_t* element, const std::wstring& reference);

// An answer document taken apart.
struct ParsedAnswer {
    std::wstring element;  // "ConnectResponse", "DataExchangeResponse", "CommunicationError", ...
    std::wstring reference;
    std::wstring tag;
    int command = -1;
    std::wstring statusKind;  // "CommandResponse" or "CommunicationStatus"
    int status = -1;
    int deviceStatus = -1;
    std::string data;  // spaced hex of the byteArray
    bool hasData = false;
    std::wstring error;  // communicationError
    std::wstring descriptor;
};
ParsedAnswer ParseAnswer(const std::wstring& document);

}  // namespace frametest
