#include "DeviceModel/ui/MenuBuilder.h"

#include <algorithm>

#include "DeviceModel/model/INameLookup.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/LayoutDescriptionDocument.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "DeviceModel/ui/TabContainerMenuItem.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/UserInfo.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

void InheritFlags(IMenuItem& item, std::int32_t flags)
{
    if (item.GetFlags() == 0) item.AddFlags(flags);
    for (std::size_t i = 0; i < item.GetChildCount(); ++i) InheritFlags(*item.GetChild(i), flags);
}

constexpr std::int32_t kAdministratorBit = 0x20;
constexpr std::int32_t kOEMServiceBit = 0x10;

}  // namespace

CMenuBuilder::CMenuBuilder(INameLookup* lookup, IParameters* parameters) : m_lookup(lookup), m_parameters(parameters)
{
}

CMenuBuilder::~CMenuBuilder() = default;

void CMenuBuilder::AddUserInterface(const std::wstring& progId, std::uint8_t hide)
{
    auto root = std::make_unique<CMenuItemBase>(kRootMenuId, nullptr, L"", 1);
    root->AddFlags(kAllUsers);
    IMenuItem* current = root.get();
    m_userInterfaces.push_back(CMenuUserInterface{progId, hide, std::move(root)});
    m_current = current;
}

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
    if (id != 0) m_elements[id] = added;
    return added;
}

void CMenuBuilder::AddParameter(std::int32_t id, std::uint8_t visible, std::uint8_t readOnly, std::uint8_t autoSize,
                                std::int32_t helpContextId, std::int32_t controlWidth,
                                std::uint8_t showInstanceDatasetIcon)
{
    AddParameterEx(id, 0, visible, readOnly, autoSize, helpContextId, controlWidth, showInstanceDatasetIcon);
}

void CMenuBuilder::AddParameterEx(std::int32_t id, std::int32_t bitMask, std::uint8_t visible, std::uint8_t readOnly,
                                  std::uint8_t autoSize, std::int32_t helpContextId, std::int32_t controlWidth,
                                  std::uint8_t showInstanceDatasetIcon)
{
    CMenuElement* element = AddParameterElement(EMenuElementKind::Parameter, id, visible, readOnly, autoSize,
                                                helpContextId, controlWidth, showInstanceDatasetIcon);
    if (element) element->bitMask = bitMask;
}

void CMenuBuilder::AddHiddenParameter(std::int32_t id, std::uint8_t visible, std::uint8_t readOnly,
                                      std::uint8_t autoSize, std::int32_t helpContextId, std::int32_t controlWidth,
                                      std::uint8_t showInstanceDatasetIcon)
{
    AddParameterElement(EMenuElementKind::HiddenParameter, id, visible, readOnly, autoSize, helpContextId,
                        controlWidth, showInstanceDatasetIcon);
}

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

void CMenuBuilder::AddFloatBar(std::int32_t id, std::uint8_t horizontal, std::uint8_t visible,
                               std::uint8_t showInstanceDatasetIcon)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::FloatBar, id, visible)) {
        element->horizontal = horizontal;
        element->showInstanceDatasetIcon = showInstanceDatasetIcon;
    }
}

void CMenuBuilder::AddMethod(const std::wstring& name, std::uint8_t visible)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::Method, 0, visible)) element->text = name;
}

void CMenuBuilder::AddCaption(const std::wstring& text, std::uint8_t visible)
{
    AddCaptionWithId(0, text, visible);
}

void CMenuBuilder::AddCaptionWithId(std::int32_t id, const std::wstring& text, std::uint8_t visible)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::Caption, id, visible)) element->text = text;
}

void CMenuBuilder::AddStaticText(const std::wstring& text, std::uint8_t visible)
{
    if (CMenuElement* element = AddElement(EMenuElementKind::StaticText, 0, visible)) element->text = text;
}

void CMenuBuilder::AddParameterByPath(std::int32_t id, const std::vector<std::wstring>& selectors,
                                      std::uint8_t visible, std::uint8_t readOnly,
                                      std::uint8_t showInstanceDatasetIcon)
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
    if (AddElement(EMenuElementKind::ColumnBreak, 0, 1)) m_current->SetDoubleColumn(1);
}

void CMenuBuilder::AddNewRow()
{
    if (AddElement(EMenuElementKind::NewRow, 0, 1)) m_current->SetDoubleColumn(1);
}

void CMenuBuilder::SetDoubleColumn(std::uint8_t verticalDivider)
{
    if (!m_current) return;
    m_current->SetVerticalDivider(verticalDivider);
    m_current->SetDoubleColumn(1);
}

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

void CMenuBuilder::OpenItem(EMenuType type, std::int32_t id, const std::wstring& name, const std::wstring& label,
                            std::uint8_t visible, std::int32_t helpContextId, bool explicitId)
{
    if (!m_current) return;
    auto* container = dynamic_cast<CTabContainerMenuItem*>(m_current);
    if (type == EMenuType::TabPage && !container) return;
    if (!explicitId) id = ++m_generatedId;
    std::unique_ptr<CMenuItemBase> item;
    if (type == EMenuType::TabContainer) {
        item = std::make_unique<CTabContainerMenuItem>(id, m_current, label, visible);
    } else {
        item = std::make_unique<CMenuItemBase>(id, m_current, label, visible);
    }
    item->SetHelpContextId(helpContextId);
    IMenuItem* opened = item.get();
    if (type == EMenuType::TabPage) {
        container->AddPage(std::move(item));
    } else {
        m_current->AddChild(std::move(item));
    }
    m_current = opened;
    if (explicitId) {
        RegisterName(id, name);
        m_menus[id] = opened;
    } else {
        RegisterName(id, name.empty() ? L"MenuItem" + std::to_wstring(id) : name);
    }
}

