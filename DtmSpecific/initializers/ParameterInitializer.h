// The Quillon's parameters in one store: ids 4 to 149 in ascending order (the order fixes where
// each value lies in the stored data set), then the unit relations, records and index arrays
// that tie them together.
#pragma once

#include "DeviceModel/model/ParameterInitializerBase.h"

class CParameterInitializer : public CParameterInitializerBase {
public:
    using CParameterInitializerBase::CParameterInitializerBase;

    // A failure is logged and thrown on: a store without all of its parameters is unusable.
    void Initialize() override;

    // Switches on the change notification of every parameter; nothing at start calls it, so
    // attribute changes report nothing.
    virtual void InitializeParameterFlag();
    virtual void FinalHook() {}
    virtual void InitializeUnitRelations();
    virtual void PostCollectionsHook();
    virtual void PostUnitRelationsHook() {}
    virtual void InitializeRecords();
    virtual void InitializeCollections();

private:
    void CreateParameters();
};
