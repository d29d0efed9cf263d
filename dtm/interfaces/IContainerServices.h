// What the DTM asks of its frame's container: controls opened and closed, the data-set lock,
// other DTM objects by system tag, user dialogs and the frame's topology. Each operation checks
// its outgoing call against the DTM state first.
#pragma once

#include <list>

#include "platform/com/Bstr.h"

struct IDtm;
struct IFdtContainer;

class IContainerServices {
public:
    virtual ~IContainerServices() = default;

    // True when the frame will open the control of the function call document.
    virtual bool OpenActiveXRequest(const _bstr_t& functionCall) = 0;
    // Asks the frame to close the control registered under the invoke id. Decoupled, the request
    // is posted to the DTM's message decoupler with a heap-allocated _bstr_t copy of the invoke id
    // as wParam, and made from the DTM object's thread when the decoupler delivers it.
    virtual bool CloseActiveXRequest(const _bstr_t& invokeId, bool decoupled) = 0;
    virtual bool LockDataSet() = 0;
    virtual bool UnlockDataSet() = 0;
    // The DTM object the frame keeps under the system tag (the caller owns the reference), or null.
    virtual IDtm* GetDTMForSystemTag(const _bstr_t& systemTag) = 0;
    virtual bool ReleaseDTMForSystemTag(const _bstr_t& systemTag) = 0;
    virtual bool IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId) = 0;
    // Appends the system tags of the DTMs the frame lists below the parent and channel.
    virtual void GetLinkedDTMs(const _bstr_t& parentSystemTag, const _bstr_t& channelPath,
                               std::list<_bstr_t>& systemTags) = 0;
    // The frame's answer document; empty on failure.
    virtual _bstr_t UserDialog(const _bstr_t& userMessage) = 0;
    // The frame's container (the caller owns the reference), or null.
    virtual IFdtContainer* GetContainer() = 0;
    virtual void GetChildren(const _bstr_t& channelName, std::list<_bstr_t>& systemTags) = 0;
    virtual void DeleteChild(const _bstr_t& channelName, const _bstr_t& child) = 0;
    virtual _bstr_t CreateChild(const _bstr_t& channelName, const _bstr_t& childDescription) = 0;
};
