// The user-interface service of the device model that writes its layouts from menu trees: it
// holds the menu tree of every registered control, built once by the device content's menu
// initializer, and writes from them each control's navigation, view states and views.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "DeviceModel/ui/IMenuBuilder.h"
#include "DeviceModel/ui/IMenuItem.h"
#include "DeviceModel/ui/UIServiceBase.h"
#include "DeviceModel/ui/ViewStatus.h"
#include "platform/xml/XmlNode.h"

class CBrandingManager;
class CParameterBase;
class CPrimitiveParameter;
class CUserInfo;
class IParameters;
class INameLookup;
class IVirtualMemory;
class CTabContainerMenuItem;

struct CMenuUserInterface {
    std::wstring progId;
    std::uint8_t hide = 0;
    std::unique_ptr<IMenuItem> root;
};

class CMenuBuilder : public CUIServiceBase, public IMenuBuilder {
public:
    static constexpr std::int32_t kRootMenuId = 999999;
    static constexpr std::int32_t kAllUsers = 63;

    // The lookup (not owned, may be null) learns every menu's name so menus can be found by name.
    // The registry (not owned, may be null) answers GetPrimitiveParameter.
    explicit CMenuBuilder(INameLookup* lookup, IParameters* parameters = nullptr);
    // The device model's service; the name lookup is that of the common services.
    CMenuBuilder(IParameters* parameters, ICommunication* communication, ICommonServices* commonServices,
                 IDocumentationService* documentation, IAuditTrailService* auditTrail, IDTMNotification* dtmBase,
                 IOperations* operations);
    ~CMenuBuilder() override;

    void AddUserInterface(const std::wstring& progId, std::uint8_t hide) override;
    void AddParameter(std::int32_t id, std::uint8_t visible, std::uint8_t readOnly, std::uint8_t autoSize,
                      std::int32_t helpContextId, std::int32_t controlWidth,
                      std::uint8_t showInstanceDatasetIcon) override;
    void AddCustomDialog(std::int32_t id);
    void AddFloatBar(std::int32_t id, std::uint8_t horizontal, std::uint8_t visible,
                     std::uint8_t showInstanceDatasetIcon);
    void AddMethod(const std::wstring& name, std::uint8_t visible) override;
    void AddCaption(const std::wstring& text, std::uint8_t visible) override;
    void AddCaptionWithId(std::int32_t id, const std::wstring& text, std::uint8_t visible);
    void AddStaticText(const std::wstring& text, std::uint8_t visible) override;
    void AddParameterByPath(std::int32_t id, const MemberPath& selectors, std::uint8_t visible, std::uint8_t readOnly,
                            std::uint8_t showInstanceDatasetIcon);
    void AddMenuFlags(std::int32_t flags);
    void OpenMenu(std::int32_t id, const std::wstring& name, const std::wstring& label, std::uint8_t visible,
                  std::int32_t helpContextId) override;
    void OpenUnnamedMenu(const std::wstring& label, const std::wstring& name, std::uint8_t visible);
    void OpenTabContainer(std::int32_t id, const std::wstring& name, const std::wstring& label,
                          std::uint8_t visible, std::int32_t helpContextId);
    void OpenUnnamedTabContainer(const std::wstring& label, const std::wstring& name, std::uint8_t visible);
    void OpenTabPage(std::int32_t id, const std::wstring& name, const std::wstring& label, std::uint8_t visible,
                     std::int32_t helpContextId);
    void OpenUnnamedTabPage(const std::wstring& label, const std::wstring& name, std::uint8_t visible);
    void CloseCurrentMenu() { CloseMenu(); }
    void CloseMenu() override;
    IMenuItem* GetMenuItem(std::int32_t id) const;
    IMenuItem* FindMenuItemByName(std::int32_t mask, const std::wstring& progId, const std::wstring& name) const;
    // The parameter of the dataset's store when it is a primitive one; an unknown dataset raises
    // the registry's error.
    CPrimitiveParameter* GetPrimitiveParameter(std::int32_t datasetId, std::int32_t parameterId) const;
    void AddImage(const std::wstring& path);
    void AddColumnBreak() override;
    void AddNewRow() override;
    void SetDoubleColumn(std::uint8_t verticalDivider);
    CMenuElement* GetElement(std::int32_t id) const;
    void AddHiddenParameter(std::int32_t id, std::uint8_t visible, std::uint8_t readOnly, std::uint8_t autoSize,
                            std::int32_t helpContextId, std::int32_t controlWidth,
                            std::uint8_t showInstanceDatasetIcon);
    void AddParameterEx(std::int32_t id, std::int32_t bitMask, std::uint8_t visible, std::uint8_t readOnly,
                        std::uint8_t autoSize, std::int32_t helpContextId, std::int32_t controlWidth,
                        std::uint8_t showInstanceDatasetIcon);

    // Depth first through the sub-menus (not a container's pages): the first item with the id
    // whose flags meet the mask.
    static IMenuItem* FindMenuItem(std::int32_t mask, IMenuItem* item, std::int32_t id);

