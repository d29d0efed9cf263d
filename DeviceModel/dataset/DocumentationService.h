// The documentation documents ("x-schema:DTMDocumentationSchema.xml") of the DTM's functions:
// a registered text as it is, or the parameters of a definition's sections documented from the
// offline store with their translated labels, value texts, units and ranges.
//
// A view documentation documents what a function's control shows: one variable list per entry of
// the control's navigation tree, holding the parameters of the entry's view. Asked for online,
// the shown parameters are first read from the device, each once per printout. Without the
// user-interface service it documents the title and version information only. Runs on the DTM
// worker; the registration on the frame's thread at set-up.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "DeviceModel/dataset/DMDocumentation.h"
#include "DeviceModel/dataset/IDocumentationService.h"

class CDeviceType;
class CDocumentation;
class CPrimitiveParameter;
class CDTMBase;
class CFunctionManagerImpl;
class ICommunication;
class IUIService;
class XmlDocument;
class XmlNode;
class ICommonServices;
class IDTMNotification;
class IParameters;
class IVirtualMemory;

class CDocumentationService : public IDocumentationService {
public:
    // None is owned; the device type may be null (the title then stays as registered).
    CDocumentationService(ICommonServices* commonServices, IParameters* stores, IDTMNotification* frame,
                          CDeviceType* deviceType);
    ~CDocumentationService() override;

    void RequestPrinting(std::int32_t functionId) override;
    bool RegisterFunctionDocumentation(std::int32_t functionId, const std::wstring& text) override;
    bool UnregisterFunctionDocumentation(std::int32_t functionId) override;
    bool CreateDocumentation(std::int32_t functionId, const std::wstring& title,
                             const std::wstring& defaultSectionName) override;
    bool CreateViewDocumentation(std::int32_t functionId, std::int32_t uiKind, const std::wstring& title,
                                 const std::wstring& defaultSectionName) override;
    bool AddSection(std::int32_t sectionId, const std::wstring& name, std::int32_t functionId) override;
    bool RemoveSection(std::int32_t sectionId, std::int32_t functionId) override;
    void SetDefaultSectionName(const std::wstring& name, std::int32_t functionId) override;
    bool AddParameter(std::int32_t parameterId, std::int32_t functionId, std::int32_t sectionId) override;
    bool RemoveParameter(std::int32_t parameterId, std::int32_t functionId, std::int32_t sectionId) override;
    std::wstring GetDocumentation(std::int32_t functionId, bool online) override;
    std::wstring GetFunctionCallDocumentation(const std::wstring& functionCall, bool online) override;

    // What a view documentation needs besides the stores; none is owned and each may be null
    // (without the service, the function manager or the DTM there is no view documentation;
    // without the DTM or the communication no device read).
    void SetUIService(IUIService* service) { m_uiService = service; }
    void SetViewServices(CDTMBase* dtm, CFunctionManagerImpl* functions, ICommunication* communication);
    // Kinds 0, 2, 4 and 12 document an online user interface.
    static bool IsOnlineKind(std::int32_t kind);

private:
    CDMDocumentation* Definition(std::int32_t functionId);
    void SectionDocumentation(CDocumentation& document, CDMDocumentation& definition, IVirtualMemory& store);
    void InsertDocumentVariable(CDocumentation& document, IVirtualMemory& store, std::int32_t parameterId);
    bool IsNotRead(const CPrimitiveParameter& parameter) const;
    void LogError(const wchar_t* description, const std::wstring& text);
    void BuildViewDocumentation(std::int32_t functionId, CDocumentation& document, bool online);
    void AddViewDocumentation(const XmlDocument& layout, const XmlNode& entry, CDocumentation& document,
                              IVirtualMemory& store, std::int32_t kind, const std::wstring& progId);
    bool UploadParametersForOnlinePrinting(const std::vector<std::int32_t>& ids, IVirtualMemory& store);
    void ReadParameterForPrinting(IVirtualMemory& store, std::int32_t parameterId);

    std::map<std::int32_t, std::wstring> m_texts;
    std::map<std::int32_t, std::unique_ptr<CDMDocumentation>> m_definitions;
    std::map<std::int32_t, std::int32_t> m_viewKinds;
    ICommonServices* m_commonServices;
    IParameters* m_stores;
    IDTMNotification* m_frame;
    CDeviceType* m_deviceType;
    IUIService* m_uiService = nullptr;
    CDTMBase* m_dtm = nullptr;
    CFunctionManagerImpl* m_functions = nullptr;
    ICommunication* m_communication = nullptr;
    // Whether the view documentation being built still reads from the device; a failed read
    // ends the reading for the rest of it.
    bool m_onlinePrinting = false;
    // Whether the documentation being built prints the device's values: a value the device did not
    // give is then printed as not read, never as the default or an older value in the store.
    bool m_deviceValues = false;
};
