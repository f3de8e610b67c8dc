#include "TestSession.h"

TestSession::TestSession(const QString& name, const QDateTime& now, const QString& cisloPC)
    : db(name),
      clock(now), session{db.db(), cisloPC, dialogs, processes, clock, folder.path() + QStringLiteral("/")} {}

void TestSession::writeIni() const {
    db.writeIni(file(QStringLiteral("dorva.ini")), session.cisloPC);
}
