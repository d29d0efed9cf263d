// The device model's parameter-level entry to device communication: a parameter is read or
// written with the command the selector names for it, the parameters' action methods run around
// the command, unit parameters of what was read and dependants of what was written are read
// again, the read optimizer learns what was read, and failures reach the log and the frame.
//
// The exchange of a command belongs to the derived HART communication service (ExecuteReadCommand,
// ExecuteWriteCommand, SetLibraryInterfaces). All of it runs on the DTM worker thread.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/Transaction.h"
#include "DeviceModel/model/IDeviceModelLogger.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/xml/UserDialog.h"

class CBaseException;
class CBaseLibraryInterfaces;
class CCommand;
class CParameters;
class ICommonServices;
class IContainerServices;
class IControlNotices;
class IDTMNotification;
class IOperations;
class IParameterAction;

// The device's own words when the error is its refusal of a command (ErrorCode::RefusedByDevice:
// a communication error, a response code of an error class, a busy device or a code the command
// does not define), else empty.
std::wstring DeviceRefusalOf(const CBaseException& error);

class CCommunicationService : public ICommunication, public ICommandBasedCommunication {
public:
    // None of the pointers is owned; the notices may be null (no communicating notice).
    CCommunicationService(CParameters* parameters, IDTMNotification* dtmBase, ICommonServices* commonServices,
                          IContainerServices* containerServices, IControlNotices* uiManager);
    CCommunicationService(const CCommunicationService&) = delete;
    CCommunicationService& operator=(const CCommunicationService&) = delete;
    ~CCommunicationService() override;

    // ICommunication
    void ReadParameter(std::int32_t parameterId) override;
    void WriteParameter(std::int32_t parameterId, bool refreshDependants) override;
    void HandleCommunicationRequest(CCommunicationRequest* request) override;
    ICommunicationOptimizer* GetOptimizer() override { return optimizer_.get(); }
    void SetOptimizer(ICommunicationOptimizer* optimizer) override;
    virtual void SetLibraryInterfaces(CBaseLibraryInterfaces* libraryInterfaces) = 0;
    virtual void SetOperations(IOperations* operations) { operations_ = operations; }

    // ICommandBasedCommunication
    CCommandAssembler* GetCommandAssembler() override { return assembler_.get(); }
    CCommandSelector* GetCommandSelector() override { return selector_.get(); }
    CCommandIdentifier GetCommandIdentifierForParameterRead(std::int32_t parameterId) override;
    CCommandIdentifier GetCommandIdentifierForParameterWrite(std::int32_t parameterId) override;

    // The parameter's action method of the kind through the method layer; true without a layer,
    // a parameter, an action interface or a method. Never throws: a failure is logged and false.
    bool ExecutePreReadAction(std::int32_t parameterId);
    bool ExecutePostReadAction(std::int32_t parameterId);
    bool ExecutePreWriteAction(std::int32_t parameterId);
    bool ExecutePostWriteAction(std::int32_t parameterId);
    // The actions of every parameter of the transaction (response items for reads, request items
    // for writes); a false answer raises CBaseException. The pre-read actions are followed by the
    // read of the items' unit parameters, unless dependants are being refreshed.
    void ExecutePossiblePreReadActions(CCommand* command, std::int32_t transaction);
    void ExecutePossiblePostReadActions(CCommand* command, std::int32_t transaction);
    void ExecutePossiblePreWriteActions(CCommand* command, std::int32_t transaction);
    void ExecutePossiblePostWriteActions(CCommand* command, std::int32_t transaction);

