#pragma once
// Errors returned as data: the core never throws at its callers; the window or the CLI decides
// how to show a failure.

#include <QString>

#include <optional>
#include <utility>

namespace lyalbum {

enum class ErrorKind {
    NotRecognised, // not an album at all ("不认识的文件，类型未识别。")
    Damaged,       // empty, truncated or inconsistent ("不认识的空文件或文件被破坏。")
    WrongPassword,
    InvalidInput, // a bad argument, a name that cannot be stored, a missing source file
    Io,           // the file system said no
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
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const Error& error() const { return error_; }

private:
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
