// The base of the selectors with which queued items are removed.
#pragma once

namespace Threading {

template <class Item>
class CPredicateBase {
public:
    virtual ~CPredicateBase() = default;
    // True for an item to remove; the base matches nothing.
    virtual bool operator()(Item* item) const
    {
        (void)item;
        return false;
    }
};

}  // namespace Threading
