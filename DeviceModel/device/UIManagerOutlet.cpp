/*
 * Forwards notifications to the manager, loading the pointer once per call so that a concurrent
 * Detach cannot make it null between test and use.
 */
#include "DeviceModel/device/UIManagerOutlet.h"

#include "dtm/functions/UIManager.h"

void CUIManagerOutlet::Notify(const std::wstring& controlKey, std::int32_t notificationId, const std::wstring& text)
{
    if (CUIManager* manager = m_manager.load()) manager->NotifyText(controlKey, notificationId, text);
}

void CUIManagerOutlet::NotifyAll(std::int32_t notificationId, const std::wstring& text)
{
    if (CUIManager* manager = m_manager.load()) manager->NotifyAll(notificationId, text);
}
