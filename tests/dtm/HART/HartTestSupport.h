// What the HART communication tests stand in for: the DTM's status with a real state machine,
// which also hands out the frame's communication interface, and a frame that only records.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/interfaces/IFdtInterfaceAccess.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtCommunication.h"
#include "tests/support/NullDTMStatus.h"

namespace harttest {

// The DTM's status in CommunicationSet; the state texts it was given are kept in order. What the
// communication does not look at answers as the null status does.
class TestStatus : public quillon::test::NullDTMStatus, public IFdtInterfaceAccess {
public:
    TestStatus();

    // The frame's interface handed out: registered in the global interface table (0: none).
    DWORD communicationCookie = 0;
    std::vector<std::wstring> stateTexts;
    // The thread of the last move into each state.
    std::map<LONG, DWORD> stateThreads;
    CDTMStateMachine machine;

    void SetState(LONG newState, bool force, const _bstr_t& text) override;
    LONG GetState() override { return machine.GetState(); }
    void VerifyCondition(DWORD condition) override;
    IFdtCommunication* GetCommunication() override;

    IFdtContainer* GetContainer() override { return nullptr; }
    IDtmEvents* GetDtmEvents() override { return nullptr; }
    IDtmEvents2* GetDtmEvents2() override { return nullptr; }
    IDtmScanEvents* GetDtmScanEvents() override { return nullptr; }
    IDtmAuditTrailEvents* GetDtmAuditTrailEvents() override { return nullptr; }

private:
    std::mutex m_texts;
};

// A frame channel that takes (or refuses) every request and answers nothing by itself.
class RecordingFrame : public quillon::com::ComObject<RecordingFrame, IFdtCommunication> {
public:
    VARIANT_BOOL answer = VARIANT_TRUE;
    HRESULT result = S_OK;
    std::vector<std::wstring> requests;  // "Connect <invoke id>", "Abort", ...
    std::vector<std::wstring> documents;
    // The sink of the last connect request, not held: the provider's events thread keeps it.
    IFdtCommunicationEvents* events = nullptr;

    HRESULT Abort(BSTR request) override { return Record(L"Abort", nullptr, request, nullptr); }
    HRESULT ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR, BSTR request,
                           VARIANT_BOOL* taken) override
    {
        events = sink;
        return Record(L"Connect", invokeId, request, taken);
    }
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* taken) override
    {
        return Record(L"Disconnect", invokeId, request, taken);
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* taken) override
    {
        return Record(L"Transaction", invokeId, request, taken);
    }
    HRESULT GetSupportedProtocols(BSTR* protocols) override
    {
        *protocols = _bstr_t(L"HART").copy();
        return result;
    }
    HRESULT SequenceBegin(BSTR request, VARIANT_BOOL* taken) override
    {
        return Record(L"SequenceBegin", nullptr, request, taken);
    }
    HRESULT SequenceStart(BSTR request, VARIANT_BOOL* taken) override
    {
        return Record(L"SequenceStart", nullptr, request, taken);
    }
    HRESULT SequenceEnd(BSTR request, VARIANT_BOOL* taken) override
    {
        return Record(L"SequenceEnd", nullptr, request, taken);
    }

private:
    HRESULT Record(const wchar_t* kind, BSTR invokeId, BSTR request, VARIANT_BOOL* taken);
};

// Answer documents as a channel writes them.
std::wstring ConnectResponse(const std::wstring& reference);
std::wstring DisconnectResponse(const std::wstring& reference);
std::wstring CommunicationErrorAnswer(const wchar_t* kind);
std::wstring ParentVersion(int major, int minor, int release, int build);

}  // namespace harttest
