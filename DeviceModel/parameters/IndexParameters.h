// Index parameters: unsigned integers whose value selects an element of a HART index array.
#pragma once

#include "DeviceModel/parameters/NumericParameters.h"

// Gives access to the array id whatever the width: the index classes build on different unsigned
// parameter classes, and this interface is what they share for the id.
class IIndexParameter {
public:
    virtual ~IIndexParameter() = default;

    virtual void SetIndexArrayId(std::int32_t id) = 0;
    virtual std::int32_t GetIndexArrayId() const = 0;
};

// The id of the array whose element the index value selects.
class CIndexParameter : public IIndexParameter {
public:
    explicit CIndexParameter(std::int32_t indexArrayId) : indexArrayId_(indexArrayId) {}

    void SetIndexArrayId(std::int32_t id) override { indexArrayId_ = id; }
    std::int32_t GetIndexArrayId() const override { return indexArrayId_; }

private:
    std::int32_t indexArrayId_;
};

// Joins an unsigned parameter, which holds the index value, with the id of the array it points
// into. Code goes to the Unsigned constructor in place of a plain unsigned type code, for example
// EIndex8 over CUInt8Parameter. The array id is an ordinary member beside the value, so changing
// it does not touch the stored index.
template <class Unsigned, std::int32_t Code>
class TIndexParameter : public Unsigned, public CIndexParameter {
public:
    TIndexParameter(std::wstring name, IVirtualMemory* store, std::int32_t id, std::int32_t indexArrayId)
        : Unsigned(std::move(name), store, id, Code), CIndexParameter(indexArrayId)
    {
    }
};

// The inherited constructor takes the array id as its last argument, with no default.
class CIndex8Parameter : public TIndexParameter<CUInt8Parameter, EIndex8> {
public:
    using TIndexParameter::TIndexParameter;
};

class CIndex16Parameter : public TIndexParameter<CUInt16Parameter, EIndex16> {
public:
    using TIndexParameter::TIndexParameter;
};

class CIndex24Parameter : public TIndexParameter<CUInt24Parameter, EIndex24> {
public:
    using TIndexParameter::TIndexParameter;
};

class CIndex32Parameter : public TIndexParameter<CUInt32Parameter, EIndex32> {
public:
    using TIndexParameter::TIndexParameter;
};
