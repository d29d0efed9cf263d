// What a DTM parameter document needs of a bus-information record (the BusInformation element
// that tells where a device sits on its bus): its element, to merge into a document, and the
// reading of its values out of a document.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/xml/XmlNode.h"

class IBusInformation {
public:
    virtual ~IBusInformation() = default;
    // Resets the record and reads it from any text that holds a BusInformation element (a
    // whole parameter document or the element alone).
    virtual void Parse(const _bstr_t& xml) = 0;
    // The record's BusInformation element, in a document of its own; the caller owns it.
    virtual XmlNode GetClonedNode() = 0;
};
