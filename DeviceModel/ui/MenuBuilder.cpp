/*
 * Keeps one menu tree per user interface and turns it into XML layout documents on request. While
 * content is built, AddUserInterface starts a tree, the open and add operations append at
 * m_current, and CloseMenu steps back to the parent. The layout requests take the service lock,
 * choose the store and the user's rights, and walk the finished tree. WriteView reuses m_current
 * for the menu being written, so the trees must be complete before views are requested. Parameter
 * controls are chosen from the parameter's value type together with the display settings kept in
 * the menu record.
 */
#include "DeviceModel/ui/MenuBuilder.h"

#include <algorithm>

#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/model/IMethod.h"
#include "DeviceModel/model/INameLookup.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/NumericOptions.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/ui/BrandingManager.h"
#include "DeviceModel/ui/LayoutDescriptionDocument.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "DeviceModel/ui/TabContainerMenuItem.h"
#include "dtm/functions/UILayoutDescription.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/UserInfo.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// Gives the flags to the items that have none and keeps those that have their own. The walk goes
// on below an item with its own flags, and its unflagged children get the value passed in, not
// their parent's: with 0x04 passed in, an item of 0x10 stays 0x10 and its unflagged child becomes
// 0x04.
void InheritFlags(IMenuItem& item, std::int32_t flags)
{
    if (item.GetFlags() == 0) item.AddFlags(flags);
    for (std::size_t i = 0; i < item.GetChildCount(); ++i) InheritFlags(*item.GetChild(i), flags);
}

// These two bits share one mask with the user level bits, 1 << level, so they must not coincide
// with the bit of a level.
constexpr std::int32_t kAdministratorBit = 0x20;
constexpr std::int32_t kOEMServiceBit = 0x10;

}  // namespace

// For a builder that needs names and parameters alone; the other services are passed to the base
// as null.
CMenuBuilder::CMenuBuilder(INameLookup* lookup, IParameters* parameters)
    : CUIServiceBase(parameters, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), m_lookup(lookup)
{
}

// The name lookup comes from the common services. Without them m_lookup is null: menu names are
// not registered, searches by name find nothing, and a view that needs a method button fails.
CMenuBuilder::CMenuBuilder(IParameters* parameters, ICommunication* communication, ICommonServices* commonServices,
                           IDocumentationService* documentation, IAuditTrailService* auditTrail,
                           IDTMNotification* dtmBase, IOperations* operations)
    : CUIServiceBase(parameters, communication, commonServices, documentation, auditTrail, dtmBase, operations),
      m_lookup(commonServices ? commonServices->GetNameLookup() : nullptr)
{
}

CMenuBuilder::~CMenuBuilder() = default;

// The root carries the flags of all users, so rights are decided by the menus below it. If a
// ProgID is added twice, searches find the first tree, although the content that follows goes into
// the second.
void CMenuBuilder::AddUserInterface(const std::wstring& progId, std::uint8_t hide)
{
    auto root = std::make_unique<CMenuItemBase>(kRootMenuId, nullptr, L"", 1);
    root->AddFlags(kAllUsers);
    // Taken before the root is moved into the list. The item itself stays where it is on the heap,
    // so the pointer remains valid when the list grows.
    IMenuItem* current = root.get();
    m_userInterfaces.push_back(CMenuUserInterface{progId, hide, std::move(root)});
    m_current = current;
}

// Creates a record and returns it so that the caller can fill in the fields of its kind. The
// pointer is not owned by the caller: the current menu, or m_dropped for a tab container, keeps
// the record alive.
CMenuElement* CMenuBuilder::AddElement(EMenuElementKind kind, std::int32_t id, std::uint8_t visible)
{
    // Without a registered control there is no tree to add to.
    if (!m_current) return nullptr;
    auto element = std::make_unique<CMenuElement>();
    element->kind = kind;
    element->id = id;
    element->visible = visible;
    CMenuElement* added = element.get();
    // A container keeps no elements, yet a record with an id stays reachable through GetElement,
    // so the builder keeps such records alive itself.
    if (dynamic_cast<CTabContainerMenuItem*>(m_current)) {
        m_dropped.push_back(std::move(element));
    } else {
        m_current->AddElement(std::move(element));
    }
    // Id 0 marks a record without an id and is not indexed. A repeated id points to the record
    // added last, while the earlier ones stay in their menus.
    if (id != 0) m_elements[id] = added;
    return added;
}

// A mask of 0 means that a bit parameter is shown with its full set of bits.
void CMenuBuilder::AddParameter(std::int32_t id, std::uint8_t visible, std::uint8_t readOnly, std::uint8_t autoSize,
                                std::int32_t helpContextId, std::int32_t controlWidth,
                                std::uint8_t showInstanceDatasetIcon)
{
    AddParameterEx(id, 0, visible, readOnly, autoSize, helpContextId, controlWidth, showInstanceDatasetIcon);
}

// A mask other than 0 turns a bit parameter's control into one for a single bit: ControlName then
// picks FdtBitControl, and FillBitControl lists just the bit equal to the mask.
void CMenuBuilder::AddParameterEx(std::int32_t id, std::int32_t bitMask, std::uint8_t visible, std::uint8_t readOnly,
                                  std::uint8_t autoSize, std::int32_t helpContextId, std::int32_t controlWidth,
                                  std::uint8_t showInstanceDatasetIcon)
{
    CMenuElement* element = AddParameterElement(EMenuElementKind::Parameter, id, visible, readOnly, autoSize,
                                                helpContextId, controlWidth, showInstanceDatasetIcon);
    if (element) element->bitMask = bitMask;
}

// Keeps a record that GetElement can find but for which no control is written and no status is
// read. It still counts as an element of its menu, so a menu holding nothing else does not get the
// device picture.
void CMenuBuilder::AddHiddenParameter(std::int32_t id, std::uint8_t visible, std::uint8_t readOnly,
                                      std::uint8_t autoSize, std::int32_t helpContextId, std::int32_t controlWidth,
                                      std::uint8_t showInstanceDatasetIcon)
{
    AddParameterElement(EMenuElementKind::HiddenParameter, id, visible, readOnly, autoSize, helpContextId,
                        controlWidth, showInstanceDatasetIcon);
}

