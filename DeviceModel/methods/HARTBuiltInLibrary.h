// The built-in library of the HART methods: the basic entries, the HART commands under the
// method's masks, and the HART status displays.
#pragma once

#include <cstddef>

#include "DeviceModel/communication/CommandIdentifier.h"
#include "DeviceModel/methods/BuiltInLibraryBase.h"

class CHARTBuiltInMasks;

class CHARTBuiltInLibrary : public CBuiltInLibraryBase {
public:
    using CBuiltInLibraryBase::CBuiltInLibraryBase;

    // The HART commands; failures end the method with CBuiltInAbortException. The status buffer
    // holds three bytes: response code, communication status, device status.
    std::int32_t Send(const CCommandIdentifier& identifier, std::uint8_t* statusBuffer);
    std::int32_t SendCommand(const CCommandIdentifier& identifier);
    std::int32_t GetMoreStatus(std::uint8_t* statusBuffer, std::uint8_t* data, std::size_t size);
    // One line per set bit of the bit-enumeration parameter, confirmed by the user.
    void DisplayXmtrStatus(std::int32_t parameterId, std::int32_t value);
    // The description of the command's response code, confirmed by the user.
    void DisplayResponseStatus(std::int32_t commandNumber, std::int32_t responseCode);

private:
    CHARTBuiltInMasks* Masks() const;
};
