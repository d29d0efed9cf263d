#include "dtm/xml/FdtEnumerations.h"

#include <iterator>
#include <string_view>

namespace {

struct EnumText {
    std::int32_t value;
    std::wstring_view text;
};

template <std::size_t N>
_bstr_t ToText(const EnumText (&table)[N], std::int32_t value, std::wstring_view fallback)
{
    for (const EnumText& row : table)
        if (row.value == value) return _bstr_t(row.text);
    return _bstr_t(fallback);
}

template <std::size_t N>
std::int32_t ToValue(const EnumText (&table)[N], const _bstr_t& text, std::int32_t fallback)
{
    const std::wstring_view wanted(text, text.length());
    for (const EnumText& row : table)
        if (row.text == wanted) return row.value;
    return fallback;
}

constexpr EnumText kCommunicationErrors[] = {
    {fdtCommunicationErrorAbort, L"abort"},
    {fdtCommunicationErrorNoConnection, L"noConnection"},
    {fdtCommunicationErrorInvalidCommunicationReference, L"invalidCommunicationReference"},
    {fdtCommunicationErrorNotSupportedFeature, L"notSupportedFeature"},
    {fdtCommunicationErrorBusy, L"busy"},
    {fdtCommunicationErrorNoParallelServices, L"noParallelServices"},
    {fdtCommunicationErrorTimeout, L"timeout"},
    {fdtCommunicationErrorNoPendingRequest, L"noPendingRequest"},
    {fdtCommunicationErrorDtmSpecific, L"dtmSpecific"},
    {fdtCommunicationErrorUnknownError, L"unknownError"},
    {fdtCommunicationErrorSequenceTimeExpired, L"sequenceTimeExpired"},
};

constexpr EnumText kMessageTypes[] = {
    {fdtMessageExclamation, L"messageExclamation"},
    {fdtMessageInformation, L"messageInformation"},
    {fdtMessageQuestion, L"messageQuestion"},
    {fdtMessageStop, L"messageStop"},
};

constexpr EnumText kMessageButtons[] = {
    {fdtButtonsAbortRetryIgnore, L"buttonsAbortRetryIgnore"},
    {fdtButtonsOk, L"buttonsOk"},
    {fdtButtonsOkCancel, L"buttonsOkCancel"},
    {fdtButtonsRetryCancel, L"buttonsRetryCancel"},
    {fdtButtonsYesNo, L"buttonsYesNo"},
    {fdtButtonsYesNoCancel, L"buttonsYesNoCancel"},
};

constexpr EnumText kDefaultButtons[] = {
    {fdtButtonAbort, L"buttonAbort"},
    {fdtButtonRetry, L"buttonRetry"},
    {fdtButtonIgnore, L"buttonIgnore"},
    {fdtButtonOk, L"buttonOk"},
    {fdtButtonCancel, L"buttonCancel"},
    {fdtButtonYes, L"buttonYes"},
    {fdtButtonNo, L"buttonNo"},
};

constexpr EnumText kAnswers[] = {
    {fdtAnswerNoButton, L"nobutton"},
    {fdtAnswerAbort, L"buttonAbort"},
    {fdtAnswerRetry, L"buttonRetry"},
    {fdtAnswerIgnore, L"buttonIgnore"},
    {fdtAnswerOk, L"buttonOk"},
    {fdtAnswerCancel, L"buttonCancel"},
    {fdtAnswerYes, L"buttonYes"},
    {fdtAnswerNo, L"buttonNo"},
};

constexpr EnumText kOperationPhases[] = {
    {fdtOperationPhaseNotSupported, L"notSupported"},
    {fdtOperationPhaseEngineering, L"engineering"},
    {fdtOperationPhaseCommissioning, L"commissioning"},
    {fdtOperationPhaseRuntime, L"runtime"},
    {fdtOperationPhaseService, L"service"},
};

constexpr EnumText kUserLevels[] = {
    {fdtUserLevelObserver, L"observer"},
    {fdtUserLevelOperator, L"operator"},
    {fdtUserLevelMaintenance, L"maintenance"},
    {fdtUserLevelPlanningEngineer, L"planningEngineer"},
};

constexpr EnumText kDataSetStates[] = {
    {fdtDataSetStateDefault, L"default"},
    {fdtDataSetStateValidModified, L"validModified"},
    {fdtDataSetStateInvalidModified, L"invalidModified"},
    {fdtDataSetStateAllDataLoaded, L"allDataLoaded"},
};

constexpr EnumText kFdtVersions[] = {
    {fdtVersion12, L"Fdt 1.2"},
    {fdtVersion121, L"Fdt 1.2.1"},
};

constexpr EnumText kDeviceGraphicStates[] = {
    {fdtDeviceGraphicStateDevice, L"device"},
    {fdtDeviceGraphicStateDiagnosis, L"diagnosis"},
    {fdtDeviceGraphicStateOem, L"oem"},
};

constexpr EnumText kDocumentClassifications[] = {
    {fdtDocumentHelp, L"help"},
    {fdtDocumentTechnicalDocumentation, L"technicalDocumentation"},
    {fdtDocumentOrderingInformation, L"orderingInformation"},
    {fdtDocumentMiscellaneous, L"miscellaneous"},
};

constexpr EnumText kBusCategoryUsages[] = {
    {fdtBusCategorySupported, L"supported"},
    {fdtBusCategoryRequired, L"required"},
};

constexpr EnumText kLevelsOfSupport[] = {
    {fdtLevelOfSupportFull, L"full"},
    {fdtLevelOfSupportPartial, L"partial"},
};

constexpr EnumText kApplicationIds[] = {
    {fdtAdjustSetValue, L"fdtAdjustSetValue"},
    {fdtAssetManagement, L"fdtAssetManagement"},
    {fdtAuditTrail, L"fdtAuditTrail"},
    {fdtConfiguration, L"fdtConfiguration"},
    {fdtDiagnosis, L"fdtDiagnosis"},
    {fdtForce, L"fdtForce"},
    {fdtManagement, L"fdtManagement"},
    {fdtObserve, L"fdtObserve"},
    {fdtOfflineCompare, L"fdtOfflineCompare"},
    {fdtOfflineParameterize, L"fdtOfflineParameterize"},
    {fdtOnlineCompare, L"fdtOnlineCompare"},
    {fdtOnlineParameterize, L"fdtOnlineParameterize"},
    {fdtIdentify, L"fdtIdentify"},
    {fdtCalibration, L"fdtCalibration"},
    {fdtMainOperation, L"fdtMainOperation"},
    {fdtNetworkManagement, L"fdtNetworkManagement"},
};

constexpr EnumText kDataTypes[] = {
    {fdtDataTypeByte, L"byte"},
    {fdtDataTypeFloat, L"float"},
    {fdtDataTypeDouble, L"double"},
    {fdtDataTypeInt, L"int"},
    {fdtDataTypeUnsigned, L"unsigned"},
    {fdtDataTypeEnumerator, L"enumerator"},
    {fdtDataTypeBitEnumerator, L"bitEnumerator"},
    {fdtDataTypeIndex, L"index"},
    {fdtDataTypeAscii, L"ascii"},
    {fdtDataTypePackedAscii, L"packedAscii"},
    {fdtDataTypePassword, L"password"},
    {fdtDataTypeBitString, L"bitString"},
    {fdtDataTypeHexString, L"hexString"},
    {fdtDataTypeDate, L"date"},
    {fdtDataTypeTime, L"time"},
    {fdtDataTypeDateAndTime, L"dateAndTime"},
    {fdtDataTypeDuration, L"duration"},
    {fdtDataTypeBinary, L"binary"},
    {fdtDataTypeStructured, L"structured"},
    {fdtDataTypeDtmSpecific, L"dtmSpecific"},
};

constexpr EnumText kStatusFlags[] = {
    {fdtStatusOk, L"ok"},
    {fdtStatusWarning, L"warning"},
    {fdtStatusError, L"error"},
    {fdtStatusInvalid, L"invalid"},
};

}  // namespace

