// The whole life of the real DTM, created through the class registry from the DTM library, with a
// scripted frame: a new DTM and a stored one, each state on the way, the events the frame
// receives, and the calls each state refuses.
#include "tests/dtm/services/RealDTMSupport.h"

namespace servicetest {
namespace {

TEST_F(RealDTMTest, ANewDTMGoesThroughItsWholeLife)
{
    ComPtr<IDtm> dtm = CreateDTM();
    ASSERT_TRUE(dtm);
    EXPECT_EQ(State(dtm), L"Up");
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->Config(nullptr, r); }, L"IDtm::Config");

    EXPECT_EQ(PersistOf(dtm)->InitNew(), S_OK);
    EXPECT_EQ(State(dtm), L"NewCreated");
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->InitNew(nullptr, r); }, L"IDtm::InitNew");

    EXPECT_TRUE(Environment(dtm));
    EXPECT_EQ(State(dtm), L"NewEnabled");
    EXPECT_EQ(frame->CallsOf(L"GetXMLSchemaPath").size(), 1u);

    EXPECT_TRUE(InitNew(dtm, QuillonDeviceType()));
    EXPECT_EQ(State(dtm), L"Running");
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->InitNew(nullptr, r); }, L"IDtm::InitNew");

    EXPECT_TRUE(Config(dtm));
    EXPECT_EQ(State(dtm), L"Configured");

    EXPECT_TRUE(SetCommunication(dtm));
    EXPECT_EQ(State(dtm), L"CommunicationSet");
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); }, L"IDtm::PrepareToRelease");

    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); }));
    EXPECT_TRUE(WaitForFrameCall(L"OnPreparedToReleaseCommunication"));
    EXPECT_EQ(State(dtm), L"CommunicationSet") << "the communication is taken back by ReleaseCommunication";
    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); }));
    EXPECT_EQ(State(dtm), L"Configured");

    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToDelete(r); }));
    EXPECT_EQ(State(dtm), L"Destroyed");
    Release(std::move(dtm));
    // The device DTM's own messages and progress aside, what the frame heard, in order.
    EXPECT_EQ(LifecycleCalls(), (std::vector<std::wstring>{
                                    L"GetXMLSchemaPath()",
                                    L"OnFunctionChanged(PLANT/QUILLON-1)",  // communication set
                                    L"OnPreparedToReleaseCommunication(PLANT/QUILLON-1)",
                                    L"OnFunctionChanged(PLANT/QUILLON-1)",  // communication released
                                    L"OnPreparedToRelease(PLANT/QUILLON-1)",
                                }));
    const auto progress = frame->CallsOf(L"OnProgress");
    ASSERT_GE(progress.size(), 2u) << "the shutdown shows its progress";
    EXPECT_NE(progress.front().find(L",0,-1)"), std::wstring::npos) << progress.front();
    EXPECT_NE(progress.back().find(L",100,0)"), std::wstring::npos) << progress.back();
}

TEST_F(RealDTMTest, AStoredDTMComesBackFromItsStream)
{
    ComPtr<IStream> stored = StoredDTM();
    ASSERT_TRUE(stored);
    frame->calls.clear();

    ComPtr<IDtm> dtm = CreateDTM();
    ASSERT_TRUE(dtm);
    LARGE_INTEGER start{};
    ASSERT_EQ(stored->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(PersistOf(dtm)->Load(stored), S_OK);
    EXPECT_EQ(State(dtm), L"ExistingCreated");
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->InitNew(nullptr, r); }, L"IDtm::InitNew");

    EXPECT_TRUE(Environment(dtm));
    EXPECT_EQ(State(dtm), L"Running") << "a stored DTM has its device type already";
    ExpectRefused(dtm, [&](VARIANT_BOOL* r) { return dtm->InitNew(nullptr, r); }, L"IDtm::InitNew");
    EXPECT_TRUE(Config(dtm));
    EXPECT_EQ(State(dtm), L"Configured");
    EXPECT_EQ(DTMInfo(dtm, L"name"), L"Quillon") << "the stored device type is the DTM's";

    Release(std::move(dtm));
    EXPECT_EQ(LifecycleCalls(), (std::vector<std::wstring>{
                                    L"GetXMLSchemaPath()",
                                    // a configured DTM publishes its data set before it goes
                                    L"LockDataSet(PLANT/QUILLON-1)",
                                    L"UnlockDataSet(PLANT/QUILLON-1)",
                                    L"OnPreparedToRelease(PLANT/QUILLON-1)",
                                }));
}

TEST_F(RealDTMTest, ADeviceTypeOfAnotherDeviceIsRefusedWithAnErrorMessage)
{
    ComPtr<IDtm> dtm = CreateDTM();
    ASSERT_EQ(PersistOf(dtm)->InitNew(), S_OK);
    ASSERT_TRUE(Environment(dtm));
    frame->calls.clear();
    EXPECT_FALSE(InitNew(dtm, L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                              L"<fdt:VersionInformation name='Other' vendor='Else' version='1' date='2025-01-01'/>"
                              L"</fdt:DtmDeviceType>"));
    EXPECT_EQ(State(dtm), L"NewEnabled");
    EXPECT_EQ(frame->CallsOf(L"OnErrorMessage").size(), 1u);
    Release(std::move(dtm));
}

}  // namespace
}  // namespace servicetest
