// The layout description a control builds its navigation tree and views from: the two starting
// texts of its shapes and the last pass before a document leaves the DTM.
#pragma once

#include <string>

#include "platform/xml/XmlDocument.h"

class CLayoutDescriptionDocument {
public:
    // The navigation and view documents: an empty navigation area and the placeholder view.
    static XmlDocument CreateNavigationDocument();
    // The view-state document: only the navigation area.
    static XmlDocument CreateViewStateDocument();
    // Puts every text key in braces into the current language and gives the document's text.
    static std::wstring Finish(const XmlDocument& document);
};