// Shared by the plain and the hidden parameter records. The result is null when no user interface
// has been added, so callers must test it before setting further fields.
CMenuElement* CMenuBuilder::AddParameterElement(EMenuElementKind kind, std::int32_t id, std::uint8_t visible,
                                                std::uint8_t readOnly, std::uint8_t autoSize,
                                                std::int32_t helpContextId, std::int32_t controlWidth,
                                                std::uint8_t showInstanceDatasetIcon)
{
    CMenuElement* element = AddElement(kind, id, visible);
    if (element) {
        element->readOnly = readOnly;
        element->autoSize = autoSize;
        element->helpContextId = helpContextId;
        element->controlWidth = controlWidth;
        element->showInstanceDatasetIcon = showInstanceDatasetIcon;
    }
    return element;
}

void CMenuBuilder::AddCustomDialog(std::int32_t id)
{
    AddElement(EMenuElementKind::CustomDialog, id, 1);
}

// The bar is written later only if the id belongs to a numeric parameter of the requested store.
void CMenuBuilder::AddFloatBar(std::int32_t id, std::uint8_t horizontal, std::uint8_t visible,
                               std::uint8_t showInstanceDatasetIcon)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::FloatBar, id, visible)) {
        element->horizontal = horizontal;
        element->showInstanceDatasetIcon = showInstanceDatasetIcon;
    }
}

// The record holds the name instead of an id; WriteMethodButton looks up the method and its id
// when a view is written.
void CMenuBuilder::AddMethod(const std::wstring& name, std::uint8_t visible)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::Method, 0, visible)) element->text = name;
}

void CMenuBuilder::AddCaption(const std::wstring& text, std::uint8_t visible)
{
    AddCaptionWithId(0, text, visible);
}

// With an id other than 0 the caption can be fetched through GetElement afterwards; AddCaption
// passes 0 and gives that up.
void CMenuBuilder::AddCaptionWithId(std::int32_t id, const std::wstring& text, std::uint8_t visible)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::Caption, id, visible)) element->text = text;
}

void CMenuBuilder::AddStaticText(const std::wstring& text, std::uint8_t visible)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::StaticText, 0, visible)) element->text = text;
}

// The id names the parameter where the path starts. The selectors are kept unresolved and followed
// at each view request, so the control can lead to another member once a selection has changed.
void CMenuBuilder::AddParameterByPath(std::int32_t id, const MemberPath& selectors, std::uint8_t visible,
                                      std::uint8_t readOnly, std::uint8_t showInstanceDatasetIcon)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::ParameterByPath, id, visible)) {
        element->memberSelectors = selectors;
        element->readOnly = readOnly;
        element->showInstanceDatasetIcon = showInstanceDatasetIcon;
    }
}

void CMenuBuilder::AddImage(const std::wstring& path)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::Image, 0, 1)) element->text = path;
}

void CMenuBuilder::AddColumnBreak()
{
    // The marker record tells WriteViewElement where the second column begins, and the menu's mode
    // makes AppendControl write positions at all; both are needed.
    if (AddElement(EMenuElementKind::ColumnBreak, 0, 1)) m_current->SetDoubleColumn(1);
}

void CMenuBuilder::AddNewRow()
{
    if (AddElement(EMenuElementKind::NewRow, 0, 1)) m_current->SetDoubleColumn(1);
}

// Sets two-column mode without adding a marker, so controls stay in column 0 until a column break
// follows. The divider setting is written to the view in this mode.
void CMenuBuilder::SetDoubleColumn(std::uint8_t verticalDivider)
{
    if (!m_current) return;
    m_current->SetVerticalDivider(verticalDivider);
    m_current->SetDoubleColumn(1);
}

// Flags should be added before the top-level menu closes, because CloseMenu then fills in the
// items that still have none.
void CMenuBuilder::AddMenuFlags(std::int32_t flags)
{
    if (m_current) m_current->AddFlags(flags);
}

void CMenuBuilder::OpenMenu(std::int32_t id, const std::wstring& name, const std::wstring& label,
                            std::uint8_t visible, std::int32_t helpContextId)
{
    OpenItem(EMenuType::Menu, id, name, label, visible, helpContextId, true);
}

void CMenuBuilder::OpenTabContainer(std::int32_t id, const std::wstring& name, const std::wstring& label,
                                    std::uint8_t visible, std::int32_t helpContextId)
{
    OpenItem(EMenuType::TabContainer, id, name, label, visible, helpContextId, true);
}

void CMenuBuilder::OpenTabPage(std::int32_t id, const std::wstring& name, const std::wstring& label,
                               std::uint8_t visible, std::int32_t helpContextId)
{
    OpenItem(EMenuType::TabPage, id, name, label, visible, helpContextId, true);
}

// For menus without an id of their own. The help id -1 makes CreateGenericView leave the attribute
// out. Label and name come in the opposite order to OpenItem's parameters.
void CMenuBuilder::OpenUnnamedMenu(const std::wstring& label, const std::wstring& name, std::uint8_t visible)
{
    OpenItem(EMenuType::Menu, 0, name, label, visible, -1, false);
}

void CMenuBuilder::OpenUnnamedTabContainer(const std::wstring& label, const std::wstring& name,
                                           std::uint8_t visible)
{
    OpenItem(EMenuType::TabContainer, 0, name, label, visible, -1, false);
}

void CMenuBuilder::OpenUnnamedTabPage(const std::wstring& label, const std::wstring& name, std::uint8_t visible)
{
    OpenItem(EMenuType::TabPage, 0, name, label, visible, -1, false);
}

