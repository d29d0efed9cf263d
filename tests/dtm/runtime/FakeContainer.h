// The DTM object's container services as a user dialog sees them: every request is kept and
// answered by the handler (the empty text when there is none).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dtm/core/IContainerServices.h"

class FakeContainer : public IContainerServices {
public:
    std::function<_bstr_t(const _bstr_t&)> answer;
    std::vector<std::wstring> requests;

    _bstr_t UserDialog(const _bstr_t& userMessage) override
    {
        requests.push_back(userMessage.str());
        return answer ? answer(userMessage) : _bstr_t();
    }

    bool OpenActiveXRequest(const _bstr_t&) override { return false; }
    bool CloseActiveXRequest(const _bstr_t&, bool) override { return false; }
    bool LockDataSet() override { return false; }
    bool UnlockDataSet() override { return false; }
    IDtm* GetDTMForSystemTag(const _bstr_t&) override { return nullptr; }
    bool ReleaseDTMForSystemTag(const _bstr_t&) override { return false; }
    bool IsProtocolRequired(const _bstr_t&, const _bstr_t&) override { return false; }
    void GetLinkedDTMs(const _bstr_t&, const _bstr_t&, std::list<_bstr_t>&) override {}
    IFdtContainer* GetContainer() override { return nullptr; }
    void GetChildren(const _bstr_t&, std::list<_bstr_t>&) override {}
    void DeleteChild(const _bstr_t&, const _bstr_t&) override {}
    _bstr_t CreateChild(const _bstr_t&, const _bstr_t&) override { return _bstr_t(); }
};
