// The device model's outlet to the open controls, carried by the user-interface manager: the
// stores, the method pages and the observe service queue their notifications through it.
#pragma once

#include "DeviceModel/parameters/IUIManager.h"

class CUIManager;

class CUIManagerOutlet : public IUIManager {
public:
    // The manager is borrowed and must outlive the outlet; a null manager drops everything.
    explicit CUIManagerOutlet(CUIManager* manager) : m_manager(manager) {}

    void Notify(const std::wstring& controlKey, std::int32_t notificationId, const std::wstring& text) override;
    void NotifyAll(std::int32_t notificationId, const std::wstring& text) override;

    CUIManager* GetUIManager() const { return m_manager; }

private:
    CUIManager* m_manager;
};
