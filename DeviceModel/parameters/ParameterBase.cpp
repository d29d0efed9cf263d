#include "DeviceModel/parameters/ParameterBase.h"

#include <chrono>

#include "DeviceModel/parameters/IVirtualMemory.h"

CParameterBase::CParameterBase(std::wstring name, std::int32_t kind, IVirtualMemory* store, std::int32_t id)
    : name_(std::move(name)), kind_(kind), store_(store), id_(id), timeStamp_(CurrentTime())
{
}

std::int64_t CParameterBase::CurrentTime()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void CParameterBase::SetLabel(const std::wstring& key)
{
    label_ = key;
    NotifySettingChanged();
}

void CParameterBase::SetHelp(const std::wstring& key)
{
    help_ = key;
    NotifySettingChanged();
}

void CParameterBase::NotifySettingChanged()
{
    if (changeNotification_ && store_ != nullptr) {
        store_->NotifyParameterChanged(EChangeSetting, id_);
    }
}
