// The exceptions that end a method's body.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Base of the three exceptions that carry a fixed text.
class method_text_exception : public std::exception {
public:
    const char* what() const noexcept override { return text_; }
    virtual std::wstring GetText() const { return std::wstring(text_, text_ + std::char_traits<char>::length(text_)); }

protected:
    explicit method_text_exception(const char* text) noexcept : text_(text) {}

private:
    const char* text_;
};

// A user-interface built-in whose page was cancelled.
class cancel_exception : public method_text_exception {
public:
    cancel_exception() noexcept : method_text_exception("BuiltIn canceled!") {}
};

// The method_abort built-in. A body that has done its work may end through it as well, so that
// its abort methods run all the same; `completed` tells such an end from one that gives up.
class method_abort_exception : public method_text_exception {
public:
    explicit method_abort_exception(bool completed = false) noexcept
        : method_text_exception("Method aborted"), completed_(completed)
    {
    }
    bool IsCompleted() const noexcept { return completed_; }

private:
    bool completed_;
};

// A body that fails: it ends through its abort methods as method_abort does, and says why.
class method_failure_exception : public method_abort_exception {
public:
    explicit method_failure_exception(std::wstring message) : message_(std::move(message)) {}
    const std::wstring& GetMessage() const noexcept { return message_; }

private:
    std::wstring message_;
};

// A message with embedded variables that cannot be expanded.
class invalid_message_exception : public method_text_exception {
public:
    invalid_message_exception() noexcept : method_text_exception("Input message is invalid!") {}
};

// The HART communication built-ins end a method with one of their codes.
class CBuiltInAbortException {
public:
    CBuiltInAbortException(std::int32_t code, std::wstring text) : code_(code), text_(std::move(text)) {}
    virtual ~CBuiltInAbortException() = default;

    std::int32_t GetCode() const { return code_; }
    const std::wstring& GetText() const { return text_; }
    void SetText(const std::wstring& text) { text_ = text; }
    std::int32_t GetValue() const { return value_; }
    void SetValue(std::int32_t value) { value_ = value; }

private:
    std::int32_t code_;
    std::wstring text_;
    std::int32_t value_ = 0;
};