// The one path by which menus, tab containers and tab pages are opened. It creates the item under
// the current menu, hands it to that menu, makes it current and registers its name. A tab page
// must be opened directly inside a tab container; elsewhere the call is ignored and the current
// menu stays as it was.
void CMenuBuilder::OpenItem(EMenuType type, std::int32_t id, const std::wstring& name, const std::wstring& label,
                            std::uint8_t visible, std::int32_t helpContextId, bool explicitId)
{
    if (!m_current) return;
    auto* container = dynamic_cast<CTabContainerMenuItem*>(m_current);
    if (type == EMenuType::TabPage && !container) return;
    // Generated ids count upwards and are shared by the unnamed items of all user interfaces in
    // this builder.
    if (!explicitId) id = ++m_generatedId;
    std::unique_ptr<CMenuItemBase> item;
    if (type == EMenuType::TabContainer) {
        item = std::make_unique<CTabContainerMenuItem>(id, m_current, label, visible);
    } else {
        item = std::make_unique<CMenuItemBase>(id, m_current, label, visible);
    }
    item->SetHelpContextId(helpContextId);
    // Kept before ownership moves to the parent, since item is empty afterwards.
    IMenuItem* opened = item.get();
    if (type == EMenuType::TabPage) {
        // Pages are held in the container's own page list, which WriteView reads through GetPage.
        container->AddPage(std::move(item));
    } else {
        m_current->AddChild(std::move(item));
    }
    m_current = opened;
    // Items with an explicit id can be found through GetMenuItem, where a repeated id leads to the
    // item opened last. Generated ids are left out of that index, and an empty name is replaced by
    // one made from the id, such as MenuItem7 for id 7.
    if (explicitId) {
        RegisterName(id, name);
        m_menus[id] = opened;
    } else {
        RegisterName(id, name.empty() ? L"MenuItem" + std::to_wstring(id) : name);
    }
}

// The first name registered for an id stays; later ones for the same id are ignored.
void CMenuBuilder::RegisterName(std::int32_t id, const std::wstring& name)
{
    if (m_lookup && !m_lookup->HasID(id)) m_lookup->RegisterName(id, name);
}

void CMenuBuilder::CloseMenu()
{
    // A root has nothing to return to; the content never closes one.
    if (!m_current || !m_current->GetParent()) return;
    IMenuItem* parent = m_current->GetParent();
    // A parent without a parent is the root, so a top-level menu is closing and its subtree is
    // complete. This is the moment to give the root's flags to the items that received none; while
    // nested menus close, nothing is passed on.
    if (!parent->GetParent()) InheritFlags(*m_current, parent->GetFlags());
    m_current = parent;
}

IMenuItem* CMenuBuilder::GetMenuItem(std::int32_t id) const
{
    auto found = m_menus.find(id);
    return found == m_menus.end() ? nullptr : found->second;
}

CMenuElement* CMenuBuilder::GetElement(std::int32_t id) const
{
    auto found = m_elements.find(id);
    return found == m_elements.end() ? nullptr : found->second;
}

// Searches depth first and returns the first item that has the id and shares a bit with the mask.
// An item with the right id but no shared bit does not end the search. The rights of the menus
// above the match are not looked at here; IsOfferedTo does that.
IMenuItem* CMenuBuilder::FindMenuItem(std::int32_t mask, IMenuItem* item, std::int32_t id)
{
    if (!item) return nullptr;
    if (item->GetId() == id && (item->GetFlags() & mask) != 0) return item;
    for (std::size_t i = 0; i < item->GetChildCount(); ++i) {
        if (IMenuItem* found = FindMenuItem(mask, item->GetChild(i), id)) return found;
    }
    return nullptr;
}

// The ProgID must match exactly, including case. The pointer leads into m_userInterfaces, so it
// must not be kept across a call of AddUserInterface, which can move the entries.
const CMenuUserInterface* CMenuBuilder::FindUserInterface(const std::wstring& progId) const
{
    for (const auto& ui : m_userInterfaces) {
        if (ui.progId == progId) return &ui;
    }
    return nullptr;
}

IMenuItem* CMenuBuilder::FindMenuItemByName(std::int32_t mask, const std::wstring& progId,
                                            const std::wstring& name) const
{
    const CMenuUserInterface* ui = FindUserInterface(progId);
    // HasName is asked first so that an unknown name gives null without asking for its id.
    if (!ui || !m_lookup || !m_lookup->HasName(name)) return nullptr;
    return FindMenuItem(mask, ui->root.get(), m_lookup->GetIDForName(name));
}

// Makes a mask with one bit for the user level plus the bits for administrator and OEM service. A
// known level of value 2 gives 0x04, and 0x24 when that user is also an administrator. Without
// user information, or with a level outside the known range, the observer's bit is used.
std::int32_t CMenuBuilder::GetUserMask(const CUserInfo* userInfo)
{
    if (!userInfo) return 1 << fdtUserLevelObserver;
    const LONG level = userInfo->GetUserLevel();
    const bool known = level >= fdtUserLevelObserver && level <= fdtUserLevelPlanningEngineer;
    std::int32_t mask = 1 << (known ? level : fdtUserLevelObserver);
    if (userInfo->IsAdministrator()) mask |= kAdministratorBit;
    if (userInfo->IsOEMService()) mask |= kOEMServiceBit;
    return mask;
}

// The item and its ancestors up to the root must each share a bit with the mask, though not the
// same one. With mask 0x24, an item of 0x20 under a menu of 0x04 is offered; under a menu of 0x10
// it is not. Visibility is not tested.
bool CMenuBuilder::IsOfferedTo(std::int32_t mask, const IMenuItem* item)
{
    if (!item) return false;
    for (; item; item = item->GetParent()) {
        if ((item->GetFlags() & mask) == 0) return false;
    }
    return true;
}

// Tests the ancestors of the first match alone. If a menu above it is closed to the user the
// result is null, even when another item with the same id lies further on in the tree.
IMenuItem* CMenuBuilder::FindOfferedMenuItem(std::int32_t mask, const std::wstring& progId, std::int32_t id) const
{
    const CMenuUserInterface* ui = FindUserInterface(progId);
    if (!ui) return nullptr;
    IMenuItem* item = FindMenuItem(mask, ui->root.get(), id);
    return IsOfferedTo(mask, item) ? item : nullptr;
}

// Null when the store has no such parameter or when it is of another kind than primitive.
CPrimitiveParameter* CMenuBuilder::GetPrimitiveParameter(std::int32_t datasetId, std::int32_t parameterId) const
{
    if (!GetParameters()) return nullptr;
    IVirtualMemory* store = GetParameters()->GetVirtualMemory(datasetId);
    CParameterBase* parameter = store ? store->LookupParameter(parameterId) : nullptr;
    if (!parameter || parameter->GetKind() != EPrimitive) return nullptr;
    return dynamic_cast<CPrimitiveParameter*>(parameter);
}

