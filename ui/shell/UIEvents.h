// The user-interface events: what a control, an area or the controller tells the edit model.
// The producer builds the event on its stack and hands it to CUIController::DispatchEvent; the
// edit model answers a refused value on the same event (SetEditError), which the producer reads
// when the dispatch returns. Each kind is an abstract class with its operations and an Impl
// class with the fields.
#pragma once

#include <string>
#include <utility>

#include "ui/controls/Choice.h"
#include "ui/shell/IUIEventCallback.h"

// Type codes of the event kinds.
namespace UIEventType {
// The codes are unique but not consecutive: 6, 8 and 12 belong to no kind here, so they cannot
// serve as indexes into a dense table.
constexpr int TextDataSet = 2;
constexpr int Action = 3;
constexpr int StatusArea = 4;
constexpr int ViewRequest = 5;
constexpr int ComboBoxSet = 7;
constexpr int BitEnumSet = 9;
constexpr int ViewActivated = 10;
constexpr int GenericSet = 11;
constexpr int OptionSet = 13;
constexpr int ViewChanging = 14;
}  // namespace UIEventType

// Each event finds its handler by double dispatch: the sender calls Accept on the base, and the
// override of the kind calls the callback method made for it. The base also holds the refusal, so
// a producer can read the answer in the same way whatever kind it sent. A new kind needs a type
// code, an abstract class with its Accept, and a matching method in IUIEventCallback.
class CUIEventBase {
public:
    virtual ~CUIEventBase() = default;
    // The overrides below hand back the callback's result unchanged. A refusal is separate from
    // it: it is read through IsRejected, not from this return value.
    virtual bool Accept(IUIEventCallback& callback) = 0;

    int GetType() const { return m_type; }
    // Marks the event as refused even when the message is empty. A second call replaces the
    // message, and nothing takes the mark back, so an event object that was refused stays refused
    // if it is dispatched again.
    void SetEditError(const std::wstring& message)
    {
        m_rejected = true;
        m_message = message;
    }
    // Test this rather than the message, since a refusal may come without any text.
    bool IsRejected() const { return m_rejected; }
    std::wstring GetEditError() const { return m_message; }

protected:
    explicit CUIEventBase(int type) : m_type(type) {}

private:
    // Set once by the constructor of the kind, so the code always agrees with the class. The const
    // member also rules out assigning one event to another.
    const int m_type;
    bool m_rejected = false;
    std::wstring m_message;
};

// --- the abstract kinds

class CTextDataSetEvent : public CUIEventBase {
public:
    // The callback receives the abstract kind and not the Impl class, so handlers depend on the
    // operations below and not on how the fields are stored.
    bool Accept(IUIEventCallback& callback) override { return callback.OnTextDataSet(*this); }
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual std::wstring GetTag() const = 0;
    virtual std::wstring GetText() const = 0;
    // The verdict travels with the text and does not stop the dispatch by itself. A handler has to
    // look at it before it uses GetText.
    virtual bool IsValid() const = 0;
    virtual bool IsApplyDirect() const = 0;
    // Why the field's own check refused the text; empty when it took it or gives no reason.
    virtual std::wstring GetInvalidReason() const { return {}; }

protected:
    CTextDataSetEvent() : CUIEventBase(UIEventType::TextDataSet) {}
};

// A button press that works in both directions: the action id and text go to the handler, and the
// button state can come back changed on the same object.
class CActionEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnAction(*this); }
    virtual int GetActionId() const = 0;
    virtual int GetButtonState() const = 0;
    // Writes the answer into the event. The producer has to keep its event alive through the
    // dispatch and read GetButtonState afterwards to see it.
    virtual void SetButtonState(int state) = 0;
    virtual std::wstring GetActionText() const = 0;

protected:
    CActionEvent() : CUIEventBase(UIEventType::Action) {}
};

// Like the action event, this one carries a value both ways: the handler may overwrite the item
// value, and the producer reads it after the dispatch.
class CStatusAreaEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnStatusAreaEvent(*this); }
    virtual int GetItemId() const = 0;
    virtual int GetItemValue() const = 0;
    virtual void SetItemValue(int value) = 0;

protected:
    CStatusAreaEvent() : CUIEventBase(UIEventType::StatusArea) {}
};

// Asks for a view by id. Unlike the view changing event, it has no answer of its own, only the
// refusal that every event inherits.
class CViewRequestEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnViewRequest(*this); }
    virtual int GetViewId() const = 0;

protected:
    CViewRequestEvent() : CUIEventBase(UIEventType::ViewRequest) {}
};

// Carries both the choice and its position in the list, so that a handler can work with either one
// without asking the control.
class CComboBoxSetEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnComboBoxSet(*this); }
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual std::wstring GetTag() const = 0;
    virtual CChoice GetChoice() const = 0;
    virtual int GetSelectedIndex() const = 0;
    virtual bool IsApplyDirect() const = 0;

