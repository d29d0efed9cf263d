/*
 * Turns a parameter id into a descriptor the caller may use but does not own. The first request
 * fetches the description and its kind from the DTM, picks the class by kind and stores the result
 * in the map. Later requests find the entry and let the descriptor reload itself from the
 * requested data set.
 */
#include "ui/edit/ParameterDescriptionFactory.h"

#include "ui/edit/BitEnumParameterDescriptor.h"
#include "ui/edit/DateOrTimeParameterDescriptor.h"
#include "ui/edit/EnumParameterDescriptor.h"
#include "ui/edit/FFValueArrayParameterDescriptor.h"
#include "ui/edit/NumericParameterDescriptor.h"
#include "ui/edit/StringParameterDescriptor.h"

IParameterDescription* CParameterDescriptionFactory::GetParameterDescription(std::int32_t dataSet,
                                                                             std::uint32_t parameterId)
{
    // The kind is not asked again here, so a descriptor keeps the class its first request chose. A
    // stored null answers at once, without a call to the DTM.
    if (const auto kept = m_descriptors.find(parameterId); kept != m_descriptors.end()) {
        if (kept->second) kept->second->Refresh(dataSet);
        return kept->second.get();
    }
    std::int32_t kind = 0;
    const std::wstring description = FetchParameterDescription(m_access.get(), dataSet, parameterId, &kind);
    // Made before it is kept: a description that fails to load keeps nothing for the id.
    auto made = CreateDescriptor(kind, dataSet, parameterId, m_access.get(), description);
    // The map owns the descriptor and a refresh works in place, so the returned pointer stays
    // valid across later requests, while the texts behind it change.
    return (m_descriptors[parameterId] = std::move(made)).get();
}

std::unique_ptr<IParameterDescription> CParameterDescriptionFactory::CreateDescriptor(std::int32_t kind,
                                                                                      std::int32_t dataSet,
                                                                                      std::uint32_t parameterId,
                                                                                      IParameterAccess* access,
                                                                                      const std::wstring& description)
{
    using namespace ParameterDescriptionKind;
    // Kinds 4 and 5, for example, have no case and end in null.
    switch (kind) {
    case Numeric: return std::make_unique<CNumericParameterDescriptor>(dataSet, parameterId, access, description);
    case String: return std::make_unique<CStringParameterDescriptor>(dataSet, parameterId, access, description);
    case Enumeration: return std::make_unique<CEnumParameterDescriptor>(dataSet, parameterId, access, description);
    case BitEnumeration:
        return std::make_unique<CBitEnumParameterDescriptor>(dataSet, parameterId, access, description);
    case DateTime: return CreateDateOrTimeParameterDescriptor(dataSet, parameterId, access, description);
    case ValueArray:
        return std::make_unique<CFFValueArrayParameterDescriptor>(dataSet, parameterId, access, description);
    default: return nullptr;
    }
}