    // Tells every control whether communication is going on, when the value changes. Never throws.
    void SetIsCommunicating(bool communicating);
    bool IsCommunicating() const { return isCommunicating_; }
    // Logs the access object's failure, signals it to the frame, forgets what was read, reports
    // not communicating and raises CBaseException 512 "Error during communication with synchronizer!".
    [[noreturn]] void SignalSyncronizerCommunicationError(const CBaseException& error);

protected:
    // Takes ownership.
    void SetCommandAssembler(std::unique_ptr<CCommandAssembler> assembler);
    CParameters* GetParameters() const { return parameters_; }
    IDTMNotification* GetDTMBase() const { return dtmBase_; }
    CUserDialog& GetUserDialog() { return userDialog_; }
    ICommonServices* GetCommonServices() const { return commonServices_; }
    IControlNotices* GetUIManager() const { return uiManager_; }
    bool GetReportCommunicating() const { return reportCommunicating_; }
    // Device-model log entry; nothing without common services.
    void Log(DeviceModelSeverity severity, const std::wstring& description, const std::wstring& text);
    // A write command sends every value of its request, not only the one it is asked to write:
    // each value of the device's image that the command carries besides the given one (-1: none
    // given) must be what the device holds or what the user gave. One that is neither is read
    // from the device first; one still not known then refuses the command (CBaseException, also
    // told to the frame), naming the value. Values of the offline data set are the user's own
    // and a command argument that the device does not report (no read command) is the caller's.
    void ReadCarriedValues(const CCommandIdentifier& identifier, std::int32_t given);
    // The labels of the values the command reads (its response) or writes (its request), as the
    // text that names them for a refusal; empty when it carries none.
    std::wstring CarriedValuesText(const CCommandIdentifier& identifier, bool write);
    // Whether the device's answer the text tells is told for the first time since the read
    // optimizer's last reset (a new run of reads); always without an optimizer.
    bool IsToldFirst(const std::wstring& text);
    // After a write the device carried out with a warning: the values it wrote are read back,
    // each read command once, so that the image holds what the device took.
    void ReadWrittenValues(const CCommandIdentifier& identifier);

private:
    using ActionGetter = std::int32_t (IParameterAction::*)() const;
    bool ExecuteAction(std::int32_t parameterId, ActionGetter action, LocationLine where = {});
    // Runs the action for every parameter item; an indexed item through the parameter it reaches.
    void ExecuteActions(const TransactionItems& items, bool (CCommunicationService::*action)(std::int32_t),
                        const wchar_t* firstDescription);
    void ReadUnitParameters(const TransactionItems& items);
    // A read that goes with another read or write (a unit, a dependant, a value read back): its
    // failure is told by the read itself, under its own command, and fails nothing else.
    void ReadAlongside(std::int32_t parameterId);
    std::wstring LabelOf(std::int32_t parameterId);
    // The primitive parameter an item carries (an indexed item's through its path); -1 for none.
    std::int32_t CarriedParameterId(const CTransactionItem& item);
    void RefreshDependants(std::int32_t parameterId);
    // Reads the ids in ascending order; with an optimizer only those it reports as needed.
    void ReadCollected(const std::set<std::int32_t>& ids, bool askOptimizer);
    bool IsVisible(std::int32_t parameterId);
    std::vector<std::uint8_t> AppliedBytes(std::int32_t parameterId);
    void RestoreAppliedBytes(std::int32_t parameterId, const std::vector<std::uint8_t>& bytes);
    // Read from the device and valid since, set by the user, or waiting for its own write.
    bool IsKnownValue(std::int32_t parameterId);
    [[noreturn]] void RefuseUnknownValue(const CCommandIdentifier& identifier, std::int32_t parameterId);
    bool HasHandling(std::int32_t parameterId, std::int32_t handling);
    // The failure path of a read or a write; rethrows the error with the location.
    [[noreturn]] void ReportFailure(bool write, std::int32_t parameterId, LocationLine where = {});

    CParameters* parameters_;
    IDTMNotification* dtmBase_;
    CUserDialog userDialog_;
    std::unique_ptr<CCommandSelector> selector_;
    std::unique_ptr<CCommandAssembler> assembler_;
    ICommonServices* commonServices_;
    std::unique_ptr<ICommunicationOptimizer> optimizer_;
    IControlNotices* uiManager_;
    bool reportCommunicating_ = true;
    bool isCommunicating_ = false;
    IOperations* operations_ = nullptr;
    std::uint8_t refreshingDependants_ = 0;
};
