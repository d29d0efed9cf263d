/*
 * Builds a DOM tree in which the UILayoutDescription root holds an ApplicationArea, the area holds
 * views and a view holds controls. AddGenericView has to come before any control, since it makes
 * the missing upper levels and sets the view that AddControl appends to. The typed control methods
 * go through AddControl, which writes the shared attributes and remembers the new element, so the
 * size, group, choice and bit calls that follow land on it. The static adders take their element
 * from the caller and share only the child helpers.
 */
#include "dtm/functions/UILayoutDescription.h"

#include <string>

#include "platform/com/ComError.h"

namespace {

const wchar_t* Flag(bool value) { return value ? L"1" : L"0"; }

// Goes through text so that large ids keep their unsigned form: 4294967295 is written as those
// digits and not as -1.
_bstr_t Unsigned(unsigned long value) { return std::to_wstring(value); }

}  // namespace

// A null document does not fail the construction; the first AddGenericView raises the error
// instead.
CUILayoutDescription::CUILayoutDescription(XmlDocument document) : document_(std::move(document))
{
    if (document_) EnsureRoot();
}

XmlDocument& CUILayoutDescription::Document()
{
    if (!document_) _com_issue_error(E_POINTER);
    return document_;
}

// The root is looked up once and then kept. Document() also does the null check here, which lets
// the lines after it use document_ directly. A document that already has some other document
// element cannot take a second one, so the append fails there.
void CUILayoutDescription::EnsureRoot()
{
    if (root_) return;
    root_ = Document().selectSingleNode(L"//UILayoutDescription");
    if (!root_) root_ = document_.appendChild(document_.createElement(L"UILayoutDescription"));
}

void CUILayoutDescription::EnsureApplicationArea()
{
    EnsureRoot();
    if (applicationArea_) return;
    // The whole document is searched, not just the root's children, so an existing area is reused
    // wherever it stands.
    applicationArea_ = document_.selectSingleNode(L"//ApplicationArea");
    if (!applicationArea_) applicationArea_ = root_.appendChild(document_.createElement(L"ApplicationArea"));
}

XmlNode CUILayoutDescription::AppendChildElement(XmlNode parent, const _bstr_t& name)
{
    if (!parent) _com_issue_error(E_POINTER);
    // A document node has no owner document, so it has to serve as the factory itself.
    XmlDocument owner = parent.nodeType() == NODE_DOCUMENT ? XmlDocument(parent) : parent.ownerDocument();
    if (!owner) _com_issue_error(E_POINTER);
    return parent.appendChild(owner.createElement(name));
}

// The name must be one that the path selects; otherwise the next call would not find the child and
// would append another.
XmlNode CUILayoutDescription::FindOrAppendChild(XmlNode parent, const _bstr_t& path, const _bstr_t& name)
{
    if (!parent) _com_issue_error(E_POINTER);
    XmlNode child = parent.selectSingleNode(path);
    return child ? child : AppendChildElement(parent, name);
}

void CUILayoutDescription::AddGenericView(unsigned long viewId, int layoutKind, bool autoSizeLabels,
                                          unsigned long helpContextId)
{
    EnsureApplicationArea();
    XmlNode view = document_.createElement(L"GenericView");
    // Any kind other than kDummyLayout falls back to the single column.
    view.setAttribute(L"layoutManager", layoutKind == kDummyLayout ? L"DummyLayout" : L"SingleColumnLayout");
    // The attribute's name is spelled so by the controls that read it.
    if (autoSizeLabels) view.setAttribute(L"autoSizeLables", L"1");
    // Zero means no help context, and the attribute is left out.
    if (helpContextId != 0) view.setAttribute(L"helpContextId", Unsigned(helpContextId));
    view.setAttribute(L"viewId", Unsigned(viewId));
    // The current control is not reset: setting calls still reach the previous view's last control
    // until a new one is added.
    currentView_ = applicationArea_.appendChild(view);
}

XmlNode CUILayoutDescription::AddControl(const _bstr_t& elementName, unsigned long controlId, const _bstr_t& label)
{
    // Checked before anything is created, so a refused call leaves the tree and the current
    // control unchanged.
    if (!currentView_) _com_issue_error(E_POINTER);
    XmlNode control = Document().createElement(elementName);
    control.setAttribute(L"controlId", Unsigned(controlId));
    control.setAttribute(L"label", label);
    currentControl_ = currentView_.appendChild(control);
    return currentControl_;
}

void CUILayoutDescription::AddCaptionControl(unsigned long controlId, const _bstr_t& label)
{
    AddControl(L"FdtCaptionControl", controlId, label);
}

void CUILayoutDescription::AddStaticTextControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label)
{
    AddControl(L"FdtStaticTextControl", controlId, label).setAttribute(L"tag", tag);
}

void CUILayoutDescription::AddButtonControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label,
                                            unsigned long actionId)
{
    XmlNode button = AddControl(L"FdtButtonControl", controlId, label);
    button.setAttribute(L"tag", tag);
    button.setAttribute(L"actionId", Unsigned(actionId));
}

