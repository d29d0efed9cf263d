/*
 * Checks that COM error information belongs to one thread and is used up by the first reader.
 * SetDescription builds an error object and makes it the calling thread's current one. The tests
 * then take it back, either with GetErrorInfo or through the functions that throw _com_error, and
 * compare the texts. The last test needs no error information and checks the message made from the
 * HRESULT alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/Com.h"

namespace {
// SetErrorInfo keeps its own reference, so both local pointers may go at return. A failed ASSERT
// leaves only this helper, and the calling test runs on.
void SetDescription(const wchar_t* description, const wchar_t* source)
{
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetSource(const_cast<LPOLESTR>(source));
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(create.QueryInterface(&info), S_OK);
    SetErrorInfo(0, info);
}
}  // namespace

TEST(ErrorInfo, BelongsToTheThreadThatSetItAndIsTakenOnce)
{
    SetDescription(L"main thread failure", L"Quillon.Test");
    std::thread other([] {
        // Starts non-null, so the check below proves that GetErrorInfo writes null even when it
        // returns S_FALSE.
        IErrorInfo* info = reinterpret_cast<IErrorInfo*>(1);
        EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
        EXPECT_EQ(info, nullptr);
        // Left untaken: if both threads shared one slot, the main thread would read this text
        // after the join.
        SetDescription(L"other thread failure", L"Other");
    });
    other.join();

    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    _com_error error(E_FAIL, info);  // takes the reference
    EXPECT_EQ(error.Description(), _bstr_t(L"main thread failure"));
    EXPECT_EQ(error.Source(), _bstr_t(L"Quillon.Test"));
    IErrorInfo* again = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
}

TEST(ComError, IssuedErrorsCarryTheThreadsErrorInfo)
{
    SetDescription(L"why it failed", L"src");
    try {
        _com_issue_errorex(E_INVALIDARG, nullptr, IUnknown::iid);
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(e.Description(), _bstr_t(L"why it failed"));
        EXPECT_STREQ(e.ErrorMessage(), L"The parameter is incorrect.");
    }
    try {
        // The first throw took the thread's information, so this error has an empty description
        // and a null ErrorInfo.
        _com_issue_error(E_FAIL);
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Description().length(), 0u);
        EXPECT_EQ(e.ErrorInfo(), nullptr);
    }
}

TEST(ComError, MessagesPerHresult)
{
    struct Case {
        HRESULT hr;
        const wchar_t* text;
    } cases[] = {
        {E_FAIL, L"Unspecified error"},
        {E_POINTER, L"Invalid pointer"},
        {E_NOINTERFACE, L"No such interface supported"},
        {REGDB_E_CLASSNOTREG, L"Class not registered"},
        {static_cast<HRESULT>(0x8004020D), L"IDispatch error #13"},
        {static_cast<HRESULT>(0x80991234), L"Unknown error 0x80991234"},
    };
    for (const Case& c : cases) EXPECT_STREQ(_com_error(c.hr).ErrorMessage(), c.text);
    // The code counts up from 0x80040200: 0x8004020D - 0x80040200 = 0x0D, which is 13.
    EXPECT_EQ(_com_error(static_cast<HRESULT>(0x8004020D)).WCode(), 13);
}
