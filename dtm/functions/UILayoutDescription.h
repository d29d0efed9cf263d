// The framework's small writer of layout descriptions: one call per element, so that code
// outside the menu builder (the edit-action page, the method pages) can put together a page for
// a control.
//
// The writer builds into the document's UILayoutDescription element (found anywhere in the
// document, else made its document element) and keeps the last view and the last control it
// added: controls go into the current view, settings onto the current control. It never
// serialises the document; the caller takes the document's XML when it is done.
//
// Failures of the DOM leave as COM errors (_com_error); a control added before any view, or a
// writer without a document, raises E_POINTER and writes nothing. The changes to the current
// control do nothing (and answer false) when there is none or it is not of the required kind.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CUILayoutDescription {
public:
    // Layout kinds of a generic view.
    static constexpr int kSingleColumnLayout = 0;
    static constexpr int kDummyLayout = 1;

    explicit CUILayoutDescription(XmlDocument document);
    virtual ~CUILayoutDescription() = default;
    CUILayoutDescription(const CUILayoutDescription&) = delete;
    CUILayoutDescription& operator=(const CUILayoutDescription&) = delete;

    // The new view becomes the current one.
    void AddGenericView(unsigned long viewId, int layoutKind, bool autoSizeLabels, unsigned long helpContextId);
    void AddCaptionControl(unsigned long controlId, const _bstr_t& label);
    void AddStaticTextControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label);
    void AddButtonControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label, unsigned long actionId);
    // The string length is written only when above 0.
    void AddTextControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label, long stringLength,
                        bool showInstanceIcon);
    void AddPackedAsciiControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label, long stringLength,
                               bool showInstanceIcon);
    // With an empty ChoiceCollection.
    void AddComboBoxControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label, bool showInstanceIcon);
    // With an empty BitEnumeratorList.
    void AddBitEnumeratedControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label,
                                 bool showInstanceIcon);

    // An OverwriteSize child, appended even when neither size is above 0.
    void SetOverwriteSize(long width, long height);
    void SetOverwriteLabelLines(long lines);
    bool SetGroupType(long groupType);
    // On a combo-box or option control only.
    bool AddChoice(const _bstr_t& caption, const _bstr_t& tag);
    // On a bit-enumerated control only; the bit's status is "ok".
    bool AddBitEnumerator(const _bstr_t& label, unsigned long value, const _bstr_t& tooltip);

    // Element adders that use no state of the writer.
    static void AddChoiceElement(XmlNode element, const _bstr_t& caption, const _bstr_t& tag);
    static void AddBitEnumeratorElement(XmlNode element, const _bstr_t& label, unsigned long value,
                                        const _bstr_t& tooltip, const _bstr_t& status);
    // Kind 1 "numericRange_double", every other kind "numericRange"; an existing validator is
    // updated in place.
    static void AddValidator(XmlNode element, int rangeKind, const _bstr_t& minimum, const _bstr_t& maximum);

    XmlDocument GetDocument() const { return document_; }
    XmlNode GetCurrentView() const { return currentView_; }
    XmlNode GetCurrentControl() const { return currentControl_; }

protected:
    // A new element of the document, appended to the current view, becoming the current control.
    XmlNode AddControl(const _bstr_t& elementName, unsigned long controlId, const _bstr_t& label);
    // Makes an element the current control (for elements a derived writer places itself).
    void SetCurrentControl(XmlNode control) { currentControl_ = control; }
    // Appends a child to an element, creating it through the element's own document.
    static XmlNode AppendChildElement(XmlNode parent, const _bstr_t& name);
    // The child selected by the path, created as the last child when missing.
    static XmlNode FindOrAppendChild(XmlNode parent, const _bstr_t& path, const _bstr_t& name);

private:
    void EnsureRoot();
    void EnsureApplicationArea();
    XmlNode AddTextLikeControl(const _bstr_t& elementName, unsigned long controlId, const _bstr_t& tag,
                               const _bstr_t& label, long stringLength, bool showInstanceIcon);
    XmlDocument& Document();

    XmlDocument document_;
    XmlNode currentView_;
    XmlNode currentControl_;
    XmlNode applicationArea_;
    XmlNode root_;
};
