#pragma once
#include <QString>

#include <optional>
#include <utility>

// Why a parse or a check failed, for the callers that act on the kind; most only show the message.
enum class Failure {
    Invalid,  // the input is not what is expected (the default)
    NotFound, // what was asked for is not there
    Conflict, // it has been done already, or another holds it
    Refused,  // the peer answered with an error of its own
    Io,       // a file, a folder or a connection failed
};

// The outcome of a parse or a check: a value, or the Czech message that says why there is none,
// with the kind of the failure.
//
//   Result<Money> r = parseAmount(text);
//   if (!r)
//       return Result<Order>::fail(r);          // the same message and kind
template <typename T> class Result {
public:
    static Result ok(T value) { return Result(std::move(value), QString(), Failure::Invalid); }
    static Result fail(QString message, Failure kind = Failure::Invalid) {
        return Result(std::nullopt, std::move(message), kind);
    }
    // Carries on the failure of another result.
    template <typename U> static Result fail(const Result<U>& other) {
        return fail(other.error(), other.kind());
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    // Empty when ok().
    const QString& error() const { return error_; }
    // Only when failed.
    Failure kind() const { return kind_; }

private:
    Result(std::optional<T> value, QString error, Failure kind)
        : value_(std::move(value)), error_(std::move(error)), kind_(kind) {}
    std::optional<T> value_;
    QString error_;
    Failure kind_;
};

// A check without a value. Its success is asked with `if (r)` / `if (!r)`: the name ok() is taken
// by the factory here.
template <> class Result<void> {
public:
    static Result ok() { return Result(true, QString(), Failure::Invalid); }
    static Result fail(QString message, Failure kind = Failure::Invalid) {
        return Result(false, std::move(message), kind);
    }
    template <typename U> static Result fail(const Result<U>& other) {
        return fail(other.error(), other.kind());
    }

    explicit operator bool() const { return ok_; }
    const QString& error() const { return error_; }
    Failure kind() const { return kind_; }

private:
    Result(bool ok, QString error, Failure kind) : ok_(ok), error_(std::move(error)), kind_(kind) {}
    bool ok_;
    QString error_;
    Failure kind_;
};
