// The DTM object's container services as a user dialog sees them: every request is kept and
// answered by the handler (the empty text when there is none).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/NullContainerServices.h"

class FakeContainer : public quillon::test::NullContainerServices {
public:
    std::function<_bstr_t(const _bstr_t&)> answer;
    std::vector<std::wstring> requests;

    _bstr_t UserDialog(const _bstr_t& userMessage) override
    {
        requests.push_back(userMessage.str());
        return answer ? answer(userMessage) : _bstr_t();
    }
};
