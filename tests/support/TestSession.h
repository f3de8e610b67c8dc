#pragma once
#include "RecordingProcessRunner.h"
#include "ScriptedDialogs.h"
#include "TestDb.h"
#include "common/Clock.h"
#include "core/Session.h"

#include <QTemporaryDir>

// Everything a window, store or command of the main program needs, for one test: a fresh
// database made from the schema files, scripted message boxes, a recording process runner, a
// clock that stands at `now` and an empty program folder of its own (a temporary folder).
//
//   TestSession t("orders");
//   t.db.execFile(fixturePath("core/orders.sql"));
//   TForm1 w(t.session);
class TestSession {
public:
    explicit TestSession(const QString& name,
                         const QDateTime& now = QDateTime(QDate(2024, 6, 14), QTime(10, 30, 5)),
                         const QString& cisloPC = QStringLiteral("DU"));
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    // Writes the program folder's dorva.ini with this database's LogON section.
    void writeIni() const;
    QString file(const QString& name) const { return session.programFolder + name; }

    TestDb db;
    ScriptedDialogs dialogs;
    RecordingProcessRunner processes;
    FixedClock clock;
    QTemporaryDir folder;
    Session session;
};
