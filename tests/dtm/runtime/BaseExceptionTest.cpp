/*
 * Exercises CBaseException from construction through location tracing, formatting and COM
 * publication to the conversion of whatever a catch block holds. Two tables drive much of it:
 * kExpectedTexts gives the default text for each code from 512 to 585, and kCaughtCases raises one
 * exception per kind and is run through both ConvertCurrentException and DescribeCurrentException
 * while that exception is being handled. The tests that read COM error information publish it with
 * SetErrorInfo first, because GetErrorInfo reads state that belongs to the thread rather than to
 * the exception. Location tests compare real source lines, so their layout is part of what they
 * check.
 */
#include "dtm/runtime/errors/BaseException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dtm/runtime/errors/BaseExceptionAdapter.h"
#include "dtm/runtime/errors/DefaultErrorTexts.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "platform/com/ClassRegistry.h"
#include "tests/platform/com/TempRegistry.h"

namespace {

// Copies the text into a std::wstring so that EXPECT_EQ compares characters; two bare wide
// pointers would be compared by address.
std::wstring W(const _bstr_t& text) { return text.str(); }

// A named free function gives CurrentLocation a known caller. It sits in the unnamed namespace,
// and the expected location shows that this namespace is left out of the name.
_bstr_t ProbeLocation() { return CurrentLocation(); }

// Stub with fixed answers. Its location differs from the ones the tests pass in, so a result shows
// which of the two was used.
class TestAdapter : public IBaseExceptionAdapter {
public:
    WORD GetErrorCode() const override { return 533; }
    // DescribeCurrentException reports this location, whereas the conversion to CBaseException
    // drops it.
    _bstr_t GetLocation() const override { return L"Other::Place (./Other.cpp:7)"; }
    _bstr_t GetText() const override { return L"adapter detail"; }
};

// Builds a _com_error that carries an error information object, so that the report has a
// description and a source to print. Without such an object both fields come out empty.
_com_error ComErrorWithInfo(HRESULT hr, const wchar_t* description, const wchar_t* source)
{
    ComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(&create);
    // SetDescription and SetSource take a non-const LPOLESTR even though the text is input, so the
    // casts only satisfy the signature.
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetSource(const_cast<LPOLESTR>(source));
    ComPtr<IErrorInfo> info;
    // The setters belong to ICreateErrorInfo, but _com_error takes an IErrorInfo, so the same
    // object is asked for its other interface.
    create.QueryInterface(&info);
    // With true the error takes a reference of its own. The ComPtr releases its reference on
    // return, so without this the error would be left with a dangling pointer.
    return _com_error(hr, info, true);
}

// ---- Default texts -------------------------------------------------------------------------

struct DefaultText {
    WORD code;
    const wchar_t* text;
};

// The codes run without a gap from 512 to 585, which makes 585 - 512 + 1 = 74 rows. A new default
// text needs a row here and a new count in the test below.
const DefaultText kExpectedTexts[] = {
    {512, L"Not specified"},
    {513, L"Invalid index"},
    {514, L"Invalid conversion"},
    {515, L"Out of memory"},
    {516, L"Unknown error"},
    {517, L"Internal implementation error"},
    {518, L"Invalid state transition"},
    {519, L"Missing Resource"},
    {520, L"Language is not supported"},
    {521, L"Missing Registry Entry"},
    {522, L"Stream error"},
    {523, L"Invalid Key"},
    {524, L"Item was not found in the collection"},
    {525, L"Operation rejected by the state machine"},
    {526, L"Invalid XML format"},
    {527, L"FDT schema path is not available"},
    {528, L"Class is not initialized"},
    {529, L"DataSet is locked"},
    {530, L"Function not found"},
    {531, L"Not supported"},
    {532, L"Function does not support an ActiveX control"},
    {533, L"Function does not support documentation"},
    {534, L"Failed to create a COM object"},
    {535, L"The ActiveX ProgId is not valid"},
    {536, L"No protocols available"},
    {537, L"DTM has open view(s)"},
    {538, L"DTM is busy"},
    {539, L"DTM is not found in the topology"},
    {540, L"Requested interface is not supported"},
    {541, L"The parameter document was not accepted"},
    {542, L"Invalid Communication Pointer"},
    {543, L"Cannot create object"},
    {544, L"Failed to create thread"},
    {545, L"Missing attribute in XML"},
    {546, L"Invalid communication reference"},
    {547, L"InvokeId was modified"},
    {548, L"Interface cannot be registered to the global interface table"},
    {549, L"Caught COM wrapper exception"},
    {550, L"Caught standard C++ exception"},
    {551, L"Invalid function argument"},
    {552, L"Expected XML element not found"},
    {553, L"Type mismatch"},
    {554, L"Unknown type"},
    {555, L"Invalid communication data"},
    {556, L"Requested information is not available"},
    {557, L"Protocol is not supported"},
    {558, L"Invalid XPath"},
    {559, L"Tag contains an invalid character"},
    {560, L"Unknown Parameter"},
    {561, L"DataSet cannot be locked"},
    {562, L"DataSet cannot be unlocked. Please ask the administrator to clean up the database."},
    {563, L"FDT communication error"},
    {564, L"DPV1 error code"},
    {565, L"Timeout"},
    {566, L"Connection aborted"},
    {567, L"Request denied"},
    {568, L"No response available"},
    {569, L"Channel parameters not accepted"},
    {570, L"No job found for request"},
    {571, L"Unsupported FDT version"},
    {572, L"Missing File"},
    {573, L"Schema version error"},
    {574, L"Protocol specific schema not found"},
    {575, L"Device type not supported"},
    {576, L"Channel scan operation failed"},
    {577, L"Channel is protected and cannot be modified"},
    {578, L"No connection is established"},
    {579, L"Unexpected response received"},
    {580, L"Insufficient COM marshaling"},
    {581, L"The file content is unexpected"},
    {582, L"The requested channel object was not found"},
    {583, L"Call to Frame Application returned an error or was not accepted"},
    {584, L"Unknown exported variable detected in parameters document"},
    {585, L"Permission not granted due to user level"},
};

TEST(DefaultErrorTexts, EveryCodeHasItsTextInTableAndDescription)
{
    // The loop visits just the rows that are present, so a row lost from the table would go
    // unnoticed without this count.
    ASSERT_EQ(std::size(kExpectedTexts), 74u);
    for (const DefaultText& expected : kExpectedTexts) {
        SCOPED_TRACE(expected.code);
        EXPECT_EQ(W(GetDefaultErrorTexts().GetText(expected.code)), expected.text);
        // Code 512 is left out because it marks an exception that brings its own description;
        // GetDescription then returns the stored text instead of the table's "Not specified".
        if (expected.code != 512) {
            EXPECT_EQ(W(CBaseException(L"loc", expected.code, L"").GetDescription()), expected.text);
        }
    }
}

TEST(DefaultErrorTexts, CodesOutsideTheTableAreNotFound)
{
    // 511 and 586 are the direct neighbours of the table's first and last code, so an off-by-one
    // in the lookup range shows up here.
    for (WORD code : {WORD{0}, WORD{511}, WORD{586}, WORD{600}, WORD{2402}}) {
        SCOPED_TRACE(code);
        // An unknown code yields this marker text, not an exception or an empty string, and
        // GetDescription passes the marker on.
        EXPECT_EQ(W(GetDefaultErrorTexts().GetText(code)), L"_not_found_");
        EXPECT_EQ(W(CBaseException(L"loc", code, L"").GetDescription()), L"_not_found_");
    }
}

TEST(DefaultErrorTexts, AddTextStoresOrReplaces)
{
    // A local object takes the changes, because the shared GetDefaultErrorTexts() is compared with
    // the standard texts in other tests.
    CDefaultErrorTextsImpl texts;
    texts.AddText(513, L"Other index text");
    texts.AddText(700, L"New code");
    EXPECT_EQ(W(texts.GetText(513)), L"Other index text");
    EXPECT_EQ(W(texts.GetText(700)), L"New code");
    // 514 was not added here, yet it is found: a new object already holds the default texts, and
    // replacing 513 leaves its neighbour alone.
    EXPECT_EQ(W(texts.GetText(514)), L"Invalid conversion");
}

// ---- Construction --------------------------------------------------------------------------

TEST(BaseExceptionConstruction, DefaultIsAnEmptyHolder)
{
    CBaseException e;
    EXPECT_FALSE(e.HasError());
    // Code 512 does not by itself mean "no error". Here it goes with HasError() false, while an
    // exception built from a description has the same code and HasError() true.
    EXPECT_EQ(e.GetErrorCode(), 512);
    EXPECT_EQ(W(e.GetDescription()), L"");
    EXPECT_EQ(W(e.GetText()), L"");
    EXPECT_EQ(W(e.GetLocation()), L"");
}

TEST(BaseExceptionConstruction, CodeAndTextKeepTheirValues)
{
    CBaseException e(L"A::B (./A.cpp:1)", 528, L"no document");
    EXPECT_TRUE(e.HasError());
    EXPECT_EQ(e.GetErrorCode(), 528);
    EXPECT_EQ(W(e.GetLocation()), L"A::B (./A.cpp:1)");
    EXPECT_EQ(W(e.GetText()), L"no document");
    EXPECT_EQ(W(e.GetDescription()), L"Class is not initialized");
}

TEST(BaseExceptionConstruction, DescriptionIsUsedOnlyWithCode512)
{
    // The type of the second argument selects the constructor: a _bstr_t is a description and
    // leaves the code at 512, a number is a code. Passing a plain wide literal would blur that
    // choice, hence the explicit _bstr_t.
    CBaseException described(L"loc", _bstr_t(L"Language ID not supported"), L"1234");
    EXPECT_TRUE(described.HasError());
    EXPECT_EQ(described.GetErrorCode(), 512);
    EXPECT_EQ(W(described.GetDescription()), L"Language ID not supported");

    // The same exception with a code: the code's text wins over the stored description.
    CBaseException coded(L"loc", 513, L"");
    EXPECT_EQ(W(coded.GetDescription()), L"Invalid index");
}

TEST(BaseExceptionConstruction, StandardExceptionBecomes550WithItsMessage)
{
    // The message ends in the UTF-8 bytes C3 A4, which must arrive as the single character U+00E4.
    // Widening byte by byte would give two characters.
    CBaseException e(L"loc", std::runtime_error("Value is out of range \xC3\xA4"));
    EXPECT_EQ(e.GetErrorCode(), 550);
    EXPECT_EQ(W(e.GetText()), L"Value is out of range \u00E4");
    EXPECT_EQ(W(e.GetDescription()), L"Caught standard C++ exception");
    EXPECT_EQ(W(e.GetLocation()), L"loc");
}

TEST(BaseExceptionConstruction, ComErrorBecomes549WithTheReport)
{
    CBaseException e(L"loc", ComErrorWithInfo(E_FAIL, L"It broke", L"Some.Source"));
    EXPECT_EQ(e.GetErrorCode(), 549);
    // Description and source come from the error information object, the error message from the
    // HRESULT. Each line, the last one included, ends with a line break.
    EXPECT_EQ(W(e.GetText()), L"Report:\nDescription: It broke\nError Message: Unspecified error\nSource: Some.Source\n");
}

TEST(BaseExceptionConstruction, AdapterGivesCodeAndTextButNotItsLocation)
{
    CBaseException e(L"Here (./H.cpp:3)", TestAdapter());
    EXPECT_EQ(e.GetErrorCode(), 533);
    EXPECT_EQ(W(e.GetText()), L"adapter detail");
    // The trailing line break is expected: the new location is put in front of an older trace that
    // is empty here, since the adapter's own location is not taken over.
    EXPECT_EQ(W(e.GetLocation()), L"Here (./H.cpp:3)\n");
    EXPECT_TRUE(e.HasError());
}

TEST(BaseExceptionConstruction, CopiesShareEveryField)
{
    CBaseException original(L"loc", _bstr_t(L"desc"), L"text");
    CBaseException assigned;
    assigned = original;
    // The source is read again as well as the target, so an assignment that emptied the original
    // would be caught.
    for (const CBaseException* e : {&assigned, &original}) {
        EXPECT_TRUE(e->HasError());
        EXPECT_EQ(W(e->GetDescription()), L"desc");
        EXPECT_EQ(W(e->GetText()), L"text");
    }
    CBaseException empty;
    // Assigning an empty holder has to clear the error state too, not just the texts.
    assigned = empty;
    EXPECT_FALSE(assigned.HasError());
}

TEST(BaseExceptionConstruction, SetTextReplacesTheDetail)
{
    CBaseException e(L"loc", 522, L"old");
    e.SetText(L"new");
    EXPECT_EQ(W(e.GetText()), L"new");
}

// ---- Location trace ------------------------------------------------------------------------

TEST(BaseExceptionTrace, FormatLocationBuildsTheLine)
{
    EXPECT_EQ(W(FormatLocation(L"CGIT::RegisterInterface", L"./GIT.cpp", 41)), L"CGIT::RegisterInterface (./GIT.cpp:41)");
    // An empty function name still leaves the blank before the parenthesis.
    EXPECT_EQ(W(FormatLocation(L"", L"./DTMBase.cpp", 7)), L" (./DTMBase.cpp:7)");
    // The call must stay on the line directly after this one, because the file and line left out
    // of the call are filled in from the place where it is written.
    const unsigned long line = __LINE__ + 1;
    _bstr_t here = FormatLocation(L"Test::Here");
    EXPECT_EQ(W(here), L"Test::Here (./BaseExceptionTest.cpp:" + std::to_wstring(line) + L")");
}

// A fixed location keeps its text, whatever function it is written in, with the line of the call.
TEST(BaseExceptionTrace, FixedLocationKeepsItsText)
{
    // The offset leads to the line that holds both FixedLocation calls, four lines down. Adding or
    // removing a line in the struct means changing it.
    const unsigned long line = __LINE__ + 4;
    const struct {
        const wchar_t* text;
        _bstr_t location;
    } cases[] = {{L"CDeviceType::LoadFromXML", FixedLocation(L"CDeviceType::LoadFromXML")}, {L"", FixedLocation(L"")}};
    for (const auto& c : cases)
        EXPECT_EQ(W(c.location), std::wstring(c.text) + L" (./BaseExceptionTest.cpp:" + std::to_wstring(line) + L")");
    // With an explicit file and line both are used as given: the file gets no "./" and no
    // extension.
    EXPECT_EQ(W(FixedLocation(L"CHARTIndexArray::GetParameterAtIndex", L"HARTIndexArray", 12)),
              L"CHARTIndexArray::GetParameterAtIndex (HARTIndexArray:12)");
}

// A helper that reports for its caller takes the caller's location line.
LocationLine ReportedFor(LocationLine where = {}) { return where; }

// A location line names the calling function at the caller's line, unless its text is fixed;
// it is made into its text only when asked.
TEST(BaseExceptionTrace, ALocationLineNamesTheCallerUnlessFixed)
{
    // GoogleTest turns a test into a class named suite_test_Test with a TestBody method, so
    // renaming this test means changing this string as well.
    const std::wstring caller = L"BaseExceptionTrace_ALocationLineNamesTheCallerUnlessFixed_Test::TestBody";
    // Each row keeps its call and its __LINE__ on one source line so that the two agree; wrapping
    // a row would make the expected line wrong.
    const struct {
        LocationLine where;
        std::wstring function;
        unsigned long line;
    } cases[] = {
        {ReportedFor(), caller, __LINE__},
        {ReportedFor(FixedLocation(L"CFoo::Bar")), L"CFoo::Bar", __LINE__},
        {FixedLocation(L"CFoo::Bar").At(), L"CFoo::Bar", __LINE__},
        {LocationLine().At(), caller, __LINE__},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.where.Function(), c.function);
        // Passing the location line to W is what converts it to text, so this checks the
        // conversion, while the check above reads the function name directly.
        EXPECT_EQ(W(c.where), c.function + L" (./BaseExceptionTest.cpp:" + std::to_wstring(c.line) + L")");
    }
    EXPECT_EQ(CurrentFunction(), caller);
}

