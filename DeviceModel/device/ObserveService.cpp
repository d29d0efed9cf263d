/*
 * Keeps an ordered list of parameter ids without duplicates and writes it as XML on request.
 * Adding and removing change the list under its own mutex and announce the change after releasing
 * it. The XML is built under the device-model lock, with the list mutex taken briefly inside it
 * for a copy, so the two locks nest in that one order here.
 */
#include "DeviceModel/device/ObserveService.h"

#include <algorithm>
#include <string>

#include "DeviceModel/model/ObserveEnvironment.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IUIManager.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"

CObserveService::CObserveService(const CObserveEnvironment& environment)
    : m_parameters(environment.GetParameters()), m_uiManager(environment.GetUIManager())
{
}

void CObserveService::AddObservedParameter(std::int32_t parameterId)
{
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        if (std::find(m_observed.begin(), m_observed.end(), parameterId) != m_observed.end()) return;
        m_observed.push_back(parameterId);
    }
    // Sent outside the block above, so the manager is not called while the list mutex is held.
    if (m_uiManager) m_uiManager->NotifyAll(NotificationId::ObserveListChanged, L"");
}

void CObserveService::RemoveObservedParameter(std::int32_t parameterId)
{
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        const auto found = std::find(m_observed.begin(), m_observed.end(), parameterId);
        if (found == m_observed.end()) return;
        // Erasing keeps the order of the rest: removing 9 from 5, 9, 7 leaves 5, 7.
        m_observed.erase(found);
    }
    if (m_uiManager) m_uiManager->NotifyAll(NotificationId::ObserveListChanged, L"");
}

std::vector<std::int32_t> CObserveService::ObservedIds()
{
    std::lock_guard<std::mutex> lock(m_listLock);
    // The copy is made before the guard releases the mutex, so the caller can walk it while other
    // threads change the list.
    return m_observed;
}

std::wstring CObserveService::GetObserveUIParams()
{
    try {
        XmlDocument document = GetXMLLoader()->LoadFromString(L"<ObserveUIParams/>", false, GetNullNamespaceManager());
        XmlNode root = document ? document.selectSingleNode(L"//ObserveUIParams") : XmlNode();
        if (!root) return L"";
        // Held until the text is built, because the loop reads names, labels and units through
        // pointers into the online store.
        CAutoLock lock(m_parameters->GetLock());
        IVirtualMemory* online = m_parameters->GetVirtualMemory(kOnlineStore);
        for (const std::int32_t id : ObservedIds()) {
            // Without an online store every id is skipped and the result is the bare root element.
            CParameterBase* parameter = online ? online->GetParameter(id) : nullptr;
            if (!parameter) continue;
            XmlNode element = document.createElement(L"Parameter");
            element.setAttribute(L"parameterID", std::to_wstring(id));
            element.setAttribute(L"name", parameter->GetName());
            element.setAttribute(L"label", GetLanguageText(parameter->GetLabel().c_str()));
            element.setAttribute(L"unit", parameter->GetUnit());
            root.appendChild(element);
        }
        return document.xml();
    } catch (...) {
        // An exception midway through the loop discards the partly built document, so a shortened
        // list is not returned.
        return L"";
    }
}
