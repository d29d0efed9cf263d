// The current state of every control of one view, in one document, so a control can refresh a
// whole view in one call.
#pragma once

#include <cstdint>
#include <string>

class IOperations;
class IParameterDescriptionBuilder;
class IVirtualMemory;
class XmlNode;

class IViewBuilder {
public:
    virtual ~IViewBuilder() = default;
    // The controls the control lists, with whether any of their parameters has a pre-edit action.
    virtual std::wstring GetViewData(const std::wstring& listOfControls) = 0;
    // The controls of the view with the id in a layout description.
    virtual std::wstring GetViewData(const std::wstring& layoutDescription, std::int32_t viewId) = 0;
    virtual void SetVirtualMemory(IVirtualMemory* store) = 0;
    virtual void SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) = 0;
};

class CViewBuilder : public IViewBuilder {
public:
    // The instance-dataset builder describes the controls marked to show the offline data set.
    CViewBuilder(IVirtualMemory* store, IParameterDescriptionBuilder* standard,
                 IParameterDescriptionBuilder* instanceDataset, IOperations* operations);

    std::wstring GetViewData(const std::wstring& listOfControls) override;
    std::wstring GetViewData(const std::wstring& layoutDescription, std::int32_t viewId) override;
    void SetVirtualMemory(IVirtualMemory* store) override;
    void SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) override { m_standard = builder; }

private:
    std::wstring DescribeControl(const std::wstring& tag, bool enabled, IParameterDescriptionBuilder* builder) const;
    std::wstring DescribeMethod(const std::wstring& tag) const;
    bool HasPreEditAction(const std::wstring& tag) const;

    IVirtualMemory* m_store;
    IParameterDescriptionBuilder* m_standard;
    IParameterDescriptionBuilder* m_instanceDataset;
    IOperations* m_operations;
};
