// The menu trees of the online and the offline control: navigation entries, captions,
// parameter controls, method buttons and the two-column layouts of their pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DtmSpecific/initializers/MenuInitializerBase.h"

namespace QuillonContent {

struct MenuNode {
    enum Kind { Menu, Parameter, Method, StaticText, ColumnBreak, NewRow };
    Kind kind;
    std::int32_t id = 0;  // menu or parameter
    const wchar_t* name = L"";   // menu: its device-description name; method: the method's name
    const wchar_t* label = L"";  // menu: its label key
    bool readOnly = false;
    std::vector<MenuNode> children;
};

struct MenuTree {
    const wchar_t* progId;
    const wchar_t* namePrefix;  // "Online menu: ", "Offline menu: "
    bool captions;              // every menu opens with its label as caption
    std::vector<MenuNode> menus;
};

const std::vector<MenuTree>& MenuTrees();

}  // namespace QuillonContent

class CMenuInitializer : public CMenuInitializerBase {
public:
    using CMenuInitializerBase::CMenuInitializerBase;

    void Initialize() override;
};
