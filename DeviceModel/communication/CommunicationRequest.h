// One read, write or command request handed to ICommunication::HandleCommunicationRequest.
#pragma once

#include <cstdint>

#include "platform/com/Bstr.h"

enum ECommunicationRequestKind : std::int32_t {
    ECommunicationRead = 0,
    ECommunicationWrite = 1,
    // The HART service's own: execute the command given as CommandIdentifier XML.
    ECommunicationExecuteCommand = 2,
};

class CCommunicationRequest {
public:
    // A read or write of the parameter.
    CCommunicationRequest(std::int32_t kind, std::int32_t parameterId, const _bstr_t& text);
    // A request that names its command as CommandIdentifier XML.
    CCommunicationRequest(std::int32_t kind, const _bstr_t& commandIdentifierText, const _bstr_t& text);
    virtual ~CCommunicationRequest() = default;

    std::int32_t GetKind() const { return kind_; }
    const _bstr_t& GetText() const { return text_; }
    const _bstr_t& GetCommandIdentifierText() const { return commandIdentifierText_; }
    std::int32_t GetParameterId() const { return parameterId_; }

private:
    std::int32_t kind_;
    _bstr_t text_;
    _bstr_t commandIdentifierText_;
    std::int32_t parameterId_ = 0;
};
