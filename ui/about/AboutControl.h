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
#include "platform/atl/ComControlBase.h"
#include "platform/atl/ControlImpl.h"
#include "platform/com/Com.h"
#include "platform/com/OleInPlace.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/ui/Gdi.h"

// The control's window handle, made before the control bases that refer to it.
struct CAboutWindow {
    HWND m_hWnd = nullptr;
};

// The container's calls (activation in place, its window, its rectangles, its extent) are the
// shared control interfaces', over the control's window below.
class CAboutControl : public CAboutWindow,
                      public ComObject<CAboutControl, IOleObjectImpl<CAboutControl>,
                                       IOleInPlaceObjectWindowlessImpl<CAboutControl>, IDtmActiveXControl, IUpdateUI>,
                      public CComControlBase {
public:
    static constexpr CLSID kClassId = MakeGuid("9B4E2D71-6C3A-4F85-B0D2-7E19A4C86F35");
    static constexpr wchar_t kProgId[] = L"Orrick.UICtrl";
    // The child windows, by id.
    enum Item { kLogo = 1, kTitle, kVersion, kText, kLink, kNote, kHomePage };

    CAboutControl() : CComControlBase(m_hWnd) {}
    ~CAboutControl() override;

    // What the control interfaces ask of the control.
    static CLSID GetObjectCLSID() { return kClassId; }
    static DWORD GetObjectMiscStatus() { return 0; }
    // The page has no natural size: the container gives it its place.
    static BOOL CalcExtent(SIZEL&) { return FALSE; }
    // The window in parent at position, with its items filled; null when it cannot be made.
    HWND Create(HWND parent, RECT& position);
    BOOL DestroyWindow() { return ::DestroyWindow(m_hWnd); }
    BOOL ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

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
    // The keyboard: the link is the page's stop; Enter or the space bar on it opens it, Tab and
    // Shift+Tab hand the keyboard back to the window the page stands in.
    static LRESULT CALLBACK LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool TakeKey(WPARAM key);
    HWND FirstStop() const;
    // The link is blue; with the keyboard it is framed.
    COLORREF TextColour(HWND item) const;
    void PaintLink(HWND link, HDC dc) const;
    void FreeDrawingObjects();

    ComPtr<IDTMBaseServices> m_services;
    std::wstring m_invokeId;
    std::wstring m_homePage;
    bool m_registered = false;
    HBITMAP m_logo = nullptr;
    SIZE m_logoSize{};
    HFONT m_titleFont = nullptr;
    HFONT m_linkFont = nullptr;
    HBRUSH m_background = nullptr;
    WNDPROC m_linkProc = nullptr;  // the link's own procedure, under the page's keyboard handling
};
