// The base of the initializers that fill a parameter store.
#pragma once

#include "DeviceModel/model/IInitializer.h"

class ICommonServices;
class IOperations;
class IVirtualMemory;

class CParameterInitializerBase : public IInitializer {
public:
    // Nothing is owned; with common services the names of the parameters enter the name lookup.
    CParameterInitializerBase(IVirtualMemory* store, ICommonServices* commonServices, IOperations* operations)
        : m_store(store), m_commonServices(commonServices), m_operations(operations)
    {
    }

protected:
    IVirtualMemory* GetStore() const { return m_store; }
    ICommonServices* GetCommonServices() const { return m_commonServices; }
    IOperations* GetOperations() const { return m_operations; }

private:
    IVirtualMemory* m_store;
    ICommonServices* m_commonServices;
    IOperations* m_operations;
};
