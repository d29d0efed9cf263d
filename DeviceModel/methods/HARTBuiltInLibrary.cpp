/*
 * Runs the HART commands and status displays that a method body calls. A call builds its built-in
 * as a local object, hands it the environment's services and the buffers or ids it needs, and lets
 * the base library execute it. Communication built-ins also get the method's masks, and their
 * result is read back afterwards; display built-ins go through the user-interface path and return
 * nothing. Buffers are passed on as raw pointers, so the caller keeps them alive for the whole
 * call.
 */
#include "DeviceModel/methods/HARTBuiltInLibrary.h"

#include "DeviceModel/methods/BuiltInDisplayResponseStatus.h"
#include "DeviceModel/methods/BuiltInDisplayXmtrStatus.h"
#include "DeviceModel/methods/BuiltInGetMoreStatus.h"
#include "DeviceModel/methods/BuiltInSend.h"
#include "DeviceModel/methods/BuiltInSendCommand.h"
#include "DeviceModel/methods/HARTBuiltInMasks.h"
#include "DeviceModel/methods/MethodEnvironment.h"

// Gives null when no masks are set or they are of another kind, and the built-ins then receive
// that null.
CHARTBuiltInMasks* CHARTBuiltInLibrary::Masks() const { return dynamic_cast<CHARTBuiltInMasks*>(GetMasks()); }

std::int32_t CHARTBuiltInLibrary::Send(const CCommandIdentifier& identifier, std::uint8_t* statusBuffer)
{
    CMethodEnvironment& environment = *GetEnvironment();
    CBuiltInSend builtIn(GetStore(), environment.GetCommunicationService(), environment.GetIdentificationService(),
                         Masks());
    builtIn.SetCommandIdentifier(identifier);
    builtIn.SetStatusBuffer(statusBuffer);
    ExecuteCommunicationBuiltIn(builtIn);
    // Reached after a normal end; an exception from the run skips it, so the body gets no result
    // then.
    return builtIn.GetResult();
}

std::int32_t CHARTBuiltInLibrary::SendCommand(const CCommandIdentifier& identifier)
{
    CMethodEnvironment& environment = *GetEnvironment();
    CBuiltInSendCommand builtIn(GetStore(), environment.GetCommunicationService(),
                                environment.GetIdentificationService(), Masks());
    // No status buffer is set here, unlike in Send, so the caller learns the outcome from the
    // result alone.
    builtIn.SetCommandIdentifier(identifier);
    ExecuteCommunicationBuiltIn(builtIn);
    return builtIn.GetResult();
}

std::int32_t CHARTBuiltInLibrary::GetMoreStatus(std::uint8_t* statusBuffer, std::uint8_t* data, std::size_t size)
{
    CMethodEnvironment& environment = *GetEnvironment();
    CBuiltInGetMoreStatus builtIn(GetStore(), environment.GetCommunicationService(),
                                  environment.GetIdentificationService(), Masks());
    builtIn.SetStatusBuffer(statusBuffer);
    // The size travels with the pointer because the built-in cannot tell the length of the
    // caller's array.
    builtIn.SetMoreStatusBuffer(data, size);
    ExecuteCommunicationBuiltIn(builtIn);
    return builtIn.GetResult();
}

void CHARTBuiltInLibrary::DisplayXmtrStatus(std::int32_t parameterId, std::int32_t value)
{
    CBuiltInDisplayXmtrStatus builtIn(GetTitle(), GetStore(), parameterId, value);
    ExecuteUIBuiltIn(builtIn);
}

void CHARTBuiltInLibrary::DisplayResponseStatus(std::int32_t commandNumber, std::int32_t responseCode)
{
    CBuiltInDisplayResponseStatus builtIn(GetTitle(), GetEnvironment()->GetCommunicationService(), commandNumber,
                                          responseCode);
    ExecuteUIBuiltIn(builtIn);
}
