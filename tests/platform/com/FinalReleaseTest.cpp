// The end of a COM object: FinalRelease and the destructor run once, also when the object takes
// and drops a reference to itself on its way out.
#include <gtest/gtest.h>

#include "platform/atl/ComMap.h"
#include "platform/com/ComObject.h"

namespace finalreleasetest {

using quillon::com::ComObject;

struct IEnding : IUnknown {
    QUILLON_INTERFACE(IEnding, IUnknown, "5a0e1f37-7c41-4d2b-9a61-3f2c8e4b7d10");
};

struct Counts {
    int finalReleases = 0;
    int destructions = 0;
};

// Asks itself for its interface in FinalRelease, as an object that hands itself to a helper for
// its last work does, and drops the reference again.
template <class Self>
void QueryOwnInterface(Self& self, Counts& counts)
{
    ++counts.finalReleases;
    IEnding* own = nullptr;
    if (self.QueryInterface(IEnding::iid, reinterpret_cast<void**>(&own)) == S_OK) own->Release();
}

class PlainObject : public ComObject<PlainObject, IEnding> {
public:
    explicit PlainObject(Counts& counts) : counts_(counts) {}
    ~PlainObject() override { ++counts_.destructions; }
    void FinalRelease() { QueryOwnInterface(*this, counts_); }

private:
    Counts& counts_;
};

class MappedClass : public CComObjectRoot, public IEnding {
public:
    BEGIN_COM_MAP(MappedClass)
    COM_INTERFACE_ENTRY(IEnding)
    END_COM_MAP()

    explicit MappedClass(Counts& counts) : counts_(counts) {}
    virtual ~MappedClass() { ++counts_.destructions; }
    void FinalRelease() { QueryOwnInterface(*this, counts_); }

private:
    Counts& counts_;
};

struct EndCase {
    const char* name;
    IEnding* (*make)(Counts&);
};

const EndCase kEndCases[] = {
    {"ComObject", [](Counts& counts) -> IEnding* { return new PlainObject(counts); }},
    {"CComObject", [](Counts& counts) -> IEnding* { return new CComObject<MappedClass>(counts); }},
};

class ObjectEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ObjectEnd, AReferenceTakenAndDroppedInFinalReleaseDoesNotEndTheObjectTwice)
{
    Counts counts;
    IEnding* object = GetParam().make(counts);
    object->AddRef();
    object->AddRef();
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(counts.finalReleases, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(counts.finalReleases, 1);
    EXPECT_EQ(counts.destructions, 1);
}

INSTANTIATE_TEST_SUITE_P(FinalRelease, ObjectEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace finalreleasetest
