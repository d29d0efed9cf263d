// The function manager of a DTM: the DTMFunctions document and the map from function id to the
// entry behind each function (owned from registration to the manager's end).
//
// Elements of the list: Function (plain or user-interface) and StandardFunction, each with a
// Status child; a standard function also names its FDT application. The statuses are written
// for the phase and the DTM state of each GetXML and stand still between two requests, so that
// the checks of function calls read those of the last list the frame received.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "dtm/functions/FunctionManager.h"
#include "dtm/functions/IFunction.h"
#include "dtm/runtime/errors/LocationLine.h"

class CFunctionManagerImpl : public CFunctionManager {
public:
    CFunctionManagerImpl() = default;
    CFunctionManagerImpl(const CFunctionManagerImpl&) = delete;
    CFunctionManagerImpl& operator=(const CFunctionManagerImpl&) = delete;
    ~CFunctionManagerImpl() override;

    void Init(IDTMStatus* status, IDTMNotification* baseExecutor, CUIManager* uiManager,
              IDTMBaseCallback* dtmExecutor) override;
    _bstr_t FindActiveXClassId(const _bstr_t& call) override;
    _bstr_t FindActiveXProgId(const _bstr_t& call) override;
    void ExecuteFunction(const _bstr_t& invokeId, const _bstr_t& call) override;
    LONG GetOperationPhase(const _bstr_t& operationState) override;
    void UpdateFunctionStatus(LONG operationPhase) override;
    void RegisterFunction(IFunction* function) override;
    _bstr_t GetXML(const _bstr_t& operationState) override;
    void LoadTemplate(const _bstr_t& functionList) override;
    void LoadTemplateFromFile(const _bstr_t& path) override;
    XmlDocument GetDocument() override { return Document(); }
    void CheckFunctionAvailable(LONG functionId, bool forPrinting) override;
    _bstr_t CreateFunctionCall(LONG functionId, bool check, LONG operationPhase, LONG applicationId) override;
    _bstr_t CreatePrintFunctionCall(LONG functionId, bool check, LONG operationPhase, LONG applicationId) override;
    CFunctionBase* AddFunction(LONG functionId, const _bstr_t& label, LONG availabilityMode, bool printable) override;
    CFunctionActiveX* AddUIFunction(LONG functionId, const _bstr_t& label, const _bstr_t& progId, LONG availabilityMode,
                                    bool printable) override;
    CFunctionActiveX* AddStandardFunction(LONG functionId, LONG applicationId, const _bstr_t& progId,
                                          LONG availabilityMode, bool printable) override;
    void SetDefaultFunctionId(LONG functionId) override;

    // Replaces every attribute value of the list that is a language key in braces by its text.
    void Translate();
    // The function id that the call names (0 when it names none).
    LONG GetFunctionId(const _bstr_t& call);
    // The registered entry, or null.
    IFunction* FindFunction(LONG functionId);
    IFunction* FindFunction(const _bstr_t& call);
    // A DTMFunctionCall document's text, unchecked.
    _bstr_t BuildFunctionCall(LONG functionId, LONG operationPhase, LONG applicationId);

private:
    // The kinds of element a function gets in the list.
    enum class ElementKind { Plain, UserInterface, Standard };

    // What a function's element in the list is made of.
    struct FunctionElement {
        ElementKind kind;
        LONG functionId;
        bool printable;
        LONG applicationId;
        auto operator<=>(const FunctionElement&) const = default;
    };
    // Writes the element (into the built-in list once it is made); returns it so that a refused
    // registration can take it out again (null while the list is not made).
    XmlNode WriteFunctionElement(ElementKind kind, LONG functionId, bool printable, LONG applicationId);
    XmlNode AppendFunctionElement(const FunctionElement& function);
    // The list; the built-in one is made on first use with the elements written so far: most
    // DTMs of a project are never asked for their functions.
    XmlDocument& Document();
    static XmlNode BuildFunctionElement(XmlDocument& list, const FunctionElement& function);
    // Registers the entry behind the element just written and sets its mode; on failure the
    // element goes again and the entry is freed.
    template <class Entry>
    Entry* RegisterEntry(std::unique_ptr<Entry> entry, XmlNode element, LONG availabilityMode);
    // A failure is raised at the caller's location.
    void LoadList(const _bstr_t& source, bool fromFile, LocationLine where = {});
    // The list's text for the frame: keys in braces translated on a copy, so that the list
    // keeps them for the next language.
    _bstr_t TranslatedText();

    std::map<LONG, std::unique_ptr<IFunction>> m_functions;
    XmlDocument m_document;
    bool m_listPending = false;                      // the built-in list is still to be made
    std::vector<FunctionElement> m_pendingElements;  // its elements, in order
    IDTMNotification* m_baseExecutor = nullptr;
    IDTMStatus* m_status = nullptr;
    IDTMBaseCallback* m_dtmExecutor = nullptr;
    CUIManager* m_uiManager = nullptr;
};
