// A bitmap from a file or from the control library's own resources, with the colour of its
// top-left pixel shown in the dialog background colour; a click can send an action event.
#pragma once

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/Gdi.h"
#include "ui/controls/FdtControlBase.h"

class CFdtImageControl : public CWindowImpl<CFdtImageControl>, public CFdtControlBase {
public:
    CFdtImageControl(int controlId, IApplicationView* ownerView, IUIController* controller)
        : CFdtControlBase(controlId, ownerView, controller)
    {
    }
    ~CFdtImageControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring&) override {}
    std::wstring GetTypeName() const override { return L"FdtImageControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    // A path without a colon (nor, on this platform, a leading slash) is taken from the control
    // library's folder.
    void SetImagePath(const std::wstring& path);
    void SetResourceId(int id);
    // 0 for either takes the bitmap's own size.
    void SetImageSize(int width, int height);
    void SetActionId(int actionId) { m_actionId = actionId; }
    bool HasBitmap() const { return m_bitmap != nullptr; }
    const std::wstring& GetImagePath() const { return m_imagePath; }
    COLORREF GetTransparentColour() const { return m_transparentColour; }
    HBITMAP GetDisplayBitmap() const { return m_displayBitmap; }
    // Drives a picture window that already exists (a custom dialog's): the control never
    // destroys it, and the window gets its own procedure back when it is destroyed or the
    // control goes.
    void Attach(HWND window);

    BEGIN_MSG_MAP(CFdtImageControl)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

private:
    bool LoadBitmap();
    void MakeDisplayBitmap();
    void ShowBitmap();
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

    std::wstring m_imagePath;
    int m_resourceId = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_sizeFromImage = true;
    bool m_fromFile = true;
    int m_actionId = -1;
    HBITMAP m_bitmap = nullptr;
    HBITMAP m_displayBitmap = nullptr;
    COLORREF m_transparentColour = 0;
};
