// The online edit model's road of a committed value and its refresh, against a DTM that records
// what it is asked and answers as told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dtm/interfaces/IParameterAccess.h"
#include "platform/base/Utf8.h"
#include "tests/support/NullDtm.h"
#include "ui/controls/Choice.h"
#include "ui/edit/EditModel.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace onlineeditmodeltest {
namespace {

class RecordingDtm : public quillon::test::NullDtm<RecordingDtm, IParameterAccess> {
public:
    std::wstring setAnswer;
    VARIANT_BOOL writeAnswer = VARIANT_TRUE;
    HRESULT setResult = S_OK;
    std::vector<std::wstring> calls;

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
        *answer = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT GetLayoutDescription(BSTR, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetViewDataEx(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetViewData(LONG, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetParameterDescription(LONG, LONG, LONG*, BSTR*) override { return E_NOTIMPL; }
    HRESULT CancelParameterReads(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return S_OK; }
    HRESULT CancelParameterWrites(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFunctionIdOfCall(BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT GetControlLayoutDescription(BSTR, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
};

struct Bound {
    ComPtr<RecordingDtm> dtm{new RecordingDtm()};
    CUIController controller;
    CEditModel model;
    Bound()
    {
        ComPtr<IDtm> asDtm;
        dtm.As(asDtm);
        model.SetContext(&controller, nullptr, asDtm.get(), L"invoke", L"QuillonOnline.UICtrl");
    }
    ~Bound() { model.Detach(); }
};

CTextDataSetEventImpl Text(const std::wstring& tag, const std::wstring& value, bool valid = true,
                           bool direct = false)
{
    return CTextDataSetEventImpl({1, 7, tag}, value, valid, direct);
}

struct TextCase {
    const wchar_t* name;
    std::wstring tag;
    bool valid;
    std::wstring setAnswer;
    VARIANT_BOOL writeAnswer;
    bool handled;
    std::vector<std::wstring> calls;
    std::wstring error;
};

TEST(OnlineEditModel, CommittedTextTravelsToTheDtm)
{
    const TextCase cases[] = {
        {L"accepted", L"42", true, L"", VARIANT_TRUE, true, {L"set 42 Tank 3", L"write 42", L"session 13 42"}, L""},
        {L"refused by the DTM", L"42", true, L"Too long", VARIANT_TRUE, true, {L"set 42 Tank 3"}, L"Too long"},
        {L"write not queued", L"42", true, L"", VARIANT_FALSE, true, {L"set 42 Tank 3", L"write 42"},
         L"The value was not written to the device: the DTM is busy."},
        {L"invalid input", L"42", false, L"", VARIANT_TRUE, false, {}, L""},
        {L"no parameter id", L"4x", true, L"", VARIANT_TRUE, false, {}, L""},
    };
    for (const TextCase& c : cases) {
        Bound bound;
        bound.dtm->setAnswer = c.setAnswer;
        bound.dtm->writeAnswer = c.writeAnswer;
        CTextDataSetEventImpl event = Text(c.tag, L"Tank 3", c.valid);
        EXPECT_EQ(bound.model.OnTextDataSet(event), c.handled) << c.name;
        EXPECT_EQ(bound.dtm->calls, c.calls) << c.name;
        EXPECT_EQ(event.IsRejected(), !c.error.empty()) << c.name;
        EXPECT_EQ(event.GetEditError(), c.error) << c.name;
    }
}

// A failing DTM call shows at the control instead of leaving the typed value as if taken.
TEST(OnlineEditModel, FailingSetShowsAtTheControl)
{
    Bound bound;
    bound.dtm->setResult = E_FAIL;
    CTextDataSetEventImpl event = Text(L"42", L"x");
    EXPECT_FALSE(bound.model.OnTextDataSet(event));
    EXPECT_TRUE(event.IsRejected());
    EXPECT_FALSE(event.GetEditError().empty());
}

// Characters that are markup in the document arrive as typed.
TEST(OnlineEditModel, DirectlyAppliedValueArrivesIntact)
{
    const std::wstring values[] = {L"it's", L"say \"hi\"", L"A&B", L"a<b>c", L"plain"};
    for (const std::wstring& value : values) {
        Bound bound;
        CTextDataSetEventImpl event = Text(L"42", value, true, true);
        EXPECT_TRUE(bound.model.OnTextDataSet(event));
        ASSERT_EQ(bound.dtm->calls.size(), 1u);
        const std::wstring prefix = L"session 15 ";
        ASSERT_EQ(bound.dtm->calls[0].rfind(prefix, 0), 0u);
        const XmlDocument document = CreateXmlDocument(bound.dtm->calls[0].substr(prefix.size()));
        ASSERT_TRUE(document) << bound.dtm->calls[0];
        EXPECT_EQ(GetXmlNodeValue(document, L"//ApplyData/@newValue", L"?"), value);
        EXPECT_EQ(GetXmlNodeValue(document, L"//ApplyData/@parameterId", L"?"), L"42");
    }
}

TEST(OnlineEditModel, ChoicesAndBitsTravelAsTheirValueText)
{
    Bound bound;
    CComboBoxSetEventImpl combo({1, 8, L"5"}, 1, CChoice(L"Methane", L"3"), false);
    EXPECT_TRUE(bound.model.OnComboBoxSet(combo));
    CComboBoxSetEventImpl empty({1, 8, L"5"}, -1, CChoice(true), false);
    EXPECT_FALSE(bound.model.OnComboBoxSet(empty));
    CBitEnumSetEventImpl bits({1, 9, L"6"}, 0x81, true, false);
    EXPECT_TRUE(bound.model.OnBitEnumSet(bits));
    CBitEnumSetEventImpl signedTag({1, 9, L"-6"}, 0x81, true, false);
    EXPECT_TRUE(bound.model.OnBitEnumSet(signedTag));
    const std::vector<std::wstring> expected{L"set 5 3",   L"write 5", L"session 13 5",
                                             L"set 6 129", L"write 6", L"session 13 6"};
    EXPECT_EQ(bound.dtm->calls, expected);
}

}  // namespace
}  // namespace onlineeditmodeltest
