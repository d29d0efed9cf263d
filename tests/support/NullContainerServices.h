// The DTM's container services that do nothing: every request is refused or answered empty.
// A test's double derives from it and overrides what the test looks at.
#pragma once

#include <list>

#include "dtm/interfaces/IContainerServices.h"

namespace quillon::test {

class NullContainerServices : public IContainerServices {
public:
    bool OpenActiveXRequest(const _bstr_t&) override { return false; }
    bool CloseActiveXRequest(const _bstr_t&, bool) override { return false; }
    bool LockDataSet() override { return false; }
    bool UnlockDataSet() override { return false; }
    IDtm* GetDTMForSystemTag(const _bstr_t&) override { return nullptr; }
    bool ReleaseDTMForSystemTag(const _bstr_t&) override { return false; }
    bool IsProtocolRequired(const _bstr_t&, const _bstr_t&) override { return false; }
    void GetLinkedDTMs(const _bstr_t&, const _bstr_t&, std::list<_bstr_t>&) override {}
    _bstr_t UserDialog(const _bstr_t&) override { return _bstr_t(); }
    IFdtContainer* GetContainer() override { return nullptr; }
    void GetChildren(const _bstr_t&, std::list<_bstr_t>&) override {}
    void DeleteChild(const _bstr_t&, const _bstr_t&) override {}
    _bstr_t CreateChild(const _bstr_t&, const _bstr_t&) override { return _bstr_t(); }
};

}  // namespace quillon::test
