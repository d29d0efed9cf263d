// A command of the device type as data: its transactions by number, with their request and
// response items, filled through the adders while the command table is built.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "DeviceModel/communication/Transaction.h"

class CCommand {
public:
    explicit CCommand(std::wstring name) : name_(std::move(name)) {}
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;
    virtual ~CCommand() = default;

    const std::wstring& GetName() const { return name_; }
    // The transaction, or null.
    CTransaction* GetTransaction(std::int32_t number) const;
    // The adders and these two refuse a transaction the command lacks with CBaseException 551.
    bool HasRequestItems(std::int32_t transaction) const;
    bool HasResponseItems(std::int32_t transaction) const;

    void AddRequestParameter(std::int32_t parameterId, std::int32_t transaction, std::uint32_t mask,
                             std::int32_t reserved, std::int32_t width);
    void AddResponseParameter(std::int32_t parameterId, std::int32_t transaction, std::uint32_t mask,
                              std::int32_t reserved, std::int32_t width);
    void AddRequestConstant(std::uint8_t byte, std::int32_t transaction);
    void AddResponseConstant(std::uint8_t byte, std::int32_t transaction);
    void AddResponseIndexedParameter(std::int32_t rootId, MemberPath path, std::int32_t transaction,
                                     std::uint32_t mask, std::int32_t reserved, std::int32_t width);

protected:
    // Files the transaction under its number, replacing one filed there.
    void PutTransaction(std::unique_ptr<CTransaction> transaction);
    std::int32_t TakeAutomaticNumber() { return nextTransaction_++; }

private:
    CTransaction& Existing(std::int32_t number) const;

    std::map<std::int32_t, std::unique_ptr<CTransaction>> transactions_;
    std::int32_t nextTransaction_ = 0;
    std::wstring name_;
};