void CMenuBuilder::RegisterName(std::int32_t id, const std::wstring& name)
{
    if (m_lookup && !m_lookup->HasID(id)) m_lookup->RegisterName(id, name);
}

void CMenuBuilder::CloseMenu()
{
    // A root has nothing to return to; the content never closes one.
    if (!m_current || !m_current->GetParent()) return;
    IMenuItem* parent = m_current->GetParent();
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

IMenuItem* CMenuBuilder::FindMenuItem(std::int32_t mask, IMenuItem* item, std::int32_t id)
{
    if (!item) return nullptr;
    if (item->GetId() == id && (item->GetFlags() & mask) != 0) return item;
    for (std::size_t i = 0; i < item->GetChildCount(); ++i) {
        if (IMenuItem* found = FindMenuItem(mask, item->GetChild(i), id)) return found;
    }
    return nullptr;
}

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
    if (!ui || !m_lookup || !m_lookup->HasName(name)) return nullptr;
    return FindMenuItem(mask, ui->root.get(), m_lookup->GetIDForName(name));
}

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

bool CMenuBuilder::IsOfferedTo(std::int32_t mask, const IMenuItem* item)
{
    if (!item) return false;
    for (; item; item = item->GetParent()) {
        if ((item->GetFlags() & mask) == 0) return false;
    }
    return true;
}

IMenuItem* CMenuBuilder::FindOfferedMenuItem(std::int32_t mask, const std::wstring& progId, std::int32_t id) const
{
    const CMenuUserInterface* ui = FindUserInterface(progId);
    if (!ui) return nullptr;
    IMenuItem* item = FindMenuItem(mask, ui->root.get(), id);
    return IsOfferedTo(mask, item) ? item : nullptr;
}

CPrimitiveParameter* CMenuBuilder::GetPrimitiveParameter(std::int32_t datasetId, std::int32_t parameterId) const
{
    if (!m_parameters) return nullptr;
    IVirtualMemory* store = m_parameters->GetVirtualMemory(datasetId);
    CParameterBase* parameter = store ? store->LookupParameter(parameterId) : nullptr;
    if (!parameter || parameter->GetKind() != EPrimitive) return nullptr;
    return dynamic_cast<CPrimitiveParameter*>(parameter);
}

namespace {

bool IsStatusParameter(const CMenuElement& element)
{
    return element.visible && element.id != 0 &&
           (element.kind == EMenuElementKind::Parameter || element.kind == EMenuElementKind::ParameterByPath);
}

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
        XmlNode next = child.nextSibling();
        if (!RemoveEmptyEntries(child, applicationArea)) allRemoved = false;
        child = next;
    }
    const std::wstring viewId = AttributeText(node, L"assignedApplicationViewId");
    if (!allRemoved || viewId.empty() || !IsViewEmpty(applicationArea, viewId)) return false;
    node.parentNode().removeChild(node);
    return true;
}

}  // namespace

bool CMenuBuilder::IsVisibleTo(const IMenuItem* item) const
{
    return item && item->IsVisible() == 1 && (item->GetFlags() & m_userMask) != 0;
}

IVirtualMemory* CMenuBuilder::GetStore(std::int32_t datasetId) const
{
    return m_parameters ? m_parameters->GetVirtualMemory(datasetId) : nullptr;
}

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

void CMenuBuilder::WriteEntry(XmlNode& parent, const IMenuItem& menu)
{
    XmlNode entry = parent.ownerDocument().createElement(L"Entry");
    entry.setAttribute(L"label", menu.GetLabel().c_str());
    entry.setAttribute(L"assignedApplicationViewId", static_cast<std::uint32_t>(menu.GetId()));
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

std::wstring CMenuBuilder::GetLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId,
                                                std::int32_t datasetId)
{
    CAutoLock lock(m_serviceLock);
    m_writingStore = GetStore(datasetId);
    m_userMask = GetUserMask(userInfo);
    XmlDocument document = CLayoutDescriptionDocument::CreateNavigationDocument();
    XmlNode root = document.documentElement();
    XmlNode navigation = root.selectSingleNode(L"NavigationArea");
    const XmlNode application = root.selectSingleNode(L"ApplicationArea");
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
        LogCaughtException(LOG_LEVEL_ERROR, L"CMenuBuilder::GetLayoutDescription");
    }
    for (XmlNode entry = navigation.firstChild(); entry;) {
        XmlNode next = entry.nextSibling();
        RemoveEmptyEntries(entry, application);
        entry = next;
    }
    return CLayoutDescriptionDocument::Finish(document);
}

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

std::wstring CMenuBuilder::GetApplicationViewStates(std::int32_t datasetId, const std::wstring& progId)
{
    CAutoLock lock(m_serviceLock);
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
        LogCaughtException(LOG_LEVEL_ERROR, L"CMenuBuilder::GetApplicationViewStates");
    }
    return CLayoutDescriptionDocument::Finish(document);
}
