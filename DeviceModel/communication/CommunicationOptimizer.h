// The read optimizer: the parameters read since the last reset, so that a read is sent only when
// the parameter's read command carries a parameter not read yet. Used from the DTM worker and
// from the DTM object's thread; every look at the read set holds the optimizer's own lock.
//
// The lock is taken last and held around nothing else: the read command is asked of the service
// (which takes the service lock and writes request presets under the device-model lock) before
// it, so that the worker decoding an answer under the service lock, which marks parameters read
// here, and a thread asking IsReadNeeded cannot wait for each other.
#pragma once

#include <set>
#include <string>

#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "dtm/runtime/threading/CriticalSection.h"

class CCommandAssembler;
class CCommandSelector;
class CParameterBase;
class CParameters;
class CTransaction;
class CTransactionItem;
class ICommandBasedCommunication;

class CCommunicationOptimizer : public ICommunicationOptimizer {
public:
    // None owned; the service may be null (the selector's identifier is used as it is).
    CCommunicationOptimizer(CCommandSelector* selector, CCommandAssembler* assembler, CParameters* parameters,
                            ICommandBasedCommunication* service);

    void SetParameterRead(std::int32_t parameterId) override;
    void SetPrimitiveParameterRead(std::int32_t parameterId) override;
    bool IsReadNeeded(std::int32_t parameterId) override;
    void Reset() override;
    void SetCommandRead(std::int32_t parameterId) override;
    void ForgetParameter(std::int32_t parameterId) override;
    std::vector<std::int32_t> GetReadCommandParameters(std::int32_t parameterId) override;
    bool SetRefusalSaid(const std::wstring& words) override;
    bool IsParameterRead(std::int32_t parameterId);

private:
    // The response transaction of the parameter's read command; raises when there is none.
    CTransaction& ReadTransaction(std::int32_t parameterId);
    // Records every parameter the transaction carries; true when one was not read yet (or an
    // indexed item does not resolve).
    bool MarkCarried(CTransaction& transaction);
    // The primitive parameters the transaction carries; false when an item does not resolve.
    bool CollectCarried(CTransaction& transaction, std::vector<std::int32_t>& ids);
    // Where an indexed item's path leads; null when it leads nowhere.
    CParameterBase* ResolvePath(const CTransactionItem& item);

    CCommandSelector* selector_;
    CCommandAssembler* assembler_;
    CParameters* parameters_;
    ICommandBasedCommunication* service_;
    std::set<std::int32_t> read_;
    std::set<std::wstring> refusalsSaid_;
    Threading::CCriticalSection lock_;
};
