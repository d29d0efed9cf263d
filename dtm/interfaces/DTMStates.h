// The DTM's lifecycle states and the call conditions of its frame, shared by every layer that
// asks the DTM's state.
#pragma once

#include "platform/base/BaseTypes.h"

// The lifecycle states, in the numbering of the FDT DTM state chart.
namespace DTMState {
enum : LONG {
    Up = 0,
    NewCreated = 1,
    NewEnabled = 2,
    ExistingCreated = 3,
    Running = 4,
    Configured = 5,
    GoingOffline = 6,
    Online = 7,
    GoingOnline = 8,
    Destroyed = 9,
    CommunicationSet = 10,
    Zombie = 11,
};
constexpr LONG Count = 12;

// The states in which the DTM holds its communication channel.
constexpr bool IsCommunicationSet(LONG state)
{
    return state == GoingOffline || state == Online || state == GoingOnline || state == CommunicationSet;
}
}  // namespace DTMState

// The call conditions the DTM object asks before it answers a call of its frame (the rows of
// the condition table that this library uses; the channel object asks others by number).
namespace DTMCondition {
enum : DWORD {
    PersistInitNew = 0,
    PersistLoad = 1,
    PersistSave = 2,
    Environment = 3,
    InitNew = 4,
    Config = 5,
    SetCommunication = 6,
    ReleaseCommunication = 7,
    PrepareToDelete = 8,
    PrepareToRelease = 9,
    SetLanguage = 10,
    InvokeFunctionRequest = 11,
    PrepareToReleaseCommunication = 12,
    PrivateDialogEnabled = 13,
    GetFunctions = 14,
    ActiveXInformation = 15,
    Channel = 17,
    Documentation = 18,
    Information = 20,
    OnlineParameter = 23,
    Parameter = 24,
    Information2 = 45,
};
constexpr DWORD Count = 58;
}  // namespace DTMCondition