protected:
    CComboBoxSetEvent() : CUIEventBase(UIEventType::ComboBoxSet) {}
};

// The value is a single unsigned long holding the whole set of bits, which gives room for 32 flags
// on Windows.
class CBitEnumSetEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnBitEnumSet(*this); }
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual std::wstring GetTag() const = 0;
    virtual unsigned long GetValue() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsApplyDirect() const = 0;

protected:
    CBitEnumSetEvent() : CUIEventBase(UIEventType::BitEnumSet) {}
};

class CViewActivatedEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnViewActivated(*this); }
    virtual int GetViewId() const = 0;

protected:
    CViewActivatedEvent() : CUIEventBase(UIEventType::ViewActivated) {}
};

// Has the same data as the text event except for the reason of an invalid text, but reaches a
// callback method of its own, so the two kinds can be treated differently.
class CGenericSetEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnGenericSet(*this); }
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual std::wstring GetTag() const = 0;
    virtual std::wstring GetText() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsApplyDirect() const = 0;

protected:
    CGenericSetEvent() : CUIEventBase(UIEventType::GenericSet) {}
};

// Carries a choice as the combo box event does, but no index, and no validity flag either.
class COptionSetEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnOptionSet(*this); }
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual std::wstring GetTag() const = 0;
    virtual CChoice GetChoice() const = 0;
    virtual bool IsApplyDirect() const = 0;

protected:
    COptionSetEvent() : CUIEventBase(UIEventType::OptionSet) {}
};

// Lets a handler veto a change of view. It names both views, so that the decision can depend on
// the one being left as well as on the one being entered.
class CViewChangingEvent : public CUIEventBase {
public:
    bool Accept(IUIEventCallback& callback) override { return callback.OnViewChanging(*this); }
    virtual int GetNewViewId() const = 0;
    virtual int GetOldViewId() const = 0;
    // The last call wins, so a later handler can overturn an earlier answer. This flag and the
    // refusal of the base are independent: setting one leaves the other as it was.
    virtual void SetAllowed(bool allowed) = 0;
    virtual bool IsAllowed() const = 0;

protected:
    CViewChangingEvent() : CUIEventBase(UIEventType::ViewChanging) {}
};

// --- the concrete events

// The fields every value event of a control carries.
struct ControlEventSource {
    // Both ids start at 0 and the tag starts empty, so a producer that fills in only some fields
    // still sends defined values.
    int viewId = 0;
    int controlId = 0;
    std::wstring tag;
};

class CTextDataSetEventImpl : public CTextDataSetEvent {
public:
    // The source and the text are taken by value and moved into the fields, so the event owns its
    // strings and does not depend on the control's buffers. The two flags stand side by side as
    // plain bools, and swapping them at a call compiles without complaint.
    CTextDataSetEventImpl(ControlEventSource source, std::wstring text, bool valid, bool applyDirect)
        : m_source(std::move(source)), m_text(std::move(text)), m_valid(valid), m_applyDirect(applyDirect)
    {
    }
    int GetViewId() const override { return m_source.viewId; }
    int GetControlId() const override { return m_source.controlId; }
    std::wstring GetTag() const override { return m_source.tag; }
    std::wstring GetText() const override { return m_text; }
    bool IsValid() const override { return m_valid; }
    bool IsApplyDirect() const override { return m_applyDirect; }
    std::wstring GetInvalidReason() const override { return m_invalidReason; }
    // Only the Impl class offers this, so it is for the producer, which has to call it before the
    // dispatch. It does not touch the validity flag, which is fixed at construction.
    void SetInvalidReason(std::wstring reason) { m_invalidReason = std::move(reason); }

private:
    ControlEventSource m_source;
    std::wstring m_text;
    bool m_valid;
    bool m_applyDirect;
    std::wstring m_invalidReason;
};

class CActionEventImpl : public CActionEvent {
public:
    // A plain button's state.
    static constexpr int kPlainButton = 2;
    // A new event starts as a plain button with no text. A producer with another kind of button
    // sets the state, and the text if there is one, before it dispatches.
    explicit CActionEventImpl(int actionId) : m_actionId(actionId) {}
    int GetActionId() const override { return m_actionId; }
    int GetButtonState() const override { return m_buttonState; }
    void SetButtonState(int state) override { m_buttonState = state; }
    std::wstring GetActionText() const override { return m_actionText; }
    void SetActionText(const std::wstring& text) { m_actionText = text; }

private:
    int m_actionId;
    int m_buttonState = kPlainButton;
    std::wstring m_actionText;
};

class CStatusAreaEventImpl : public CStatusAreaEvent {
public:
    // The value may be left out, in which case the handler sees 0 until someone calls
    // SetItemValue.
    explicit CStatusAreaEventImpl(int itemId, int itemValue = 0) : m_itemId(itemId), m_itemValue(itemValue) {}
    int GetItemId() const override { return m_itemId; }
    int GetItemValue() const override { return m_itemValue; }
    void SetItemValue(int value) override { m_itemValue = value; }

private:
    int m_itemId;
    int m_itemValue;
};

