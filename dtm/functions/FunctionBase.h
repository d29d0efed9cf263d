// A plain entry of the function list: enabled by the DTM state as its availability mode says,
// always visible, never checked, without name, with an optional label (a language key or a
// plain text).
#pragma once

#include "dtm/functions/IFunction.h"

class IDTMStatus;

class CFunctionBase : public IFunction {
public:
    // When the function is enabled, by the DTM state.
    enum AvailabilityMode : LONG {
        kWithCommunication = 0,     // only while communication is set
        kWithoutCommunication = 1,  // only while it is not
        kAlways = 2,
    };

    explicit CFunctionBase(LONG functionId);

    LONG GetId() override { return m_functionId; }
    bool IsEnabled(LONG operationPhase) override;
    bool IsVisible(LONG) override { return true; }
    bool IsChecked(LONG) override { return false; }
    bool HasLabel() override { return m_hasLabel; }
    // The label's text when the language table holds it as a key, else the label itself.
    _bstr_t GetLabel() override;
    bool HasName() override { return false; }
    _bstr_t GetName() override { return _bstr_t(); }

    // Borrowed; given before IsEnabled is asked in a mode other than kAlways.
    void SetDTMStatus(IDTMStatus* status) { m_status = status; }
    void SetAvailabilityMode(LONG mode) { m_availabilityMode = mode; }
    void SetLabel(const _bstr_t& label);

private:
    LONG m_functionId;
    IDTMStatus* m_status = nullptr;
    LONG m_availabilityMode = kAlways;
    _bstr_t m_label;
    bool m_hasLabel = false;
};
