// A stand-in DTM for the frame's tests: it records the frame's calls, answers as told, and
// signals its release events the way a DTM does, from a posted message on its own window.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "frame/StreamBytes.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/Fdt.h"
#include "platform/win32/Win32.h"

namespace frametest {

class FakeDtm : public ComObject<FakeDtm, IDtm, IDtmInformation, IPersistStreamInit> {
public:
    FakeDtm();
    ~FakeDtm() override;

    std::vector<std::string> calls;
    // Calls answered FALSE (with an error message to the frame when one is given).
    std::map<std::string, std::wstring> refuse;
    // Calls that fail with an HRESULT.
    std::map<std::string, HRESULT> fail;
    bool signalsRelease = true;
    frame::ByteVector stream{0x51, 0x55, 0x49};
    std::wstring information = L"<FDT/>";
    // A user message the DTM shows the frame during IDtm::Config; the frame's answer is kept.
    std::wstring askOnConfig;
    std::wstring dialogAnswer;
    // The user message of askOnConfig is shown later, from a message the DTM posts during
    // IDtm::Config; the DTM keeps itself alive until then, as a DTM the frame never released does.
    bool asksAfterConfig = false;
    // At IDtm::PrepareToRelease the DTM changes its data set and asks the frame to save it, then
    // refuses every later save, as a DTM does once it is being released.
    bool savesOnRelease = false;
    // IDtm::Config never returns, as a DTM stuck in a call.
    bool hangsInConfig = false;
    // The question of askOnConfig is asked while a progress of the DTM's is shown.
    bool asksDuringProgress = false;
    // A stored DTM (Load) refuses IDtm::InitNew, as the state machine does.
    bool loaded = false;
    // IPersistStreamInit::Save gives a stream that Load refuses, as a DTM whose save is damaged.
    bool savesUnloadable = false;
    // IPersistStreamInit::Save never returns, as a DTM stuck in a call.
    bool hangsInSave = false;

    // IDtm
    HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override;
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) override;
    HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) override;
    HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override;
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override;
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override;
    HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) override;
    HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) override;
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override;
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override;
    // IDtmInformation
    HRESULT GetInformation(BSTR* information) override;
    // IPersistStreamInit
    HRESULT GetClassID(CLSID* classId) override;
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override;

private:
    HRESULT Answer(const std::string& call, VARIANT_BOOL* result);
    void Ask();
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    bool released_ = false;
    HWND window_ = nullptr;
    std::wstring systemTag_;
    ComPtr<IFdtContainer> container_;
};

}  // namespace frametest
