/*
 * Checks the process-wide wrapper of the COM global interface table: an interface is registered
 * for a cookie, fetched by that cookie on the same or another thread, and revoked. Threads that
 * register or fetch are in an apartment first, except in the one case that expects a refusal. A
 * fetch that cannot be met gives null, while a registration that cannot be made raises an
 * exception. The table belongs to the whole process, so the successful registrations are revoked
 * before their test ends.
 */
#include "dtm/runtime/apartments/GIT.h"

#include <gtest/gtest.h>

#include "dtm/runtime/errors/BaseException.h"
#include "tests/platform/win32/ThreadTestSupport.h"

namespace {

using quillon::test::ApartmentScope;
using quillon::test::Counter;
using quillon::test::ICounter;
using quillon::test::LoopThread;

ComPtr<ICounter> NewCounter()
{
    ComPtr<ICounter> counter;
    EXPECT_EQ(Counter::CreateInstance(&counter), S_OK);
    return counter;
}

TEST(GlobalInterfaceTableWrapper, IsOneObjectPerProcess) { EXPECT_EQ(&GetGIT(), &CGIT::GetInstance()); }

TEST(GlobalInterfaceTableWrapper, GivesBackTheRegisteredInterfaceOnItsOwnThread)
{
    ApartmentScope apartment;
    ComPtr<ICounter> counter = NewCounter();
    DWORD cookie = GetGIT().RegisterInterface(counter, ICounter::iid);
    EXPECT_NE(cookie, 0u);
    ComPtr<ICounter> fetched = GetGIT().GetInterface<ICounter>(cookie);
    EXPECT_EQ(fetched.get(), counter.get());
    GetGIT().RevokeInterface(cookie);
    EXPECT_FALSE(GetGIT().GetInterface<ICounter>(cookie));
}

TEST(GlobalInterfaceTableWrapper, FetchedOnAnotherThreadItsCallsRunOnTheOwningThread)
{
    LoopThread home;
    DWORD cookie = 0;
    // The counter is created and registered on the loop thread, which makes that its home. The
    // temporary pointer is gone when the lambda ends, so the registration is what keeps the object
    // alive for the fetch below.
    home.Run([&] { cookie = GetGIT().RegisterInterface(NewCounter(), ICounter::iid); });

    ApartmentScope apartment;
    ComPtr<ICounter> fetched = GetGIT().GetInterface<ICounter>(cookie);
    ASSERT_TRUE(fetched);
    DWORD threadId = 0;
    GUID logical;
    EXPECT_EQ(fetched->WhereAmI(&threadId, &logical), S_OK);
    EXPECT_EQ(threadId, home.Id());
    // Let go before the revocation, while the home thread still runs and can take the release.
    fetched = nullptr;
    GetGIT().RevokeInterface(cookie);
}

TEST(GlobalInterfaceTableWrapper, CookieZeroFetchesNothingAndRevokesNothing)
{
    ApartmentScope apartment;
    ComPtr<ICounter> counter = NewCounter();
    DWORD cookie = GetGIT().RegisterInterface(counter, ICounter::iid);
    EXPECT_EQ(GetGIT().GetInterface(0, ICounter::iid), nullptr);
    GetGIT().RevokeInterface(0);
    EXPECT_TRUE(GetGIT().GetInterface<ICounter>(cookie));
    GetGIT().RevokeInterface(cookie);
}

TEST(GlobalInterfaceTableWrapper, AFailedFetchGivesNull)
{
    ApartmentScope apartment;
    ComPtr<ICounter> counter = NewCounter();
    DWORD cookie = GetGIT().RegisterInterface(counter, ICounter::iid);
    // The cookie is valid but the counter does not offer this interface, so the failed query reads
    // as null, just as an unknown cookie does.
    EXPECT_EQ(GetGIT().GetInterface(cookie, IGlobalInterfaceTable::iid), nullptr);
    GetGIT().RevokeInterface(cookie);
    GetGIT().RevokeInterface(cookie);  // a second revocation is ignored
    EXPECT_EQ(GetGIT().GetInterface(cookie, ICounter::iid), nullptr);
}

// What a registration is asked to do, and why the table refuses it.
struct RefusedRegistration {
    const char* name;
    bool apartment;
    // False passes a null pointer in place of the counter.
    bool object;
    IID iid;
};

void PrintTo(const RefusedRegistration& c, std::ostream* os) { *os << c.name; }

class RefusedRegistrations : public testing::TestWithParam<RefusedRegistration> {};

TEST_P(RefusedRegistrations, Raise548WithTheRegistrationsLocation)
{
    const RefusedRegistration& c = GetParam();
    std::unique_ptr<ApartmentScope> apartment;
    // Without this the test thread stays outside any apartment, and the registration is refused
    // for that reason alone.
    if (c.apartment) apartment = std::make_unique<ApartmentScope>();
    ComPtr<ICounter> counter = NewCounter();
    try {
        // Each row breaks one condition and keeps the other two, so a refusal can be traced to its
        // cause.
        GetGIT().RegisterInterface(c.object ? counter.get() : nullptr, c.iid);
        FAIL() << "registered";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), 548);
        EXPECT_EQ(e.GetDescription().str(), L"Interface cannot be registered to the global interface table");
        // Only the start is compared, up to the colon, because the line number after it moves with
        // each edit of GIT.cpp.
        EXPECT_TRUE(e.GetLocation().str().starts_with(L"CGIT::RegisterInterface (./GIT.cpp:"))
            << e.GetLocation().utf8();
        EXPECT_EQ(e.GetText().str(), L"");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Git, RefusedRegistrations,
    testing::Values(RefusedRegistration{"InterfaceTheObjectDoesNotOffer", true, true, IGlobalInterfaceTable::iid},
                    RefusedRegistration{"ThreadWithoutApartment", false, true, ICounter::iid},
                    RefusedRegistration{"NullObject", true, false, ICounter::iid}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