namespace {

// Selects the records whose parameters count towards a view's data status: visible ones with an
// id. Hidden parameters, float bars and the other kinds do not contribute.
bool IsStatusParameter(const CMenuElement& element)
{
    return element.visible && element.id != 0 &&
           (element.kind == EMenuElementKind::Parameter || element.kind == EMenuElementKind::ParameterByPath);
}

// A missing attribute and an empty one both give an empty text.
std::wstring AttributeText(const XmlNode& element, const wchar_t* name)
{
    XmlNode attribute = element.getAttributeNode(name);
    return attribute ? attribute.text() : std::wstring();
}

// A view counts as empty when the application area holds it without content. The id is
// compared here, not put into a selection.
bool IsViewEmpty(const XmlNode& applicationArea, const std::wstring& viewId)
{
    XmlNodeList views = applicationArea.selectNodes(L".//GenericView");
    for (long i = 0; i < views.length(); ++i) {
        XmlNode view = views.item(i);
        if (AttributeText(view, L"viewId") == viewId) return !view.hasChildNodes();
    }
    return false;
}

// Removes the entries whose sub-entries all went and whose view is empty; true when the node went.
bool RemoveEmptyEntries(XmlNode node, const XmlNode& applicationArea)
{
    bool allRemoved = true;
    for (XmlNode child = node.firstChild(); child;) {
        // The next sibling is read before the recursion, because the child may be detached by it
        // and then no longer leads on.
        XmlNode next = child.nextSibling();
        if (!RemoveEmptyEntries(child, applicationArea)) allRemoved = false;
        child = next;
    }
    const std::wstring viewId = AttributeText(node, L"assignedApplicationViewId");
    // An entry goes if its view is present and empty; a view that the application area lacks does
    // not count as empty. With the starting document, which holds just the empty view 0, a
    // childless entry for view 0 is removed and one for view 5 stays.
    if (!allRemoved || viewId.empty() || !IsViewEmpty(applicationArea, viewId)) return false;
    node.parentNode().removeChild(node);
    return true;
}

// Groups of value types that share a choice of control. Index and Enumeration are kept apart
// because an enumeration's presentation style is consulted and an index value has none to ask for.
enum class EValueControl { None, Numeric, Index, Enumeration, Bits, PackedAscii, Text, Date };

// Sorts a value type into its group, with both ends of each range included: 13 is Numeric, 14 is
// None, 82 is Text. None means that the parameter gets no control.
EValueControl ValueControlFor(std::int32_t valueType)
{
    if ((valueType >= 10 && valueType <= 13) || (valueType >= 18 && valueType <= 21) || valueType == 50 ||
        valueType == 51)
        return EValueControl::Numeric;
    if (valueType >= 40 && valueType <= 43) return EValueControl::Index;
    if (valueType >= 60 && valueType <= 63) return EValueControl::Enumeration;
    if (valueType >= 70 && valueType <= 73) return EValueControl::Bits;
    if (valueType == 80) return EValueControl::PackedAscii;
    if (valueType == 81 || valueType == 82 || valueType == 83 || valueType == 91 ||
        (valueType >= 100 && valueType <= 104))
        return EValueControl::Text;
    if (valueType == 90 || valueType == 92) return EValueControl::Date;
    return EValueControl::None;
}

// Picks the element name within a group. The casts to CEnumParameter and CBitEnumParameter are
// unchecked, so parameters of value types 60 to 63 and 70 to 73 must be objects of these classes.
const wchar_t* ControlName(EValueControl control, CPrimitiveParameter& parameter, const CMenuElement& record)
{
    const bool readHandling = parameter.GetHandling() == EParameterHandlingRead;
    switch (control) {
    case EValueControl::Numeric:
        // The analog display is used for a dynamic value that cannot be edited here, because its
        // handling is read or the record is read-only. A value that is not dynamic keeps the
        // numeric control, which is merely disabled for a read-only record.
        return !parameter.IsDynamic() || (!readHandling && !record.readOnly) ? L"FdtNumericControl"
                                                                             : L"FdtAnalogDisplayControl";
    case EValueControl::Index: return L"FdtCustomComboBoxControl";
    case EValueControl::Enumeration: {
        const std::int32_t style = static_cast<CEnumParameter&>(parameter).GetPresentation();
        // Tested before the read-only condition, so option buttons remain option buttons and are
        // disabled by FillOptionControl instead of turning into text.
        if (style == 2) return L"FdtOptionControl";
        return readHandling || record.readOnly || style == 3 ? L"FdtEnumTextControl" : L"FdtCustomComboBoxControl";
    }
    case EValueControl::Bits: {
        // A mask takes precedence over the presentation style, since the record then stands for a
        // single bit.
        if (record.bitMask != 0) return L"FdtBitControl";
        const std::int32_t style = static_cast<CBitEnumParameter&>(parameter).GetPresentation();
        return style == 1 ? L"FdtLEDControl" : style == 2 ? L"FdtLEDControl2" : L"FdtBitEnumeratedControl";
    }
    case EValueControl::PackedAscii: return L"FdtPackedAsciiControl";
    case EValueControl::Text: return L"FdtTextControl";
    case EValueControl::Date: return L"FdtDatePickerControl";
    default: return nullptr;
    }
}

// The tag identifies the parameter to the control. A help id of -1 means none and leaves the
// attribute out.
void SetCommonHead(XmlNode& control, const CPrimitiveParameter& parameter, const CMenuElement& record)
{
    control.setAttribute(L"tag", static_cast<std::uint32_t>(parameter.GetID()));
    if (record.helpContextId != -1) control.setAttribute(L"helpContextID", static_cast<long>(record.helpContextId));
}

// Also fills the analog display, which belongs to the same group. The enabled attribute is written
// just for read-only records.
void FillNumericControl(XmlNode& control, CPrimitiveParameter& parameter, const CMenuElement& record)
{
    SetCommonHead(control, parameter, record);
    if (record.readOnly) control.setAttribute(L"enabled", L"0");
    control.setAttribute(L"showInstanceDatasetIcon", static_cast<std::uint32_t>(record.showInstanceDatasetIcon));
    auto* numeric = dynamic_cast<CNumericParameter*>(&parameter);
    // An edit format is written when the parameter has options and these name one; GetOptions is
    // not called on a parameter without options.
    if (numeric && numeric->GetOptionsIfAny() && !numeric->GetOptions()->GetEditFormat().empty())
        control.setAttribute(L"editFormat", numeric->GetOptions()->GetEditFormat());
}

// Writes the enabled attribute for both states, unlike the other fill functions. The choice labels
// are translated right here, so the element already holds display text.
void FillOptionControl(XmlNode& control, CEnumParameter& enumeration, const CMenuElement& record)
{
    SetCommonHead(control, enumeration, record);
    control.setAttribute(L"enabled", record.readOnly ? L"0" : L"1");
    control.setAttribute(L"showInstanceDatasetIcon", static_cast<std::uint32_t>(record.showInstanceDatasetIcon));
    bool horizontal = false;
    std::int32_t itemsPerLine = -1;
    enumeration.GetOptionLayout(horizontal, itemsPerLine);
    control.setAttribute(L"horizontal", horizontal ? L"1" : L"0");
    // Written unsigned: a layout without a count of items per line reads "4294967295".
    control.setAttribute(L"itemsEachLine", static_cast<std::uint32_t>(itemsPerLine));
    for (std::int32_t i = 0; i < enumeration.GetPossibleValueCount(); ++i) {
        std::uint32_t value = 0;
        // An index for which no value is delivered is left out, and the remaining choices keep
        // their order.
        if (!enumeration.GetPossibleValue(i, value)) continue;
        CUILayoutDescription::AddChoiceElement(control, GetLanguageText(enumeration.GetValueLabel(value).c_str()),
                                               std::to_wstring(value).c_str());
    }
}

// Labels and help texts are written as keys in braces, so the document must pass through
// CLayoutDescriptionDocument::Finish before it is shown.
void FillBitControl(XmlNode& control, CBitEnumParameter& bits, const CMenuElement& record)
{
    // The bit control lights its lamp from the mask it reads here.
    if (record.bitMask != 0) control.setAttribute(L"bitMask", static_cast<std::uint32_t>(record.bitMask));
    SetCommonHead(control, bits, record);
    if (record.readOnly) control.setAttribute(L"enabled", L"0");
    control.setAttribute(L"showInstanceDatasetIcon", static_cast<std::uint32_t>(record.showInstanceDatasetIcon));
    for (std::int32_t i = 0; i < bits.GetPossibleValueCount(); ++i) {
        const std::uint32_t bit = bits.GetPossibleValueAt(i);
        // The mask is compared as a whole value: with mask 4 and possible bits 1, 2, 4 and 8, just
        // the entry for 4 is written. A mask combining two bits matches neither of them.
        if (record.bitMask != 0 && bit != static_cast<std::uint32_t>(record.bitMask)) continue;
        const std::wstring help = bits.GetValueHelp(bit);
        // An empty help key stays an empty text; wrapping it would leave a pair of braces with no
        // key inside.
        CUILayoutDescription::AddBitEnumeratorElement(control, (L"{" + bits.GetValueLabel(bit) + L"}").c_str(), bit,
                                                      help.empty() ? L"" : (L"{" + help + L"}").c_str(), L"ok");
    }
}

// Used for combo boxes, enumeration texts, packed ASCII, texts and dates.
void FillOtherControl(XmlNode& control, CPrimitiveParameter& parameter, const CMenuElement& record)
{
    control.setAttribute(L"tag", static_cast<std::uint32_t>(parameter.GetID()));
    // A width of -1 keeps the control's own size; otherwise the size element is placed ahead of
    // other children.
    if (record.controlWidth != -1) {
        XmlNode size = control.ownerDocument().createElement(L"OverwriteSize");
        size.setAttribute(L"controlWidth", static_cast<long>(record.controlWidth));
        control.insertBefore(size, control.firstChild());
    }
    if (record.helpContextId != -1) control.setAttribute(L"helpContextID", static_cast<long>(record.helpContextId));
    // Automatic sizing needs the longest possible text, so it is limited to string parameters; for
    // other types the record's setting has no effect.
    if (auto* text = dynamic_cast<CStringParameter*>(&parameter); text && record.autoSize) {
        control.setAttribute(L"autoSize", L"1");
        control.setAttribute(L"stringLength", text->GetMaxLength());
    }
    if (record.readOnly) control.setAttribute(L"enabled", L"0");
    control.setAttribute(L"showInstanceDatasetIcon", static_cast<std::uint32_t>(record.showInstanceDatasetIcon));
}

}  // namespace

