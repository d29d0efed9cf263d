// The band above the views that names the device: texts, pictures and links.
#pragma once

#include <string>

#include "platform/ui/WinUser.h"

class IUIController;

class IIdentificationArea {
public:
    virtual ~IIdentificationArea() = default;
    virtual HWND GetWindow() const = 0;
    virtual void SetController(IUIController* controller) = 0;
    virtual void SetFirstLine(const std::wstring& text) = 0;
    virtual void SetSecondLine(const std::wstring& text) = 0;
    virtual void SetThirdLine(const std::wstring& text) = 0;
    virtual void SetCompanyLogoFile(const std::wstring& path) = 0;
    virtual void SetCompanyLogoLink(const std::wstring& link) = 0;
    virtual void SetDevicePictureFile(const std::wstring& path) = 0;
    virtual void SetDevicePictureLink(const std::wstring& link) = 0;
    virtual void SetHomePage(const std::wstring& url) = 0;
    virtual void ShowPanel(bool show) = 0;
};
