// The DTM's function list: the DTMFunctions document that the frame receives, the entries behind
// its functions, the function calls of the frame and the controls of the user-interface
// functions. Texts of documents are COM strings; "call" is the text of a DTMFunctionCall
// document. The manager has no lock and no thread: it is used on the DTM object's thread.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CFunctionActiveX;
class CFunctionBase;
class CUIManager;
class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;
class IFunction;

class CFunctionManager {
public:
    virtual ~CFunctionManager() = default;

    // Keeps the collaborators (borrowed) and loads the built-in list; called once, first.
    virtual void Init(IDTMStatus* status, IDTMNotification* baseExecutor, CUIManager* uiManager,
                      IDTMBaseCallback* dtmExecutor) = 0;
    // The class id of the control of the call's user-interface function, without braces; 535
    // for a ProgID the class registry does not hold.
    virtual _bstr_t FindActiveXClassId(const _bstr_t& call) = 0;
    // The ProgID of the control of the call's user-interface function; 530 when the call names
    // no such function.
    virtual _bstr_t FindActiveXProgId(const _bstr_t& call) = 0;
    // Runs the enabled function that the call names; 530 for a function that is missing, not
    // enabled or a user-interface function.
    virtual void ExecuteFunction(const _bstr_t& invokeId, const _bstr_t& call) = 0;
    // The phase that an FDTOperationPhase document names (0 when it names none).
    virtual LONG GetOperationPhase(const _bstr_t& operationState) = 0;
    // Rewrites the status attributes and labels of every registered function for the phase.
    virtual void UpdateFunctionStatus(LONG operationPhase) = 0;
    // Takes the entry over, keyed by its id; 523 for an id already registered (the entry then
    // stays with the caller).
    virtual void RegisterFunction(IFunction* function) = 0;
    // The list for the frame, its statuses brought up to date for the phase of the operation
    // state document; 528 before Init.
    virtual _bstr_t GetXML(const _bstr_t& operationState) = 0;
    // Replace the list with a document of the caller's and translate its keys in braces.
    virtual void LoadTemplate(const _bstr_t& functionList) = 0;
    virtual void LoadTemplateFromFile(const _bstr_t& path) = 0;
    // The list document itself (a new handle); null before Init.
    virtual XmlDocument GetDocument() = 0;
    // Returns when the function is printable (forPrinting) or enabled at the last GetXML;
    // 530 with the id as detail otherwise.
    virtual void CheckFunctionAvailable(LONG functionId, bool forPrinting) = 0;
    // A DTMFunctionCall for the function, checked first when asked (enabled, or printable).
    virtual _bstr_t CreateFunctionCall(LONG functionId, bool check, LONG operationPhase, LONG applicationId) = 0;
    virtual _bstr_t CreatePrintFunctionCall(LONG functionId, bool check, LONG operationPhase, LONG applicationId) = 0;
    // Write the function's element into the list and register its entry, which the manager
    // keeps. E_POINTER without a list; 523 for an id already registered (nothing is added).
    virtual CFunctionBase* AddFunction(LONG functionId, const _bstr_t& label, LONG availabilityMode,
                                       bool printable) = 0;
    virtual CFunctionActiveX* AddUIFunction(LONG functionId, const _bstr_t& label, const _bstr_t& progId,
                                            LONG availabilityMode, bool printable) = 0;
    virtual CFunctionActiveX* AddStandardFunction(LONG functionId, LONG applicationId, const _bstr_t& progId,
                                                  LONG availabilityMode, bool printable) = 0;
    virtual void SetDefaultFunctionId(LONG functionId) = 0;
};
