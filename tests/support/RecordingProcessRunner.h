#pragma once
#include "core/services/ProcessRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

// A process runner for tests: starts nothing, records every program and document it is asked
// for, and reports each program as started and ended with exit code 0.
class RecordingProcessRunner : public ProcessRunner {
public:
    struct Run {
        QString program;
        QStringList args;
        bool hidden;
        bool wait;
    };

    ProcessStatus run(const QString& program, const QStringList& args, bool hidden, bool wait) override {
        runs.append({program, args, hidden, wait});
        ProcessStatus s;
        s.started = s.finished = true;
        s.exitCode = 0;
        return s;
    }
    bool openDocument(const QString& path) override {
        documents.append(path);
        return true;
    }
    void clear() {
        runs.clear();
        documents.clear();
    }

    QList<Run> runs;
    QStringList documents;
};
