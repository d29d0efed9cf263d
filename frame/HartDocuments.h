// The FDT HART communication documents as the channel reads and writes them.
//
// Requests (namespace "x-schema:FDTHARTCommunicationSchema.xml", root FDT): ConnectRequest with
// fdt:tag and a ShortAddress child; DisconnectRequest, Abort and the sequence requests with their
// communicationReference; DataExchangeRequest with commandNumber, communicationReference and an
// optional fdt:CommunicationData child whose byteArray holds the request data in hexadecimal.
//
// Answers: ConnectResponse (communicationReference, fdt:tag, ShortAddress), DisconnectResponse
// (communicationReference), DataExchangeResponse (commandNumber, communicationReference, a Status
// with deviceStatus holding either CommandResponse or CommunicationStatus with its value, and
// fdt:CommunicationData with the response data when there is any), or an FDT document holding one
// fdt:CommunicationError (namespace "x-schema:FDTDataTypesSchema.xml").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/Answer.h"

class XmlSchemaCache;

namespace frame {

// The FDT protocol identifier of HART.
inline constexpr wchar_t kHartProtocolId[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

enum class HartRequestKind { Connect, Disconnect, DataExchange, Abort, SequenceBegin, SequenceStart, SequenceEnd };

// The element name of a request kind ("ConnectRequest", "Abort", ...).
const wchar_t* RequestElement(HartRequestKind kind);

struct HartRequest {
    HartRequestKind kind = HartRequestKind::DataExchange;
    std::wstring communicationReference;  // all but Connect
    std::wstring tag;                     // Connect
    std::wstring systemTag;               // Connect, optional
    int shortAddress = 0;                 // Connect
    std::uint8_t command = 0;             // DataExchange
    sim::Bytes data;                      // DataExchange
};

// The frame's FDT schema folder as a schema cache for validating requests; FrameError when the
// folder holds no usable FDTHARTCommunicationSchema.xml. The folder is read through `folder` (its
// kept descriptor) and named to the user as `shown`, the kernel's name of it (empty: as `folder`).
std::shared_ptr<XmlSchemaCache> LoadSchemaFolder(const std::string& folder, const std::string& shown = {});

// Reads a request of the expected kind. With schemas the document is first validated against the
// schema it names (the sequence requests, which the HART schema does not declare, are only read).
// FrameError saying what is wrong for a text that is not such a request.
HartRequest ReadHartRequest(const std::wstring& document, HartRequestKind expected,
                            const std::shared_ptr<XmlSchemaCache>& schemas);
// The communicationReference a document names anywhere, read without any other check; empty when
// it names none or is not XML. Lets the channel answer a request it could not read.
std::wstring FindCommunicationReference(const std::wstring& document);

// The FDT communication error kinds the channel reports.
enum class CommunicationErrorKind { Abort, NoConnection, InvalidCommunicationReference, NotSupportedFeature, Busy,
                                    Timeout, DtmSpecific, UnknownError };
const wchar_t* CommunicationErrorName(CommunicationErrorKind kind);

std::wstring ConnectResponseDocument(const std::wstring& reference, const std::wstring& tag, int shortAddress);
std::wstring DisconnectResponseDocument(const std::wstring& reference);
std::wstring DataExchangeResponseDocument(const std::wstring& reference, const sim::Answer& answer);
std::wstring CommunicationErrorDocument(CommunicationErrorKind kind, const std::wstring& tag,
                                        const std::wstring& descriptor);
// The FDTConnectResponse document with the FDT version of the channel (major.minor.release.build).
std::wstring ParentVersionDocument(int major, int minor, int release, int build);
// The DTMProtocols document of the channel: HART.
std::wstring SupportedProtocolsDocument();

}  // namespace frame
