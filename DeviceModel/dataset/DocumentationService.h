// The documentation documents ("x-schema:DTMDocumentationSchema.xml") of the DTM's functions:
// a registered text as it is, or the parameters of a definition's sections documented from the
// offline store with their translated labels, value texts, units and ranges.
//
// A view documentation (the parameters a function's control shows) needs the layout description
// of that control; until the user-interface service exists it documents the title and version
// information only. Runs on the DTM worker; the registration on the frame's thread at set-up.
#pragma once

#include <map>
#include <memory>

#include "DeviceModel/dataset/DMDocumentation.h"
#include "DeviceModel/dataset/IDocumentationService.h"

class CDeviceType;
class CDocumentation;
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

private:
    CDMDocumentation* Definition(std::int32_t functionId);
    void SectionDocumentation(CDocumentation& document, CDMDocumentation& definition, IVirtualMemory& store);
    void InsertDocumentVariable(CDocumentation& document, IVirtualMemory& store, std::int32_t parameterId);
    void LogError(const wchar_t* description, const std::wstring& text);

    std::map<std::int32_t, std::wstring> m_texts;
    std::map<std::int32_t, std::unique_ptr<CDMDocumentation>> m_definitions;
    std::map<std::int32_t, std::int32_t> m_viewKinds;
    ICommonServices* m_commonServices;
    IParameters* m_stores;
    IDTMNotification* m_frame;
    CDeviceType* m_deviceType;
};