class CViewRequestEventImpl : public CViewRequestEvent {
public:
    explicit CViewRequestEventImpl(int viewId) : m_viewId(viewId) {}
    int GetViewId() const override { return m_viewId; }

private:
    int m_viewId;
};

class CComboBoxSetEventImpl : public CComboBoxSetEvent {
public:
    // The index and the choice are stored as given and are not checked against each other, so the
    // producer must take both from the same selection.
    CComboBoxSetEventImpl(ControlEventSource source, int selectedIndex, CChoice choice, bool applyDirect)
        : m_source(std::move(source)),
          m_selectedIndex(selectedIndex),
          m_choice(std::move(choice)),
          m_applyDirect(applyDirect)
    {
    }
    int GetViewId() const override { return m_source.viewId; }
    int GetControlId() const override { return m_source.controlId; }
    std::wstring GetTag() const override { return m_source.tag; }
    CChoice GetChoice() const override { return m_choice; }
    int GetSelectedIndex() const override { return m_selectedIndex; }
    bool IsApplyDirect() const override { return m_applyDirect; }

private:
    ControlEventSource m_source;
    int m_selectedIndex;
    CChoice m_choice;
    bool m_applyDirect;
};

class CBitEnumSetEventImpl : public CBitEnumSetEvent {
public:
    // The value is kept even when valid is false, so a handler sees what was entered along with
    // the verdict on it.
    CBitEnumSetEventImpl(ControlEventSource source, unsigned long value, bool valid, bool applyDirect)
        : m_source(std::move(source)), m_value(value), m_valid(valid), m_applyDirect(applyDirect)
    {
    }
    int GetViewId() const override { return m_source.viewId; }
    int GetControlId() const override { return m_source.controlId; }
    std::wstring GetTag() const override { return m_source.tag; }
    unsigned long GetValue() const override { return m_value; }
    bool IsValid() const override { return m_valid; }
    bool IsApplyDirect() const override { return m_applyDirect; }

private:
    ControlEventSource m_source;
    unsigned long m_value;
    bool m_valid;
    bool m_applyDirect;
};

class CViewActivatedEventImpl : public CViewActivatedEvent {
public:
    explicit CViewActivatedEventImpl(int viewId) : m_viewId(viewId) {}
    int GetViewId() const override { return m_viewId; }

private:
    int m_viewId;
};

class CGenericSetEventImpl : public CGenericSetEvent {
public:
    // As with the text event, the strings are moved in and become the event's own, and the order
    // of the two flags matters.
    CGenericSetEventImpl(ControlEventSource source, std::wstring text, bool valid, bool applyDirect)
        : m_source(std::move(source)), m_text(std::move(text)), m_valid(valid), m_applyDirect(applyDirect)
    {
    }
    int GetViewId() const override { return m_source.viewId; }
    int GetControlId() const override { return m_source.controlId; }
    std::wstring GetTag() const override { return m_source.tag; }
    std::wstring GetText() const override { return m_text; }
    bool IsValid() const override { return m_valid; }
    bool IsApplyDirect() const override { return m_applyDirect; }

private:
    ControlEventSource m_source;
    std::wstring m_text;
    bool m_valid;
    bool m_applyDirect;
};

class COptionSetEventImpl : public COptionSetEvent {
public:
    // The choice is held by value, and GetChoice returns a copy, so a handler cannot alter the
    // event through it.
    COptionSetEventImpl(ControlEventSource source, CChoice choice, bool applyDirect)
        : m_source(std::move(source)), m_choice(std::move(choice)), m_applyDirect(applyDirect)
    {
    }
    int GetViewId() const override { return m_source.viewId; }
    int GetControlId() const override { return m_source.controlId; }
    std::wstring GetTag() const override { return m_source.tag; }
    CChoice GetChoice() const override { return m_choice; }
    bool IsApplyDirect() const override { return m_applyDirect; }

private:
    ControlEventSource m_source;
    CChoice m_choice;
    bool m_applyDirect;
};

class CViewChangingEventImpl : public CViewChangingEvent {
public:
    // The old view comes first, although the getters list the new one first. Both are ints, so the
    // compiler does not notice a swap. For example, (3, 7) describes leaving view 3 for view 7.
    CViewChangingEventImpl(int oldViewId, int newViewId) : m_oldViewId(oldViewId), m_newViewId(newViewId) {}
    int GetNewViewId() const override { return m_newViewId; }
    int GetOldViewId() const override { return m_oldViewId; }
    void SetAllowed(bool allowed) override { m_allowed = allowed; }
    bool IsAllowed() const override { return m_allowed; }

private:
    int m_oldViewId;
    int m_newViewId;
    // Consent is the default: if no handler calls SetAllowed, the event reports the change as
    // allowed.
    bool m_allowed = true;
};
