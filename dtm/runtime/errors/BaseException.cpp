/*
 * Builds, extends and reports exceptions that carry a trail of locations, an error code or a free
 * description, and a detail text. To learn the type of whatever was caught, the code rethrows it:
 * ConvertCurrentException makes a CBaseException of it, DescribeCurrentException three texts. A
 * description is looked up from the code only when asked for, and SetErrorInfo passes it on as COM
 * error information. The location helpers shape a function name, file and line into one line of
 * the trail.
 */
#include "dtm/runtime/errors/BaseException.h"

#include <string>
#include <string_view>

#include "dtm/runtime/errors/BaseExceptionAdapter.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/errors/DefaultErrorTexts.h"
#include "dtm/runtime/errors/LanguageErrorText.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"

namespace {

// A failure HRESULT of FACILITY_ITF whose low 16 bits take the error code: 548 is 0x224 and
// becomes 0x80040224.
constexpr HRESULT kErrorBase = static_cast<HRESULT>(0x80040000u);

}  // namespace

CBaseException::CBaseException() = default;

CBaseException::CBaseException(const _bstr_t& location, WORD errorCode, const _bstr_t& text)
    : location_(location), text_(text), errorCode_(errorCode), hasError_(true)
{
}

CBaseException::CBaseException(const _bstr_t& location, const _bstr_t& description, const _bstr_t& text)
    : location_(location), text_(text), description_(description), hasError_(true)
{
}

CBaseException::CBaseException(const _bstr_t& location, const _com_error& error)
    : CBaseException(location, ErrorCode::ComError, FormatComErrorReport(error))
{
}

CBaseException::CBaseException(const _bstr_t& location, const std::exception& error)
    : CBaseException(location, ErrorCode::StandardError, _bstr_t(error.what()))
{
}

CBaseException::CBaseException(const _bstr_t& location, const IBaseExceptionAdapter& error)
    : CBaseException(location + L"\n", error.GetErrorCode(), error.GetText())
{
}

CBaseException::CBaseException(const _bstr_t& location, const CBaseException& inner) : CBaseException(inner)
{
    AddLocation(location);
}

_bstr_t CBaseException::GetDescription() const
{
    // The stored description counts only when no code was specified; otherwise a language text
    // found for the code wins over the default one.
    if (errorCode_ == ErrorCode::NotSpecified) return description_;
    _bstr_t text;
    if (FindLanguageErrorText(errorCode_, text)) return text;
    return GetDefaultErrorTexts().GetText(errorCode_);
}

void CBaseException::Throw(const _bstr_t& location)
{
    AddLocation(location);
    // Throws a copy, so this object may be a temporary; the added location stays in it as well.
    throw CBaseException(*this);
}

// The newest location comes first: adding B to the trail A gives B, a line break, then A, so the
// outermost handler heads the trail.
void CBaseException::AddLocation(const _bstr_t& location) { location_ = location + L"\n" + location_; }

_bstr_t CBaseException::Format(const _bstr_t& pattern) const
{
    struct Placeholder {
        const wchar_t* mark;
        _bstr_t value;
        std::size_t at;
    };
    const std::wstring_view text(static_cast<const wchar_t*>(pattern), pattern.length());
    Placeholder placeholders[] = {{L"%m", GetDescription(), 0}, {L"%d", text_, 0}, {L"%s", location_, 0}};
    // Marks are searched in the pattern alone, so a mark inside an inserted value is not expanded.
    // Just the first occurrence of each is replaced: "%d %d" with the text "x" gives "x %d". A
    // missing mark has the position npos, which i never reaches.
    for (Placeholder& p : placeholders) p.at = text.find(p.mark);
    std::wstring result;
    for (std::size_t i = 0; i < text.size();) {
        const Placeholder* hit = nullptr;
        for (const Placeholder& p : placeholders)
            if (p.at == i) hit = &p;
        if (hit) {
            result.append(static_cast<const wchar_t*>(hit->value), hit->value.length());
            i += 2;
        } else {
            result.push_back(text[i++]);
        }
    }
    return _bstr_t(result);
}

HRESULT CBaseException::SetErrorInfo(REFCLSID clsid, REFIID iid) const
{
    const HRESULT result = kErrorBase | errorCode_;
    ComPtr<ICreateErrorInfo> create;
    // The error object is an extra: when it cannot be made, the caller still gets the HRESULT.
    if (FAILED(CreateErrorInfo(&create)) || !create) return result;
    create->SetGUID(iid);
    // ProgIDFromCLSID hands over a string that the caller must free; without a ProgID the source
    // stays unset.
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
        create->SetSource(progId);
        CoTaskMemFree(progId);
    }
    _bstr_t description = GetDescription();
    create->SetDescription(description);
    ComPtr<IErrorInfo> info;
    // The leading :: is needed to reach the COM function, which sets the calling thread's error
    // object, instead of this member.
    if (SUCCEEDED(create.QueryInterface(&info))) ::SetErrorInfo(0, info);
    return result;
}

