// The export of DTM variables: the registered parameters of the offline store written into the
// "ExportedVariables" section of the FDT parameter document, and the frame's values read back
// into the offline store.
//
// A variable's writeAccess can only restrict what the frame may set: a parameter whose own
// handling is Read or None is never written from the frame's document. Both operations run on
// the frame's thread and name the offline store themselves.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "DeviceModel/dataset/IExportService.h"
#include "platform/xml/XmlDocument.h"

class CParameterBase;
class CPrimitiveParameter;
class ICommonServices;
class IParameters;

class CExportServiceBase : public IExportService {
public:
    CExportServiceBase(ICommonServices* commonServices, IParameters* stores);

    bool AddExportedParameter(std::int32_t parameterId) override;
    void ExportVariables(CDTMParameterDocument& document) override;
    void ReadExportedParameters(CDTMParameterDocument& document) override;

private:
    XmlNode ExportSection(XmlDocument& document);
    // The detail of a failed export: a system exception's detail text, else nothing.
    void LogExportError(const std::wstring& detail);
    void WriteDtmVariable(XmlDocument& document, XmlNode& variables, CParameterBase* parameter);
    // The value element of the parameter's type into the variant; false for a type that is not
    // exported.
    bool WriteValue(XmlDocument& document, XmlNode& variable, XmlNode& variant, CPrimitiveParameter& parameter);
    void ReadExportedVariable(const XmlNode& variable);
    void SetParameterFromVariable(const XmlNode& variable, CPrimitiveParameter& parameter);
    XmlNode Element(XmlDocument& document, const wchar_t* name);

    ICommonServices* m_commonServices;
    IParameters* m_stores;
    std::set<std::int32_t> m_registered;
    std::vector<std::int32_t> m_order;
};

// The HART device model's export service.
class CHARTExportService : public CExportServiceBase {
public:
    using CExportServiceBase::CExportServiceBase;
};