// The control of a primitive parameter chosen by its value type and display settings; none for
// a hidden parameter or a value type no control shows.
XmlNode CMenuBuilder::CreateValueControl(XmlDocument& document, CPrimitiveParameter& parameter,
                                          const CMenuElement& record)
{
    // This is the parameter's own visibility. The record's flag was already tested by WriteView,
    // and both must allow the control.
    if (!parameter.IsVisible()) return XmlNode();
    const EValueControl kind = ValueControlFor(parameter.GetValueType());
    const wchar_t* name = ControlName(kind, parameter, record);
    if (!name) return XmlNode();
    XmlNode control = document.createElement(name);
    const std::wstring element = name;
    // An enumeration can lead to several controls, so the option control is recognised by its
    // element name and not by its group. The name is held as a wstring so that the text is
    // compared, not the pointer.
    if (kind == EValueControl::Numeric) FillNumericControl(control, parameter, record);
    else if (element == L"FdtOptionControl") FillOptionControl(control, static_cast<CEnumParameter&>(parameter), record);
    else if (kind == EValueControl::Bits) FillBitControl(control, static_cast<CBitEnumParameter&>(parameter), record);
    else FillOtherControl(control, parameter, record);
    return control;
}

// Tests one item against m_userMask, the mask set by the last GetLayoutDescription. Ancestors need
// no test, because the callers descend from the top and do not enter a menu that failed.
bool CMenuBuilder::IsVisibleTo(const IMenuItem* item) const
{
    return item && item->IsVisible() == 1 && (item->GetFlags() & m_userMask) != 0;
}

IVirtualMemory* CMenuBuilder::GetStore(std::int32_t datasetId) const
{
    return GetParameters() ? GetParameters()->GetVirtualMemory(datasetId) : nullptr;
}

