// Stand-ins for what the communication services reach of the DTM framework: the DTM's event
// outlet and status, the notices to the controls, the container's user dialog and the method
// layer. Each records what it was asked.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "DeviceModel/model/IOperations.h"
#include "dtm/interfaces/IControlNotices.h"
#include "tests/support/NullDTMStatus.h"
#include "tests/support/NullNotification.h"
#include "tests/dtm/runtime/FakeContainer.h"

namespace hartservicetest {

class FakeDTM : public quillon::test::NullNotification, public quillon::test::NullDTMStatus {
public:
    std::vector<std::wstring> errors;
    bool modifiedInDevice = false;

    void SignalError(const _bstr_t& message) override { errors.push_back(message.str()); }
    void SetIsModifiedInDevice(bool modified) override { modifiedInDevice = modified; }
    bool GetIsModifiedInDevice() override { return modifiedInDevice; }
    LONG GetState() override { return 7; }
};

struct Notice {
    LONG id;
    std::wstring text;
};

class RecordingNotices : public IControlNotices {
public:
    void NotifyAll(LONG notificationId, const _bstr_t& text) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        notices.push_back({notificationId, text.str()});
    }
    void Notify(const _bstr_t&, LONG, const _bstr_t&) override {}

    // The notices with the id, in order.
    std::vector<std::wstring> Texts(LONG id)
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::wstring> texts;
        for (const Notice& notice : notices)
            if (notice.id == id) texts.push_back(notice.text);
        return texts;
    }

    std::mutex mutex;
    std::vector<Notice> notices;
};

// The frame's user dialog: every message document is kept and answered with OK.
class DialogContainer : public FakeContainer {
public:
    DialogContainer()
    {
        answer = [](const _bstr_t&) { return _bstr_t(L"<FDT><UserMessageAnswer resultMessage='buttonOk'/></FDT>"); };
    }
};

// The method layer: records the methods run and answers with `result`.
class RecordingOperations : public IOperations {
public:
    std::vector<std::int32_t> run;
    bool result = true;

    bool RunMethod(std::int32_t methodId, const std::wstring&) override
    {
        run.push_back(methodId);
        return result;
    }
    bool RunMethodByName(const std::wstring&, const std::wstring&) override { return true; }
    bool Cancel() override { return false; }
    bool HasNoAbortMethods() override { return true; }
    bool Response(const std::wstring&) override { return false; }
    IMethod* GetMethod(std::int32_t) override { return nullptr; }
    IMethod* GetMethodByName(const std::wstring&) override { return nullptr; }
    bool IsMethodRunning() override { return false; }
};

}  // namespace hartservicetest