    // The user's visibility bits: one for the user level (an unknown level or no user information
    // counts as observer), plus the administrator and OEM-service bits.
    static std::int32_t GetUserMask(const CUserInfo* userInfo);
    // A menu is offered when it and every menu above it meet the mask, so a menu hidden from the
    // user hides its whole subtree, wherever the request for it comes from.
    static bool IsOfferedTo(std::int32_t mask, const IMenuItem* item);
    // The menu with the id in the control's tree, when it is offered to the mask; none otherwise.
    IMenuItem* FindOfferedMenuItem(std::int32_t mask, const std::wstring& progId, std::int32_t id) const;

    // The control's navigation tree as the user may see it, each entry with its view's status
    // over the dataset's store; the mask is kept for the view states. An unknown dataset raises
    // the registry's error; a failure while writing gives the document as far as it was written.
    std::wstring GetLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId,
                                      std::int32_t datasetId) override;
    // Every menu of the control offered to the last navigation request's user, with its view's
    // status rolled up over its sub-menus; sub-menus come before their menu.
    std::wstring GetApplicationViewStates(std::int32_t datasetId, const std::wstring& progId);
    // The status of the menu's own view: its visible parameters in element order.
    static CViewStatus GetViewStatus(const IMenuItem& menu, IVirtualMemory* store);
    std::int32_t GetKeptUserMask() const { return m_userMask; }
    // The view of one menu as the user may see it: the template unchanged when the menu is not
    // offered to the user in the control's tree, so a direct request cannot bypass the rights.
    std::wstring GetViewLayoutDescription(const CUserInfo* userInfo, const std::wstring& progId, std::int32_t datasetId,
                                          std::int32_t menuId) override;

    const CMenuUserInterface* FindUserInterface(const std::wstring& progId) const;
    std::size_t GetUserInterfaceCount() const { return m_userInterfaces.size(); }
    IMenuItem* GetCurrentMenu() const { return m_current; }
    // The view writer points the current menu at the view it writes.
    void SetCurrentMenu(IMenuItem* item) { m_current = item; }

private:
    enum class EMenuType { Menu, TabContainer, TabPage };

    CMenuElement* AddElement(EMenuElementKind kind, std::int32_t id, std::uint8_t visible);
    CMenuElement* AddParameterElement(EMenuElementKind kind, std::int32_t id, std::uint8_t visible,
                                      std::uint8_t readOnly, std::uint8_t autoSize, std::int32_t helpContextId,
                                      std::int32_t controlWidth, std::uint8_t showInstanceDatasetIcon);
    void OpenItem(EMenuType type, std::int32_t id, const std::wstring& name, const std::wstring& label,
                  std::uint8_t visible, std::int32_t helpContextId, bool explicitId);
    void RegisterName(std::int32_t id, const std::wstring& name);
    bool IsVisibleTo(const IMenuItem* item) const;
    void WriteEntry(XmlNode& parent, const IMenuItem& menu);
    XmlNode CreateGenericView(XmlDocument document, const IMenuItem& menu);
    void WriteView(XmlNode& parent, IMenuItem& menu, std::int32_t mask);
    void WriteViewElement(XmlNode& view, const CMenuElement& element);
    void AppendControl(XmlNode& view, XmlNode control);
    CParameterBase* FindStoreParameter(std::int32_t id) const;
    CParameterBase* ResolvePath(const CMenuElement& element) const;
    void WriteParameterControl(XmlNode& view, const CMenuElement& element);
    void WriteParameterControl(XmlNode& view, CParameterBase* parameter, const CMenuElement& element);
    void WriteMethodButton(XmlNode& view, const CMenuElement& element);
    void WriteDevicePicture(XmlNode& view);
    static XmlNode CreateValueControl(XmlDocument& document, CPrimitiveParameter& parameter,
                                      const CMenuElement& record);
    std::uint32_t WriteViewStates(XmlNode& area, const IMenuItem& menu, IVirtualMemory* store);
    IVirtualMemory* GetStore(std::int32_t datasetId) const;

    INameLookup* m_lookup;
    std::vector<CMenuUserInterface> m_userInterfaces;
    IMenuItem* m_current = nullptr;
    std::int32_t m_generatedId = 1000000;
    std::map<std::int32_t, IMenuItem*> m_menus;
    std::map<std::int32_t, CMenuElement*> m_elements;
    // Records added while a tab container was current: in no tree, still reachable by id.
    std::vector<std::unique_ptr<CMenuElement>> m_dropped;
    // Per request, under the service lock: the layout requests come from the frame's thread and
    // from the worker (printing).
    IVirtualMemory* m_writingStore = nullptr;
    std::int32_t m_userMask = 0;
    // Where the view writer places its next control in a double-column view.
    const wchar_t* m_rowState = L"1";
    const wchar_t* m_columnState = L"0";
};
