/*
 * Answers a control's calls from the canned members and appends most of them to one log, so a test
 * can check both what was asked and in which order. Registration ties the calls together: it
 * stores the control as a plain pointer and as a cookie in the global interface table.
 * PushFromWorker needs that cookie to reach the control from another thread, so a control has to
 * register before notices can arrive. Unregistering clears both forms.
 */
#include "tests/ui/shell/FakeControlDtm.h"

#include <atomic>

#include "platform/com/Apartment.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace uishelltest {

namespace {

std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// The table is one object per process, so a cookie registered through one call of this function
// can be looked up or revoked through another, also on another thread.
ComPtr<IGlobalInterfaceTable> Table()
{
    ComPtr<IGlobalInterfaceTable> table;
    CoCreateInstance(CLSID_StdGlobalInterfaceTable, table);
    return table;
}

}  // namespace

FakeControlDtm::FakeControlDtm() = default;

FakeControlDtm::~FakeControlDtm()
{
    // Only a control that never unregistered still has a cookie here; the table would otherwise
    // keep its reference to it.
    if (cookie_) Table()->RevokeInterfaceFromGlobal(cookie_);
}

std::vector<HRESULT> FakeControlDtm::PushFromWorker(const std::vector<Notice>& notices)
{
    std::vector<HRESULT> answers;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The worker gets a copy, because the control may unregister while this thread waits, and that
    // sets the member to 0.
    const DWORD cookie = cookie_;
    runtime_test::TestThread worker([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            // The inner block releases the control's proxy before CoUninitialize ends COM on this
            // thread. If the lookup fails, no notice is sent and the answers stay empty, but the
            // event is still set.
            ComPtr<IUpdateUI> control;
            if (SUCCEEDED(Table()->GetInterfaceFromGlobal(cookie, IUpdateUI::iid, reinterpret_cast<void**>(&control))))
                for (const Notice& notice : notices) {
                    _variant_t data(notice.text.c_str());
                    answers.push_back(control->UpdateUI(notice.id, data));
                }
        }
        CoUninitialize();
        SetEvent(done);
    });
    DWORD index = 0;
    // The wait serves incoming COM calls. A plain wait would block the worker's UpdateUI, which
    // has to run in the control's apartment.
    CoWaitForMultipleHandles(0, runtime_test::kMustEnd, 1, &done, &index);
    // The worker uses the answers and the event by reference, so it must end before either goes
    // away.
    worker.Join();
    CloseHandle(done);
    return answers;
}

HRESULT FakeControlDtm::CloseRequest(BSTR)
{
    calls.push_back(L"CloseRequest");
    return S_OK;
}

HRESULT FakeControlDtm::GetItem(BSTR name, VARIANT* value)
{
    const auto it = items.find(name ? name : L"");
    if (it == items.end() || !value) return E_NOTIMPL;
    VariantInit(value);
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocString(it->second.c_str());
    return S_OK;
}

HRESULT FakeControlDtm::GetText(BSTR key, BSTR* text)
{
    // An unknown key is answered visibly instead of failing: "abc" gives "##abc".
    const auto it = texts.find(Text(key));
    *text = SysAllocString(it != texts.end() ? it->second.c_str() : (L"##" + Text(key)).c_str());
    return S_OK;
}

HRESULT FakeControlDtm::GetDTMInfo(BSTR* info)
{
    calls.push_back(L"GetDTMInfo");
    *info = SysAllocString(dtmInfo.c_str());
    return S_OK;
}

HRESULT FakeControlDtm::SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result)
{
    // Only a VT_INT value is logged as a number: 3 for "x" gives "SetItem x 3", while other types
    // give "?". The value is not stored for GetItem.
    calls.push_back(L"SetItem " + Text(name) + L" " + (value.vt == VT_INT ? std::to_wstring(value.intVal) : L"?"));
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeControlDtm::RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                               VARIANT_BOOL lock, VARIANT_BOOL* result)
{
    calls.push_back(L"Register " + Text(progId) + L" " + Text(invokeId) + (lock == VARIANT_TRUE ? L" lock" : L""));
    *result = registerAnswer;
    // A failing result leaves no registration behind, though the call is logged and the answer
    // set. A VARIANT_FALSE answer with a succeeding result still registers.
    if (FAILED(registerResult)) return registerResult;
    registered = control;
    if (!cookie_) Table()->RegisterInterfaceInGlobal(control, IUpdateUI::iid, &cookie_);
    return S_OK;
}

HRESULT FakeControlDtm::UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result)
{
    calls.push_back(L"Unregister " + Text(invokeId));
    unlockFlag = unlock;
    if (cookie_) Table()->RevokeInterfaceFromGlobal(cookie_);
    // Zero keeps the destructor from revoking the same cookie again and lets a later registration
    // take a new one.
    cookie_ = 0;
    registered = nullptr;
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeControlDtm::GetLayoutDescription(BSTR, LONG, BSTR* layout)
{
    *layout = SysAllocString(L"<UILayoutDescription><ApplicationArea/></UILayoutDescription>");
    return S_OK;
}

HRESULT FakeControlDtm::CancelParameterReads(BSTR key, VARIANT_BOOL, VARIANT_BOOL* done)
{
    calls.push_back(L"CancelParameterReads " + Text(key));
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeControlDtm::ManageEditSession(LONG dataSet, LONG code, BSTR text, VARIANT_BOOL* answer)
{
    calls.push_back(L"ManageEditSession " + std::to_wstring(dataSet) + L" " + std::to_wstring(code) + L" " +
                    Text(text));
    // Runs before the answer is written, so whatever the callback lets in reaches the control
    // while its own call is still open.
    if (duringEditSession) duringEditSession();
    *answer = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeControlDtm::CancelMethod(BSTR, VARIANT_BOOL* done)
{
    calls.push_back(L"CancelMethod");
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeControlDtm::StartMethod(BSTR controlId, BSTR name, VARIANT_BOOL* started)
{
    calls.push_back(L"StartMethod " + Text(controlId) + L" " + Text(name));
    *started = startAnswer;
    return S_OK;
}

HRESULT FakeControlDtm::SendMethodResponse(BSTR response, VARIANT_BOOL* done)
{
    calls.push_back(L"SendMethodResponse");
    responses.push_back(Text(response));
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeControlDtm::ShowUserQuestion(LONG type, BSTR, BSTR text, LONG buttons, LONG defaultButton, LONG* answer)
{
    *answer = DialogCode(MessageAnswer::NoButton);
    if (!IsDefaultButton(defaultButton)) return S_OK;
    messages.push_back(Text(text));
    // An accepted question is recorded twice, its text among the messages and its numbers here:
    // type 1, buttons 4, default 2 give "1 4 2".
    questions.push_back(std::to_wstring(type) + L" " + std::to_wstring(buttons) + L" " +
                        std::to_wstring(defaultButton));
    *answer = DialogCode(questionAnswer);
    return S_OK;
}

HRESULT FakeControlDtm::ShowUserMessage(LONG, BSTR, BSTR text)
{
    messages.push_back(Text(text));
    return S_OK;
}

}  // namespace uishelltest
