/*
 * Converts between the FDT enumeration numbers and the texts in FDT documents. A constant table
 * for each enumeration pairs number with text; the two templates search a table from the top, by
 * number or by text, and the public functions just choose the table and the fallback. Operation
 * phase, user level and data-set state use one table in both directions. A new enumerator needs a
 * row here, since a number without one gets the fallback.
 */
#include "dtm/xml/FdtEnumerations.h"

#include <iterator>
#include <string_view>

namespace {

// One row of a table. The view points at a string literal, so the tables can be compile-time
// constants that own no memory.
struct EnumText {
    std::int32_t value;
    std::wstring_view text;
};

// Takes the table by reference so that N comes from its row count, and a table can grow without a
// length to maintain. The first row with the number wins, so row order does not matter while
// numbers are unique. For example, 3 in kUserLevels gives "planningEngineer", while 4 matches no
// row and gives the fallback.
template <std::size_t N>
_bstr_t ToText(const EnumText (&table)[N], std::int32_t value, std::wstring_view fallback)
{
    for (const EnumText& row : table)
        if (row.value == value) return _bstr_t(row.text);
    return _bstr_t(fallback);
}

// The reverse search. The whole text has to match, so "Runtime" does not find the row "runtime"
// and gives the fallback.
template <std::size_t N>
std::int32_t ToValue(const EnumText (&table)[N], const _bstr_t& text, std::int32_t fallback)
{
    // Built from pointer and length; a null _bstr_t gives a view of length 0, which equals no row
    // and so ends in the fallback.
    const std::wstring_view wanted(text, text.length());
    for (const EnumText& row : table)
        if (row.text == wanted) return row.value;
    return fallback;
}

// Numbers start at 1, so 0 gives the fallback just like a number above 11.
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

// DialogCode supplies the numbers, so this table and the next three follow the types in
// UserDialogCodes.h.
constexpr EnumText kMessageTypes[] = {
    {DialogCode(MessageType::Exclamation), L"messageExclamation"},
    {DialogCode(MessageType::Information), L"messageInformation"},
    {DialogCode(MessageType::Question), L"messageQuestion"},
    {DialogCode(MessageType::Stop), L"messageStop"},
};

constexpr EnumText kMessageButtons[] = {
    {DialogCode(MessageButtons::AbortRetryIgnore), L"buttonsAbortRetryIgnore"},
    {DialogCode(MessageButtons::Ok), L"buttonsOk"},
    {DialogCode(MessageButtons::OkCancel), L"buttonsOkCancel"},
    {DialogCode(MessageButtons::RetryCancel), L"buttonsRetryCancel"},
    {DialogCode(MessageButtons::YesNo), L"buttonsYesNo"},
    {DialogCode(MessageButtons::YesNoCancel), L"buttonsYesNoCancel"},
};

// Used for writing only: MessageButtonToString looks up default buttons here, while answers are
// read through kAnswers.
constexpr EnumText kDefaultButtons[] = {
    {DialogCode(DefaultButton::Abort), L"buttonAbort"},
    {DialogCode(DefaultButton::Retry), L"buttonRetry"},
    {DialogCode(DefaultButton::Ignore), L"buttonIgnore"},
    {DialogCode(DefaultButton::Ok), L"buttonOk"},
    {DialogCode(DefaultButton::Cancel), L"buttonCancel"},
    {DialogCode(DefaultButton::Yes), L"buttonYes"},
    {DialogCode(DefaultButton::No), L"buttonNo"},
};

// The row "nobutton" has the same number as the fallback of StringToMessageButton, so a caller
// cannot tell that answer from an unknown text.
constexpr EnumText kAnswers[] = {
    {DialogCode(MessageAnswer::NoButton), L"nobutton"},
    {DialogCode(MessageAnswer::Abort), L"buttonAbort"},
    {DialogCode(MessageAnswer::Retry), L"buttonRetry"},
    {DialogCode(MessageAnswer::Ignore), L"buttonIgnore"},
    {DialogCode(MessageAnswer::Ok), L"buttonOk"},
    {DialogCode(MessageAnswer::Cancel), L"buttonCancel"},
    {DialogCode(MessageAnswer::Yes), L"buttonYes"},
    {DialogCode(MessageAnswer::No), L"buttonNo"},
};

// Read in both directions, so the numbers and the texts both have to stay unique.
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

// The numbers are those that GetFdtVersion of the version extenders returns: 0 for FDT 1.2 and 1
// for FDT 1.2.1.
constexpr EnumText kFdtVersions[] = {
    {fdtVersion12, L"Fdt 1.2"},
    {fdtVersion121, L"Fdt 1.2.1"},
};

constexpr EnumText kDeviceGraphicStates[] = {
    {fdtDeviceGraphicStateDevice, L"device"},
    {fdtDeviceGraphicStateDiagnosis, L"diagnosis"},
    {fdtDeviceGraphicStateOem, L"oem"},
};

// Starts at 0, so 0 is a real value, "help", and not a sign that nothing was set.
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

// These texts keep the fdt prefix of the enumerators, unlike those of the other tables.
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

// CDocumentation::SetStatusFlag writes these texts; 0 has no row, and that method leaves the
// attribute out for it.
constexpr EnumText kStatusFlags[] = {
    {fdtStatusOk, L"ok"},
    {fdtStatusWarning, L"warning"},
    {fdtStatusError, L"error"},
    {fdtStatusInvalid, L"invalid"},
};

}  // namespace

// The converters take a plain number, so a value outside the enumeration may be passed. Where the
// fallback is empty, the caller gets an empty text and no error, as 12 does here.
_bstr_t CommunicationErrorToString(std::int32_t value) { return ToText(kCommunicationErrors, value, L""); }
// An unknown number still gives a text from the table here and in the next converter, so the
// result names a listed choice.
_bstr_t MessageTypeToString(std::int32_t value) { return ToText(kMessageTypes, value, L"messageInformation"); }
_bstr_t MessageButtonsToString(std::int32_t value) { return ToText(kMessageButtons, value, L"buttonsOk"); }
_bstr_t MessageButtonToString(std::int32_t value) { return ToText(kDefaultButtons, value, L""); }
// The fallback is the text of number 0, so an unknown number such as 9 gives "notSupported", which
// StringToOperationPhase turns into 0 and not back into 9.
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

// Searches kAnswers, so the result is a MessageAnswer number and not a DefaultButton one.
std::int32_t StringToMessageButton(const _bstr_t& text)
{
    return ToValue(kAnswers, text, DialogCode(MessageAnswer::NoButton));
}
std::int32_t StringToOperationPhase(const _bstr_t& text)
{
    return ToValue(kOperationPhases, text, fdtOperationPhaseNotSupported);
}
std::int32_t StringToUserLevel(const _bstr_t& text) { return ToValue(kUserLevels, text, fdtUserLevelObserver); }
// An unknown text counts as the default state, so a caller cannot tell it from "default".
std::int32_t StringToDataSetState(const _bstr_t& text)
{
    return ToValue(kDataSetStates, text, fdtDataSetStateDefault);
}