TEST(BaseExceptionTrace, FunctionNamesComeFromTheCompilersSignature)
{
    // The name is what remains once return type, parameters, template arguments, the "[with ...]"
    // part, a lambda suffix and an anonymous namespace are gone. In "std::map<int, int>
    // A::B<std::pair<int, int> >::Build(int)" the blanks inside the angle brackets must not be
    // taken for the end of the return type, and the nested brackets have to be matched to reach
    // A::B::Build.
    const struct {
        const char* signature;
        const wchar_t* name;
    } cases[] = {
        {"void CDTMBase::Terminate()", L"CDTMBase::Terminate"},
        {"static DWORD Threading::CWorkerQueue<Item>::ThreadProc(void*) [with Item = CCommandRequest; DWORD = "
         "unsigned int]",
         L"Threading::CWorkerQueue::ThreadProc"},
        {"bool CDTMBase::RunProtected(const FdtCall&, const std::function<void()>&) const", L"CDTMBase::RunProtected"},
        {"CDTMBase::Initialize(HINSTANCE, IDtm*)::<lambda()>", L"CDTMBase::Initialize"},
        {"std::map<int, int> A::B<std::pair<int, int> >::Build(int)", L"A::B::Build"},
        {"int main()", L"main"},
        {"void {anonymous}::Guarded(Body) [with Body = X]", L"Guarded"},
    };
    for (const auto& c : cases) EXPECT_EQ(FunctionNameOf(c.signature), c.name) << c.signature;
}

