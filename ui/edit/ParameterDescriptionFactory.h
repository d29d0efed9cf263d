// Keeps one descriptor per parameter id: the first request asks the DTM for the description and
// makes the descriptor its kind calls for; later requests refresh the kept one. The map is keyed
// by id only, so a request from another data set refreshes the same descriptor from that set.
#pragma once

#include <map>
#include <memory>

#include "dtm/interfaces/IParameterAccess.h"
#include "platform/com/ComPtr.h"
#include "ui/edit/IDirectParameterAccess.h"
#include "ui/edit/IParameterDescription.h"

// The kinds the DTM reports with a description.
namespace ParameterDescriptionKind {
constexpr std::int32_t Numeric = 0;
constexpr std::int32_t String = 1;
constexpr std::int32_t Enumeration = 2;
constexpr std::int32_t BitEnumeration = 3;
constexpr std::int32_t DateTime = 6;
constexpr std::int32_t ValueArray = 7;
}  // namespace ParameterDescriptionKind

class CParameterDescriptionFactory : public IDirectParameterAccess {
public:
    explicit CParameterDescriptionFactory(IParameterAccess* access) : m_access(access) {}
    // A refused DTM call raises its HRESULT as a COM error; a kind without a descriptor gives
    // null, now and on later requests.
    IParameterDescription* GetParameterDescription(std::int32_t dataSet, std::uint32_t parameterId) override;

    // The descriptor of that kind for the description; null for a kind without one.
    static std::unique_ptr<IParameterDescription> CreateDescriptor(std::int32_t kind, std::int32_t dataSet,
                                                                   std::uint32_t parameterId, IParameterAccess* access,
                                                                   const std::wstring& description);

private:
    ComPtr<IParameterAccess> m_access;
    std::map<std::uint32_t, std::unique_ptr<IParameterDescription>> m_descriptors;
};