// Combines the availability of the parameters shown directly in this menu; sub-menus are left to
// the caller. Parameters the store does not know are passed over, and without a store the status
// keeps its initial value. As soon as Add returns false the remaining parameters are not examined.
CViewStatus CMenuBuilder::GetViewStatus(const IMenuItem& menu, IVirtualMemory* store)
{
    CViewStatus status;
    const CParameterDescriptionBuilder states(store);
    for (std::size_t i = 0; i < menu.GetElementCount(); ++i) {
        const CMenuElement* element = menu.GetElement(i);
        if (!element || !IsStatusParameter(*element) || !store || !store->ExistsParameter(element->id)) continue;
        if (!status.Add(states.GetAvailability(store->GetParameter(element->id)))) break;
    }
    return status;
}

// Writes the menu and, nested inside its entry, the sub-menus the user may see. The status is that
// of the menu's own parameters, so a problem in a sub-menu appears at the sub-menu's entry and not
// here, unlike the states from WriteViewStates.
void CMenuBuilder::WriteEntry(XmlNode& parent, const IMenuItem& menu)
{
    XmlNode entry = parent.ownerDocument().createElement(L"Entry");
    entry.setAttribute(L"label", menu.GetLabel().c_str());
    entry.setAttribute(L"assignedApplicationViewId", static_cast<std::uint32_t>(menu.GetId()));
    // Marks the top-level menus, whose parent is the root; the root itself gets no entry.
    if (menu.GetParent() && menu.GetParent()->GetId() == kRootMenuId) entry.setAttribute(L"tag", L"RootItem");
    const CViewStatus status = GetViewStatus(menu, m_writingStore);
    entry.setAttribute(L"dataStatus", status.GetStatus());
    entry.setAttribute(L"semanticError", status.GetErrorText().c_str());
    parent.appendChild(entry);
    for (std::size_t i = 0; i < menu.GetChildCount(); ++i) {
        const IMenuItem* child = menu.GetChild(i);
        if (IsVisibleTo(child)) WriteEntry(entry, *child);
    }
}

// Writes the navigation tree for one user and store. The views are not included; they are
// requested one by one through GetViewLayoutDescription.
std::wstring CMenuBuilder::GetLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId,
                                                std::int32_t datasetId)
{
    CAutoLock lock(GetServiceLock());
    // WriteEntry and IsVisibleTo read the store and the mask from these members, so both are set
    // before the walk. The store is fetched outside the try block, so an error for an unknown id
    // reaches the caller.
    m_writingStore = GetStore(datasetId);
    m_userMask = GetUserMask(userInfo);
    XmlDocument document = CLayoutDescriptionDocument::CreateNavigationDocument();
    XmlNode root = document.documentElement();
    XmlNode navigation = root.selectSingleNode(L"NavigationArea");
    const XmlNode application = root.selectSingleNode(L"ApplicationArea");
    // A failure is logged and the entries written up to then are still delivered.
    try {
        if (const CMenuUserInterface* ui = FindUserInterface(progId); ui && ui->root) {
            root.setAttribute(L"progId", ui->progId.c_str());
            navigation.setAttribute(L"hide", ui->hide ? L"1" : L"0");
            for (std::size_t i = 0; i < ui->root->GetChildCount(); ++i) {
                const IMenuItem* menu = ui->root->GetChild(i);
                if (IsVisibleTo(menu)) WriteEntry(navigation, *menu);
            }
        }
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, CurrentFunction().c_str());
    }
    for (XmlNode entry = navigation.firstChild(); entry;) {
        // Read in advance because the call below may remove the entry.
        XmlNode next = entry.nextSibling();
        RemoveEmptyEntries(entry, application);
        entry = next;
    }
    return CLayoutDescriptionDocument::Finish(document);
}

// Adds one element per visible menu to a flat list, sub-menus before their parent. A menu's state
// is the highest of its own and its visible sub-menus' states, while the error text covers its own
// parameters alone: with own state 1 and a sub-menu at 3, the menu is written with 3. The return
// value carries the highest state up to the parent.
std::uint32_t CMenuBuilder::WriteViewStates(XmlNode& area, const IMenuItem& menu, IVirtualMemory* store)
{
    const CViewStatus own = GetViewStatus(menu, store);
    std::uint32_t state = own.GetStatus();
    for (std::size_t i = 0; i < menu.GetChildCount(); ++i) {
        const IMenuItem* child = menu.GetChild(i);
        if (IsVisibleTo(child)) state = std::max(state, WriteViewStates(area, *child, store));
    }
    XmlNode view = area.ownerDocument().createElement(L"ApplicationView");
    view.setAttribute(L"viewID", static_cast<std::uint32_t>(menu.GetId()));
    view.setAttribute(L"state", state);
    view.setAttribute(L"semanticError", own.GetErrorText().c_str());
    area.appendChild(view);
    return state;
}

// No user is passed in, so the menus are filtered by the mask that GetLayoutDescription set last;
// that request has to come first. In contrast to it, the store is fetched inside the try block, so
// an unknown id is logged and gives a document without views.
std::wstring CMenuBuilder::GetApplicationViewStates(std::int32_t datasetId, const std::wstring& progId)
{
    CAutoLock lock(GetServiceLock());
    XmlDocument document = CLayoutDescriptionDocument::CreateViewStateDocument();
    XmlNode area = document.documentElement().selectSingleNode(L"NavigationArea");
    try {
        IVirtualMemory* store = GetStore(datasetId);
        if (const CMenuUserInterface* ui = FindUserInterface(progId); ui && ui->root && store) {
            for (std::size_t i = 0; i < ui->root->GetChildCount(); ++i) {
                const IMenuItem* menu = ui->root->GetChild(i);
                if (IsVisibleTo(menu)) WriteViewStates(area, *menu, store);
            }
        }
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, CurrentFunction().c_str());
    }
    return CLayoutDescriptionDocument::Finish(document);
}

// Adds the control to the view and, for a menu in two-column mode, its position. m_current must be
// the menu being written, and m_rowState and m_columnState must describe the place of this
// control. A Location element that exists already is reused, so a control does not get two.
void CMenuBuilder::AppendControl(XmlNode& view, XmlNode control)
{
    if (m_current && m_current->GetDoubleColumn() == 1) {
        XmlNode location = control.selectSingleNode(L"Location");
        if (!location) location = control.appendChild(control.ownerDocument().createElement(L"Location"));
        location.setAttribute(L"newRow", m_rowState);
        location.setAttribute(L"column", m_columnState);
    }
    view.appendChild(control);
}

