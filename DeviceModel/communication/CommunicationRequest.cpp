/*
 * Fills one of two forms of request: by parameter, with the command text left empty, or by command
 * text, with the parameter id left at 0.
 */
#include "DeviceModel/communication/CommunicationRequest.h"

CCommunicationRequest::CCommunicationRequest(std::int32_t kind, std::int32_t parameterId, const _bstr_t& text)
    : kind_(kind), text_(text), parameterId_(parameterId)
{
}

CCommunicationRequest::CCommunicationRequest(std::int32_t kind, const _bstr_t& commandIdentifierText,
                                             const _bstr_t& text)
    : kind_(kind), text_(text), commandIdentifierText_(commandIdentifierText)
{
}
