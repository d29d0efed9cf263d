// The base of the initializers that build menu trees on a menu builder.
#pragma once

#include "DeviceModel/model/IInitializer.h"

class IMenuBuilder;

class CMenuInitializerBase : public IInitializer {
public:
    // Not owned.
    explicit CMenuInitializerBase(IMenuBuilder* builder) : m_builder(builder) {}

protected:
    IMenuBuilder* GetBuilder() const { return m_builder; }

private:
    IMenuBuilder* m_builder;
};
