#pragma once
#include "RecordingProcessRunner.h"
#include "common/Cp1250.h"

#include <QFileInfo>

#include <optional>

// A process runner standing in for mi_ravo: records the run and, when `answer` is set, writes it
// as karesor.txt (Windows-1250, CR LF) into the folder of the started program.
class FakeLookupTool : public RecordingProcessRunner {
public:
    std::optional<QStringList> answer;

    ProcessStatus run(const QString& program, const QStringList& arguments, bool hidden, bool wait) override {
        const ProcessStatus s = RecordingProcessRunner::run(program, arguments, hidden, wait);
        if (answer)
            writeCp1250Lines(QFileInfo(program).absolutePath() + QStringLiteral("/karesor.txt"), *answer);
        return s;
    }

    // An answer file as the tool writes it after a successful run, lines 0 to 20.
    static QStringList karesor(const QString& name, const QString& dic, const QString& street,
                               const QString& house, const QString& orient, const QString& psc,
                               const QString& town) {
        QStringList l{QStringLiteral("AKTIVNI - v záznamu ARES"),
                      {},
                      name,
                      dic,
                      {},
                      street,
                      house,
                      orient,
                      psc,
                      town,
                      street + u' ' + house + QStringLiteral(", ") + psc + u' ' + town};
        while (l.size() < 21)
            l << QString();
        return l;
    }
};
