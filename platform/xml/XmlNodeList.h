// A list of nodes: the result of selectNodes or a snapshot of a node's children.
//
// The list holds its nodes: removing them from the tree while walking the list is safe, and
// they stay in the list. Copies of a list handle share the list and its cursor.
#pragma once

#include <memory>
#include <vector>

#include "platform/xml/XmlNode.h"

class XmlNodeList {
public:
    XmlNodeList() = default;  // null: length() and item() throw E_POINTER
    explicit XmlNodeList(std::vector<XmlNode> nodes);

    explicit operator bool() const noexcept { return state_ != nullptr; }

    long length() const;
    XmlNode item(long index) const;  // null when out of range
    // The node at the cursor, then the cursor moves on; null after the last.
    XmlNode nextNode();
    void reset();  // the cursor back before the first node

    std::vector<XmlNode>::const_iterator begin() const;
    std::vector<XmlNode>::const_iterator end() const;

private:
    struct State {
        std::vector<XmlNode> nodes;
        std::size_t cursor = 0;
    };
    State& Checked() const;
    std::shared_ptr<State> state_;
};
