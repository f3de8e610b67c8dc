#pragma once
// Both start-up programs of the benchmark end the same way: at the end of the first paint of
// their list with rows in it they note the monotonic clock and their peak memory, then print
// "painted <clock ns> <peak memory in kB>" and quit. Both are taken before the event loop runs
// anything the program queued behind that paint, which therefore does not count.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <ctime>

inline long peakMemoryKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

class QuitWhenPainted : public QObject {
public:
    explicit QuitWhenPainted(QAbstractItemView& view) : QObject(&view), view_(view) {
        view.viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || done_ || !view_.model() || view_.model()->rowCount() == 0)
            return QObject::eventFilter(watched, e);
        done_ = true;
        // The paint is delivered here (the filters and the view's own handling), so that the
        // clock and the memory are read once it has ended.
        QCoreApplication::sendEvent(watched, e);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = now.tv_sec * 1000000000LL + now.tv_nsec;
        const long kb = peakMemoryKb();
        QTimer::singleShot(0, [ns, kb] {
            std::printf("painted %lld %ld\n", ns, kb);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return true;
    }

private:
    QAbstractItemView& view_;
    bool done_ = false;
};
