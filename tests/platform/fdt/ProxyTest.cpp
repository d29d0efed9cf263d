// The proxies of the interfaces that cross threads: every method, called on the test's thread,
// must run on the object's own thread, reach the method of the same name with every argument
// intact, bring its out values back and return the object's HRESULT unchanged.
//
// One fake object implements every interface: each method records what it saw and fills its out
// values from the method's name. The arguments are made from the method's own parameter types,
// so each table row names only the method.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/interfaces/IDTMCore.h"
#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IObserveUIAccess.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "platform/fdt/Fdt.h"
#include "tests/platform/win32/ThreadTestSupport.h"

namespace quillon::test {
namespace {

using quillon::com::AsProxy;

// Tells which object a pointer reaches and on which thread that object answers.
struct ITestIdentity : IUnknown {
    QUILLON_INTERFACE(ITestIdentity, IUnknown, "1BF8CD2E-4F2A-4D2B-A86D-4A023C3C1876");
    virtual HRESULT Identify(BSTR* name, DWORD* thread) = 0;
};

// Forwards the identity call like the proxies under test, so that an identity can be asked for
// across threads. Forward gets the method as a member pointer together with the arguments, out
// pointers included.
class TestIdentityProxy : public quillon::com::Proxy<ITestIdentity> {
public:
    using Proxy::Proxy;
    HRESULT Identify(BSTR* name, DWORD* thread) override { return Forward(&ITestIdentity::Identify, name, thread); }
};
// Ties the proxy class to its interface. Without it IdentityOf could not get an ITestIdentity for
// an object on another thread.
QUILLON_PROXY(ITestIdentity, TestIdentityProxy);

// "name@thread" of the object behind any interface pointer.
std::wstring IdentityOf(IUnknown* object)
{
    ComPtr<ITestIdentity> identity;
    // "?" stands for a null pointer, an object without ITestIdentity or a failed call. It contains
    // no "@", so it cannot equal an expected identity. When the object is reached through a proxy,
    // Identify runs on the object's thread, and the number returned is that thread's and not the
    // caller's.
    if (!object || FAILED(object->QueryInterface(&identity))) return L"?";
    _bstr_t name;
    DWORD thread = 0;
    if (FAILED(identity->Identify(name.GetAddress(), &thread))) return L"?";
    return name.str() + L"@" + std::to_wstring(thread);
}

// Widens character by character, which is right for plain ASCII; the texts passed in are method
// names.
std::wstring Widen(std::string_view text) { return std::wstring(text.begin(), text.end()); }
// The fake fills its text out values with this and the checks compare against it, so both sides
// agree on a value from the method name alone, without a shared table.
std::wstring OutText(std::string_view method) { return L"out:" + Widen(method); }

// Success and failure codes alike, distinct per method, so a lost or swapped result shows.
HRESULT ResultFor(std::string_view method)
{
    // The lowest bit of the hash picks success or failure, and the bits above it pick the code,
    // from 0x200 to 0x41FF, which fits the 16 bits an HRESULT has for it. A hash of 5 gives
    // severity 1 and code 0x202, so 0x80040202. The hash of a name stays the same within one run,
    // so the fake and the check compute equal results independently.
    size_t h = std::hash<std::string_view>{}(method);
    return MAKE_HRESULT(h & 1, FACILITY_ITF, 0x200 + static_cast<unsigned>((h >> 1) % 0x4000));
}
// Differs from the 0 a LONG out argument starts with and from the numbers sent in, which count up
// from 100.
constexpr LONG kOutNumber = 4711;

// --- the callee's view: describing what arrived and filling the out values ------------------

std::wstring Describe(BSTR text) { return L"'" + std::wstring(text ? text : L"") + L"'"; }
// The leading letter keeps the types apart: a LONG of 100 reads "l100" and a true VARIANT_BOOL
// reads "b-1". The overload is chosen by the parameter's declared type, so the text also records
// which type the method received.
std::wstring Describe(LONG value) { return L"l" + std::to_wstring(value); }
std::wstring Describe(VARIANT_BOOL value) { return L"b" + std::to_wstring(value); }
// Gives the type tag and, for text, the content: a VT_BSTR variant holding "v1" reads "v8:'v1'".
// Other types show only their tag, which is enough because the arguments made below are text.
std::wstring Describe(const VARIANT& value)
{
    return L"v" + std::to_wstring(value.vt) + L":" + (value.vt == VT_BSTR ? Describe(value.bstrVal) : L"");
}
// Unlike the other pointers this one carries a value in as well, so the content is described and
// not just "out".
std::wstring Describe(VARIANT* value) { return value ? Describe(*value) : L"null"; }
std::wstring Describe(BSTR*) { return L"out"; }  // out slots carry nothing in
std::wstring Describe(LONG*) { return L"out"; }
std::wstring Describe(VARIANT_BOOL*) { return L"out"; }
// An interface pointer is described by asking the object who it is, for example "arg0@1234". When
// the object belongs to the caller, this calls back into the caller's apartment while the caller
// is still waiting for its own call to return, so the description also proves that such nested
// calls are served.
template <class J>
    requires std::is_base_of_v<IUnknown, J>
std::wstring Describe(J* object)
{
    return object ? IdentityOf(object) : L"null";
}
// The slot is not read, because nothing has been stored in it for the callee.
template <class J>
std::wstring Describe(J**)
{
    return L"out";
}

class FakeEverything;
// Arguments that only go in have nothing to fill. The empty overloads let Answer apply Fill to its
// whole argument list without knowing which entries are out values. An interface pointer such as
// IDtm* lands on the IUnknown* one.
void Fill(std::string_view, BSTR) {}
void Fill(std::string_view, LONG) {}
void Fill(std::string_view, VARIANT_BOOL) {}
void Fill(std::string_view, const VARIANT&) {}
void Fill(std::string_view, IUnknown*) {}
// Ownership of the new string passes to the caller, whose _bstr_t frees it.
void Fill(std::string_view method, BSTR* out) { *out = SysAllocString(OutText(method).c_str()); }
void Fill(std::string_view, LONG* out) { *out = kOutNumber; }
void Fill(std::string_view, VARIANT_BOOL* out) { *out = VARIANT_TRUE; }
// The variant arrives with the caller's value still in it, so it is cleared before the new text
// goes in; overwriting it would leak the old string. Answer has to describe the argument before
// this runs.
void Fill(std::string_view method, VARIANT* out)
{
    VariantClear(out);
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocString(OutText(method).c_str());
}
// Only declared here, because Answer calls it and the body needs the complete FakeEverything.
template <class J>
void Fill(std::string_view method, J** out);  // a new object named after the method

// What one call looked like from the callee's side. An empty method and thread 0 mean that no call
// has arrived since construction or the last Forget.
struct Seen {
    std::string method;
    std::wstring arguments;
    DWORD thread = 0;
};

// Every interface that crosses threads, on one object. Methods of the same signature in two
// interfaces share one body, which is enough: a proxy can only forward within its own interface.
class FakeEverything
    : public ComObject<FakeEverything, ITestIdentity, IFdtContainer, IFdtActiveX, IFdtDialog, IFdtTopology,
                       IExplorerView, IDtmEvents, IDtmEvents2, IDtmScanEvents, IDtmAuditTrailEvents,
                       IFdtCommunication, IFdtCommunicationEvents, IFdtCommunicationEvents2, IDtmActiveXControl,
                       IUpdateUI, IDtm, IDtmParameter, IDTMCore, IDTMBaseServices, IParameterAccess,
                       IMethodInteraction, IUserInteraction, IObserveUIAccess> {
public:
    // The name tells the objects of a test apart: "home" for the published one, "arg" and a number
    // for those sent in, and "out:" with the method name for those handed back.
    explicit FakeEverything(std::wstring name) : name_(std::move(name)) {}

    // Returns a copy made under the lock, since the record is written on the fake's own thread and
    // read on the test's.
    Seen Last()
    {
        std::lock_guard lock(mutex_);
        return last_;
    }
    // Called before each row, so a call that got lost leaves an empty record and cannot pass on
    // what the row before it left behind.
    void Forget()
    {
        std::lock_guard lock(mutex_);
        last_ = {};
    }

    // Does not go through Answer, so asking an object for its identity leaves the record of its
    // last call alone.
    HRESULT Identify(BSTR* name, DWORD* thread) override
    {
        *name = SysAllocString(name_.c_str());
        *thread = GetCurrentThreadId();
        return S_OK;
    }

    // IFdtContainer, IFdtActiveX, IFdtDialog, IFdtTopology, IExplorerView
    HRESULT GetXMLSchemaPath(BSTR* a) override { return Answer(__func__, a); }
    // __func__ becomes the recorded name, so a row has to spell its method exactly like this. The
    // name is shared with the LockDataSet of IDTMBaseServices and so is the result code; only the
    // arguments tell the two apart, "'in0';out;" here against "out;" there.
    HRESULT LockDataSet(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT UnlockDataSet(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT SaveRequest(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT OpenActiveXControlRequest(BSTR a, BSTR b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT CloseActiveXControlRequest(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT UserDialog(BSTR a, BSTR b, BSTR* c) override { return Answer(__func__, a, b, c); }
    HRESULT GetChildren(BSTR a, BSTR b, BSTR* c) override { return Answer(__func__, a, b, c); }
    HRESULT CreateChild(BSTR a, BSTR b, BSTR* c) override { return Answer(__func__, a, b, c); }
    HRESULT DeleteChild(BSTR a, BSTR b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT Reserved4() override { return Answer(__func__); }
    // The one method that hands out an object. Fill creates it during the call, so it belongs to
    // the fake's thread.
    HRESULT GetDtmForSystemTag(BSTR a, IDtm** b) override { return Answer(__func__, a, b); }
    HRESULT Reserved6() override { return Answer(__func__); }
    HRESULT Reserved7() override { return Answer(__func__); }
    HRESULT ReleaseDtmForSystemTag(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT Notify1(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT Notify2(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT Notify3(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT Notify4(BSTR a, BSTR b) override { return Answer(__func__, a, b); }

    // IDtmEvents, IDtmEvents2, IDtmScanEvents, IDtmAuditTrailEvents
    HRESULT OnParameterChanged(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnErrorMessage(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnProgress(BSTR a, BSTR b, LONG c, VARIANT_BOOL d) override { return Answer(__func__, a, b, c, d); }
    HRESULT OnUploadFinished(BSTR a, VARIANT_BOOL b) override { return Answer(__func__, a, b); }
    HRESULT OnDownloadFinished(BSTR a, VARIANT_BOOL b) override { return Answer(__func__, a, b); }
    HRESULT OnApplicationClosed(BSTR a) override { return Answer(__func__, a); }
    HRESULT OnFunctionChanged(BSTR a) override { return Answer(__func__, a); }
    HRESULT OnPrint(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnOnlineStateChanged(BSTR a, VARIANT_BOOL b) override { return Answer(__func__, a, b); }
    HRESULT OnPreparedToRelease(BSTR a) override { return Answer(__func__, a); }
    HRESULT OnPreparedToReleaseCommunication(BSTR a) override { return Answer(__func__, a); }
    HRESULT OnInvokedFunctionFinished(BSTR a, VARIANT_BOOL b) override { return Answer(__func__, a, b); }
    // One body serves both IDtmEvents and IDtmScanEvents, which declare this method alike; the
    // table calls it once through each of them.
    HRESULT OnScanResponse(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnStateChanged(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnStartTransaction(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT OnAuditTrailEvent(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnEndTransaction(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }

    // IFdtCommunication, IFdtCommunicationEvents, IFdtCommunicationEvents2
    HRESULT Abort(BSTR a) override { return Answer(__func__, a); }
    // The events sink is an object of the caller's. Describing it makes the fake call back through
    // the sink's proxy before this request returns.
    HRESULT ConnectRequest(IFdtCommunicationEvents* a, BSTR b, BSTR c, BSTR d, VARIANT_BOOL* e) override
    {
        return Answer(__func__, a, b, c, d, e);
    }
    HRESULT DisconnectRequest(BSTR a, BSTR b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT TransactionRequest(BSTR a, BSTR b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT GetSupportedProtocols(BSTR* a) override { return Answer(__func__, a); }
    HRESULT SequenceBegin(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT SequenceStart(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT SequenceEnd(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT OnAbort(BSTR a) override { return Answer(__func__, a); }
    HRESULT OnConnectResponse(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnDisconnectResponse(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnTransactionResponse(BSTR a, BSTR b) override { return Answer(__func__, a, b); }
    HRESULT OnConnectResponse2(BSTR a, BSTR b, BSTR c) override { return Answer(__func__, a, b, c); }

    // IDtmActiveXControl, IUpdateUI
    HRESULT Init(BSTR a, BSTR b, IDtm* c, VARIANT_BOOL* d) override { return Answer(__func__, a, b, c, d); }
    // Shared by IDtmActiveXControl and IDtm, and called through both of them in different tests.
    HRESULT PrepareToRelease(VARIANT_BOOL* a) override { return Answer(__func__, a); }
    HRESULT UpdateUI(LONG a, VARIANT b) override { return Answer(__func__, a, b); }

    // IDtm, IDtmParameter
    HRESULT Environment(BSTR a, IFdtContainer* b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT InitNew(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT Config(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT SetCommunication(IFdtCommunication* a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* a) override { return Answer(__func__, a); }
    HRESULT ReleaseCommunication(VARIANT_BOOL* a) override { return Answer(__func__, a); }
    HRESULT PrepareToDelete(VARIANT_BOOL* a) override { return Answer(__func__, a); }
    HRESULT SetLanguage(LONG a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT GetFunctions(BSTR a, BSTR* b) override { return Answer(__func__, a, b); }
    HRESULT InvokeFunctionRequest(BSTR a, BSTR b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT GetParameters(BSTR a, BSTR* b) override { return Answer(__func__, a, b); }
    HRESULT SetParameters(BSTR a, BSTR b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }

    // IDTMBaseServices
    HRESULT CloseRequest(BSTR a) override { return Answer(__func__, a); }
    HRESULT GetText(BSTR a, BSTR* b) override { return Answer(__func__, a, b); }
    HRESULT LockDataSet(VARIANT_BOOL* a) override { return Answer(__func__, a); }
    HRESULT UnlockDataSet(VARIANT_BOOL* a) override { return Answer(__func__, a); }
    HRESULT GetVersionInfo(BSTR* a) override { return Answer(__func__, a); }
    HRESULT GetDTMInfo(BSTR* a) override { return Answer(__func__, a); }
    // The variant goes both ways: its incoming text ends up in the record, and then Fill replaces
    // it with the text made from the method name.
    HRESULT GetItem(BSTR a, VARIANT* b) override { return Answer(__func__, a, b); }
    HRESULT SetItem(BSTR a, VARIANT b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT RegisterActiveXControl(BSTR a, BSTR b, IDtmActiveXControl* c, VARIANT_BOOL d, VARIANT_BOOL* e) override
    {
        return Answer(__func__, a, b, c, d, e);
    }
    HRESULT UnregisterActiveXControl(BSTR a, VARIANT_BOOL b, VARIANT_BOOL* c) override
    {
        return Answer(__func__, a, b, c);
    }

    // IParameterAccess, IMethodInteraction, IUserInteraction, IObserveUIAccess
    HRESULT GetLayoutDescription(BSTR a, LONG b, BSTR* c) override { return Answer(__func__, a, b, c); }
    HRESULT GetViewDataEx(BSTR a, LONG b, LONG c, BSTR* d) override { return Answer(__func__, a, b, c, d); }
    HRESULT GetViewData(LONG a, BSTR b, BSTR* c) override { return Answer(__func__, a, b, c); }
    HRESULT GetParameterDescription(LONG a, LONG b, LONG* c, BSTR* d) override { return Answer(__func__, a, b, c, d); }
    HRESULT SetEngineeringValue(LONG a, LONG b, BSTR c, BSTR* d) override { return Answer(__func__, a, b, c, d); }
    HRESULT RequestParameterRead(LONG a, BSTR b, LONG c, VARIANT_BOOL d, VARIANT_BOOL* e) override
    {
        return Answer(__func__, a, b, c, d, e);
    }
    HRESULT RequestParameterWrite(LONG a, BSTR b, LONG c, VARIANT_BOOL d, VARIANT_BOOL* e) override
    {
        return Answer(__func__, a, b, c, d, e);
    }
    HRESULT CancelParameterReads(BSTR a, VARIANT_BOOL b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT CancelParameterWrites(BSTR a, VARIANT_BOOL b, VARIANT_BOOL* c) override
    {
        return Answer(__func__, a, b, c);
    }
    HRESULT ManageEditSession(LONG a, LONG b, BSTR c, VARIANT_BOOL* d) override { return Answer(__func__, a, b, c, d); }
    HRESULT GetFunctionIdOfCall(BSTR a, LONG* b) override { return Answer(__func__, a, b); }
    HRESULT GetControlLayoutDescription(BSTR a, LONG b, LONG c, BSTR* d) override
    {
        return Answer(__func__, a, b, c, d);
    }
    HRESULT StartMethod(BSTR a, BSTR b, VARIANT_BOOL* c) override { return Answer(__func__, a, b, c); }
    HRESULT CancelMethod(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT SendMethodResponse(BSTR a, VARIANT_BOOL* b) override { return Answer(__func__, a, b); }
    HRESULT ShowUserMessage(LONG a, BSTR b, BSTR c) override { return Answer(__func__, a, b, c); }
    // With six parameters this is the longest signature together with its neighbours' mix of text
    // and numbers: the record should read "l100;'in1';'in2';l103;l104;out;".
    HRESULT ShowUserQuestion(LONG a, BSTR b, BSTR c, LONG d, LONG e, LONG* f) override
    {
        return Answer(__func__, a, b, c, d, e, f);
    }
    HRESULT GetObserveUIParams(BSTR* a) override { return Answer(__func__, a); }

private:
    // Describes every argument as it arrived, then fills the out values.
    template <class... A>
    HRESULT Answer(const char* method, A... args)
    {
        // The thread is noted on the thread that runs the method, which is what the caller
        // compares with the home thread. The folds below run from left to right, so the
        // descriptions keep the order of the parameters: OnProgress gives "'in0';'in1';l102;b-1;".
        // Describing has to be finished before filling starts, because Fill overwrites an in and
        // out VARIANT.
        Seen seen{method, {}, GetCurrentThreadId()};
        ((seen.arguments += Describe(args) + L";"), ...);
        (Fill(method, args), ...);
        // Taken only now, because Describe can call into another apartment and should not do so
        // with the lock held.
        std::lock_guard lock(mutex_);
        last_ = seen;
        // Computed from the name alone, so the caller can work out the same code without asking
        // the fake.
        return ResultFor(method);
    }

    std::wstring name_;
    // Guards last_ only; name_ is set by the constructor and not changed afterwards.
    std::mutex mutex_;
    Seen last_;
};

// Runs inside the call, so the new object belongs to the callee's thread and its identity carries
// that thread's id. The slot is set to null first, and the reference made by CreateInstance passes
// to the caller.
template <class J>
void Fill(std::string_view method, J** out)
{
    *out = nullptr;
    EXPECT_EQ(FakeEverything::CreateInstance(out, OutText(method)), S_OK);
}

// --- the caller's view: one argument of the parameter's type, numbered k -------------------

template <class P>
struct Argument;

// Each specialization makes one argument for position k and plays three parts: Get is what is
// passed, Expected is the text the fake should record for it, and Check looks at what came back. A
// parameter type without a specialization does not compile, so a new kind of parameter cannot slip
// through unchecked.
template <>
struct Argument<BSTR> {
    // Owns the string for the whole row. An in parameter stays the caller's property, so Get lends
    // the pointer and the callee must not free it.
    _bstr_t text;
    explicit Argument(int k) : text((L"in" + std::to_wstring(k)).c_str()) {}
    BSTR Get() { return text.GetBSTR(); }
    std::wstring Expected() const { return Describe(text.GetBSTR()); }
    void Check(std::string_view, DWORD) {}
};

template <>
struct Argument<LONG> {
    LONG value;
    // The position is part of the value, so two swapped numbers show: in ShowUserQuestion
    // positions 3 and 4 arrive as l103 and l104.
    explicit Argument(int k) : value(100 + k) {}
    LONG Get() { return value; }
    std::wstring Expected() const { return Describe(value); }
    void Check(std::string_view, DWORD) {}
};

template <>
struct Argument<VARIANT_BOOL> {
    VARIANT_BOOL value;
    // Odd positions are true and even ones false, so both values cross in the table: the flag of
    // PrivateDialogEnabled at position 0 reads "b0", and the last one of OnProgress at position 3
    // reads "b-1".
    explicit Argument(int k) : value(k % 2 ? VARIANT_TRUE : VARIANT_FALSE) {}
    VARIANT_BOOL Get() { return value; }
    std::wstring Expected() const { return Describe(value); }
    void Check(std::string_view, DWORD) {}
};

template <>
struct Argument<VARIANT> {
    _variant_t value;
    explicit Argument(int k) : value((L"v" + std::to_wstring(k)).c_str()) {}
    // Returns the plain VARIANT part, which shares its string with the member. The member stays
    // the owner and frees the string when the row ends.
    VARIANT Get() { return value; }
    // The cast selects the VARIANT overload outright and keeps the conversions of _variant_t out
    // of the choice.
    std::wstring Expected() const { return Describe(static_cast<const VARIANT&>(value)); }
    void Check(std::string_view, DWORD) {}
};

template <>
struct Argument<BSTR*> {
    _bstr_t out;
    explicit Argument(int) {}
    BSTR* Get() { return out.GetAddress(); }
    std::wstring Expected() const { return L"out"; }
    // The text names the method, so a result that came from another method fails: GetText has to
    // bring back "out:GetText".
    void Check(std::string_view method, DWORD) { EXPECT_EQ(out.str(), OutText(method)); }
};

template <>
struct Argument<LONG*> {
    // Starts at 0, so an out value that was never brought back cannot pass for kOutNumber.
    LONG out = 0;
    explicit Argument(int) {}
    LONG* Get() { return &out; }
    std::wstring Expected() const { return L"out"; }
    void Check(std::string_view, DWORD) { EXPECT_EQ(out, kOutNumber); }
};

template <>
struct Argument<VARIANT_BOOL*> {
    // Starts as the opposite of what Fill writes, so an untouched flag fails the check.
    VARIANT_BOOL out = VARIANT_FALSE;
    explicit Argument(int) {}
    VARIANT_BOOL* Get() { return &out; }
    std::wstring Expected() const { return L"out"; }
    void Check(std::string_view, DWORD) { EXPECT_EQ(out, VARIANT_TRUE); }
};

// In and out: the callee sees the caller's value and replaces it.
template <>
struct Argument<VARIANT*> {
    _variant_t value;
    explicit Argument(int k) : value((L"io" + std::to_wstring(k)).c_str()) {}
    VARIANT* Get() { return &value; }
    // Describes the value as it is now, so it has to be read before the call; afterwards the
    // variant holds the callee's text.
    std::wstring Expected() const { return Describe(static_cast<const VARIANT&>(value)); }
    void Check(std::string_view method, DWORD) { EXPECT_EQ(value.str(), OutText(method)); }
};

// An object of the caller's apartment going in: the callee must reach that very object, which
// answers on the caller's thread.
template <class J>
    requires std::is_base_of_v<IUnknown, J>
struct Argument<J*> {
    ComPtr<J> object;
    std::wstring name;
    explicit Argument(int k) : name(L"arg" + std::to_wstring(k))
    {
        // Made on the test's thread, so the object belongs to the caller's apartment and the fake
        // has to reach it from the outside.
        EXPECT_EQ(FakeEverything::CreateInstance(&object, name), S_OK);
    }
    J* Get() { return object.get(); }
    // Evaluated on the test's thread, whose id is the one the object must answer with. Had the
    // callee called the object directly, its own thread's id would be recorded instead.
    std::wstring Expected() const { return name + L"@" + std::to_wstring(GetCurrentThreadId()); }
    void Check(std::string_view, DWORD) {}
};

// An object made by the callee coming out: the caller gets a proxy to it that answers on the
// callee's thread.
template <class J>
struct Argument<J**> {
    ComPtr<J> out;
    explicit Argument(int) {}
    J** Get() { return &out; }
    std::wstring Expected() const { return L"out"; }
    void Check(std::string_view method, DWORD home)
    {
        // Ends only this check when nothing came back, before the pointer is used below.
        ASSERT_TRUE(out);
        EXPECT_NE(AsProxy(out.get()), nullptr) << "handed out without a proxy";
        // Asks the object through the pointer just received. The name proves it is the object made
        // for this method, and the thread proves that the call went to the callee's apartment.
        EXPECT_EQ(IdentityOf(out.get()), OutText(method) + L"@" + std::to_wstring(home));
    }
};

// --- the table ------------------------------------------------------------------------------

struct Target {
    IUnknown* entry;  // a proxy of the family's first interface, from the global interface table
    // Points straight at the fake and past the proxy. Last and Forget may be called on it from the
    // test's thread because they take the lock.
    FakeEverything* fake;
    // The thread id every recorded call and every object handed out has to show.
    DWORD home;
};

// The check is stored as a function, so that methods of different interfaces and signatures fit
// into one list. The name is also the trace shown when a row fails.
struct Row {
    const char* method;
    std::function<void(const Target&)> check;
};

// Pairs each parameter type with its position. For LockDataSet of IFdtContainer the types BSTR and
// VARIANT_BOOL* give Argument<BSTR>(0) and Argument<VARIANT_BOOL*>(1). The types are named by the
// caller and the positions are deduced.
template <class... P, size_t... K>
std::tuple<Argument<P>...> MakeArguments(std::index_sequence<K...>)
{
    return std::tuple<Argument<P>...>(static_cast<int>(K)...);
}

// Calls the method through a proxy of its interface (the entry queried for it, as the DTM does)
// and checks what the fake saw and what came back.
template <class I, class... P>
Row Case(HRESULT (I::*method)(P...), const char* name)
{
    // The interface and the parameter types are deduced from the member pointer, so the qualified
    // name in a row decides which LockDataSet is meant. The lambda copies the pointer and the
    // name, because it runs long after Case has returned.
    return {name, [=](const Target& target) {
                ComPtr<I> proxy;
                ASSERT_EQ(target.entry->QueryInterface(&proxy), S_OK);
                // Stops the row if the query returned the object itself; calling it directly would
                // run the method on the wrong thread.
                ASSERT_NE(AsProxy(proxy.get()), nullptr);
                target.fake->Forget();
                // Lives until the end of the row, since the call borrows strings and objects from
                // it and writes its out values into it.
                auto arguments = MakeArguments<P...>(std::index_sequence_for<P...>{});
                std::wstring expected;
                // Collected before the call, because an in and out VARIANT no longer holds the
                // value sent once the call has returned.
                std::apply([&](auto&... a) { ((expected += a.Expected() + L";"), ...); }, arguments);
                // The member pointer is applied to the proxy, so virtual dispatch picks the
                // proxy's override and not the fake's method. The Get calls do not depend on each
                // other, so their order does not matter.
                HRESULT hr = std::apply([&](auto&... a) { return (proxy.get()->*method)(a.Get()...); }, arguments);
                EXPECT_EQ(hr, ResultFor(name));
                // The call has returned, so the record is complete. If nothing arrived, the method
                // name is empty here and the comparisons below fail.
                Seen seen = target.fake->Last();
                EXPECT_EQ(seen.method, name);
                EXPECT_EQ(seen.thread, target.home);
                EXPECT_EQ(seen.arguments, expected);
                // The out values are looked at last. For an object handed out this makes a further
                // call to the home thread, to the new object and not to the published fake.
                std::apply([&](auto&... a) { (a.Check(name, target.home), ...); }, arguments);
            }};
}

// A fake on its own STA thread, published in the global interface table; the test's thread is
// an STA of its own and reaches the fake only through proxies.
class CrossingInterfaces : public ::testing::Test {
protected:
    // The proxy is dropped before the registration behind it is revoked, and both happen while the
    // home thread still runs, since the members are destroyed only later. A cookie of 0 means the
    // test published nothing through Publish.
    void TearDown() override
    {
        entry_ = nullptr;
        if (cookie_) git_->RevokeInterfaceFromGlobal(cookie_);
    }

    // Publishes a new fake under I and fetches I from the table on the test's thread.
    template <class I>
    Target Publish()
    {
        // Creating and registering happen on the home thread, which makes that thread's apartment
        // the fake's home. The cookie is read right after Run, so Run must not return before the
        // lambda has finished.
        home_.Run([&] {
            ComPtr<I> fake;
            ASSERT_EQ(FakeEverything::CreateInstance(&fake, std::wstring(L"home")), S_OK);
            // The local ComPtr goes away with the lambda, so this plain pointer is valid only as
            // long as the registration stands.
            fake_ = static_cast<FakeEverything*>(fake.get());
            ASSERT_EQ(git_->RegisterInterfaceInGlobal(fake.get(), I::iid, &cookie_), S_OK);
        });
        // Asked for on the test's thread, another apartment than the one that registered the fake,
        // so a proxy has to come back. These are EXPECTs because an ASSERT cannot leave a function
        // that returns a value; Run stops on a null entry instead.
        EXPECT_EQ(git_->GetInterfaceFromGlobal(cookie_, I::iid, reinterpret_cast<void**>(&entry_)), S_OK);
        EXPECT_NE(AsProxy(entry_.get()), nullptr);
        return {entry_.get(), fake_, home_.Id()};
    }

    void Run(const Target& target, const std::vector<Row>& rows)
    {
        ASSERT_TRUE(target.entry);
        for (const Row& row : rows) {
            // A failed ASSERT inside a row leaves only that row's lambda, so the loop goes on with
            // the next one and the trace tells which method a message belongs to.
            SCOPED_TRACE(row.method);
            row.check(target);
        }
    }

    // Declared first, so the test's thread has its apartment before the table and the home thread
    // are set up, and keeps it until they are gone.
    ApartmentScope apartment_;
    ComPtr<IGlobalInterfaceTable> git_ = Git();
    LoopThread home_;
    FakeEverything* fake_ = nullptr;  // owned by the table's reference
    DWORD cookie_ = 0;
    ComPtr<IUnknown> entry_;
};

TEST_F(CrossingInterfaces, FrameServicesThroughTheContainer)
{
    // The fake is published under IFdtContainer alone. Rows of the other interfaces get theirs by
    // querying that proxy, which also covers the step from one proxy to another.
    Run(Publish<IFdtContainer>(), {
                                      Case(&IFdtContainer::GetXMLSchemaPath, "GetXMLSchemaPath"),
                                      Case(&IFdtContainer::LockDataSet, "LockDataSet"),
                                      Case(&IFdtContainer::UnlockDataSet, "UnlockDataSet"),
                                      Case(&IFdtContainer::SaveRequest, "SaveRequest"),
                                      Case(&IFdtActiveX::OpenActiveXControlRequest, "OpenActiveXControlRequest"),
                                      Case(&IFdtActiveX::CloseActiveXControlRequest, "CloseActiveXControlRequest"),
                                      Case(&IFdtDialog::UserDialog, "UserDialog"),
                                      Case(&IFdtTopology::GetChildren, "GetChildren"),
                                      Case(&IFdtTopology::CreateChild, "CreateChild"),
                                      Case(&IFdtTopology::DeleteChild, "DeleteChild"),
                                      Case(&IFdtTopology::Reserved4, "Reserved4"),
                                      Case(&IFdtTopology::GetDtmForSystemTag, "GetDtmForSystemTag"),
                                      Case(&IFdtTopology::Reserved6, "Reserved6"),
                                      Case(&IFdtTopology::Reserved7, "Reserved7"),
                                      Case(&IFdtTopology::ReleaseDtmForSystemTag, "ReleaseDtmForSystemTag"),
                                      Case(&IExplorerView::Notify1, "Notify1"),
                                      Case(&IExplorerView::Notify2, "Notify2"),
                                      Case(&IExplorerView::Notify3, "Notify3"),
                                      Case(&IExplorerView::Notify4, "Notify4"),
                                  });
}

TEST_F(CrossingInterfaces, FrameEventsThroughTheContainer)
{
    // OnScanResponse is listed for IDtmEvents and for IDtmScanEvents. Both rows reach the same
    // body in the fake, but each goes through the proxy of its own interface.
    Run(Publish<IFdtContainer>(), {
                                      Case(&IDtmEvents::OnParameterChanged, "OnParameterChanged"),
                                      Case(&IDtmEvents::OnErrorMessage, "OnErrorMessage"),
                                      Case(&IDtmEvents::OnProgress, "OnProgress"),
                                      Case(&IDtmEvents::OnUploadFinished, "OnUploadFinished"),
                                      Case(&IDtmEvents::OnDownloadFinished, "OnDownloadFinished"),
                                      Case(&IDtmEvents::OnApplicationClosed, "OnApplicationClosed"),
                                      Case(&IDtmEvents::OnFunctionChanged, "OnFunctionChanged"),
                                      Case(&IDtmEvents::OnPrint, "OnPrint"),
                                      Case(&IDtmEvents::OnOnlineStateChanged, "OnOnlineStateChanged"),
                                      Case(&IDtmEvents::OnPreparedToRelease, "OnPreparedToRelease"),
                                      Case(&IDtmEvents::OnPreparedToReleaseCommunication,
                                           "OnPreparedToReleaseCommunication"),
                                      Case(&IDtmEvents::OnInvokedFunctionFinished, "OnInvokedFunctionFinished"),
                                      Case(&IDtmEvents::OnScanResponse, "OnScanResponse"),
                                      Case(&IDtmEvents2::OnStateChanged, "OnStateChanged"),
                                      Case(&IDtmScanEvents::OnScanResponse, "OnScanResponse"),
                                      Case(&IDtmAuditTrailEvents::OnStartTransaction, "OnStartTransaction"),
                                      Case(&IDtmAuditTrailEvents::OnAuditTrailEvent, "OnAuditTrailEvent"),
                                      Case(&IDtmAuditTrailEvents::OnEndTransaction, "OnEndTransaction"),
                                  });
}

TEST_F(CrossingInterfaces, CommunicationChannel)
{
    // ConnectRequest is the row that sends an object in: the fake has to reach the test's sink
    // while this thread is still waiting for the request to return.
    Run(Publish<IFdtCommunication>(), {
                                          Case(&IFdtCommunication::Abort, "Abort"),
                                          Case(&IFdtCommunication::ConnectRequest, "ConnectRequest"),
                                          Case(&IFdtCommunication::DisconnectRequest, "DisconnectRequest"),
                                          Case(&IFdtCommunication::TransactionRequest, "TransactionRequest"),
                                          Case(&IFdtCommunication::GetSupportedProtocols, "GetSupportedProtocols"),
                                          Case(&IFdtCommunication::SequenceBegin, "SequenceBegin"),
                                          Case(&IFdtCommunication::SequenceStart, "SequenceStart"),
                                          Case(&IFdtCommunication::SequenceEnd, "SequenceEnd"),
                                      });
}

TEST_F(CrossingInterfaces, CommunicationEventsSink)
{
    // The response with the extra text belongs to IFdtCommunicationEvents2 and is reached by a
    // query from the first interface, as a channel holding only the older sink would do.
    Run(Publish<IFdtCommunicationEvents>(),
        {
            Case(&IFdtCommunicationEvents::OnAbort, "OnAbort"),
            Case(&IFdtCommunicationEvents::OnConnectResponse, "OnConnectResponse"),
            Case(&IFdtCommunicationEvents::OnDisconnectResponse, "OnDisconnectResponse"),
            Case(&IFdtCommunicationEvents::OnTransactionResponse, "OnTransactionResponse"),
            Case(&IFdtCommunicationEvents2::OnConnectResponse2, "OnConnectResponse2"),
        });
}

TEST_F(CrossingInterfaces, UserInterfaceControl)
{
    // Init takes an IDtm of the caller's apartment, and UpdateUI takes a VARIANT by value.
    Run(Publish<IDtmActiveXControl>(), {
                                           Case(&IDtmActiveXControl::Init, "Init"),
                                           Case(&IDtmActiveXControl::PrepareToRelease, "PrepareToRelease"),
                                           Case(&IUpdateUI::UpdateUI, "UpdateUI"),
                                       });
}

// A control's notification interface asked for again comes without a call into its apartment,
// as from a proxy manager: the DTM asks for it before every notice.
TEST_F(CrossingInterfaces, AnInterfaceAskedForAgainNeedsNoCallIntoTheApartment)
{
    const Target target = Publish<IDtmActiveXControl>();
    ComPtr<IUpdateUI> first;
    // The first query may need the home thread, so it is made while that thread is still free. It
    // is the later query that must not.
    ASSERT_EQ(entry_.QueryInterface(&first), S_OK);
    // The home thread is busy and serves no calls; the answer comes all the same.
    std::atomic<bool> started{false}, released{false};
    // Start hands back a handle to wait on while the job runs. The loop below it serves no
    // messages, so a call into the fake's apartment cannot be answered until the job ends.
    HANDLE busy = home_.Start([&] {
        started = true;
        // The deadline keeps a failure from becoming a hang: if the query below did wait for the
        // home thread, the job would end by itself and the check on the handle would report it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
        while (!released && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    });
    while (!started) std::this_thread::yield();
    ComPtr<IUnknown> again;
    // Takes a fresh pointer from the table in place of entry_, so the path from the cookie to the
    // interface is covered as well.
    ASSERT_EQ(git_->GetInterfaceFromGlobal(cookie_, IDtmActiveXControl::iid, reinterpret_cast<void**>(&again)), S_OK);
    ComPtr<IUpdateUI> second;
    EXPECT_EQ(again.QueryInterface(&second), S_OK);
    // A timeout of 0 only looks. The job still running proves the query was answered without it;
    // had the query waited, the job would be over and the handle signaled.
    EXPECT_EQ(WaitForSingleObject(busy, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the query waited for the home thread";
    released = true;
    // The job uses the two flags on this stack frame, so it has to be finished before the test can
    // leave.
    EXPECT_EQ(WaitForSingleObject(busy, kPatience), WAIT_OBJECT_0);
    CloseHandle(busy);
    ASSERT_TRUE(second);
    _variant_t data(L"text");
    // With the home thread free again, the interface obtained in the meantime has to work like the
    // others: the call goes to the fake's thread and its result comes back.
    EXPECT_EQ(second->UpdateUI(7, data), ResultFor("UpdateUI"));
    EXPECT_EQ(target.fake->Last().thread, target.home);
}

TEST_F(CrossingInterfaces, DtmObject)
{
    // Environment and SetCommunication send objects in, so the fake calls back into the test's
    // apartment during both.
    Run(Publish<IDtm>(), {
                             Case(&IDtm::Environment, "Environment"),
                             Case(&IDtm::InitNew, "InitNew"),
                             Case(&IDtm::Config, "Config"),
                             Case(&IDtm::SetCommunication, "SetCommunication"),
                             Case(&IDtm::PrepareToRelease, "PrepareToRelease"),
                             Case(&IDtm::PrepareToReleaseCommunication, "PrepareToReleaseCommunication"),
                             Case(&IDtm::ReleaseCommunication, "ReleaseCommunication"),
                             Case(&IDtm::PrepareToDelete, "PrepareToDelete"),
                             Case(&IDtm::SetLanguage, "SetLanguage"),
                             Case(&IDtm::GetFunctions, "GetFunctions"),
                             Case(&IDtm::InvokeFunctionRequest, "InvokeFunctionRequest"),
                             Case(&IDtm::PrivateDialogEnabled, "PrivateDialogEnabled"),
                             Case(&IDtmParameter::GetParameters, "GetParameters"),
                             Case(&IDtmParameter::SetParameters, "SetParameters"),
                         });
}

TEST_F(CrossingInterfaces, DtmPrivateInterfaces)
{
    // LockDataSet and UnlockDataSet take no text here, unlike those of IFdtContainer. GetItem has
    // the in and out VARIANT, and RegisterActiveXControl mixes text, an object, a flag and an out
    // value.
    Run(Publish<IDTMBaseServices>(),
        {
            Case(&IDTMBaseServices::CloseRequest, "CloseRequest"),
            Case(&IDTMBaseServices::GetText, "GetText"),
            Case(&IDTMBaseServices::LockDataSet, "LockDataSet"),
            Case(&IDTMBaseServices::UnlockDataSet, "UnlockDataSet"),
            Case(&IDTMBaseServices::GetVersionInfo, "GetVersionInfo"),
            Case(&IDTMBaseServices::GetDTMInfo, "GetDTMInfo"),
            Case(&IDTMBaseServices::GetItem, "GetItem"),
            Case(&IDTMBaseServices::SetItem, "SetItem"),
            Case(&IDTMBaseServices::RegisterActiveXControl, "RegisterActiveXControl"),
            Case(&IDTMBaseServices::UnregisterActiveXControl, "UnregisterActiveXControl"),
            Case(&IParameterAccess::GetLayoutDescription, "GetLayoutDescription"),
            Case(&IParameterAccess::GetViewDataEx, "GetViewDataEx"),
            Case(&IParameterAccess::GetViewData, "GetViewData"),
            Case(&IParameterAccess::GetParameterDescription, "GetParameterDescription"),
            Case(&IParameterAccess::SetEngineeringValue, "SetEngineeringValue"),
            Case(&IParameterAccess::RequestParameterRead, "RequestParameterRead"),
            Case(&IParameterAccess::RequestParameterWrite, "RequestParameterWrite"),
            Case(&IParameterAccess::CancelParameterReads, "CancelParameterReads"),
            Case(&IParameterAccess::CancelParameterWrites, "CancelParameterWrites"),
            Case(&IParameterAccess::ManageEditSession, "ManageEditSession"),
            Case(&IParameterAccess::GetFunctionIdOfCall, "GetFunctionIdOfCall"),
            Case(&IParameterAccess::GetControlLayoutDescription, "GetControlLayoutDescription"),
            Case(&IMethodInteraction::StartMethod, "StartMethod"),
            Case(&IMethodInteraction::CancelMethod, "CancelMethod"),
            Case(&IMethodInteraction::SendMethodResponse, "SendMethodResponse"),
            Case(&IUserInteraction::ShowUserMessage, "ShowUserMessage"),
            Case(&IUserInteraction::ShowUserQuestion, "ShowUserQuestion"),
            Case(&IObserveUIAccess::GetObserveUIParams, "GetObserveUIParams"),
        });
}

// Each crossing interface, registered under its own id, comes out of the table as a proxy.
TEST_F(CrossingInterfaces, TableHandsOutAProxyForEveryCrossingInterface)
{
    // Hides the function template Case inside this test; the rows here need only a name and an id,
    // since no method is called.
    struct Case {
        const char* name;
        IID iid;
    };
    const Case cases[] = {
        {"IFdtContainer", IFdtContainer::iid},
        {"IFdtActiveX", IFdtActiveX::iid},
        {"IFdtDialog", IFdtDialog::iid},
        {"IFdtTopology", IFdtTopology::iid},
        {"IExplorerView", IExplorerView::iid},
        {"IDtmEvents", IDtmEvents::iid},
        {"IDtmEvents2", IDtmEvents2::iid},
        {"IDtmScanEvents", IDtmScanEvents::iid},
        {"IDtmAuditTrailEvents", IDtmAuditTrailEvents::iid},
        {"IFdtCommunication", IFdtCommunication::iid},
        {"IFdtCommunicationEvents", IFdtCommunicationEvents::iid},
        {"IFdtCommunicationEvents2", IFdtCommunicationEvents2::iid},
        {"IDtmActiveXControl", IDtmActiveXControl::iid},
        {"IUpdateUI", IUpdateUI::iid},
        {"IDtm", IDtm::iid},
        {"IDtmParameter", IDtmParameter::iid},
        {"IDTMCore", IDTMCore::iid},
        {"IDTMBaseServices", IDTMBaseServices::iid},
        {"IParameterAccess", IParameterAccess::iid},
        {"IMethodInteraction", IMethodInteraction::iid},
        {"IUserInteraction", IUserInteraction::iid},
        {"IObserveUIAccess", IObserveUIAccess::iid},
    };
    ComPtr<IUnknown> fake;
    // One fake serves all the ids. It is made on the home thread, and the pointer kept here is not
    // a proxy, so the test's thread only passes it along and calls nothing on it.
    home_.Run([&] { ASSERT_EQ(FakeEverything::CreateInstance(&fake, std::wstring(L"home")), S_OK); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD cookie = 0;
        // Registered anew for each id, so the table itself has to find a proxy for that interface;
        // in the tests above most interfaces are reached by a query instead.
        home_.Run([&] { ASSERT_EQ(git_->RegisterInterfaceInGlobal(fake.get(), c.iid, &cookie), S_OK); });
        ComPtr<IUnknown> proxy;
        // The pointer is really of the interface asked for. Holding it as IUnknown works because
        // each of these interfaces derives from IUnknown.
        ASSERT_EQ(git_->GetInterfaceFromGlobal(cookie, c.iid, reinterpret_cast<void**>(&proxy)), S_OK);
        EXPECT_NE(AsProxy(proxy.get()), nullptr);
        // The proxy answers its own interface without asking the object's thread.
        ComPtr<IUnknown> same;
        EXPECT_EQ(proxy->QueryInterface(c.iid, reinterpret_cast<void**>(&same)), S_OK);
        // Comparing addresses shows that the query gave back the same proxy and did not build a
        // second one.
        EXPECT_EQ(same.get(), proxy.get());
        // Both references are dropped before the registration is revoked, the same order as in
        // TearDown.
        same = nullptr;
        proxy = nullptr;
        EXPECT_EQ(git_->RevokeInterfaceFromGlobal(cookie), S_OK);
    }
    // The cookies are revoked by now, so this lets go of the fake on the thread it belongs to and
    // not on the test's thread.
    home_.Run([&] { fake = nullptr; });
}

}  // namespace
}  // namespace quillon::test