TEST(BaseExceptionTrace, CurrentLocationNamesTheCallingFunction)
{
    const std::wstring where = W(ProbeLocation());
    // rfind with position 0 matches just at the start, so this is a "starts with" test. The line
    // number is left out, which lets ProbeLocation move within the file.
    EXPECT_EQ(where.rfind(L"ProbeLocation (./BaseExceptionTest.cpp:", 0), 0u) << where;
}

TEST(BaseExceptionTrace, TwoHandlerStagesGiveThreeLinesNewestFirst)
{
    // The trace starts as "Raise". The inner handler makes it "Inner\nRaise" through Throw, and
    // the outer one puts "Outer" in front by constructing a new exception from the caught one.
    auto raise = [] { throw CBaseException(L"Raise", 526, L"bad xml"); };
    auto inner = [&] {
        try {
            raise();
        } catch (CBaseException& e) {
            e.Throw(L"Inner");
        }
    };
    try {
        try {
            inner();
        } catch (const CBaseException& e) {
            // Both ways of passing an exception on must add exactly one line and keep code and
            // text, which is why one stage uses this constructor and the other uses Throw.
            throw CBaseException(L"Outer", e);
        }
    } catch (const CBaseException& e) {
        EXPECT_EQ(W(e.GetLocation()), L"Outer\nInner\nRaise");
        EXPECT_EQ(e.GetErrorCode(), 526);
        EXPECT_EQ(W(e.GetText()), L"bad xml");
        // Leaving the test here keeps the failure below for the case that no exception arrived.
        return;
    }
    FAIL() << "nothing was thrown";
}

