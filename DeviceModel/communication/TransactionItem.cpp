/*
 * Builds the three kinds of transaction items through named functions, since the constructor is
 * private and sets only kind and id. Fields a kind does not use keep their defaults, such as mask
 * 0 and reserved -1 for a constant.
 */
#include "DeviceModel/communication/TransactionItem.h"

#include <utility>

CTransactionItem CTransactionItem::Parameter(std::int32_t parameterId, std::uint32_t mask, std::int32_t reserved,
                                             std::int32_t width)
{
    CTransactionItem item(EItemParameter, parameterId);
    item.mask_ = mask;
    item.reserved_ = reserved;
    item.width_ = width;
    return item;
}

CTransactionItem CTransactionItem::Constant(std::uint8_t byte)
{
    CTransactionItem item(EItemConstant, 0);
    item.constant_ = byte;
    return item;
}

CTransactionItem CTransactionItem::IndexedParameter(std::int32_t rootId, MemberPath path, std::uint32_t mask,
                                                    std::int32_t reserved, std::int32_t width)
{
    CTransactionItem item = Parameter(rootId, mask, reserved, width);
    // The root's id stays in the id field; only the kind and the path differ from a plain
    // parameter.
    item.kind_ = EItemIndexedParameter;
    item.path_ = std::move(path);
    return item;
}
