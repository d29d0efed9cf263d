/*
 * Reads a layout text in two passes: the navigation entries go into the tree first, then the views
 * are built and handed to the controller. Parse remembers the selected entry by its view id before
 * the first pass and selects it again after the second. CreateView and CreateTabbedView follow the
 * same course: read the attributes, create the window, fix the label width, then add the content.
 * CurrentLabelWidth is shared state outside the parser, so each view being built saves it and puts
 * it back. Init has to come before Parse.
 */
#include "ui/shell/LayoutDescriptionParser.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ui/TreeView.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/controls/FdtControlFactory.h"
#include "ui/controls/LayoutAttributes.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/GenericApplicationView.h"
#include "ui/shell/GenericTabbedPage.h"
#include "ui/shell/INavigationArea.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/LayoutManagerFactory.h"
#include "ui/shell/TabbedApplicationView.h"
#include "ui/shell/UIUtilities.h"

namespace {

// The keyboard is nowhere, or in the control the tree belongs to (the tree lives in the control's
// splitter).
bool KeyboardInControl(HWND tree)
{
    // GetFocus knows the calling thread's focus alone, so it is also null while a window of
    // another thread has the keyboard.
    const HWND focus = GetFocus();
    const HWND splitter = GetParent(tree);
    const HWND control = splitter ? GetParent(splitter) : nullptr;
    // The control is compared separately because IsChild is false for a window and itself.
    return !focus || (control && (focus == control || IsChild(control, focus)));
}

// The keyboard is in a field of the view shown, which the layout read again shows again.
bool KeyboardInView(const IUIController* controller, int viewId)
{
    const IApplicationView* view = controller ? controller->GetView(viewId) : nullptr;
    const HWND window = view ? view->GetWindow() : nullptr;
    const HWND focus = GetFocus();
    // Focus on the view's own window does not count, only focus on a window inside it.
    return window && focus && IsChild(window, focus) && controller->GetActiveViewId() == viewId;
}

// Puts the label width back however the view's building ends.
class LabelWidthScope {
public:
    LabelWidthScope() : m_saved(CurrentLabelWidth) {}
    // A copy would write the saved width back a second time, at the end of its own scope.
    LabelWidthScope(const LabelWidthScope&) = delete;
    LabelWidthScope& operator=(const LabelWidthScope&) = delete;
    ~LabelWidthScope() { CurrentLabelWidth = m_saved; }

private:
    int m_saved;
};

// What a view element says of the view, read whole before anything is built.
struct ViewAttributes {
    int viewId = 0;
    bool autoSizeLabels = false;
    std::wstring layoutManager;
    bool divider = true;
    unsigned long helpContextId = 0;
};

// The view id and the label switch let a conversion error out to the caller, while the divider and
// the help id catch theirs and take a fallback.
ViewAttributes ReadViewAttributes(const XmlNode& element)
{
    ViewAttributes view;
    view.viewId = static_cast<int>(UnsignedDecimal(GetXmlNodeValue(element, L"./@viewId", L"0")));
    view.autoSizeLabels = StringToBool(GetXmlNodeValue(element, L"./@autoSizeLables", L"0"));
    view.layoutManager = GetXmlNodeValue(element, L"./@layoutManager", L"DummyLayout");
    try {
        // A missing attribute reads as "0" and gives no divider, "1" gives one, and a text whose
        // conversion raises gives one too.
        view.divider = StringToLong(GetXmlNodeValue(element, L"./@verticalDivider", L"0"), 10) != 0;
    } catch (...) {
        view.divider = true;
    }
    try {
        view.helpContextId = UnsignedDecimal(GetXmlNodeValue(element, L"./@helpContextId", L"0"));
    } catch (...) {
        // Zero is also what a missing attribute gives; SetWindowContextHelpId takes it as no help
        // id.
        view.helpContextId = 0;
    }
    return view;
}

HTREEITEM TreeItem(HWND tree, WPARAM relation)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, 0));
}

}  // namespace

// The pointers are kept as they are, without ownership, so what they point to must outlive the
// parsing.
void CLayoutDescriptionParser::Init(HWND parentWindow, IUIController* controller, INavigationArea* navigationArea,
                                    ITextResource* textProvider)
{
    m_parentWindow = parentWindow;
    m_controller = controller;
    m_navigationArea = navigationArea;
    m_textProvider = textProvider;
}