// Writes the control of one record and advances the position. Cases that end in break clear the
// new-row mark, because the row has begun; the column break and the new row return early to keep
// the marks they set. For two controls, a column break, a third control, a new row and a fourth,
// the pairs of newRow and column are 1/0, 0/0, 0/1 and 1/0.
void CMenuBuilder::WriteViewElement(XmlNode& view, const CMenuElement& element)
{
    XmlDocument document = view.ownerDocument();
    auto textControl = [&](const wchar_t* name, const wchar_t* attribute) {
        XmlNode control = document.createElement(name);
        control.setAttribute(attribute, element.text.c_str());
        AppendControl(view, control);
    };
    switch (element.kind) {
    case EMenuElementKind::Caption: textControl(L"FdtCaptionControl", L"label"); break;
    case EMenuElementKind::StaticText: textControl(L"FdtStaticTextControl", L"staticText"); break;
    case EMenuElementKind::Image: {
        XmlNode control = document.createElement(L"FdtImageControl");
        // The tag is empty because no parameter stands behind a fixed picture.
        control.setAttribute(L"tag", L"");
        control.setAttribute(L"imagePath", element.text.c_str());
        AppendControl(view, control);
        break;
    }
    case EMenuElementKind::CustomDialog: {
        XmlNode control = document.createElement(L"FdtCustomDialogControl");
        control.setAttribute(L"tag", static_cast<std::uint32_t>(element.id));
        view.appendChild(control);  // a dialog is never placed
        break;
    }
    case EMenuElementKind::ColumnBreak: m_columnState = L"1"; return;
    case EMenuElementKind::NewRow: m_rowState = L"1"; m_columnState = L"0"; return;
    case EMenuElementKind::Parameter: WriteParameterControl(view, element); break;
    case EMenuElementKind::ParameterByPath: WriteParameterControl(view, ResolvePath(element), element); break;
    case EMenuElementKind::Method: WriteMethodButton(view, element); break;
    case EMenuElementKind::FloatBar: {
        CParameterBase* parameter = FindStoreParameter(element.id);
        // The cast of a null pointer gives null, so a missing parameter and one that is not
        // numeric are both left out.
        if (!dynamic_cast<CNumericParameter*>(parameter)) break;
        XmlNode control = document.createElement(L"FdtFloatBarControl");
        control.setAttribute(L"tag", static_cast<std::uint32_t>(element.id));
        control.setAttribute(L"horizontalBar", static_cast<std::uint32_t>(element.horizontal));
        control.setAttribute(L"showInstanceDatasetIcon", static_cast<std::uint32_t>(element.showInstanceDatasetIcon));
        AppendControl(view, control);
        break;
    }
    case EMenuElementKind::HiddenParameter: break;
    default: return;
    }
    m_rowState = L"0";
}

// The parameter a path record reaches through its collections and index arrays over their
// current selections; none when the path leads nowhere.
CParameterBase* CMenuBuilder::ResolvePath(const CMenuElement& element) const
{
    if (!m_writingStore || !m_writingStore->ExistsParameter(element.id)) return nullptr;
    try {
        // A path that cannot be followed costs this one control; the exception is not passed on,
        // so the rest of the view is still written.
        return GetParameterByPath(m_writingStore, element.id, element.memberSelectors);
    } catch (...) {
        return nullptr;
    }
}

// Looks in the store of the current request, so m_writingStore must be set beforehand. Existence
// is tested first, and an unknown id gives null.
CParameterBase* CMenuBuilder::FindStoreParameter(std::int32_t id) const
{
    return m_writingStore && m_writingStore->ExistsParameter(id) ? m_writingStore->GetParameter(id) : nullptr;
}

void CMenuBuilder::WriteParameterControl(XmlNode& view, const CMenuElement& element)
{
    WriteParameterControl(view, FindStoreParameter(element.id), element);
}

// The control of the parameter (one a path reached, for a path record); the control names the
// parameter itself, so a path's control reads and writes the member it resolved to.
void CMenuBuilder::WriteParameterControl(XmlNode& view, CParameterBase* parameter, const CMenuElement& element)
{
    if (!parameter) return;
    XmlDocument document = view.ownerDocument();
    if (auto* image = dynamic_cast<CImageParameter*>(parameter); image && parameter->GetKind() == EImage) {
        XmlNode control = document.createElement(L"FdtImageControl");
        control.setAttribute(L"tag", static_cast<std::uint32_t>(parameter->GetID()));
        // The parameter's image path is passed through translation first, so the picture can
        // depend on the language; the result is then made absolute.
        const std::wstring path = GetLanguageText(image->GetImagePath().c_str()).str();
        control.setAttribute(L"imagePath", CDirectoryHelper::GetAbsolutePath(path.c_str()));
        AppendControl(view, control);
        return;
    }
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
    // An empty node means that the parameter is hidden or has no suitable control, and nothing is
    // added.
    if (primitive && parameter->GetKind() == EPrimitive)
        if (XmlNode control = CreateValueControl(document, *primitive, element)) AppendControl(view, control);
}

// A button that runs the method: with its picture or text when it has one. A method the method
// layer lacks, or one not meant for the user interface, gets no button; a method whose name has
// no id fails the whole view, as any other broken record does.
void CMenuBuilder::WriteMethodButton(XmlNode& view, const CMenuElement& element)
{
    IOperations* operations = GetOperations();
    IMethod* method = operations ? operations->GetMethodByName(element.text) : nullptr;
    if (!method || !method->GetUIFlag()) return;
    std::int32_t actionId = 0;
    try {
        // Thrown inside the try block so that a missing lookup takes the same way out as a name
        // without an id: converted with this location added and caught by
        // GetViewLayoutDescription.
        if (!m_lookup) throw std::runtime_error("no name lookup");
        actionId = m_lookup->GetIDForName(element.text);
    } catch (...) {
        CBaseException error = ConvertCurrentException(CurrentLocation());
        throw error;
    }
    const std::wstring buttonText = method->GetButtonText();
    // An icon or a text of its own calls for the label button; a method with neither gets the
    // plain button.
    const bool labelled = method->HasIcon() || !buttonText.empty();
    XmlNode control = view.ownerDocument().createElement(labelled ? L"FdtLabelButtonControl" : L"FdtButtonControl");
    control.setAttribute(L"tag", element.text.c_str());
    if (method->HasIcon()) {
        const std::wstring icon = GetLanguageText(method->GetIcon().c_str()).str();
        control.setAttribute(L"icon", CDirectoryHelper::GetAbsolutePath(icon.c_str()));
    }
    if (!buttonText.empty()) control.setAttribute(L"buttonText", GetLanguageText(buttonText.c_str()));
    // The button carries both the method's name, as its tag, and the id registered for that name.
    control.setAttribute(L"actionId", static_cast<std::uint32_t>(actionId));
    AppendControl(view, control);
}