namespace {

// "function (file:line)", put together once: every thrown exception and logged entry makes one.
_bstr_t JoinLocation(const _bstr_t& function, std::wstring_view folder, std::string_view file, unsigned long line)
{
    std::wstring text;
    // The 16 spare characters cover four of punctuation and up to twelve digits of the line
    // number.
    text.reserve(function.length() + folder.size() + file.size() + 16);
    text.append(static_cast<const wchar_t*>(function), function.length());
    text.append(L" (").append(folder);
    text.append(file.begin(), file.end());  // source file names are plain ASCII
    text.append(L":").append(std::to_wstring(line)).append(L")");
    return _bstr_t(std::wstring_view(text));
}

}  // namespace

_bstr_t FormatLocation(const _bstr_t& function, const _bstr_t& sourceFile, unsigned long line)
{
    // The file goes in through the folder parameter because it is already wide; the narrow file
    // part stays empty.
    return JoinLocation(function, std::wstring_view(sourceFile, sourceFile.length()), {}, line);
}

_bstr_t FormatLocation(const _bstr_t& function, std::source_location where)
{
    std::string_view file = where.file_name();
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name; "src/a.cpp" becomes "a.cpp".
    file = file.substr(file.find_last_of("/\\") + 1);
    return JoinLocation(function, L"./", file, static_cast<unsigned long>(where.line()));
}

// For "static std::vector<int> ns::C<int>::Run(int)" each space outside angle brackets discards
// what was gathered, the template arguments are skipped, and "ns::C::Run" remains.
std::wstring FunctionNameOf(std::string_view signature)
{
    // The name ends at the parameter list's "(" outside any template argument list; a lambda's
    // "::<lambda()>" and everything after it belong to the enclosing function; an anonymous
    // namespace is no part of the name.
    const std::size_t lambda = signature.find("::<lambda");
    if (lambda != std::string_view::npos) signature = signature.substr(0, lambda);
    std::string name;
    int depth = 0;
    for (char c : signature) {
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (depth == 0) {
            if (c == '(') break;
            if (c == ' ') {
                name.clear();  // a return type or a specifier before the name
            } else {
                name.push_back(c);
            }
        }
    }
    constexpr std::string_view kAnonymous = "{anonymous}::";
    for (std::size_t at; (at = name.find(kAnonymous)) != std::string::npos;) name.erase(at, kAnonymous.size());
    return std::wstring(name.begin(), name.end());
}

_bstr_t CurrentLocation(std::source_location where)
{
    return FormatLocation(_bstr_t(FunctionNameOf(where.function_name())), where);
}

_bstr_t FormatComErrorReport(const _com_error& error)
{
    return _bstr_t(L"Report:\nDescription: ") + error.Description() + L"\nError Message: " + error.ErrorMessage() +
           L"\nSource: " + error.Source() + L"\n";
}

CBaseException ConvertCurrentException(const _bstr_t& location)
{
    // With no exception in flight the bare throw below would end in std::terminate.
    if (!std::current_exception()) return CBaseException(location, ErrorCode::UnknownError, _bstr_t());
    try {
        // Handlers are tried from top to bottom, so a type that fits several is taken by the
        // first.
        throw;
    } catch (const CBaseException& e) {
        return CBaseException(location, e);
    } catch (const _com_error& e) {
        return CBaseException(location, e);
    } catch (const _bstr_t& text) {
        return CBaseException(location, text, _bstr_t());
    } catch (const wchar_t* text) {
        return CBaseException(location, _bstr_t(text), _bstr_t());
    } catch (const std::exception& e) {
        return CBaseException(location, e);
    } catch (const IBaseExceptionAdapter& e) {
        return CBaseException(location, e);
    } catch (...) {
        return CBaseException(location, ErrorCode::UnknownError, _bstr_t());
    }
}

// Follows the same cases as ConvertCurrentException but builds no exception. CBaseException and
// IBaseExceptionAdapter bring their own location, which replaces the handler's; the other cases
// report handlerLocation.
CaughtException DescribeCurrentException(const _bstr_t& handlerLocation)
{
    if (!std::current_exception()) return {handlerLocation, L"Unhandled Exception", _bstr_t()};
    try {
        throw;
    } catch (const CBaseException& e) {
        return {e.GetLocation(), e.GetDescription(), e.GetText()};
    } catch (const _com_error& e) {
        return {handlerLocation, L"COM exception", FormatComErrorReport(e)};
    } catch (const _bstr_t& text) {
        return {handlerLocation, text, _bstr_t()};
    } catch (const wchar_t* text) {
        return {handlerLocation, _bstr_t(text), _bstr_t()};
    } catch (const std::exception& e) {
        return {handlerLocation, L"C++ Exception", _bstr_t(e.what())};
    } catch (const IBaseExceptionAdapter& e) {
        return {e.GetLocation(), _bstr_t(L"IBaseExceptionAdapter Exception, ErrorCode=") +
                                     CConversions::to_string(static_cast<unsigned int>(e.GetErrorCode())),
                e.GetText()};
    } catch (...) {
        return {handlerLocation, L"Unhandled Exception", _bstr_t()};
    }
}
