// A DTMDeviceList document ("x-schema:DTMDeviceListSchema.xml") with one device for each of its
// Device elements. The users change the devices in place; the document's text then carries the
// changes.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"

// One Device element of a device list's document.
class CDtmDevice {
public:
    explicit CDtmDevice(XmlNode element) : m_element(std::move(element)) {}
    // The element itself: what a user reads and changes.
    XmlNode GetElement() const { return m_element; }

private:
    XmlNode m_element;
};

class CDtmDeviceList {
public:
    CDtmDeviceList() = default;
    CDtmDeviceList(const CDtmDeviceList&) = delete;
    CDtmDeviceList& operator=(const CDtmDeviceList&) = delete;

    // The list holds the document of the text (loaded with schema validation; the loader's 526
    // when it does not load) and one device for each Device element, in document order.
    void SetXML(const _bstr_t& xml);
    // The document's current text; 528 before a document was loaded.
    _bstr_t GetXML() const;
    // Appends the device; the list owns it. 551 for a null device.
    void AddDtmDevice(CDtmDevice* device);
    // Drops the devices and the document.
    void Clear();

    size_t GetCount() const { return m_devices.size(); }
    CDtmDevice& GetAt(size_t index) const { return *m_devices.at(index); }

private:
    XmlDocument m_document;
    std::vector<std::unique_ptr<CDtmDevice>> m_devices;
};