_bstr_t CommunicationErrorToString(std::int32_t value) { return ToText(kCommunicationErrors, value, L""); }
_bstr_t MessageTypeToString(std::int32_t value) { return ToText(kMessageTypes, value, L"messageInformation"); }
_bstr_t MessageButtonsToString(std::int32_t value) { return ToText(kMessageButtons, value, L"buttonsOk"); }
_bstr_t MessageButtonToString(std::int32_t value) { return ToText(kDefaultButtons, value, L""); }
_bstr_t OperationPhaseToString(std::int32_t value) { return ToText(kOperationPhases, value, L"notSupported"); }
_bstr_t UserLevelToString(std::int32_t value) { return ToText(kUserLevels, value, L"observer"); }
_bstr_t DataSetStateToString(std::int32_t value) { return ToText(kDataSetStates, value, L"default"); }
_bstr_t FdtVersionToString(std::int32_t value) { return ToText(kFdtVersions, value, L"Fdt 1.2"); }
_bstr_t DeviceGraphicStateToString(std::int32_t value) { return ToText(kDeviceGraphicStates, value, L""); }
_bstr_t DocumentClassificationToString(std::int32_t value) { return ToText(kDocumentClassifications, value, L""); }
_bstr_t BusCategoryUsageToString(std::int32_t value) { return ToText(kBusCategoryUsages, value, L""); }
_bstr_t LevelOfSupportToString(std::int32_t value) { return ToText(kLevelsOfSupport, value, L""); }
_bstr_t ApplicationIdToString(std::int32_t value) { return ToText(kApplicationIds, value, L""); }
_bstr_t DataTypeToString(std::int32_t value) { return ToText(kDataTypes, value, L""); }
_bstr_t StatusFlagToString(std::int32_t value) { return ToText(kStatusFlags, value, L""); }

std::int32_t StringToMessageButton(const _bstr_t& text) { return ToValue(kAnswers, text, fdtAnswerNoButton); }
std::int32_t StringToOperationPhase(const _bstr_t& text)
{
    return ToValue(kOperationPhases, text, fdtOperationPhaseNotSupported);
}
std::int32_t StringToUserLevel(const _bstr_t& text) { return ToValue(kUserLevels, text, fdtUserLevelObserver); }
std::int32_t StringToDataSetState(const _bstr_t& text)
{
    return ToValue(kDataSetStates, text, fdtDataSetStateDefault);
}
