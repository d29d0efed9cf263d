/*
 * Keeps what each parameter has in common; names, labels and help keys go through the SharedText
 * pool, so the object holds plain pointers to them, and a new label or help key is reported to the
 * store.
 */
#include "DeviceModel/parameters/ParameterBase.h"

#include <chrono>

#include "DeviceModel/model/SharedText.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "dtm/interfaces/NotificationIds.h"

CParameterBase::CParameterBase(std::wstring name, std::int32_t kind, IVirtualMemory* store, std::int32_t id)
    : name_(&SharedText::Intern(name)),
      kind_(kind),
      store_(store),
      id_(id),
      label_(&SharedText::Empty()),
      help_(&SharedText::Empty()),
      timeStamp_(CurrentTime())
{
}

std::int64_t CParameterBase::CurrentTime()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void CParameterBase::SetLabel(const std::wstring& key)
{
    label_ = &SharedText::Intern(key);
    NotifySettingChanged();
}

void CParameterBase::SetHelp(const std::wstring& key)
{
    help_ = &SharedText::Intern(key);
    NotifySettingChanged();
}

void CParameterBase::NotifySettingChanged()
{
    // The flag starts out false, so labels set while a parameter is being created stay silent
    // until SetNotifyFlag(true).
    if (changeNotification_ && store_ != nullptr) {
        store_->NotifyParameterChanged(NotificationId::ParameterAttributesChanged, id_);
    }
}
