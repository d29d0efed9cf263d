// An enumerated parameter as a group of option buttons, one per choice, in columns (or lines)
// of a fixed number of buttons. Choosing a button sends the choice to the edit model as an
// option set event. The control has no window of its own: its label, state icon and buttons
// are children of the owner view's window.
#pragma once

#include <memory>
#include <vector>

#include "ui/controls/ChoiceCollection.h"
#include "ui/controls/FdtButtonGroupControl.h"
#include "ui/controls/LabeledButton.h"

class CFdtOptionControl;

class COptionButton : public CLabeledButton {
public:
    COptionButton(CFdtOptionControl* owner, std::wstring value) : m_owner(owner), m_value(std::move(value)) {}
    const std::wstring& GetValue() const { return m_value; }

protected:
    void OnClicked() override;

private:
    CFdtOptionControl* m_owner;
    std::wstring m_value;
};

class CFdtOptionControl : public CFdtButtonGroupControl {
public:
    static constexpr unsigned int kNoLimit = 4294967295u;

    CFdtOptionControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                      bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtOptionControl() override;

    void Create() override;
    void DestroyWindows() override;
    std::wstring GetTypeName() const override { return L"FdtOptionControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void SetChoices(const CChoiceCollection& choices);
    // Items per line 0 is taken as no limit: there is no column of no buttons.
    void SetArrangement(bool horizontal, unsigned int itemsPerLine);
    void EnableButtons(bool enable);
    void OnOptionSelected(const std::wstring& value);

    const CChoiceCollection& GetChoices() const { return m_choices; }
    const std::vector<std::unique_ptr<COptionButton>>& GetButtons() const { return m_buttons; }

private:
    void SetChecks();
    std::vector<HWND> GetButtonWindows() const override;
    std::vector<HWND> GetOuterButtonWindows() const override;

    unsigned char m_eventsBlocked = 0;
    CChoiceCollection m_choices;
    std::vector<std::unique_ptr<COptionButton>> m_buttons;
    bool m_horizontal = false;
    unsigned int m_itemsPerLine = kNoLimit;
    int m_spacing = 10;
    int m_buttonWidth = 100;
    int m_lineHeight = 16;
};
