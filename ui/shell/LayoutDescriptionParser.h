// Turns the DTM's layout description into navigation entries, views with their layout
// managers, and the parameter controls in them. One parser per layout text: the controller
// makes it, runs it and drops it. It owns nothing; the views go to the controller.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TreeView.h"
#include "platform/xml/Xml.h"

class IApplicationView;
class INavigationArea;
class ITextResource;
class IUIController;

class CLayoutDescriptionParser {
public:
    void Init(HWND parentWindow, IUIController* controller, INavigationArea* navigationArea,
              ITextResource* textProvider);
    // A text that is no document changes nothing. A malformed "autoSizeLables" (or a control's
    // malformed attribute) raises its conversion message; the views registered before stay,
    // and the view being built is dropped whole.
    void Parse(const std::wstring& text);

    // The widest text of the element's children's "label" attributes, measured in the view
    // window's device context as it comes.
    static int MeasureLabelWidth(const XmlNode& element, HWND view);

private:
    bool ParseNavigationArea(const XmlDocument& document);
    void ParseEntry(HTREEITEM parentItem, const XmlNode& entry);
    void ParseApplicationArea(const XmlDocument& document);
    std::unique_ptr<IApplicationView> CreateGenericView(const XmlNode& element, HWND parentWindow);
    std::unique_ptr<IApplicationView> CreateTabbedPage(const XmlNode& element, HWND parentWindow);
    std::unique_ptr<IApplicationView> CreateTabbedView(const XmlNode& element, HWND parentWindow);
    // A generic view or a tabbed page; a page gets its layout manager before its window.
    template <class View>
    std::unique_ptr<IApplicationView> CreateView(const XmlNode& element, HWND parentWindow, bool managerFirst);
    template <class View>
    void AddControls(const XmlNode& element, View& view, int viewId);

    HWND m_parentWindow = nullptr;
    IUIController* m_controller = nullptr;
    INavigationArea* m_navigationArea = nullptr;
    ITextResource* m_textProvider = nullptr;
};
