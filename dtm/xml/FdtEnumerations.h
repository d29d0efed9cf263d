// The enumerations of the FDT schemas as the library's numbers, and the converters between those
// numbers and the attribute texts of the FDT documents. Texts compare exactly (case-sensitive);
// a number or text outside an enumeration gives the enumeration's default. None of them fails.
#pragma once

#include <cstdint>

#include "dtm/interfaces/UserDialogCodes.h"
#include "platform/com/Bstr.h"

enum FdtCommunicationError : std::int32_t {
    fdtCommunicationErrorAbort = 1,
    fdtCommunicationErrorNoConnection = 2,
    fdtCommunicationErrorInvalidCommunicationReference = 3,
    fdtCommunicationErrorNotSupportedFeature = 4,
    fdtCommunicationErrorBusy = 5,
    fdtCommunicationErrorNoParallelServices = 6,
    fdtCommunicationErrorTimeout = 7,
    fdtCommunicationErrorNoPendingRequest = 8,
    fdtCommunicationErrorDtmSpecific = 9,
    fdtCommunicationErrorUnknownError = 10,
    fdtCommunicationErrorSequenceTimeExpired = 11,
};

// The user dialog's message types, button sets, default buttons and answers are the types of
// dtm/interfaces/UserDialogCodes.h; the converters below take and give their numbers.

enum FdtOperationPhase : std::int32_t {
    fdtOperationPhaseNotSupported = 0,
    fdtOperationPhaseEngineering = 1,
    fdtOperationPhaseCommissioning = 2,
    fdtOperationPhaseRuntime = 3,
    fdtOperationPhaseService = 4,
};

enum FdtUserLevel : std::int32_t {
    fdtUserLevelObserver = 0,
    fdtUserLevelOperator = 1,
    fdtUserLevelMaintenance = 2,
    fdtUserLevelPlanningEngineer = 3,
};

enum FdtDataSetState : std::int32_t {
    fdtDataSetStateDefault = 0,
    fdtDataSetStateValidModified = 1,
    fdtDataSetStateInvalidModified = 2,
    fdtDataSetStateAllDataLoaded = 3,
};

enum FdtVersion : std::int32_t {
    fdtVersion12 = 0,
    fdtVersion121 = 1,
};

enum FdtDeviceGraphicState : std::int32_t {
    fdtDeviceGraphicStateDevice = 0,
    fdtDeviceGraphicStateDiagnosis = 1,
    fdtDeviceGraphicStateOem = 2,
};

enum FdtDocumentClassification : std::int32_t {
    fdtDocumentHelp = 0,
    fdtDocumentTechnicalDocumentation = 1,
    fdtDocumentOrderingInformation = 2,
    fdtDocumentMiscellaneous = 3,
};

enum FdtBusCategoryUsage : std::int32_t {
    fdtBusCategorySupported = 0,
    fdtBusCategoryRequired = 1,
};

enum FdtLevelOfSupport : std::int32_t {
    fdtLevelOfSupportFull = 0,
    fdtLevelOfSupportPartial = 1,
};

enum FdtApplicationId : std::int32_t {
    fdtAdjustSetValue = 1,
    fdtAssetManagement = 2,
    fdtAuditTrail = 3,
    fdtConfiguration = 4,
    fdtDiagnosis = 5,
    fdtForce = 6,
    fdtManagement = 7,
    fdtObserve = 8,
    fdtOfflineCompare = 9,
    fdtOfflineParameterize = 10,
    fdtOnlineCompare = 11,
    fdtOnlineParameterize = 12,
    fdtIdentify = 13,
    fdtCalibration = 14,
    fdtMainOperation = 15,
    fdtNetworkManagement = 16,
};

enum FdtDataType : std::int32_t {
    fdtDataTypeByte = 1,
    fdtDataTypeFloat = 2,
    fdtDataTypeDouble = 3,
    fdtDataTypeInt = 4,
    fdtDataTypeUnsigned = 5,
    fdtDataTypeEnumerator = 6,
    fdtDataTypeBitEnumerator = 7,
    fdtDataTypeIndex = 8,
    fdtDataTypeAscii = 9,
    fdtDataTypePackedAscii = 10,
    fdtDataTypePassword = 11,
    fdtDataTypeBitString = 12,
    fdtDataTypeHexString = 13,
    fdtDataTypeDate = 14,
    fdtDataTypeTime = 15,
    fdtDataTypeDateAndTime = 16,
    fdtDataTypeDuration = 17,
    fdtDataTypeBinary = 18,
    fdtDataTypeStructured = 19,
    fdtDataTypeDtmSpecific = 20,
};

enum FdtStatusFlag : std::int32_t {
    fdtStatusOk = 1,
    fdtStatusWarning = 2,
    fdtStatusError = 3,
    fdtStatusInvalid = 4,
};

// Numbers to attribute texts.
_bstr_t CommunicationErrorToString(std::int32_t value);   // other: empty
_bstr_t MessageTypeToString(std::int32_t value);          // MessageType; other: "messageInformation"
_bstr_t MessageButtonsToString(std::int32_t value);       // MessageButtons; other: "buttonsOk"
_bstr_t MessageButtonToString(std::int32_t value);        // DefaultButton; other: empty
_bstr_t OperationPhaseToString(std::int32_t value);       // other: "notSupported"
_bstr_t UserLevelToString(std::int32_t value);            // other: "observer"
_bstr_t DataSetStateToString(std::int32_t value);         // other: "default"
_bstr_t FdtVersionToString(std::int32_t value);           // other: "Fdt 1.2"
_bstr_t DeviceGraphicStateToString(std::int32_t value);   // other: empty
_bstr_t DocumentClassificationToString(std::int32_t value);  // other: empty
_bstr_t BusCategoryUsageToString(std::int32_t value);     // other: empty
_bstr_t LevelOfSupportToString(std::int32_t value);       // other: empty
_bstr_t ApplicationIdToString(std::int32_t value);        // other: empty
_bstr_t DataTypeToString(std::int32_t value);             // other: empty
_bstr_t StatusFlagToString(std::int32_t value);           // other: empty

// Attribute texts to numbers; any other text gives 0.
std::int32_t StringToMessageButton(const _bstr_t& text);  // MessageAnswer, "nobutton" 0
std::int32_t StringToOperationPhase(const _bstr_t& text);
std::int32_t StringToUserLevel(const _bstr_t& text);
std::int32_t StringToDataSetState(const _bstr_t& text);
