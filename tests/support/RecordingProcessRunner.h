#pragma once
#include "core/services/ProcessRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

// A process runner for tests: starts nothing, records every program and document it is asked
// for, and reports each program as started and ended with exit code 0 (or, with canStart false,
// as a program that could not be started) and each document as opened (with canOpen false, as a
// desktop without a program for it).
class RecordingProcessRunner : public ProcessRunner {
public:
    struct Run {
        QString program;
        QStringList arguments;
        bool hidden;
        bool wait;
    };

    ProcessStatus run(const QString& program, const QStringList& arguments, bool hidden, bool wait) override {
        runs.append({program, arguments, hidden, wait});
        ProcessStatus s;
        s.started = canStart;
        s.finished = canStart && wait;
        s.exitCode = s.finished ? 0 : -1;
        if (!canStart)
            s.error = QStringLiteral("No such file or directory");
        return s;
    }
    bool openDocument(const QString& path) override {
        opened.append(path);
        return canOpen;
    }
    void clear() {
        runs.clear();
        opened.clear();
    }

    QList<Run> runs;
    QStringList opened;
    bool canStart = true;
    bool canOpen = true;
};