// The large picture of the device type the DTM serves; none without the branding manager.
void CMenuBuilder::WriteDevicePicture(XmlNode& view)
{
    CBrandingManager* branding = GetBrandingManager();
    if (!branding) return;
    XmlNode control = view.ownerDocument().createElement(L"FdtImageControl");
    control.setAttribute(L"tag", L"");
    control.setAttribute(L"imagePath", branding->GetLargeDevicePicturePath(_bstr_t(L"")));
    AppendControl(view, control);
}

// Creates the view element with its settings but does not attach it; the caller appends it and
// fills in the controls.
XmlNode CMenuBuilder::CreateGenericView(XmlDocument document, const IMenuItem& menu)
{
    XmlNode view = document.createElement(L"GenericView");
    view.setAttribute(L"viewId", static_cast<std::uint32_t>(menu.GetId()));
    view.setAttribute(L"label", GetLanguageText(menu.GetLabel().c_str()).str().c_str());
    // A mode other than 0 selects the two-column layout, but the divider here and the positions in
    // AppendControl require exactly 1.
    view.setAttribute(L"layoutManager", menu.GetDoubleColumn() != 0 ? L"DoubleColumnLayout" : L"SingleColumnLayout");
    if (menu.GetDoubleColumn() == 1)
        view.setAttribute(L"verticalDivider", static_cast<std::uint32_t>(menu.GetVerticalDivider()));
    // A negative help id means none, while 0 is written.
    if (menu.GetHelpContextId() >= 0)
        view.setAttribute(L"helpContextId", static_cast<std::uint32_t>(menu.GetHelpContextId()));
    return view;
}

// Writes a menu as a view, or a tab container as an element whose pages are written by recursion.
// The caller has checked the user's rights to the menu itself; the pages are checked here with the
// mask passed in, not with m_userMask.
void CMenuBuilder::WriteView(XmlNode& parent, IMenuItem& menu, std::int32_t mask)
{
    // AppendControl reads the column mode from m_current, so it must follow the recursion into the
    // pages.
    m_current = &menu;
    const std::uint32_t id = static_cast<std::uint32_t>(menu.GetId());
    if (auto* container = dynamic_cast<CTabContainerMenuItem*>(&menu)) {
        // A container without pages leaves no element behind.
        if (container->GetPageCount() == 0) return;
        XmlNode tabbed = parent.appendChild(parent.ownerDocument().createElement(L"TabbedContainer"));
        tabbed.setAttribute(L"viewId", id);
        // Pages follow the menus' rights too, so a tab cannot show what the tree hides; a page
        // without flags of its own has its container's, which the request already met.
        for (std::size_t i = 0; i < container->GetPageCount(); ++i) {
            IMenuItem* page = container->GetPage(i);
            if (page && page->IsVisible() && (page->GetFlags() == 0 || (page->GetFlags() & mask) != 0))
                WriteView(tabbed, *page, mask);
        }
        return;
    }
    // The first control of a view starts a row in the first column. Resetting here keeps a page
    // from continuing at the position where the previous one ended.
    m_rowState = L"1";
    m_columnState = L"0";
    if (!m_writingStore || !parent) return;
    // Reuses a view with this id, such as the placeholder when the menu's id is 0; for other ids a
    // new view is added beside the placeholder. The id is a number, so the query contains nothing
    // but digits between its quotes.
    XmlNode view = parent.selectSingleNode((L"GenericView[@viewId='" + std::to_wstring(id) + L"']").c_str());
    if (!view) view = parent.appendChild(CreateGenericView(parent.ownerDocument(), menu));
    // A view with nothing to show but a caption shows the device instead.
    const std::size_t count = menu.GetElementCount();
    // The count includes invisible records, so a menu whose records are all invisible shows
    // neither controls nor the picture.
    if (count == 0) WriteDevicePicture(view);
    for (std::size_t i = 0; i < count; ++i) {
        const CMenuElement* element = menu.GetElement(i);
        if (!element || !element->visible) continue;
        WriteViewElement(view, *element);
        if (count == 1 && element->kind == EMenuElementKind::Caption) WriteDevicePicture(view);
    }
}

// Writes one view for a user who may see it. The result is the untouched starting document when
// the user interface or the menu is not found, when the user lacks the rights to it or to a menu
// above it, and when writing fails.
std::wstring CMenuBuilder::GetViewLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId,
                                                    std::int32_t datasetId, std::int32_t menuId)
{
    CAutoLock lock(GetServiceLock());
    XmlDocument document = CLayoutDescriptionDocument::CreateNavigationDocument();
    // The text is taken before the first change, so a failure halfway through does not deliver a
    // partly written view.
    const std::wstring unchanged = document.xml();
    m_writingStore = GetStore(datasetId);
    const std::int32_t mask = GetUserMask(userInfo);
    const CMenuUserInterface* ui = FindUserInterface(progId);
    if (!ui || !ui->root) return unchanged;
    XmlNode root = document.documentElement();
    XmlNode application = root.selectSingleNode(L"ApplicationArea");
    try {
        root.setAttribute(L"progId", ui->progId.c_str());
        root.selectSingleNode(L"NavigationArea").setAttribute(L"hide", ui->hide ? L"1" : L"0");
        // Looked up with the rights of the whole path from the root, since a caller can ask for a
        // view id directly without going through the navigation tree.
        IMenuItem* menu = FindOfferedMenuItem(mask, progId, menuId);
        if (!menu) return unchanged;
        WriteView(application, *menu, mask);
        // Translation happens inside the try block, so a failure there also falls back to the
        // starting text.
        return CLayoutDescriptionDocument::Finish(document);
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, CurrentFunction().c_str());
    }
    return unchanged;
}
