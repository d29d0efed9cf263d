/*
 * Maps error codes to built-in English texts that can be replaced at run time. The constant table
 * is the source: the constructor passes each row through AddText into a map, and lookups then use
 * only that map. GetDefaultErrorTexts builds the map on its first call and returns the same object
 * afterwards, so a text replaced through one reference is seen by later callers too. No lock
 * guards the map, so AddText must not run while another thread may be reading.
 */
#include "dtm/runtime/errors/DefaultErrorTexts.h"

#include "dtm/runtime/errors/ErrorCodes.h"

namespace {

// A plain pair of code and wide literal, which lets the table below be a compile-time constant;
// the _bstr_t values are made only when the map is filled.
struct DefaultText {
    WORD code;
    const wchar_t* text;
};

// Row order has no effect, because the map is keyed by code. If a code appeared twice, the later
// row would win without a warning. A new error code needs a row here, or GetText answers it with
// its placeholder.
constexpr DefaultText kDefaultTexts[] = {
    {ErrorCode::NotSpecified, L"Not specified"},
    {ErrorCode::InvalidIndex, L"Invalid index"},
    {ErrorCode::InvalidConversion, L"Invalid conversion"},
    {ErrorCode::OutOfMemory, L"Out of memory"},
    {ErrorCode::UnknownError, L"Unknown error"},
    {ErrorCode::InternalImplementationError, L"Internal implementation error"},
    {ErrorCode::InvalidStateTransition, L"Invalid state transition"},
    {ErrorCode::MissingResource, L"Missing Resource"},
    {ErrorCode::LanguageNotSupported, L"Language is not supported"},
    {ErrorCode::MissingRegistryEntry, L"Missing Registry Entry"},
    {ErrorCode::StreamError, L"Stream error"},
    {ErrorCode::InvalidKey, L"Invalid Key"},
    {ErrorCode::ItemNotFound, L"Item was not found in the collection"},
    {ErrorCode::RejectedByStateMachine, L"Operation rejected by the state machine"},
    {ErrorCode::InvalidXml, L"Invalid XML format"},
    {ErrorCode::SchemaPathNotAvailable, L"FDT schema path is not available"},
    {ErrorCode::ClassNotInitialized, L"Class is not initialized"},
    {ErrorCode::DataSetLocked, L"DataSet is locked"},
    {ErrorCode::FunctionNotFound, L"Function not found"},
    {ErrorCode::NotSupported, L"Not supported"},
    {ErrorCode::NoActiveXControl, L"Function does not support an ActiveX control"},
    {ErrorCode::NoDocumentation, L"Function does not support documentation"},
    {ErrorCode::ComObjectFailed, L"Failed to create a COM object"},
    {ErrorCode::InvalidProgId, L"The ActiveX ProgId is not valid"},
    {ErrorCode::NoProtocols, L"No protocols available"},
    {ErrorCode::OpenViews, L"DTM has open view(s)"},
    {ErrorCode::DTMBusy, L"DTM is busy"},
    {ErrorCode::NotInTopology, L"DTM is not found in the topology"},
    {ErrorCode::InterfaceNotSupported, L"Requested interface is not supported"},
    {ErrorCode::ParameterDocumentNotAccepted, L"The parameter document was not accepted"},
    {ErrorCode::InvalidCommunicationPointer, L"Invalid Communication Pointer"},
    {ErrorCode::CannotCreateObject, L"Cannot create object"},
    {ErrorCode::ThreadCreationFailed, L"Failed to create thread"},
    {ErrorCode::MissingAttribute, L"Missing attribute in XML"},
    {ErrorCode::InvalidCommunicationReference, L"Invalid communication reference"},
    {ErrorCode::InvokeIdModified, L"InvokeId was modified"},
    {ErrorCode::GITRegistrationFailed, L"Interface cannot be registered to the global interface table"},
    {ErrorCode::ComError, L"Caught COM wrapper exception"},
    {ErrorCode::StandardError, L"Caught standard C++ exception"},
    {ErrorCode::InvalidArgument, L"Invalid function argument"},
    {ErrorCode::ElementNotFound, L"Expected XML element not found"},
    {ErrorCode::TypeMismatch, L"Type mismatch"},
    {ErrorCode::UnknownType, L"Unknown type"},
    {ErrorCode::InvalidCommunicationData, L"Invalid communication data"},
    {ErrorCode::InformationNotAvailable, L"Requested information is not available"},
    {ErrorCode::ProtocolNotSupported, L"Protocol is not supported"},
    {ErrorCode::InvalidXPath, L"Invalid XPath"},
    {ErrorCode::InvalidTagCharacter, L"Tag contains an invalid character"},
    {ErrorCode::UnknownParameter, L"Unknown Parameter"},
    {ErrorCode::DataSetCannotBeLocked, L"DataSet cannot be locked"},
    {ErrorCode::DataSetCannotBeUnlocked, L"DataSet cannot be unlocked. Please ask the administrator to clean up the database."},
    {ErrorCode::FdtCommunicationError, L"FDT communication error"},
    {ErrorCode::Dpv1Error, L"DPV1 error code"},
    {ErrorCode::Timeout, L"Timeout"},
    {ErrorCode::ConnectionAborted, L"Connection aborted"},
    {ErrorCode::RequestDenied, L"Request denied"},
    {ErrorCode::NoResponse, L"No response available"},
    {ErrorCode::ChannelParametersNotAccepted, L"Channel parameters not accepted"},
    {ErrorCode::NoJobForRequest, L"No job found for request"},
    {ErrorCode::UnsupportedFdtVersion, L"Unsupported FDT version"},
    {ErrorCode::MissingFile, L"Missing File"},
    {ErrorCode::SchemaVersionError, L"Schema version error"},
    {ErrorCode::ProtocolSchemaMissing, L"Protocol specific schema not found"},
    {ErrorCode::DeviceTypeNotSupported, L"Device type not supported"},
    {ErrorCode::ChannelScanFailed, L"Channel scan operation failed"},
    {ErrorCode::ChannelProtected, L"Channel is protected and cannot be modified"},
    {ErrorCode::NoConnection, L"No connection is established"},
    {ErrorCode::UnexpectedResponse, L"Unexpected response received"},
    {ErrorCode::InsufficientMarshaling, L"Insufficient COM marshaling"},
    {ErrorCode::UnexpectedFileContent, L"The file content is unexpected"},
    {ErrorCode::ChannelNotFound, L"The requested channel object was not found"},
    {ErrorCode::FrameCallFailed, L"Call to Frame Application returned an error or was not accepted"},
    {ErrorCode::UnknownExportedVariable, L"Unknown exported variable detected in parameters document"},
    {ErrorCode::PermissionNotGranted, L"Permission not granted due to user level"},
    {ErrorCode::RefusedByDevice, L"The device refused the command"},
};

}  // namespace

// Virtual calls made during construction stop at this class, so an override of AddText in a
// derived class would not see these rows.
CDefaultErrorTextsImpl::CDefaultErrorTextsImpl()
{
    for (const DefaultText& entry : kDefaultTexts) AddText(entry.code, entry.text);
}

// Indexing creates a missing entry and overwrites an existing one: after AddText(512, L"Unset"),
// GetText(512) gives "Unset" instead of "Not specified".
void CDefaultErrorTextsImpl::AddText(WORD code, const _bstr_t& text) { texts_[code] = text; }

// Uses find because indexing would insert an empty text for an unknown code; leaving the map
// untouched is also what lets several threads read at once.
_bstr_t CDefaultErrorTextsImpl::GetText(WORD code) const
{
    auto found = texts_.find(code);
    // An unknown code raises no error: 600, for example, gives "_not_found_", an ordinary text
    // that the caller has to compare to notice the miss.
    return found != texts_.end() ? found->second : _bstr_t(L"_not_found_");
}

CDefaultErrorTexts& GetDefaultErrorTexts()
{
    // Initialising a local static is thread-safe, so threads that meet on the first call wait
    // until the map is full. If filling it throws, the next call tries again.
    static CDefaultErrorTextsImpl texts;
    return texts;
}
