// The DTMs linked below this DTM in the frame's topology, each an entry with the child's system
// tag, tag, device-type name and bus information. The service object owns one list; the list
// owns its entries. Refresh rebuilds the list from the frame's topology.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/Bstr.h"

class CBusInformation;
class CDTMParameterDocument;
class IContainerServices;

// One linked DTM.
class CLinkedDTM {
public:
    virtual ~CLinkedDTM() = default;
    // Takes over the bus information; true when the entry could be read from the child.
    virtual bool Init(_bstr_t systemTag, CBusInformation* busInformation, IContainerServices* containerServices) = 0;
    // Writes the bus information of the text into the child and reads the entry again; raises
    // when the child does not take it, and the entry then keeps its values.
    virtual void SetBusInformation(const _bstr_t& xml) = 0;
    // The bus information as XML text.
    virtual _bstr_t GetBusInformation() = 0;
    virtual _bstr_t GetTag() = 0;
    virtual _bstr_t GetDeviceTypeName() = 0;
};

class CLinkedDTMImpl : public CLinkedDTM {
public:
    CLinkedDTMImpl() = default;
    CLinkedDTMImpl(const CLinkedDTMImpl&) = delete;
    CLinkedDTMImpl& operator=(const CLinkedDTMImpl&) = delete;
    ~CLinkedDTMImpl() override;

    bool Init(_bstr_t systemTag, CBusInformation* busInformation, IContainerServices* containerServices) override;
    void SetBusInformation(const _bstr_t& xml) override;
    _bstr_t GetBusInformation() override;
    _bstr_t GetTag() override { return m_tag; }
    _bstr_t GetDeviceTypeName() override { return m_deviceTypeName; }
    const _bstr_t& GetSystemTag() const { return m_systemTag; }

private:
    // Tag, device-type name and bus information from the child's parameter document.
    void Read(class CDTMProxy& child);

    IContainerServices* m_containerServices = nullptr;
    _bstr_t m_systemTag = L"";
    std::unique_ptr<CBusInformation> m_busInformation;
    _bstr_t m_tag = L"";
    _bstr_t m_deviceTypeName = L"";
};

class CLinkedDTMList {
public:
    virtual LONG GetCount() const = 0;
    // The entry at the 0-based index, still owned by the list. 513 for an index not below the
    // count, std::out_of_range for a negative one.
    virtual CLinkedDTM* GetAt(LONG index) const = 0;
    virtual void Clear() = 0;
    // Rebuilds the list from the DTMs the frame lists below the parent and channel, each with a
    // bus information of the protocol. 528 without container services; 557 (the protocol id as
    // detail) when the protocol has no bus information and the frame lists a DTM. A DTM that
    // cannot be read is left out.
    virtual void Refresh(const _bstr_t& parentSystemTag, const _bstr_t& channelPath, const _bstr_t& protocolId) = 0;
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
    void Refresh(const _bstr_t& parentSystemTag, const _bstr_t& channelPath, const _bstr_t& protocolId) override;
    void SetContainerServices(IContainerServices* containerServices) override
    {
        m_containerServices = containerServices;
    }
    IContainerServices* GetContainerServices() const { return m_containerServices; }

private:
    std::vector<std::unique_ptr<CLinkedDTM>> m_entries;
    IContainerServices* m_containerServices = nullptr;
};
