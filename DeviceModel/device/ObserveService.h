// The observe service: the observed parameters in the order added, announced to every open
// control when the list changes (notification 1700), and written with their name, label and
// unit from the online store.
#pragma once

#include <mutex>
#include <vector>

#include "DeviceModel/model/IObserveService.h"

class CObserveEnvironment;
class IParameters;
class IUIManager;

class CObserveService : public IObserveService {
public:
    // Keeps the environment's registry and user-interface manager; neither is owned.
    explicit CObserveService(const CObserveEnvironment& environment);

    // An id already listed changes nothing and sends nothing.
    void AddObservedParameter(std::int32_t parameterId) override;
    void RemoveObservedParameter(std::int32_t parameterId) override;
    // Reads the parameters under the device-model lock; an id the online store lacks is skipped.
    std::wstring GetObserveUIParams() override;

private:
    std::vector<std::int32_t> ObservedIds();

    std::mutex m_listLock;  // the list is changed and read from different threads
    std::vector<std::int32_t> m_observed;
    IParameters* m_parameters;
    IUIManager* m_uiManager;
};
