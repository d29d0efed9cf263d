// The hub of a control: every area, view, factory and the edit model reach each other through it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/WinUser.h"
#include "platform/xml/XmlNode.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/IHostedDialog.h"

class CUIEventBase;
class IFdtControl;
class IValidator;
class IUIController;
class IActionArea;
class IIdentificationArea;
class INavigationArea;
class IStatusArea;
class ITextResource;
class IToolbarArea;

// The layer of extension objects the controller only keeps for others (validators, controls).
class ICustomValidatorFactory {
public:
    virtual ~ICustomValidatorFactory() = default;
    // The validator of a control element whose "Validator" type the standard factory does not
    // know, owned by the caller, or null.
    virtual std::unique_ptr<IValidator> CreateValidator(XmlNode element, ITextResource* texts) = 0;
};
class ICustomFdtControlFactory {
public:
    virtual ~ICustomFdtControlFactory() = default;
    // The control of an element the standard factory does not know, which the caller owns, or
    // null for a name this factory does not know either.
    virtual std::unique_ptr<IFdtControl> Create(XmlNode element, IApplicationView* ownerView,
                                                IUIController* controller) = 0;
};

using ViewMap = std::map<int, std::unique_ptr<IApplicationView>>;

class IUIController {
public:
    virtual ~IUIController() = default;
    virtual bool DispatchEvent(CUIEventBase& event) = 0;
    virtual void ActivateView(int viewId) = 0;
    virtual void SetViewDataText(int viewId, const std::wstring& text) = 0;
    virtual void SetViewData(int viewId, const std::wstring& text) = 0;
    virtual void LoadLayout(const std::wstring& layout) = 0;
    // Takes the view when it answers true; the caller keeps it otherwise.
    virtual bool AddView(int viewId, std::unique_ptr<IApplicationView>& view) = 0;
    virtual bool AddDialog(int dialogId, std::unique_ptr<IHostedDialog>& dialog) = 0;
    virtual HWND GetViewParentWindow() const = 0;
    virtual void RemoveAllViews() = 0;
    virtual void DestroyView(std::unique_ptr<IApplicationView> view) = 0;
    virtual void RemoveView(int viewId) = 0;
    virtual int GetActiveViewId() const = 0;
    virtual IIdentificationArea* GetIdentificationArea() const = 0;
    virtual IActionArea* GetActionArea() const = 0;
    virtual IStatusArea* GetStatusArea() const = 0;
    virtual IToolbarArea* GetToolbarArea() const = 0;
    virtual INavigationArea* GetNavigationArea() const = 0;
    virtual IApplicationView* GetView(int viewId) const = 0;
    virtual IHostedDialog* GetDialog(int dialogId) const = 0;
    virtual void HideActionArea(bool hide) = 0;
    virtual void HideToolbarArea(bool hide) = 0;
    virtual void HideStatusArea(bool hide) = 0;
    virtual void HideIdentificationArea(bool hide) = 0;
    virtual void HideNavigationArea(bool hide) = 0;
    virtual bool IsNavigationAreaHidden() const = 0;
    virtual bool IsDataSetLocked() const = 0;
    virtual void SetDataSetLocked(bool locked) = 0;
    virtual bool IsPrivateDialogEnabled() const = 0;
    virtual void SetPrivateDialogEnabled(bool enabled) = 0;
    virtual void SetSplitterPixels(int pixels) = 0;
    virtual void SetSplitterRatio(double ratio) = 0;
    virtual void ShowHelp(int viewId, unsigned long helpContextId) = 0;
    virtual void SetUserLevel(const std::wstring& userLevel) = 0;
    virtual std::wstring GetUserLevel() const = 0;
    virtual bool IsEditAllowed() const = 0;
    virtual void RefreshViews() = 0;
    virtual void SetProgId(const std::wstring& progId) = 0;
    virtual std::wstring GetProgId() const = 0;
    virtual void OnViewStateChanged(int viewId) = 0;
    virtual void SetTextProvider(ITextResource* textProvider) = 0;
    virtual ITextResource* GetTextProvider() const = 0;
    virtual void SetNotifyAllViews(bool notifyAll) = 0;
    virtual bool IsBusy() const = 0;
    virtual void DestroyDialog(std::unique_ptr<IHostedDialog> dialog) = 0;
    virtual ICustomValidatorFactory* GetCustomValidatorFactory() const = 0;
    virtual void SetCustomValidatorFactory(ICustomValidatorFactory* factory) = 0;
    virtual ICustomFdtControlFactory* GetCustomControlFactory() const = 0;
    virtual void SetCustomControlFactory(ICustomFdtControlFactory* factory) = 0;
    virtual const ViewMap& GetViews() const = 0;
    virtual void SetViewChangingEventsEnabled(bool enabled) = 0;
    virtual bool AreViewChangingEventsEnabled() const = 0;
    virtual int GetCommunicationState() const = 0;
};
