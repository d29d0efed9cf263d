// Reads the frame's answer to a data exchange straight from its text, without a document.
//
// The frame's channel writes every data exchange answer in one plain form: the FDT element with
// the HART and the data-type namespaces, a DataExchangeResponse with its command number and
// communication reference, one Status holding one CommandResponse or CommunicationStatus, and at
// most one fdt:CommunicationData, with no comments, entities or other parts. Parsing that into a
// document and selecting its six values costs a HART transaction most of the DTM's own work, so
// an answer of exactly that form is read here. Anything else (another form, a communication
// error, a value that is no plain byte, a malformed text) is not read here at all: the caller
// then loads the answer as a document, so that every error is raised as it always was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dtm/HART/DataExchangeStatus.h"

// What the access object takes from a data exchange answer.
struct HartAnswerParts {
    BYTE commandNumber = 0;
    CDataExchangeStatus status;
    std::wstring byteArray;  // empty when the answer carries no data
};

class HartAnswerReader {
public:
    // The answer's parts when the text has the plain form; nothing otherwise.
    static std::optional<HartAnswerParts> Read(std::wstring_view answer);
};
