// PLACEHOLDER: stands in for a control kind whose own class is not built yet, so that views
// lay out, show labels and units and follow the DTM's state for every kind of the layout.
// It edits nothing and raises no event; its value window only names the kind. Each kind's own
// class replaces it in the factory's row.
#pragma once

#include <memory>
#include <string>

#include "ui/controls/ChoiceCollection.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/edit/IValidator.h"

class CFdtPlaceholderControl : public CFdtControlBase {
public:
    // The windows a kind has: a row (label, state icon, value, unit) or one window only (a
    // button's or a caption's, whose text is the label).
    enum class Shape { Row, Single };

    CFdtPlaceholderControl(std::wstring typeName, Shape shape, int controlId, IApplicationView* ownerView,
                           IUIController* controller, bool iconTooltipEnabled = false,
                           bool showInstanceDatasetIcon = false);
    ~CFdtPlaceholderControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override;
    std::wstring GetTypeName() const override { return m_typeName; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    void SetUnitText(const std::wstring& text);
    void SetChoices(const CChoiceCollection& choices) { m_choices.CopyFrom(choices); }
    const CChoiceCollection& GetChoices() const { return m_choices; }
    // Keeps the validator the factory made (replacing an earlier one).
    void SetValidator(std::unique_ptr<IValidator> validator) { m_validator = std::move(validator); }
    IValidator* GetValidator() const { return m_validator.get(); }
    void Show(bool visible);

    HWND GetLabelWindow() const { return m_label; }
    HWND GetStateIconWindow() const { return m_stateIcon; }
    HWND GetValueWindow() const { return m_value; }
    HWND GetUnitWindow() const { return m_unit; }
    bool AreEventsBlocked() const { return m_eventsBlocked != 0; }

private:
    RECT GetBoundingRect() const;
    HWND CreateChild(const wchar_t* text, DWORD style, DWORD exStyle, int x, int width, int height) const;

    std::wstring m_typeName;
    Shape m_shape;
    HWND m_label = nullptr;
    HWND m_stateIcon = nullptr;
    HWND m_value = nullptr;
    HWND m_unit = nullptr;
    unsigned char m_eventsBlocked = 0;
    CChoiceCollection m_choices;
    std::unique_ptr<IValidator> m_validator;
};
