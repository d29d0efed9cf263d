// Chosen parameters of the data set as the DTM variables of the frame's parameter document, and
// the values the frame hands back in them.
#pragma once

#include <cstdint>

class CDTMParameterDocument;

class IExportService {
public:
    virtual ~IExportService() = default;

    // False when the id is registered already.
    virtual bool AddExportedParameter(std::int32_t parameterId) = 0;
    // Replaces the document's export section; failures are logged, not raised.
    virtual void ExportVariables(CDTMParameterDocument& document) = 0;
    // Sets parameters from the document's DTM variables; raises CBaseException at the first
    // variable that fails, those before it staying set.
    virtual void ReadExportedParameters(CDTMParameterDocument& document) = 0;
};
