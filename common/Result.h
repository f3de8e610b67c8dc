#pragma once
#include <QString>

#include <optional>
#include <utility>

// The outcome of a parse or a check: a value, or the Czech message that says why there is none.
//
//   Result<Money> r = parseAmount(text);
//   if (!r)
//       return Result<Order>::fail(r.error());
template <typename T> class Result {
public:
    static Result ok(T value) { return Result(std::move(value), QString()); }
    static Result fail(QString message) { return Result(std::nullopt, std::move(message)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    // Empty when ok().
    const QString& error() const { return error_; }

private:
    Result(std::optional<T> value, QString error) : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    QString error_;
};

// A check without a value. Its success is asked with `if (r)` / `if (!r)`: the name ok() is taken
// by the factory here.
template <> class Result<void> {
public:
    static Result ok() { return Result(true, QString()); }
    static Result fail(QString message) { return Result(false, std::move(message)); }

    explicit operator bool() const { return ok_; }
    const QString& error() const { return error_; }

private:
    Result(bool ok, QString error) : ok_(ok), error_(std::move(error)) {}
    bool ok_;
    QString error_;
};
