// The band above the views that names the device: texts, pictures and links.
#pragma once

#include <string>

#include "platform/ui/Gdi.h"

class IUIController;

class IIdentificationArea {
public:
    virtual ~IIdentificationArea() = default;
    virtual void SetFirstLine(const std::wstring& text) = 0;
    virtual void SetSecondLine(const std::wstring& text) = 0;
    virtual void SetThirdLine(const std::wstring& text) = 0;
    // The area keeps a copy of the caller's bitmap.
    virtual void SetDevicePictureBitmap(HBITMAP bitmap) = 0;
    virtual void SetDevicePictureResource(int resourceId) = 0;
    virtual void SetDevicePictureFile(const std::wstring& path) = 0;
    virtual void SetCompanyLogoBitmap(HBITMAP bitmap) = 0;
    virtual void SetCompanyLogoResource(int resourceId) = 0;
    virtual void SetCompanyLogoFile(const std::wstring& path) = 0;
    virtual void SetHomePage(const std::wstring& url) = 0;
    virtual void SetCompanyLogoLink(const std::wstring& url) = 0;
    virtual void SetDevicePictureLink(const std::wstring& url) = 0;
    virtual void SetController(IUIController* controller) = 0;
    virtual void ShowPanel(bool show) = 0;
    virtual HWND GetWindow() const = 0;
};