TEST(BaseExceptionTrace, ThrowAddsOneLineAndThrowsACopy)
{
    CBaseException e(L"Site", _bstr_t(L"desc"), L"detail");
    try {
        e.Throw(L"Stage");
    } catch (const CBaseException& caught) {
        // A different address shows that the handler gets a copy, which stays valid after the
        // local exception has gone out of scope.
        EXPECT_NE(&caught, &e);
        EXPECT_EQ(W(caught.GetLocation()), L"Stage\nSite");
        EXPECT_EQ(W(caught.GetDescription()), L"desc");
    }
}

// ---- Format ---------------------------------------------------------------------------------

TEST(BaseExceptionFormat, ReplacesTheFirstOfEachPlaceholder)
{
    // %s stands for the location, %m for the description and %d for the detail text. The three
    // differ here, so a mix-up is visible.
    CBaseException e(L"Loc", 525, L"Detail");
    // In "%d %d %m %m" the first %d and the first %m are replaced while the second ones stay as
    // literal text. The order in the pattern is free, and a pattern without placeholders comes
    // back unchanged.
    struct Case {
        const wchar_t* pattern;
        const wchar_t* expected;
    } cases[] = {
        {L"%s %m %d", L"Loc Operation rejected by the state machine Detail"},
        {L"[%m] at %s", L"[Operation rejected by the state machine] at Loc"},
        {L"%d %d %m %m", L"Detail %d Operation rejected by the state machine %m"},
        {L"no placeholders", L"no placeholders"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(W(e.Format(c.pattern)), c.expected) << W(c.pattern);
}

TEST(BaseExceptionFormat, InsertedTextsAreNotSearchedAgain)
{
    // Each inserted text contains another placeholder. Replacing one after the other in the
    // growing result would turn the %d inside "50%d done %s" into the detail text, so the
    // placeholders have to be located in the pattern itself.
    CBaseException e(L"trace %d", _bstr_t(L"50%d done %s"), L"detail %m");
    EXPECT_EQ(W(e.Format(L"%m|%d|%s")), L"50%d done %s|detail %m|trace %d");
}

// ---- COM error information ----------------------------------------------------------------

TEST(BaseExceptionErrorInfo, HResultIsTheErrorBaseOrTheCode)
{
    // The result is 0x80040000 combined with the code: 525 is 0x20D and gives 0x8004020D, 548 is
    // 0x224 and gives 0x80040224. Code 512 is no special case and gives 0x80040200.
    struct Case {
        WORD code;
        HRESULT hr;
    } cases[] = {{525, static_cast<HRESULT>(0x8004020D)},
                 {548, static_cast<HRESULT>(0x80040224)},
                 {524, static_cast<HRESULT>(0x8004020C)},
                 {512, static_cast<HRESULT>(0x80040200)}};
    for (const Case& c : cases) EXPECT_EQ(CBaseException(L"loc", c.code, L"").SetErrorInfo(GUID_NULL, GUID_NULL), c.hr);
}

TEST(BaseExceptionErrorInfo, PublishesDescriptionInterfaceAndProgId)
{
    // Has to exist before the class is registered and stay until SetErrorInfo has run, because the
    // published source is the ProgId looked up for the class.
    TempRegistry registry;
    const CLSID clsid = MakeGuid("6E1A3B30-0000-4000-8000-000000000001");
    const IID iid = MakeGuid("6E1A3B30-0000-4000-8000-000000000002");
    ClassRegistration entry;
    entry.clsid = clsid;
    entry.progId = L"Quillon.TestClass.1";
    // Both ids are registered so that the check of the source can tell which is used; the
    // versioned one is expected.
    entry.versionIndependentProgId = L"Quillon.TestClass";
    // The path need not exist, since the test reads registered ids and creates no object.
    entry.modulePath = L"/nowhere.so";
    ASSERT_EQ(RegisterClassEntries(entry), S_OK);

    CBaseException(L"loc", 525, L"").SetErrorInfo(clsid, iid);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_EQ(guid, iid);
    _bstr_t description, source;
    // GetAddress hands out the BSTR slot for the call to fill; the _bstr_t then owns the string
    // and frees it.
    info->GetDescription(description.GetAddress());
    info->GetSource(source.GetAddress());
    EXPECT_EQ(W(description), L"Operation rejected by the state machine");
    EXPECT_EQ(W(source), L"Quillon.TestClass.1");
}

TEST(BaseExceptionErrorInfo, UnregisteredClassLeavesTheSourceEmpty)
{
    TempRegistry registry;
    // A class id without an entry must not stop the publication: the description still arrives and
    // just the source stays empty.
    CBaseException(L"loc", _bstr_t(L"Own words"), L"").SetErrorInfo(MakeGuid("6E1A3B30-0000-4000-8000-0000000000FF"),
                                                                     GUID_NULL);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    _bstr_t description, source;
    info->GetDescription(description.GetAddress());
    info->GetSource(source.GetAddress());
    EXPECT_EQ(W(description), L"Own words");
    EXPECT_EQ(W(source), L"");
}

TEST(BaseExceptionErrorInfo, ComErrorReportWithoutErrorInformation)
{
    // Without an error information object the labels remain with nothing behind them, and the
    // message still comes from the HRESULT.
    EXPECT_EQ(W(FormatComErrorReport(_com_error(E_POINTER))),
              L"Report:\nDescription: \nError Message: Invalid pointer\nSource: \n");
}

// ---- Converting and describing what a handler caught ---------------------------------------

struct CaughtCase {
    const char* name;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    // They run inside the try block of the test, not when the table is built.
    void (*raise)();
    WORD code;
    const wchar_t* description;  // what GetDescription of the conversion reads
    const wchar_t* text;
    // The location given to the conversion comes first, followed by the trace the exception
    // brought along, if it has one.
    const wchar_t* location;
    const wchar_t* logLocation;  // what the standard handlers log
    const wchar_t* logDescription;
    const wchar_t* logText;
};

// The rows pin down where conversion and log differ. A base exception converts to "Handler\nSite"
// but is logged with "Site" alone, and an adapter is logged with its own location, which the
// conversion drops. A thrown _bstr_t becomes a description with code 512, and the int 42 stands
// for types without a case of their own.
const CaughtCase kCaughtCases[] = {
    {"base exception", [] { throw CBaseException(L"Site", 528, L"no doc"); }, 528, L"Class is not initialized",
     L"no doc", L"Handler\nSite", L"Site", L"Class is not initialized", L"no doc"},
    {"com error", [] { throw _com_error(E_FAIL); }, 549, L"Caught COM wrapper exception",
     L"Report:\nDescription: \nError Message: Unspecified error\nSource: \n", L"Handler", L"Handler", L"COM exception",
     L"Report:\nDescription: \nError Message: Unspecified error\nSource: \n"},
    {"thrown text", [] { throw _bstr_t(L"plain words"); }, 512, L"plain words", L"", L"Handler", L"Handler",
     L"plain words", L""},
    {"standard exception", [] { throw std::invalid_argument("Input is empty"); }, 550, L"Caught standard C++ exception",
     L"Input is empty", L"Handler", L"Handler", L"C++ Exception", L"Input is empty"},
    {"adapter", [] { throw TestAdapter(); }, 533, L"Function does not support documentation", L"adapter detail",
     L"Handler\n", L"Other::Place (./Other.cpp:7)", L"IBaseExceptionAdapter Exception, ErrorCode=533",
     L"adapter detail"},
    {"anything else", [] { throw 42; }, 516, L"Unknown error", L"", L"Handler", L"Handler", L"Unhandled Exception", L""},
};

TEST(CaughtExceptions, ConversionFollowsTheKindOfException)
{
    for (const CaughtCase& c : kCaughtCases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (...) {
            // The exception is not passed as an argument; the function works on the one being
            // handled, so the call has to stay inside the catch block.
            CBaseException e = ConvertCurrentException(L"Handler");
            EXPECT_TRUE(e.HasError());
            EXPECT_EQ(e.GetErrorCode(), c.code);
            EXPECT_EQ(W(e.GetDescription()), c.description);
            EXPECT_EQ(W(e.GetText()), c.text);
            EXPECT_EQ(W(e.GetLocation()), c.location);
        }
    }
}

TEST(CaughtExceptions, DescriptionForTheLogFollowsTheKindOfException)
{
    for (const CaughtCase& c : kCaughtCases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (...) {
            // The location passed in serves as a fallback: it appears in the log for kinds that
            // carry none, while base exceptions and adapters keep theirs.
            CaughtException caught = DescribeCurrentException(L"Handler");
            EXPECT_EQ(W(caught.location), c.logLocation);
            EXPECT_EQ(W(caught.description), c.logDescription);
            EXPECT_EQ(W(caught.text), c.logText);
        }
    }
}

TEST(CaughtExceptions, OutsideAHandlerGivesUnknownError)
{
    // With no exception being handled a bare rethrow would end the process, so both functions must
    // cope with that state and answer as they do for an unknown type.
    EXPECT_EQ(ConvertCurrentException(L"x").GetErrorCode(), 516);
    EXPECT_EQ(W(DescribeCurrentException(L"x").description), L"Unhandled Exception");
}

}  // namespace
