// The FDT communication-error document with which the HART communication layer answers a
// waiting caller whose request the device could not answer, and its recognition.
#pragma once

#include <cstdint>

#include "platform/com/Bstr.h"

// A document "FDT" (in rootNamespace, or in none when that is empty) holding one
// "CommunicationError" element of the FDT data-types namespace with the attributes
// communicationError (the kind's text), tag, and errorCode and descriptor when not empty.
_bstr_t BuildCommunicationErrorDocument(std::int32_t errorKind, const _bstr_t& tag, const _bstr_t& errorCode,
                                        const _bstr_t& descriptor, const _bstr_t& rootNamespace);

// True when the document holds a CommunicationError element of the FDT data-types namespace.
// A text that is not XML raises the loader's 526.
bool IsCommunicationErrorDocument(const _bstr_t& xml);
