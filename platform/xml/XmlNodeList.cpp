/*
 * Keeps a fixed vector of node handles and a cursor in one shared state, which every access
 * reaches through a null check.
 */
#include "platform/xml/XmlNodeList.h"

#include "platform/xml/XmlText.h"

XmlNodeList::XmlNodeList(std::vector<XmlNode> nodes) : state_(std::make_shared<State>())
{
    state_->nodes = std::move(nodes);
}

XmlNodeList::State& XmlNodeList::Checked() const
{
    if (!state_) quillon::xml::Fail(E_POINTER, L"The node list is null");
    return *state_;
}

long XmlNodeList::length() const { return static_cast<long>(Checked().nodes.size()); }

XmlNode XmlNodeList::item(long index) const
{
    const State& s = Checked();
    // The sign is tested first because a negative index would turn into a huge unsigned number.
    if (index < 0 || static_cast<std::size_t>(index) >= s.nodes.size()) return XmlNode();
    return s.nodes[static_cast<std::size_t>(index)];
}

XmlNode XmlNodeList::nextNode()
{
    State& s = Checked();
    // At the end the cursor stays put, so further calls keep returning null until reset.
    return s.cursor < s.nodes.size() ? s.nodes[s.cursor++] : XmlNode();
}

void XmlNodeList::reset() { Checked().cursor = 0; }

std::vector<XmlNode>::const_iterator XmlNodeList::begin() const { return Checked().nodes.begin(); }
std::vector<XmlNode>::const_iterator XmlNodeList::end() const { return Checked().nodes.end(); }
