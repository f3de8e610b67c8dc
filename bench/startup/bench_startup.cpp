// Start-up to a painted order list: dorva (as app/main.cpp builds it) beside a minimal Qt
// program with one QMYSQL connection and one table view, over the same first page of the list
// and, for reference, over the whole year read as the list read it before paging. Time from
// the process start to the first paint with rows, and the peak memory of each.
//
//   bench_startup <host> <port> <user> <database> [year]   (password in MYSQL_PWD)
//
// The program runs under a file name of its own, so that its single-instance check matches no
// other program. A child that ends without having painted its list fails the benchmark.
#include "BenchSupport.h"
#include "common/Db.h"
#include "common/IniFile.h"
#include "core/OrderList.h"
#include "core/Startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {
// Start-up takes tens of milliseconds: on a shared machine single runs vary by half, so the
// figures are medians of many rounds, with the fastest runs beside them.
constexpr int Rounds = 15;

struct Run {
    double ms = 0;
    long peakKb = 0;
};

// Starts the program and waits for its "painted" line (time from the start to its first paint); nullopt (with
// the reason printed) when it ends without one.
std::optional<Run> start(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DORVA_DIALOGS_TO"), folder + QStringLiteral("/boxes.log"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    timespec started;
    clock_gettime(CLOCK_MONOTONIC, &started);
    p.start(program, args);
    if (!p.waitForStarted()) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return std::nullopt;
    }
    QByteArray out;
    // A program that never paints its list (no rows, a box it waits on) fails after a minute.
    QElapsedTimer waited;
    waited.start();
    while (!out.contains('\n') && p.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    if (!out.contains('\n'))
        p.kill();
    p.waitForFinished(30000);
    out += p.readAllStandardOutput();
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (words.size() != 3 || words[0] != "painted" || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        QFile boxes(folder + QStringLiteral("/boxes.log"));
        boxes.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "%s ended without painting its list (exit %d): %s%s\n", qPrintable(program),
                     p.exitCode(), p.readAllStandardError().constData(), boxes.readAll().constData());
        return std::nullopt;
    }
    const double ms = (words[1].toLongLong() - (started.tv_sec * 1000000000LL + started.tv_nsec)) / 1e6;
    return Run{ms, words[2].toLong()};
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const ConnectionSettings s = bench::connectionFromArgs(
        argc, argv, "bench_startup <host> <port> <user> <database> [year]", 1, QStringLiteral("BE"));
    const int year = argc == 6 ? QString::fromLocal8Bit(argv[5]).toInt() : 2024;

    // The statements of the minimal program, with the year as their one value.
    Db db(Db::open(s, QStringLiteral("bench")));
    Startup::rebuildFauhr(db); // read by the statement of the whole year as before
    OrderList list(db, s.cisloPC);
    list.year = year;
    const OrderList::Statement page = list.pageStatement(list.condition(), {}, 201);
    const QString wholeYear = QStringLiteral(
        "SELECT obj.*, fauhr.cfakt AS cfakt, (SELECT p.cfakt FROM pri_fakt p WHERE p.cisloc = obj.cisloc) AS "
        "pfa "
        "FROM obj LEFT JOIN fauhr ON fauhr.cfakt = obj.CISLOFAKT WHERE `rok` = ? order by id DESC");
    const qint64 total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj")).toLongLong();
    const qint64 inYear =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj WHERE rok = ?"), {year}).toLongLong();

    // A program folder for dorva, the program under a name no other process has.
    QTemporaryDir folder;
    const QString exe =
        folder.filePath(QStringLiteral("dorva-bench-%1").arg(QCoreApplication::applicationPid()));
    QFile::copy(QStringLiteral(BENCH_BIN_DIR "/bench_startup_dorva"), exe);
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    IniFile ini(folder.filePath(QStringLiteral("dorva.ini")));
    ini.writeString("LogON", "IP", s.host);
    ini.writeString("LogON", "User", s.user);
    ini.writeString("LogON", "Password", s.password);
    ini.writeString("LogON", "SQLport", s.port);
    ini.writeString("LogON", "Database", s.database);
    ini.writeString("LogON", "CisloPC", s.cisloPC);
    ini.writeString("TForm1", "RxSpinEdit1_Value", QString::number(year));
    ini.save();
    const QString minimal = QStringLiteral(BENCH_BIN_DIR "/bench_startup_minimal");
    const QStringList connection{s.host, s.port, s.user, s.database};

    QList<double> ours, same, whole;
    long oursKb = 0, sameKb = 0, wholeKb = 0;
    // Every program starts on a quiet server: the work a previous program left it (dorva's fauhr
    // and sums after its paint, the whole year's scan) is finished first, for both sides alike.
    constexpr int QuietCapMs = 5000;
    double waited = 0;
    int cappedWaits = 0;
    const auto quiet = [&] {
        const double ms = bench::waitForQuietServer(db, QuietCapMs);
        waited += ms;
        cappedWaits += ms >= QuietCapMs ? 1 : 0;
    };
    // Round 0 warms the caches and is not counted.
    for (int round = 0; round <= Rounds; ++round) {
        if (round == 1) {
            ours.clear();
            same.clear();
            whole.clear();
        }
        // The whole year first: the server is busy for a while after it. The two programs compared
        // then take turns at going first.
        quiet();
        const auto c =
            start(minimal, connection + QStringList{wholeYear, QString::number(year)}, folder.path());
        const auto runOurs = [&] {
            quiet();
            return start(exe, {}, folder.path());
        };
        const auto runSame = [&] {
            quiet();
            return start(minimal, connection + QStringList{page.sql, QString::number(year)}, folder.path());
        };
        std::optional<Run> a, b;
        if (round % 2 == 0) {
            a = runOurs();
            b = runSame();
        } else {
            b = runSame();
            a = runOurs();
        }
        if (!a || !b || !c)
            return 1;
        ours << a->ms;
        same << b->ms;
        whole << c->ms;
        oursKb = std::max(oursKb, a->peakKb);
        sameKb = std::max(sameKb, b->peakKb);
        wholeKb = std::max(wholeKb, c->peakKb);
    }
    const double o = bench::median(ours), m = bench::median(same), w = bench::median(whole);
    std::printf("start-up to a painted list, year %d: %lld of %lld orders (median of %d)\n", year, inYear,
                total, Rounds);
    std::printf("  dorva                                    %8.1f ms  %7.1f MB\n", o, oursKb / 1024.0);
    std::printf("  minimal Qt program, same first page      %8.1f ms  %7.1f MB\n", m, sameKb / 1024.0);
    std::printf("  minimal Qt program, whole year as before %8.1f ms  %7.1f MB\n", w, wholeKb / 1024.0);
    std::printf("  ratio to the same first page:   time %6.2f  memory %6.2f  (aim: 1.0 and 1.05)\n", o / m,
                double(oursKb) / double(sameKb));
    std::printf("  ratio to the whole year before: time %6.2f  memory %6.2f\n", o / w,
                double(oursKb) / double(wholeKb));
    const double fo = *std::min_element(ours.begin(), ours.end());
    const double fm = *std::min_element(same.begin(), same.end());
    std::printf("  fastest runs: dorva %.1f ms, minimal %.1f ms, ratio %.2f\n", fo, fm, fo / fm);
    std::printf(
        "  waited for a quiet server before the starts: %.1f s in all, %d of %d waits at the %d s cap\n",
        waited / 1000, cappedWaits, 3 * (Rounds + 1), QuietCapMs / 1000);
    return 0;
}
