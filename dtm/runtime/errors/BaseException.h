// The one exception type of the DTM library, its location lines and its COM error publication.
//
// A location line names a place: "Class::Method (./File.cpp:41)". Every stage that passes an
// exception on puts its line in front of the trace, so the trace reads from the outermost
// stage (first line) to the raising site (last line).
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

#include "dtm/runtime/errors/ErrorCodes.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

class IBaseExceptionAdapter;

class CBaseException {
public:
    // An empty holder: code 512, no texts, HasError() false.
    CBaseException();
    CBaseException(const _bstr_t& location, WORD errorCode, const _bstr_t& text);
    // Code 512 with an explicit description (also the form for a thrown text).
    CBaseException(const _bstr_t& location, const _bstr_t& description, const _bstr_t& text);
    // Code 549 with the COM error report as detail text.
    CBaseException(const _bstr_t& location, const _com_error& error);
    // Code 550 with the exception's message as detail text.
    CBaseException(const _bstr_t& location, const std::exception& error);
    // The adapter's code and detail text; its location is not taken over.
    CBaseException(const _bstr_t& location, const IBaseExceptionAdapter& error);
    // A copy of inner with the location put in front of its trace.
    CBaseException(const _bstr_t& location, const CBaseException& inner);
    CBaseException(const CBaseException&) = default;
    CBaseException& operator=(const CBaseException&) = default;
    virtual ~CBaseException() = default;

    // Code 512: the description; otherwise the language text of the code, else its default text.
    virtual _bstr_t GetDescription() const;
    // Puts the location in front of the trace and throws a copy.
    [[noreturn]] virtual void Throw(const _bstr_t& location);

    void AddLocation(const _bstr_t& location);
    void SetText(const _bstr_t& text) { text_ = text; }
    _bstr_t GetText() const { return text_; }
    _bstr_t GetLocation() const { return location_; }
    WORD GetErrorCode() const { return errorCode_; }
    bool HasError() const { return hasError_; }

    // The template with its first "%m" replaced by the description, its first "%d" by the
    // detail text and its first "%s" by the trace, in one pass: inserted texts are not
    // searched again.
    _bstr_t Format(const _bstr_t& pattern) const;

    // Publishes the exception as the calling thread's COM error information and returns
    // 0x80040000 | code, also when nothing could be published.
    HRESULT SetErrorInfo(REFCLSID clsid, REFIID iid) const;

private:
    _bstr_t location_;
    _bstr_t text_;
    _bstr_t description_;
    WORD errorCode_ = ErrorCode::NotSpecified;
    bool hasError_ = false;
};

// "function (file:line)".
_bstr_t FormatLocation(const _bstr_t& function, const _bstr_t& sourceFile, unsigned long line);
// The location line of the calling code: the given function name with the caller's source
// file (as "./" and its file name) and line.
_bstr_t FormatLocation(const _bstr_t& function, std::source_location where = std::source_location::current());
// The location line of the calling function itself, its name taken from the source location:
// "Class::Function (./file:line)", with namespaces kept and template arguments left out.
_bstr_t CurrentLocation(std::source_location where = std::source_location::current());
// The qualified name in a compiler's function signature ("void A::B<int>::F(int) const" gives
// "A::B::F"; a lambda is named by the function it is in).
std::wstring FunctionNameOf(std::string_view signature);

// The detail text of code 549: description, system message and source of a COM error.
_bstr_t FormatComErrorReport(const _com_error& error);

// Inside a catch block: the exception being handled as a CBaseException that carries the
// location: a CBaseException gains the line; a COM error becomes 549, a thrown text 512 with
// the text as description, a standard exception 550, an IBaseExceptionAdapter keeps its code
// and text, anything else 516.
CBaseException ConvertCurrentException(const _bstr_t& location);

// Inside a catch block: the three texts with which the standard handlers log the exception
// being handled. A CBaseException or an adapter brings its own location; every other kind
// takes handlerLocation.
struct CaughtException {
    _bstr_t location;
    _bstr_t description;
    _bstr_t text;
};
CaughtException DescribeCurrentException(const _bstr_t& handlerLocation);
