#pragma once
#include <QDate>
#include <QDateTime>

// The one source of the current date and time, so that tests can fix it.
class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time.
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// The system's local time.
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still at the time it is set to (for tests).
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& at) : at_(at) {}
    explicit FixedClock(const QDate& day) : at_(day.startOfDay()) {}
    QDateTime now() const override { return at_; }
    void set(const QDateTime& at) { at_ = at; }
    void advanceSeconds(qint64 seconds) { at_ = at_.addSecs(seconds); }

private:
    QDateTime at_;
};

// The program's system clock.
Clock& systemClock();
