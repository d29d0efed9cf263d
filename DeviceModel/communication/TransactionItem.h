// One item of a transaction's request or response data: a parameter, a constant byte, or a
// parameter reached along a path from a collection or index array.
#pragma once

#include <cstdint>

#include "DeviceModel/parameters/CollectionParameters.h"

enum ETransactionItemKind : std::int32_t {
    EItemParameter = 0,
    EItemConstant = 1,
    EItemIndexedParameter = 2,
};

class CTransactionItem {
public:
    static CTransactionItem Parameter(std::int32_t parameterId, std::uint32_t mask, std::int32_t reserved,
                                      std::int32_t width);
    static CTransactionItem Constant(std::uint8_t byte);
    static CTransactionItem IndexedParameter(std::int32_t rootId, MemberPath path, std::uint32_t mask,
                                             std::int32_t reserved, std::int32_t width);
    virtual ~CTransactionItem() = default;

    std::int32_t GetKind() const { return kind_; }
    // The parameter id (kind 0) or the root's id (kind 2).
    std::int32_t GetId() const { return id_; }
    // The byte sent, or in a response the byte last received at this place.
    std::uint8_t GetConstant() const { return constant_; }
    void SetConstant(std::uint8_t byte) { constant_ = byte; }
    // 0 for a whole parameter; otherwise the bits its value occupies in a bit-field group.
    std::uint32_t GetMask() const { return mask_; }
    // The group's byte width; 0 means the byte count of the mask.
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetReserved() const { return reserved_; }
    const MemberPath& GetPath() const { return path_; }

private:
    CTransactionItem(std::int32_t kind, std::int32_t id) : kind_(kind), id_(id) {}

    std::int32_t kind_;
    std::int32_t id_;
    std::uint8_t constant_ = 0;
    std::uint32_t mask_ = 0;
    std::int32_t width_ = 0;
    std::int32_t reserved_ = -1;
    MemberPath path_;
};
