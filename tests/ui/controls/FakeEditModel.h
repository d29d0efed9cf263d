// The edit model's value travel is not built yet: this small model stands in for it. It turns
// each control event into the text the DTM would be sent for it and can refuse a value with the
// DTM's message, as the DTM answers a value it does not take.
#pragma once

#include <string>
#include <vector>

#include "ui/edit/Conversions.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/UIEvents.h"

namespace uicontrolstest {

class FakeEditModel : public CEditModelBase2 {
public:
    struct Sent {
        int type;
        std::wstring tag;
        std::wstring text;  // what goes to the DTM
        bool applyDirect = false;
        int controlId = 0;
        bool valid = true;  // the control's own check of a text
    };
    std::vector<Sent> sent;
    std::vector<int> actions;
    std::wstring refusal;  // non-empty: the DTM refuses the value with this message
    bool editAllowed = true;

    void Init() override {}
    bool IsEditAllowed() override { return editAllowed; }
    bool OnOptionSet(COptionSetEvent& event) override
    {
        return Take(event, {event.GetType(), event.GetTag(), event.GetChoice().GetValue(), event.IsApplyDirect(),
                            event.GetControlId()});
    }
    bool OnComboBoxSet(CComboBoxSetEvent& event) override
    {
        return Take(event, {event.GetType(), event.GetTag(), event.GetChoice().GetValue(), event.IsApplyDirect(),
                            event.GetControlId()});
    }
    bool OnBitEnumSet(CBitEnumSetEvent& event) override
    {
        // The DTM takes a bit enumeration's value as unsigned decimal text.
        return Take(event, {event.GetType(), event.GetTag(), UIntToString(static_cast<std::uint32_t>(event.GetValue())),
                            event.IsApplyDirect(), event.GetControlId(), event.IsValid()});
    }
    bool OnTextDataSet(CTextDataSetEvent& event) override
    {
        return Take(event, {event.GetType(), event.GetTag(), event.GetText(), event.IsApplyDirect(),
                            event.GetControlId(), event.IsValid()});
    }
    bool OnGenericSet(CGenericSetEvent& event) override
    {
        return Take(event,
                    {event.GetType(), event.GetTag(), event.GetText(), event.IsApplyDirect(), event.GetControlId()});
    }
    bool OnAction(CActionEvent& event) override
    {
        actions.push_back(event.GetActionId());
        sent.push_back({event.GetType(), event.GetActionText(), L"", false, 0});
        return true;
    }

private:
    bool Take(CUIEventBase& event, Sent what)
    {
        sent.push_back(std::move(what));
        if (!refusal.empty()) event.SetEditError(refusal);
        return true;
    }
};

}  // namespace uicontrolstest
