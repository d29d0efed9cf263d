// One child DTM of the frame's topology, named by its system tag: borrowed from the frame
// through the container services on first use and given back when the proxy goes. Through it
// the DTM reads and writes the child's parameter document and its bus address.
//
// A proxy is used on one thread; the child's interface it holds is not marshalled.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtm.h"

class CBusInformation;
class CDTMParameterDocument;
class IContainerServices;

class CDTMProxy {
public:
    // Nothing is borrowed yet. The services are kept, not owned.
    CDTMProxy(IContainerServices* containerServices, const _bstr_t& systemTag);
    ~CDTMProxy();
    CDTMProxy(const CDTMProxy&) = delete;
    CDTMProxy& operator=(const CDTMProxy&) = delete;

    const _bstr_t& GetSystemTag() const { return m_systemTag; }
    // The child with a reference for the caller, borrowed on first use; 539 when the frame has
    // no DTM for the tag.
    IDtm* LoadDTM();
    // The document's content becomes the child's parameter document. 540 "IDtmParameter" when
    // the child has no parameter interface; 526 when its answer is empty or not XML.
    void GetBusInformation(CDTMParameterDocument& document);
    // The child takes the document; 541 unless it answers exactly VARIANT_TRUE.
    void SetParameterDocument(CDTMParameterDocument& document);
    // The child's parameter document carries the bus information afterwards, read back and
    // compared; 541 when the child kept another address.
    void SetBusInformation(CBusInformation& busInformation);
    // Gives a borrowed child back to the frame.
    void ReleaseDTM();

private:
    ComPtr<IDtmParameter> ParameterInterface();

    _bstr_t m_systemTag;
    IContainerServices* m_containerServices;
    ComPtr<IDtm> m_child;
};
