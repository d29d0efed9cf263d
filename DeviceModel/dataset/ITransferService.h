// What the upload and the download have in common towards the device DTM: the list of
// parameters they transfer, the request's invoke id, its cancel and its request-time check.
//
// The device DTM asks CheckUnappliedData and hands over the invoke id on the frame's thread,
// runs the transfer on its worker with the data set locked, and calls Abort on the frame's
// thread when the frame cancels the queued or running transfer.
#pragma once

#include <cstdint>

#include "platform/com/Bstr.h"

class ITransferService {
public:
    virtual ~ITransferService() = default;

    // Appended at the end, also when the id is listed already.
    virtual void AddParameter(std::int32_t parameterId) = 0;
    // Removes the first entry of the id, if any.
    virtual void RemoveParameter(std::int32_t parameterId) = 0;
    virtual void ClearParameters() = 0;
    virtual bool ContainsParameter(std::int32_t parameterId) = 0;
    // The running or next run stops before its next parameter.
    virtual void Abort(const _bstr_t& invokeId) = 0;
    // A new request: a cancel of an earlier one no longer counts.
    virtual void SetInvokeId(const _bstr_t& invokeId) = 0;
    // False refuses the request.
    virtual bool CheckUnappliedData() = 0;
};
