// The online edit model against a DTM that records what it is asked and answers as told, in a
// control's window tree with the navigation tree: the model bound and started as the control
// starts it, the DTM's upload over, so that the active view's refresh and the cyclic reads run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dtm/interfaces/IParameterAccess.h"
#include "platform/ui/Menus.h"
#include "tests/support/NullDtm.h"
#include "tests/ui/shell/ViewsFixture.h"
#include "ui/edit/EditModel.h"

namespace onlinerefreshtest {

class RecordingDtm : public quillon::test::NullDtm<RecordingDtm, IParameterAccess> {
public:
    std::wstring setAnswer;
    VARIANT_BOOL writeAnswer = VARIANT_TRUE;
    HRESULT setResult = S_OK;
    std::vector<std::wstring> calls;
    // Edit-session answers by request code; VARIANT_FALSE for the others.
    std::map<LONG, VARIANT_BOOL> sessionAnswers;

    HRESULT SetEngineeringValue(LONG, LONG id, BSTR value, BSTR* message) override
    {
        calls.push_back(L"set " + std::to_wstring(id) + L" " + _bstr_t(value).str());
        if (FAILED(setResult)) return setResult;
        *message = SysAllocString(setAnswer.c_str());
        return S_OK;
    }
    HRESULT RequestParameterWrite(LONG, BSTR, LONG id, VARIANT_BOOL, VARIANT_BOOL* queued) override
    {
        calls.push_back(L"write " + std::to_wstring(id));
        *queued = writeAnswer;
        return S_OK;
    }
    HRESULT RequestParameterRead(LONG, BSTR, LONG id, VARIANT_BOOL, VARIANT_BOOL* queued) override
    {
        calls.push_back(L"read " + std::to_wstring(id));
        *queued = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT ManageEditSession(LONG, LONG code, BSTR text, VARIANT_BOOL* answer) override
    {
        calls.push_back(L"session " + std::to_wstring(code) + L" " + _bstr_t(text).str());
        *answer = sessionAnswers.contains(code) ? sessionAnswers[code] : VARIANT_FALSE;
        return S_OK;
    }
    // The whole layout and each view's; none answered while empty.
    std::wstring layout;
    HRESULT GetLayoutDescription(BSTR, LONG, BSTR* text) override
    {
        if (layout.empty()) return E_NOTIMPL;
        calls.push_back(L"layout");
        *text = SysAllocString(layout.c_str());
        return S_OK;
    }
    HRESULT GetViewDataEx(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    std::wstring viewData = L"<ViewData/>";
    HRESULT GetViewData(LONG, BSTR list, BSTR* data) override
    {
        lastList = _bstr_t(list).str();
        calls.push_back(L"view data");
        *data = SysAllocString(viewData.c_str());
        return S_OK;
    }
    std::wstring lastList;
    // Each parameter's description, by its id; an empty document for the others.
    std::map<LONG, std::wstring> descriptions;
    HRESULT GetParameterDescription(LONG, LONG id, LONG* kind, BSTR* data) override
    {
        calls.push_back(L"describe " + std::to_wstring(id));
        *kind = 4;
        *data = SysAllocString(descriptions.contains(id) ? descriptions[id].c_str() : L"<ViewData/>");
        return S_OK;
    }
    HRESULT CancelParameterReads(BSTR key, VARIANT_BOOL, VARIANT_BOOL* done) override
    {
        calls.push_back(L"cancel reads " + _bstr_t(key).str());
        *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT CancelParameterWrites(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFunctionIdOfCall(BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT GetControlLayoutDescription(BSTR, LONG, LONG viewId, BSTR* text) override
    {
        if (layout.empty()) return E_NOTIMPL;
        calls.push_back(L"view layout " + std::to_wstring(viewId));
        *text = SysAllocString(layout.c_str());
        return S_OK;
    }
};

class OnlineRefresh : public uiviewstest::ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        ComPtr<IDtm> asDtm;
        dtm.As(asDtm);
        online.SetContext(&controller, nullptr, asDtm.get(), L"invoke", L"QuillonOnline.UICtrl");
        controller.SetEditModel(&online);
        online.Init();
        // A DTM that does not answer whether it checks or uploads counts as one that does; the end
        // of its upload lets the cyclic reads run.
        online.OnUpdateUI(142, L"success");
    }
    void TearDown() override
    {
        quillon::ui::SetPopupMenuChooser(nullptr);
        online.Detach();
        controller.SetEditModel(&model);
        ViewsFixture::TearDown();
    }
    ComPtr<RecordingDtm> dtm{new RecordingDtm()};
    CEditModel online;
};

}  // namespace onlinerefreshtest
