// One parked notification: its id and a deep copy of its data, owned by the update queue.
#pragma once

#include <memory>

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

class UpdateUIInfo {
public:
    // A data copy that fails raises a COM error.
    UpdateUIInfo(int notificationId, const VARIANT& data) : m_notificationId(notificationId)
    {
        VariantInit(&m_data);
        if (const HRESULT hr = VariantCopy(&m_data, &data); FAILED(hr)) _com_issue_error(hr);
    }
    UpdateUIInfo(const UpdateUIInfo&) = delete;
    UpdateUIInfo& operator=(const UpdateUIInfo&) = delete;
    virtual ~UpdateUIInfo() { VariantClear(&m_data); }

    int GetNotificationId() const { return m_notificationId; }
    const VARIANT& GetData() const { return m_data; }

private:
    int m_notificationId;
    VARIANT m_data;
};

using UpdateUIInfoHolder = std::unique_ptr<UpdateUIInfo>;
