// The Quillon's 23 methods: created on the method environment with their text keys and handed
// to its method store, which keys them by id and enters their names in the name lookup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DeviceModel/model/MethodInitializerBase.h"
#include "DtmSpecific/methods/MethodIds.h"

class CMethodEnvironment;
class IMethod;

namespace QuillonContent {

// Makes the method object of one row (environment, id, name); the object's class holds the
// method's steps.
using MethodMaker = IMethod* (*)(CMethodEnvironment*, std::int32_t, const std::wstring&);

struct MethodRow {
    std::int32_t id;
    const wchar_t* name;
    const wchar_t* label;
    const wchar_t* help;  // null: none
    MethodMaker make;
};

const std::vector<MethodRow>& MethodRows();

}  // namespace QuillonContent

class CMethodInitializer : public CMethodInitializerBase {
public:
    using CMethodInitializerBase::CMethodInitializerBase;

    // Each of its two blocks logs its failure and throws it on.
    void Initialize() override;
};

// The edit-action methods of this device type: there are none.
class CActionMethodInitializer : public CMethodInitializerBase {
public:
    using CMethodInitializerBase::CMethodInitializerBase;

    void Initialize() override {}
};
