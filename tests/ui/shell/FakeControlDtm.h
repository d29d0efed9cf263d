// A small DTM for the control tests: it answers the DTM's private interfaces from canned
// documents, records what the control asks, and pushes notifications from its own worker
// thread through the global interface table, so that they reach the control the way the DTM's
// notifications do (a call into the control's apartment, served while the control pumps).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "platform/base/Utf8.h"
#include "tests/support/NullControlDtm.h"

namespace uishelltest {

struct Notice {
    LONG id;
    std::wstring text;
};

class FakeControlDtm
    : public quillon::test::NullControlDtm<FakeControlDtm, IMethodInteraction, IUserInteraction> {
public:
    FakeControlDtm();
    ~FakeControlDtm() override;

    // --- what the DTM answers
    std::wstring dtmInfo =
        L"<DTMInfo state='Online' dataSetState='default' deviceDescription='DEVICE_DESCRIPTION' "
        L"name='DEVICE_NAME' userLevel='maintenance' isPrivateDialogEnabled='1' "
        L"modifiedInDevice='0'/>";
    std::map<std::wstring, std::wstring> texts{{L"DEVICE_NAME", L"Quillon Gasmelder – Ω ✓"}};
    // Named properties (GetItem) as texts; any other name is not answered.
    std::map<std::wstring, std::wstring> items;
    VARIANT_BOOL registerAnswer = VARIANT_TRUE;
    HRESULT registerResult = S_OK;
    // Whether a method starts; what the user answers a question.
    VARIANT_BOOL startAnswer = VARIANT_TRUE;
    MessageAnswer questionAnswer = MessageAnswer::No;
    // Method pages sent back, as sent.
    std::vector<std::wstring> responses;
    // Called inside ManageEditSession, on the control's thread (a test lets notices arrive then).
    std::function<void()> duringEditSession;

    // --- what the control asked
    std::vector<std::wstring> calls;
    IDtmActiveXControl* registered = nullptr;  // kept for the pushes below
    VARIANT_BOOL unlockFlag = -1;
    // The texts of the messages and questions that reached the user, in order.
    std::vector<std::wstring> messages;
    // Each question that reached the user: "type buttons default".
    std::vector<std::wstring> questions;

    // Calls the registered control's IUpdateUI with each notice, in order, from a thread of the
    // DTM's own, while the calling thread pumps (its messages, calls and the toolkit) until all
    // calls have returned. The answers are kept.
    std::vector<HRESULT> PushFromWorker(const std::vector<Notice>& notices);

    // IDTMBaseServices
    HRESULT CloseRequest(BSTR) override;
    HRESULT GetText(BSTR key, BSTR* text) override;
    HRESULT GetDTMInfo(BSTR* info) override;
    HRESULT GetItem(BSTR name, VARIANT* value) override;
    HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result) override;
    HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control, VARIANT_BOOL lock,
                                   VARIANT_BOOL* result) override;
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) override;
    // IParameterAccess
    HRESULT GetLayoutDescription(BSTR, LONG, BSTR* layout) override;
    HRESULT CancelParameterReads(BSTR key, VARIANT_BOOL, VARIANT_BOOL* done) override;
    HRESULT ManageEditSession(LONG dataSet, LONG code, BSTR text, VARIANT_BOOL* answer) override;
    // IMethodInteraction
    HRESULT StartMethod(BSTR controlId, BSTR name, VARIANT_BOOL* started) override;
    HRESULT CancelMethod(BSTR, VARIANT_BOOL* done) override;
    HRESULT SendMethodResponse(BSTR response, VARIANT_BOOL* done) override;
    // IUserInteraction
    HRESULT ShowUserMessage(LONG type, BSTR title, BSTR text) override;
    // As the DTM's dialog: a question whose default is no default button is no valid user
    // message; it reaches nobody and answers NoButton.
    HRESULT ShowUserQuestion(LONG type, BSTR, BSTR text, LONG buttons, LONG defaultButton, LONG* answer) override;

private:
    DWORD cookie_ = 0;
};

// Counts the layouts the control asks for: each build of the user interface asks once.
class LayoutCountingDtm : public FakeControlDtm {
public:
    HRESULT GetLayoutDescription(BSTR progId, LONG dataSet, BSTR* layout) override
    {
        ++layouts;
        return FakeControlDtm::GetLayoutDescription(progId, dataSet, layout);
    }
    int layouts = 0;
};

// A new fake with one reference held by the answer.
inline ComPtr<FakeControlDtm> MakeFakeDtm()
{
    ComPtr<IDtm> dtm;
    FakeControlDtm::CreateInstance(&dtm);
    return ComPtr<FakeControlDtm>(static_cast<FakeControlDtm*>(dtm.get()));
}

// The resource library of the source tree (its icons by number).
inline std::wstring SourceResourceLibrary() { return Utf8ToWide(QUILLON_SOURCE_DIR "/ui/resources/library"); }

// The function call a frame opens a control with.
inline const wchar_t* kFunctionCall =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FunctionCall functionId='3'/></FDT>";

}  // namespace uishelltest
