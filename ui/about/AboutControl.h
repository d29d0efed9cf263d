// The about control "Orrick.UICtrl", the sibling control the DTM names for its about function:
// our own small stand-in for it. It shows what the DTM offers for an about view: its about page
// (the file of the DTM's item "ABOUT_VIEW_URL", the part of the page in the DTM's language
// "LanguageCode"), its version ("DTMVersion"), the company logo ("CompanyLogoPath") and the
// company's home page ("CompanyHomePageURL") as a link, which a click on the logo or the link
// opens in the browser through the layer's web-link opener. Its own words are the DTM's texts
// of their keys, English where the DTM has none.
//
// Hosted as the DTM's own controls are: activated in place in the frame's window, then Init with
// the DTM; it registers with the DTM as an open control without the data-set lock, and lets go
// whenever asked.
#pragma once

#include <string>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "platform/com/Com.h"
#include "platform/com/OleInPlace.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/ui/Gdi.h"

class CAboutControl
    : public ComObject<CAboutControl, IOleObject, IOleInPlaceObject, IDtmActiveXControl, IUpdateUI> {
public:
    static constexpr CLSID kClassId = MakeGuid("9B4E2D71-6C3A-4F85-B0D2-7E19A4C86F35");
    static constexpr wchar_t kProgId[] = L"Orrick.UICtrl";
    // The child windows, by id.
    enum Item { kLogo = 1, kTitle, kVersion, kText, kLink, kNote, kHomePage };

    CAboutControl() = default;
    ~CAboutControl() override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
    HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT SetHostNames(const wchar_t*, const wchar_t*) override { return S_OK; }
    HRESULT Close(DWORD) override;
    HRESULT SetMoniker(DWORD, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IUnknown*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT position) override;
    HRESULT EnumVerbs(IUnknown**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT GetUserType(DWORD, wchar_t**) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }

    // IOleInPlaceObject
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override { return S_OK; }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    // IDtmActiveXControl: TRUE when the DTM offers its services to controls.
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;

    // IUpdateUI: the DTM's notices change nothing an about view shows.
    HRESULT UpdateUI(LONG, VARIANT) override { return S_OK; }

    HWND ItemWindow(int id) const;
    const std::wstring& HomePage() const { return m_homePage; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateItems();
    std::wstring DtmItem(const wchar_t* name) const;
    std::wstring DtmText(const wchar_t* key, const wchar_t* english) const;
    void Fill();
    void SetLogo(const std::wstring& path);
    void Layout();
    SIZE TextSize(HWND item, int width) const;
    void OpenHomePage();
    bool IsLinkItem(HWND item) const;
    void FreeDrawingObjects();

    HWND m_window = nullptr;
    ComPtr<IDTMBaseServices> m_services;
    std::wstring m_invokeId;
    std::wstring m_homePage;
    bool m_registered = false;
    HBITMAP m_logo = nullptr;
    SIZE m_logoSize{};
    HFONT m_titleFont = nullptr;
    HFONT m_linkFont = nullptr;
    HBRUSH m_background = nullptr;
};