void CLayoutDescriptionParser::Parse(const std::wstring& text)
{
    const XmlDocument document = CreateXmlDocument(text);
    if (!document) return;
    HWND tree = m_navigationArea ? m_navigationArea->GetWindow() : nullptr;
    std::optional<int> selectedViewId;
    // The view id is copied out here because rebuilding the tree clears its entries, and the item
    // handle would not survive that.
    if (HTREEITEM selected = tree ? TreeItem(tree, TVGN_CARET) : nullptr)
        if (TreeItemInfo* entry = m_navigationArea->GetEntry(selected)) selectedViewId = entry->viewId;
    const bool hadEntries = ParseNavigationArea(document);
    ParseApplicationArea(document);
    HTREEITEM select = nullptr;
    if (selectedViewId)
        select = m_navigationArea->FindItem(*selectedViewId);
    else if (tree)
        select = TreeItem(tree, TVGN_ROOT);
    // The root entry is chosen only if nothing was selected before; a former view id for which no
    // item is found leaves the selection alone. Selecting comes after both passes, when the new
    // views are already with the controller.
    if (hadEntries && select) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(select));
        // A hidden tree would take the keyboard out of sight: the focus stays where it is then; so
        // it does where the person took it out of the control (F6 to the frame's list) while the
        // control read its layout again, and in the field of the view shown again, where the
        // person types (the keys typed ahead into it go on there). A greyed tree takes it once it
        // is enabled again.
        const bool typingInView = selectedViewId && KeyboardInView(m_controller, *selectedViewId);
        if (IsWindowVisible(tree) && IsWindowEnabled(tree) && KeyboardInControl(tree) && !typingInView)
            SetFocus(tree);
    }
}

// Returns whether the layout names entries at all, even if there is no navigation area to take
// them. A layout without entries leaves the existing tree as it is. Only the exact value "1" hides
// the area, and nothing here shows it again.
bool CLayoutDescriptionParser::ParseNavigationArea(const XmlDocument& document)
{
    const XmlNodeList entries = document.selectNodes(L"//NavigationArea/Entry");
    const bool any = entries.length() > 0;
    if (any && m_navigationArea) {
        m_navigationArea->Clear();
        for (long i = 0; i < entries.length(); ++i) ParseEntry(TVI_ROOT, entries.item(i));
    }
    if (GetXmlNodeValue(document, L"//NavigationArea/@hide", L"0") == L"1" && m_controller)
        m_controller->HideNavigationArea(true);
    return any;
}

void CLayoutDescriptionParser::ParseEntry(HTREEITEM parentItem, const XmlNode& entry)
{
    const std::wstring label = GetXmlNodeValue(entry, L"./@label", L"");
    const auto viewId =
        static_cast<int>(UnsignedDecimal(GetXmlNodeValue(entry, L"./@assignedApplicationViewId", L"0")));
    const std::wstring tag = GetXmlNodeValue(entry, L"./@tag", L"");
    TreeItemInfo* added = m_navigationArea->AddEntry(viewId, label, parentItem, TVI_LAST);
    // Without an added item there is no parent for the children, so the whole branch is left out.
    if (!added) return;
    added->tag = tag;
    const XmlNodeList children = entry.selectNodes(L"./Entry");
    // The new item becomes the parent of the next level, so the tree nests as the elements do;
    // TVI_LAST keeps the document's order among siblings.
    for (long i = 0; i < children.length(); ++i) ParseEntry(added->item, children.item(i));
}

void CLayoutDescriptionParser::ParseApplicationArea(const XmlDocument& document)
{
    const XmlNode area = document.selectSingleNode(L"//ApplicationArea");
    if (!area) return;
    for (XmlNode child = area.firstChild(); child; child = child.nextSibling()) {
        // Blank text and comments between the elements are nodes as well and are passed over.
        if (child.nodeType() != NODE_ELEMENT) continue;
        std::unique_ptr<IApplicationView> view;
        if (child.nodeName() == L"GenericView") view = CreateGenericView(child, m_parentWindow);
        if (child.nodeName() == L"TabbedContainer") view = CreateTabbedView(child, m_parentWindow);
        if (!view || !m_controller) continue;
        const auto id = static_cast<int>(view->GetViewId());
        // The new view is complete before the old one with its id goes, so an error while building
        // leaves the old view registered. If two elements carry the same id, the later one
        // replaces the earlier.
        m_controller->RemoveView(id);
        // AddView takes the pointer by name, so a refused view is still held here and goes to the
        // controller to be destroyed.
        if (!m_controller->AddView(id, view)) m_controller->DestroyView(std::move(view));
    }
}

