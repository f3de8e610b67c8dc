#pragma once
// Small event hooks of the main window's list.
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs an action before the grid handles Ctrl+End.
class JumpToEnd : public QObject {
public:
    JumpToEnd(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_End && (k->modifiers() & Qt::ControlModifier))
                action_();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> action_;
};

// Runs an action instead of the grid's own handling of Enter (the list opens its current row).
class OnEnter : public QObject {
public:
    OnEnter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                k->modifiers() == Qt::NoModifier) {
                action_();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> action_;
};

// Runs an action once, after the widget's first paint or when the time is up, whichever comes
// first; then goes.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* widget, int ms, std::function<void()> action)
        : QObject(widget), action_(std::move(action)) {
        widget->installEventFilter(this);
        QTimer::singleShot(ms, this, [this] { run(); });
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { run(); }); // once the paint has ended
        return QObject::eventFilter(watched, e);
    }

private:
    void run() {
        if (ran_)
            return;
        ran_ = true;
        action_();
        deleteLater();
    }
    std::function<void()> action_;
    bool ran_ = false;
};