XmlNode CUILayoutDescription::AddTextLikeControl(const _bstr_t& elementName, unsigned long controlId,
                                                 const _bstr_t& tag, const _bstr_t& label, long stringLength,
                                                 bool showInstanceIcon)
{
    XmlNode control = AddControl(elementName, controlId, label);
    control.setAttribute(L"tag", tag);
    // Combo-box and bit-enumerated controls pass 0 and so get no stringLength attribute.
    if (stringLength > 0) control.setAttribute(L"stringLength", stringLength);
    control.setAttribute(L"showInstanceDatasetIcon", Flag(showInstanceIcon));
    return control;
}

void CUILayoutDescription::AddTextControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label,
                                          long stringLength, bool showInstanceIcon)
{
    AddTextLikeControl(L"FdtTextControl", controlId, tag, label, stringLength, showInstanceIcon);
}

void CUILayoutDescription::AddPackedAsciiControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label,
                                                 long stringLength, bool showInstanceIcon)
{
    AddTextLikeControl(L"FdtPackedAsciiControl", controlId, tag, label, stringLength, showInstanceIcon);
}

void CUILayoutDescription::AddComboBoxControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label,
                                              bool showInstanceIcon)
{
    XmlNode control = AddTextLikeControl(L"FdtComboBoxControl", controlId, tag, label, 0, showInstanceIcon);
    // AddChoice later finds this collection and fills it; a box without choices still has one.
    AppendChildElement(control, L"ChoiceCollection");
}

void CUILayoutDescription::AddBitEnumeratedControl(unsigned long controlId, const _bstr_t& tag, const _bstr_t& label,
                                                   bool showInstanceIcon)
{
    XmlNode control = AddTextLikeControl(L"FdtBitEnumeratedControl", controlId, tag, label, 0, showInstanceIcon);
    AppendChildElement(control, L"BitEnumeratorList");
}

// A size of (120, 0) gives a controlWidth of 120 and no controlHeight.
void CUILayoutDescription::SetOverwriteSize(long width, long height)
{
    if (!currentControl_) return;
    XmlNode size = AppendChildElement(currentControl_, L"OverwriteSize");
    if (width > 0) size.setAttribute(L"controlWidth", width);
    if (height > 0) size.setAttribute(L"controlHeight", height);
}

void CUILayoutDescription::SetOverwriteLabelLines(long lines)
{
    if (!currentControl_) return;
    XmlNode labelLines = AppendChildElement(currentControl_, L"OverwriteLabelLines");
    // Unlike the sizes, a negative count is written too; only 0 leaves the attribute out.
    if (lines != 0) labelLines.setAttribute(L"labelLines", lines);
}

bool CUILayoutDescription::SetGroupType(long groupType)
{
    if (!currentControl_) return false;
    currentControl_.setAttribute(L"groupType", groupType);
    return true;
}

bool CUILayoutDescription::AddChoice(const _bstr_t& caption, const _bstr_t& tag)
{
    if (!currentControl_) return false;
    const std::wstring name = currentControl_.nodeName();
    // No public method here makes an FdtOptionControl; one becomes current through a derived
    // writer's AddControl or SetCurrentControl.
    if (name != L"FdtComboBoxControl" && name != L"FdtOptionControl") return false;
    AddChoiceElement(currentControl_, caption, tag);
    return true;
}

bool CUILayoutDescription::AddBitEnumerator(const _bstr_t& label, unsigned long value, const _bstr_t& tooltip)
{
    // The null test must stay first, as the name is read from the node.
    if (!currentControl_ || currentControl_.nodeName() != L"FdtBitEnumeratedControl") return false;
    AddBitEnumeratorElement(currentControl_, label, value, tooltip, L"ok");
    return true;
}

void CUILayoutDescription::AddChoiceElement(XmlNode element, const _bstr_t& caption, const _bstr_t& tag)
{
    // Choices are appended in call order, and duplicates are kept.
    XmlNode choice = AppendChildElement(FindOrAppendChild(element, L"./ChoiceCollection", L"ChoiceCollection"), L"Choice");
    choice.setAttribute(L"caption", caption);
    choice.setAttribute(L"tag", tag);
}

void CUILayoutDescription::AddBitEnumeratorElement(XmlNode element, const _bstr_t& label, unsigned long value,
                                                   const _bstr_t& tooltip, const _bstr_t& status)
{
    XmlNode bit = AppendChildElement(FindOrAppendChild(element, L"./BitEnumeratorList", L"BitEnumeratorList"),
                                     L"BitEnumerator");
    bit.setAttribute(L"label", label);
    // Written in decimal: the bit 0x80 becomes 128.
    bit.setAttribute(L"value", Unsigned(value));
    bit.setAttribute(L"tooltip", tooltip);
    bit.setAttribute(L"status", status);
}

// All three attributes are rewritten on each call, so nothing of an earlier range remains. The
// limits are stored as given, without a check that the minimum is below the maximum.
void CUILayoutDescription::AddValidator(XmlNode element, int rangeKind, const _bstr_t& minimum, const _bstr_t& maximum)
{
    XmlNode validator = FindOrAppendChild(element, L"./Validator", L"Validator");
    validator.setAttribute(L"type", rangeKind == 1 ? L"numericRange_double" : L"numericRange");
    validator.setAttribute(L"min", minimum);
    validator.setAttribute(L"max", maximum);
}