std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateGenericView(const XmlNode& element, HWND parentWindow)
{
    return CreateView<CGenericApplicationView>(element, parentWindow, false);
}

std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateTabbedPage(const XmlNode& element, HWND parentWindow)
{
    return CreateView<CGenericTabbedPage>(element, parentWindow, true);
}

// Shared by both kinds of view, which differ in their class and in whether the layout manager is
// set before or after the window is created. The manager's ownership passes to the view as a raw
// pointer, null if the layout's name is unknown.
template <class View>
std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateView(const XmlNode& element, HWND parentWindow,
                                                                       bool managerFirst)
{
    LabelWidthScope labelWidth;
    const ViewAttributes attributes = ReadViewAttributes(element);
    auto view = std::make_unique<View>();
    auto setManager = [&] {
        view->SetLayoutManager(CLayoutManagerFactory::Instance()
                                   .CreateLayoutManager(attributes.layoutManager, view.get(), attributes.divider)
                                   .release());
    };
    if (managerFirst) setManager();
    if (!view->Create(parentWindow)) return nullptr;
    view->SetViewId(static_cast<unsigned long>(attributes.viewId));
    view->SetController(m_controller);
    SetWindowContextHelpId(view->m_hWnd, attributes.helpContextId);
    view->SetTextProvider(m_textProvider);
    ::SendMessageW(view->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    if (!managerFirst) setManager();
    // Measuring needs the view's window, and the width must stand before the controls are created.
    // An element without labels sets it to 0.
    if (attributes.autoSizeLabels) CurrentLabelWidth = MeasureLabelWidth(element, view->m_hWnd);
    AddControls(element, *view, attributes.viewId);
    // Arranging waits until the controls have been added; a view without a manager skips it.
    if (ILayoutManager* manager = view->GetLayoutManager()) manager->Arrange(POINT{0, 0});
    return view;
}

std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateTabbedView(const XmlNode& element, HWND parentWindow)
{
    // Each page saves and restores the width by itself. If the container measures 120 and its
    // first page 80, a second page that does not measure starts from 120 again.
    LabelWidthScope labelWidth;
    const ViewAttributes attributes = ReadViewAttributes(element);
    auto view = std::make_unique<CGenericTabbedApplicationView>();
    if (!view->Create(parentWindow)) return nullptr;
    view->SetViewId(static_cast<unsigned long>(attributes.viewId));
    view->SetController(m_controller);
    SetWindowContextHelpId(view->m_hWnd, attributes.helpContextId);
    view->SetTextProvider(m_textProvider);
    ::SendMessageW(view->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    if (attributes.autoSizeLabels) CurrentLabelWidth = MeasureLabelWidth(element, view->m_hWnd);
    const XmlNodeList pages = element.selectNodes(L"./GenericView");
    for (long i = 0; i < pages.length(); ++i) {
        const XmlNode pageElement = pages.item(i);
        std::unique_ptr<IApplicationView> page = CreateTabbedPage(pageElement, view->m_hWnd);
        // A page whose window could not be created is left out, and the remaining pages are still
        // added.
        if (!page) continue;
        view->AddPage(GetXmlNodeValue(pageElement, L"./@label", L"GenericView"), std::move(page));
    }
    return view;
}

template <class View>
void CLayoutDescriptionParser::AddControls(const XmlNode& element, View& view, int viewId)
{
    ICustomFdtControlFactory* custom = m_controller ? m_controller->GetCustomControlFactory() : nullptr;
    for (XmlNode child = element.firstChild(); child; child = child.nextSibling()) {
        std::unique_ptr<IFdtControl> control =
            CFdtControlFactory::Instance().CreateControl(child, &view, m_controller, custom);
        // The child nodes are not filtered by type here; whatever the factory makes no control for
        // is skipped.
        if (!control) continue;
        control->SetViewId(viewId);
        view.AddControl(control);
    }
}

int CLayoutDescriptionParser::MeasureLabelWidth(const XmlNode& element, HWND view)
{
    int widest = 0;
    // Takes the labels of direct children of whatever name, not of deeper elements: for a tabbed
    // container these are its pages' labels. Widths of 40, 95 and 60 give 95.
    const XmlNodeList labels = element.selectNodes(L"./*/@label");
    for (long i = 0; i < labels.length(); ++i) widest = std::max(widest, MeasureTextWidth(view, labels.item(i).text()));
    return widest;
}
