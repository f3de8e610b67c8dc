// The order list rebuild on a large database, beside the mariadb client running the same
// statements, and the peak memory of dorva with that list open.
//
//   bench_orderlist <host> <port> <user> <database>   (password in MYSQL_PWD)
//
// The database must hold the demo data of bench/run (200 000 orders, 40 000 in 2024).
#include "common/Clock.h"
#include "common/ConnectionSettings.h"
#include "common/Db.h"
#include "common/IniFile.h"
#include "common/UnattendedDialogs.h"
#include "core/OrderListModel.h"
#include "core/Session.h"
#include "core/services/ProcessRunner.h"
#include "core/ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int Year = 2024;
constexpr int Rounds = 5;

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The statements of one rebuild with their values written in, as the client runs them.
QString clientScript(const QString& cisloPC) {
    const QString where = QStringLiteral(" WHERE `rok` = %1").arg(Year);
    return QStringLiteral("UPDATE obj SET pcpracuje='' WHERE pcpracuje='%1';\n").arg(cisloPC) +
           QStringLiteral("SELECT COALESCE(SUM(zisk),0), COALESCE(SUM(provize),0) FROM obj") + where + ";\n" +
           QStringLiteral("SELECT obj.*, fauhr.cfakt AS cfakt, "
                          "(SELECT p.cfakt FROM pri_fakt p WHERE p.cisloc = obj.cisloc) AS pfa "
                          "FROM obj LEFT JOIN fauhr ON fauhr.cfakt = obj.CISLOFAKT") +
           where + " order by id DESC;\n";
}

double clientMs(const ConnectionSettings& s) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("mariadb"),
            {"--no-defaults", "-h", s.host, "-P", s.port, "-u", s.user, "-B", s.database});
    p.waitForStarted();
    p.write(clientScript(s.cisloPC).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

long peakMemoryKb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_orderlist <host> <port> <user> <database>\n");
        return 2;
    }
    ConnectionSettings s;
    s.host = argv[1];
    s.port = argv[2];
    s.user = argv[3];
    s.database = argv[4];
    s.password = qEnvironmentVariable("MYSQL_PWD");
    s.cisloPC = QStringLiteral("DU");

    QTemporaryDir folder;
    UnattendedDialogs dialogs(folder.filePath("boxes.log"));
    QProcessRunner runner;
    Db db(Db::open(s, QStringLiteral("dorva")));
    Session session{db, s.cisloPC, dialogs, runner, systemClock(), folder.path() + "/"};
    TForm1 w(session);
    w.resize(1400, 900);
    w.show();
    auto* year = w.findChild<QSpinBox*>(QStringLiteral("RxSpinEdit1"));
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    auto* model = static_cast<OrderListModel*>(grid->model());

    QList<double> ours, client;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        year->setValue(round % 2 ? Year : Year - 1); // warm both, measure the selected year
        year->setValue(Year);
        t.restart();
        w.UdelejSQL();
        // The first screen of rows, as the grid paints them.
        const int rows = std::min(model->rowCount(), 45);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                model->data(model->index(r, c), Qt::DisplayRole);
                model->data(model->index(r, c), Qt::ForegroundRole);
            }
        grid->viewport()->repaint();
        ours.append(t.nsecsElapsed() / 1e6);
        client.append(clientMs(s));
    }
    while (model->canFetchMore())
        model->fetchMore();
    const int listed = model->rowCount();

    // Peak memory of the real program with the list of the year open.
    QTemporaryDir progDir;
    QFile::copy(QStringLiteral(DORVA_BIN_DIR "/dorva"), progDir.filePath("dorva"));
    QFile::setPermissions(progDir.filePath("dorva"),
                          QFile::permissions(progDir.filePath("dorva")) | QFileDevice::ExeOwner);
    IniFile ini(progDir.filePath("dorva.ini"));
    ini.writeString("LogON", "IP", s.host);
    ini.writeString("LogON", "User", s.user);
    ini.writeString("LogON", "Password", s.password);
    ini.writeString("LogON", "SQLport", s.port);
    ini.writeString("LogON", "Database", s.database);
    ini.writeString("LogON", "CisloPC", "BE");
    ini.writeString("TForm1", "RxSpinEdit1_Value", QString::number(Year));
    ini.save();
    QProcess dorva;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DORVA_DIALOGS_TO", progDir.filePath("boxes.log"));
    dorva.setProcessEnvironment(env);
    dorva.start(progDir.filePath("dorva"), {});
    dorva.waitForStarted();
    QThread::sleep(8);
    const long peak = peakMemoryKb(dorva.processId());
    dorva.kill();
    dorva.waitForFinished();

    const double o = median(ours), c = median(client);
    std::printf("order list rebuild, year %d: %d orders listed\n", Year, listed);
    std::printf("  dorva rebuild (median of %d): %8.1f ms\n", Rounds, o);
    std::printf("  mariadb client, same SQL:     %8.1f ms\n", c);
    std::printf("  ratio dorva / client:         %8.2f   (aim: within 2)\n", o / c);
    std::printf("  dorva peak memory, list open: %8.1f MB (aim: under 200)\n", peak / 1024.0);
    return 0;
}
