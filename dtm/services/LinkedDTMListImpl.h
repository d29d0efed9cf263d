// The DTMs linked below this DTM in the frame's topology, each an entry with the child's system
// tag, tag, device-type name and bus information. The service object owns one list; the list
// owns its entries.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/Bstr.h"

class IContainerServices;

// One linked DTM.
class CLinkedDTM {
public:
    virtual ~CLinkedDTM() = default;
    // The bus information as XML text.
    virtual _bstr_t GetBusInformation() = 0;
    virtual _bstr_t GetTag() = 0;
    virtual _bstr_t GetDeviceTypeName() = 0;
};

class CLinkedDTMList {
public:
    virtual LONG GetCount() const = 0;
    // The entry at the 0-based index, still owned by the list. 513 for an index not below the
    // count, std::out_of_range for a negative one.
    virtual CLinkedDTM* GetAt(LONG index) const = 0;
    virtual void Clear() = 0;
    virtual ~CLinkedDTMList() = default;
    // Kept, not owned; the frame's topology is reached through them.
    virtual void SetContainerServices(IContainerServices* containerServices) = 0;
};

class CLinkedDTMListImpl : public CLinkedDTMList {
public:
    CLinkedDTMListImpl() = default;
    CLinkedDTMListImpl(const CLinkedDTMListImpl&) = delete;
    CLinkedDTMListImpl& operator=(const CLinkedDTMListImpl&) = delete;
    ~CLinkedDTMListImpl() override = default;

    LONG GetCount() const override { return static_cast<LONG>(m_entries.size()); }
    CLinkedDTM* GetAt(LONG index) const override;
    void Clear() override { m_entries.clear(); }
    void SetContainerServices(IContainerServices* containerServices) override
    {
        m_containerServices = containerServices;
    }
    IContainerServices* GetContainerServices() const { return m_containerServices; }

    // Appends an entry; the list owns it.
    void Add(std::unique_ptr<CLinkedDTM> entry) { m_entries.push_back(std::move(entry)); }

private:
    std::vector<std::unique_ptr<CLinkedDTM>> m_entries;
    IContainerServices* m_containerServices = nullptr;
};
