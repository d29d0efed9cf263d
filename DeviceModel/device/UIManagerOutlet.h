// The device model's outlet to the open controls, carried by the user-interface manager: the
// stores, the method pages and the observe service queue their notifications through it.
#pragma once

#include <atomic>

#include "DeviceModel/parameters/IUIManager.h"

class CUIManager;

class CUIManagerOutlet : public IUIManager {
public:
    // The manager is borrowed and must outlive the outlet; a null manager drops everything.
    explicit CUIManagerOutlet(CUIManager* manager) : m_manager(manager) {}

    void Notify(const std::wstring& controlKey, std::int32_t notificationId, const std::wstring& text) override;
    void NotifyAll(std::int32_t notificationId, const std::wstring& text) override;

    CUIManager* GetUIManager() const { return m_manager.load(); }
    // From now on nothing is sent: the manager is about to go before the outlet's users.
    void Detach() { m_manager = nullptr; }

private:
    std::atomic<CUIManager*> m_manager;
};
