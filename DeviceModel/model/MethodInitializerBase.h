// The base of the initializers that create methods on the method environment.
#pragma once

#include "DeviceModel/model/IInitializer.h"

class CMethodEnvironment;

class CMethodInitializerBase : public IInitializer {
public:
    explicit CMethodInitializerBase(CMethodEnvironment* environment) : m_environment(environment) {}

protected:
    CMethodEnvironment* GetEnvironment() const { return m_environment; }

private:
    CMethodEnvironment* m_environment;
};
