// The layouts of a layout description file, handed out per control, and the value-entry control
// that fits a parameter's value type on a method page.
#pragma once

#include <string>

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CDeviceModelUILayoutDescription;
class CParameterBase;
class IVirtualMemory;

class ILayoutBuilder {
public:
    virtual ~ILayoutBuilder() = default;
    // Loads the layout description file; raises CBaseException when it cannot.
    virtual void Initialize(const std::wstring& path) = 0;
    // The translated description of the control.
    virtual std::wstring GetLayoutDescription(const std::wstring& progId) = 0;
    // The store of the next request; neither selection nor translation reads it.
    virtual void SetVirtualMemory(IVirtualMemory* store) = 0;
};

class CLayoutBuilder : public ILayoutBuilder {
public:
    CLayoutBuilder() = default;
    ~CLayoutBuilder() override = default;

    // Validates while it loads. A file that cannot be read, does not parse or does not validate
    // raises, with this operation's location added.
    void Initialize(const std::wstring& path) override;
    // The first description whose progId is the ProgID (compared exactly, as text, never put
    // into a query), else the first one without progId, translated into the current language;
    // "<UILayoutDescription />" when there is neither.
    std::wstring GetLayoutDescription(const std::wstring& progId) override;
    void SetVirtualMemory(IVirtualMemory* store) override { m_store = store; }
    // The translated description from the selected one; each request translates afresh, so a
    // change of language shows at the next request.
    void TranslateLayout();

    // Nothing for a parameter that is not primitive or whose type has no control (times, bit and
    // octet strings, 64-bit numbers). The tag is the parameter id; an empty label takes the
    // translation of the parameter's label key. The instance-dataset icon is never shown.
    void AddParameterControl(CParameterBase& parameter, CDeviceModelUILayoutDescription& writer,
                             unsigned long controlId, const _bstr_t& label, bool showInstanceIcon);

private:
    XmlDocument m_document;
    std::wstring m_translated;
    std::wstring m_selected;
    IVirtualMemory* m_store = nullptr;
};
