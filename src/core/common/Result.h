#pragma once
// Errors returned as data: the core never throws at its callers; the window or the CLI decides
// how to show a failure.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace lyalbum {

enum class ErrorKind {
    NotRecognised, // not an album at all ("不认识的文件，类型未识别。")
    Damaged,       // empty, truncated or inconsistent ("不认识的空文件或文件被破坏。")
    WrongPassword,
    InvalidInput, // a bad argument, a name that cannot be stored, a missing source file
    Io,           // the file system said no
    Stopped,      // the caller asked the work to stop: nothing was left half done
};

struct Error {
    ErrorKind kind = ErrorKind::Io;
    QString message; // one line of Chinese text, ready to show
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Asking a failed result for its value is a programming error: stop at once, never read garbage.
    const T& value() const& { return checked(), *value_; }
    T& value() & { return checked(), *value_; }
    T&& value() && { return checked(), std::move(*value_); }
    const T* operator->() const { return checked(), &*value_; }
    T* operator->() { return checked(), &*value_; }
    const Error& error() const { return error_; }

private:
    void checked() const {
        if (!value_)
            qFatal("Result::value() of a failed result: %s", qPrintable(error_.message));
    }

    std::optional<T> value_;
    Error error_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool ok_ = true;
};

} // namespace lyalbum
