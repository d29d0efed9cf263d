// The documentation the DTM hands out for printing its functions, registered per function id.
#pragma once

#include <cstdint>
#include <string>

class IDocumentationService {
public:
    virtual ~IDocumentationService() = default;

    // Asks the frame to print the function when its entry is printable; a refusal is logged.
    // Never raises.
    virtual void RequestPrinting(std::int32_t functionId) = 0;
    // The first text of an id stays.
    virtual bool RegisterFunctionDocumentation(std::int32_t functionId, const std::wstring& text) = 0;
    virtual bool UnregisterFunctionDocumentation(std::int32_t functionId) = 0;
    // False, with nothing changed, when the id has a definition.
    virtual bool CreateDocumentation(std::int32_t functionId, const std::wstring& title,
                                     const std::wstring& defaultSectionName) = 0;
    virtual bool CreateViewDocumentation(std::int32_t functionId, std::int32_t uiKind, const std::wstring& title,
                                         const std::wstring& defaultSectionName) = 0;
    virtual bool AddSection(std::int32_t sectionId, const std::wstring& name, std::int32_t functionId) = 0;
    virtual bool RemoveSection(std::int32_t sectionId, std::int32_t functionId) = 0;
    virtual void SetDefaultSectionName(const std::wstring& name, std::int32_t functionId) = 0;
    virtual bool AddParameter(std::int32_t parameterId, std::int32_t functionId, std::int32_t sectionId) = 0;
    virtual bool RemoveParameter(std::int32_t parameterId, std::int32_t functionId, std::int32_t sectionId) = 0;
    // The documentation document; empty without one or on failure. Never raises.
    virtual std::wstring GetDocumentation(std::int32_t functionId, bool online) = 0;
    // The documentation of the function an FDT function call names, every character outside
    // ASCII written as a character reference. Never raises.
    virtual std::wstring GetFunctionCallDocumentation(const std::wstring& functionCall, bool online) = 0;
};

// The function id of an FDT function call; raises on any failure.
std::int32_t GetFunctionIdOfFunctionCall(const std::wstring& functionCall);
