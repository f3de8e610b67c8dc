// Print benchmark: the order list (sest1) over 20 000 orders and the invoice job for one invoice of
// 30 lines, each as a real fosk run to a finished PDF (wall time and peak memory), beside the same
// HTML rendered to PDF by wkhtmltopdf. Peak memory is the child's VmHWM sampled every millisecond.
// Last, the interactive preview of the order list: from the start of a child running the job to its
// first painted preview page, with the child's peak memory at that moment.
// Needs the DORVA_TEST_DB_* server (./test or scripts/testdb.sh).
#include "common/Clock.h"
#include "common/Db.h"
#include "common/ui/MessageBoxDialogs.h"
#include "printer/fosk/DocumentVariables.h"
#include "printer/fosk/FoskConfig.h"
#include "printer/fosk/FoskJobs.h"
#include "printer/report/Report.h"
#include "printer/report/ReportDataset.h"
#include "printer/report/ReportPresenter.h"
#include "printer/ui/PageView.h"
#include "printer/ui/ReportPreview.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    bool ok = false;
    bool timedOut = false;
    double seconds = 0;
    long peakKiB = 0;
};

// Starts the program, waits for it and reads its own resource use. A run longer than `limit`
// seconds is ended and reported as such.
Run measure(const QString& program, const QStringList& args, const QStringList& extraEnv,
            double limit = 600) {
    std::vector<QByteArray> argStore{program.toLocal8Bit()};
    for (const QString& a : args)
        argStore.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore;
    for (char** e = environ; *e; ++e)
        envStore.emplace_back(*e);
    for (const QString& e : extraEnv)
        envStore.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Run r;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return r;
    // The child's own high-water mark, read while it runs: the rusage of a spawned child also
    // counts the parent's memory from before the exec.
    int status = 0;
    const QString statusFile = QStringLiteral("/proc/%1/status").arg(pid);
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return r;
        QFile f(statusFile);
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    r.peakKiB = qMax(r.peakKiB, line.mid(6).trimmed().split(' ').value(0).toLong());
            }
        }
        if (t.nsecsElapsed() / 1e9 > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timedOut = true;
            r.seconds = limit;
            return r;
        }
        usleep(1000); // also the step in which the end is seen: a short job takes tens of ms
    }
    r.seconds = t.nsecsElapsed() / 1e9;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

void insertOrders(TestDb& db, int count) {
    Db& d = db.db();
    const int chunk = 500;
    for (int start = 1; start <= count; start += chunk) {
        QString sql = QStringLiteral(
            "INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, D_ADRESA, P_ADRESA, N_MISTO, V_MISTO, "
            "NC, MENA, PC, MENAP, ZISK, CISLOFAKT) VALUES ");
        QVariantList binds;
        for (int i = start; i < start + chunk && i <= count; ++i) {
            if (i > start)
                sql += u',';
            sql += QStringLiteral("(2021, ?, ?, ?, ?, ?, ?, ?, ?, 'CZK', ?, 'CZK', ?, '')");
            // Nine characters as the column holds them, at any count.
            binds << i << QStringLiteral("21%1").arg(i, 7, 10, QChar(u'0'))
                  << QDate(2021, 1, 1).addDays(i % 365)
                  << QStringLiteral("Dopravce %1 s.r.o., Hlučín").arg(i % 97)
                  << QStringLiteral("Plátce %1 a.s., Žďár nad Sázavou").arg(i % 113)
                  << QStringLiteral("Brno, Hněvkovského %1").arg(i % 50)
                  << QStringLiteral("Žilina, Priemyselná %1").arg(i % 40)
                  << QStringLiteral("%1.00").arg(8000 + i % 3000)
                  << QStringLiteral("%1.00").arg(10000 + i % 4000)
                  << QStringLiteral("%1.00").arg(2000 + i % 1000);
        }
        d.exec(sql, binds);
    }
}

void insertInvoice(TestDb& db, int lines) {
    Db& d = db.db();
    d.exec(QStringLiteral(
               "INSERT INTO fakt (CFAKT, ICO, DICO, ODB1, ODB3, ODB4, ODBPSC, SPLATNOST, VYSTAVENI, PLNENI, "
               "SUMA_ZV, SUMA_DPHV, SUMA_FA, ZAOK, ROKD, MENA, BANKA, UCET, IBAN) VALUES "
               "('230100223', '27082440', 'CZ27082440', 'Žďárská logistika a.s.', 'Škroupova 1234/5', "
               "'Žďár nad Sázavou', '59101', '2023-05-21', '2023-03-22', '2023-03-22', ?, ?, ?, ?, '2023', "
               "'CZK', "
               "'Komerční banka', '123456789/0100', 'CZ6501000000000123456789')"),
           {lines * 10000, lines * 2100, lines * 12100, lines * 12100});
    for (int i = 1; i <= lines; ++i)
        d.exec(
            QStringLiteral("INSERT INTO fakt_rad (CFAKT, CISLOC, OBJEDNAVKA, TEXT, CENA, DAN, DPH, CELKEM) "
                           "VALUES ('230100223', ?, ?, ?, 10000, 21, 2100, 12100)"),
            {QStringLiteral("2021%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("OBJ-%1").arg(i),
             QStringLiteral("Přeprava Brno – Žilina, zakázka %1").arg(i)});
}

// The HTML our engine renders for a template and query, as one page source for the peer, made as
// fair as a browser engine allows: the charset declared, the cell borders our layout draws for the
// table attribute border="0.5" (a browser reads it as 0, no borders), the table header repeated on
// every page. The running footer goes to the peer's own footer. With `borders` false the cells
// have none: the peer is many times slower with cell borders, so both are reported. (Asking the
// peer to keep rows whole at page breaks, as our pages do, is slower still; it is not asked.)
QString renderedHtml(Db& db, const QString& templatePath, const QString& name, const QString& sql,
                     bool borders, QString* footer) {
    db.connection().setNumericalPrecisionPolicy(QSql::HighPrecision);
    QSqlQuery q = db.exec(sql);
    const SystemClock clock;
    Report r(clock);
    r.loadFromFile(templatePath);
    ReportDataset rows = ReportDataset::fromQuery(QStringLiteral("frxDBDataset1"), q);
    if (name == QLatin1String("sest1"))
        FoskJobs::addOrderListColumns(rows);
    if (name == QLatin1String("fa1"))
        DocumentVariables::setInvoice(r, rows, DorvaIni::FirmDetails{});
    r.setDataset(rows);
    r.setVariable(QStringLiteral("titul"), QStringLiteral("všechny objednávky"));
    QString error;
    const auto p = r.prepare(&error);
    if (!p)
        qFatal("%s", qPrintable(error));
    QString html = p->bodyHtml;
    html.replace(QStringLiteral("<head>"),
                 QStringLiteral("<head><meta charset=\"utf-8\"><style>") +
                     (borders ? QStringLiteral("table[border] { border: 0.5px solid #999999; } "
                                               "table[border] td { border: 0.5px solid #999999; } ")
                              : QString()) +
                     QStringLiteral("thead { display: table-header-group; } "
                                    "body { font-family: 'DejaVu Sans'; }</style>"));
    *footer = QTextDocumentFragment::fromHtml(p->footerHtml).toPlainText().trimmed();
    footer->replace(PreparedReport::kPageMarker, QStringLiteral("[page]"))
        .replace(PreparedReport::kPageCountMarker, QStringLiteral("[topage]"));
    return html;
}

// The monotonic clock in milliseconds, the same in every process of the machine.
qint64 monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The process's peak resident size so far (VmHWM), KiB.
long peakKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// Shows the prepared report in the preview window as showPreviewWindow does. Once its first page
// is painted, and again once every page is fitted (every row read), writes to `out` the moment
// (milliseconds of the monotonic clock, comparable with the parent's) and the peak memory (KiB),
// then what the report's preparation and the window to its first page took (ms) and the page
// count; then ends the program.
class FirstPagePresenter : public ReportPresenter {
public:
    explicit FirstPagePresenter(const QString& out) : out_(out) {}

    bool show(Report& report) override {
        QElapsedTimer t;
        t.start();
        QString error;
        const std::optional<PreparedReport> p = report.prepare(&error);
        if (!p)
            qFatal("%s", qPrintable(error));
        const qint64 prepared = t.restart();
        MessageBoxDialogs dialogs;
        ReportPreviewDialog preview(*p, dialogs);
        preview.show();
        while (!preview.pageView()->paintedPages().contains(0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 firstAt = monotonicMs();
        const long firstPeak = peakKiB();
        const qint64 window = t.elapsed();
        while (!preview.pages().complete() && preview.pages().failure().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!preview.pages().failure().isEmpty())
            qFatal("%s", qPrintable(preview.pages().failure()));
        const qint64 allAt = monotonicMs();
        QFile f(out_);
        f.open(QIODevice::WriteOnly);
        for (const qint64 v : {firstAt, qint64(firstPeak), allAt, qint64(peakKiB()), prepared, window,
                               qint64(preview.pages().pageCount())})
            f.write(QByteArray::number(v) + ' ');
        f.close();
        std::_Exit(0);
    }
    bool exportPdf(Report&, const QString&) override { return false; }

private:
    QString out_;
};

// The child: the order list job of fosk over the program folder's database, into the preview.
int firstPreviewPage(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString prog = QString::fromLocal8Bit(argv[2]);
    const FoskConfig config = FoskConfig::read(prog + QStringLiteral("dorva.ini"));
    Db db(Db::open(config.connection, QStringLiteral("fosk")));
    db.connection().setNumericalPrecisionPolicy(QSql::HighPrecision);
    const SystemClock clock;
    FirstPagePresenter presenter(QString::fromLocal8Bit(argv[3]));
    FoskJobs jobs(db, presenter, FoskContext{prog, config.connection.cisloPC, prog, clock, config.firm});
    jobs.orderList(QString(), QStringLiteral("všechny objednávky"));
    return 1; // the presenter ends the program
}

QString ratio(double a, double b) {
    return b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("-");
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && qstrcmp(argv[1], "--first-preview-page") == 0)
        return firstPreviewPage(argc, argv);
    QApplication app(argc, argv); // the report engine measures text
    const int orders = argc > 1 ? atoi(argv[1]) : 20000;
    TestDb db(QStringLiteral("bench_print"));
    insertOrders(db, orders);
    insertInvoice(db, 30);

    QTemporaryDir dir;
    // BENCH_PRINT_KEEP=1 (with DORVA_TEST_KEEP_DB=1) keeps the program folder, the PDFs and the
    // database, to look at the output or to profile one side alone.
    if (qEnvironmentVariableIsSet("BENCH_PRINT_KEEP")) {
        dir.setAutoRemove(false);
        qInfo("files kept in %s", qPrintable(dir.path()));
    }
    const QString prog = dir.path() + QStringLiteral("/prog/");
    QDir().mkpath(prog + QStringLiteral("fr3"));
    QFile::copy(QStringLiteral(DORVA_BIN_DIR "/fosk"), prog + QStringLiteral("fosk"));
    QFile::copy(QStringLiteral(DORVA_BIN_DIR "/fosk_nahled.so"), prog + QStringLiteral("fosk_nahled.so"));
    const QDir fr3(QStringLiteral(DORVA_BIN_DIR "/fr3"));
    for (const QString& f : fr3.entryList(QDir::Files))
        QFile::copy(fr3.filePath(f), prog + QStringLiteral("fr3/") + f);
    db.writeIni(prog + QStringLiteral("dorva.ini"));
    TestDb::writeFirm(prog + QStringLiteral("dorva.ini"));
    const QStringList env{QStringLiteral("FOSK_PREVIEW_TO=") + dir.path() + QStringLiteral("/preview"),
                          QStringLiteral("QT_QPA_PLATFORM=offscreen")};

    const QString wk = QStandardPaths::findExecutable(QStringLiteral("wkhtmltopdf"));
    struct Case {
        QString label;
        QStringList args;
        QString templ;
        QString sql;
        bool landscape;
    };
    const QList<Case> cases = {
        {QStringLiteral("order list sest1, %1 orders").arg(orders),
         {QStringLiteral("/SEST1"), QString(), QStringLiteral("všechny objednávky")},
         QStringLiteral("sest1"),
         QStringLiteral("SELECT * FROM obj ORDER BY cisloc"),
         true},
        {QStringLiteral("invoice fa1, 30 lines (preview + fa.pdf)"),
         {QStringLiteral("/FAPDF"), QStringLiteral("230100223")},
         QStringLiteral("fa1"),
         QStringLiteral(
             "SELECT fakt.*, fakt_rad.CISLOC, fakt_rad.OBJEDNAVKA, fakt_rad.TEXT, fakt_rad.CENA, "
             "fakt_rad.DAN, "
             "fakt_rad.DPH, fakt_rad.CELKEM FROM fakt LEFT JOIN fakt_rad ON fakt_rad.CFAKT = fakt.CFAKT "
             "WHERE fakt.CFAKT = '230100223' ORDER BY fakt_rad.id"),
         false},
    };
    // On a shared machine single runs vary: the sides run in turn (fosk, the peer with cell borders,
    // the peer without), several rounds; each side's best run counts and its slowest is shown beside
    // it. The peer with cell borders takes minutes on a long list; a run of either side longer than
    // the limit is ended and shown as "> limit", and that side is not run again.
    const int runs = qMax(1, qEnvironmentVariableIntValue("BENCH_PRINT_RUNS")
                                 ? qEnvironmentVariableIntValue("BENCH_PRINT_RUNS")
                                 : 3);
    const double limit = qEnvironmentVariableIsSet("BENCH_PRINT_LIMIT")
                             ? qEnvironmentVariableIntValue("BENCH_PRINT_LIMIT")
                             : 120;
    struct Side {
        QString program;
        QStringList args;
        QStringList env;
        Run best;
        double slowest = 0;
        int done = 0;
    };
    auto runOnce = [&](Side& side) {
        if (side.best.timedOut)
            return; // once is enough to know
        const Run r = measure(side.program, side.args, side.env, limit);
        side.slowest = qMax(side.slowest, r.seconds);
        if (side.done++ == 0 || (r.ok && (!side.best.ok || r.seconds < side.best.seconds)))
            side.best = r;
        if (r.timedOut)
            side.best = r;
    };
    auto figure = [](const Side& s) -> QString {
        if (s.best.timedOut)
            return QStringLiteral("> %1 | -").arg(s.best.seconds, 0, 'f', 0);
        return QString::number(s.best.seconds, 'f', 3) + QStringLiteral(" (-") +
               QString::number(s.slowest, 'f', 3) + QStringLiteral(") | ") +
               QString::number(s.best.peakKiB / 1024.0, 'f', 1);
    };
    QTextStream out(stdout);
    out << "best of " << runs << " rounds, the sides in turn (slowest in brackets); both sides' process "
        << "start counted, fosk's query and template counted, the peer's HTML written beforehand\n"
        << "case | fosk s | fosk peak MiB | then wkhtmltopdf with the same cell borders, and without them: "
           "s | peak MiB | time ratio | memory ratio\n";
    for (const Case& c : cases) {
        if (qEnvironmentVariableIsSet("BENCH_PRINT_PREVIEW_ONLY"))
            break;
        if (qEnvironmentVariableIsSet("BENCH_PRINT_INVOICE_ONLY") && c.templ != QLatin1String("fa1"))
            continue;
        std::vector<Side> sides{{prog + QStringLiteral("fosk"), c.args, env, Run{}, 0, 0}};
        if (!wk.isEmpty()) {
            for (const bool borders : {true, false}) {
                // The peer's input is written here, outside its timed run.
                const QString html = dir.path() + u'/' + c.templ +
                                     (borders ? QStringLiteral("-borders.html") : QStringLiteral(".html"));
                QFile f(html);
                f.open(QIODevice::WriteOnly);
                QString footer;
                f.write(renderedHtml(db.db(),
                                     prog + QStringLiteral("fr3/") + c.templ + QLatin1String(kTemplateSuffix),
                                     c.templ, c.sql, borders, &footer)
                            .toUtf8());
                f.close();
                // A4 with our margins, the running footer on every page; no wait for scripts (the
                // pages have none, and the default 200 ms would be counted against the peer).
                QStringList args{QStringLiteral("-q"), QStringLiteral("--javascript-delay"),
                                 QStringLiteral("0"), QStringLiteral("-s"), QStringLiteral("A4")};
                for (const char* side : {"-T", "-B", "-L", "-R"})
                    args << QLatin1String(side) << QStringLiteral("12mm");
                args << QStringLiteral("--footer-right") << footer << QStringLiteral("--footer-font-size")
                     << QStringLiteral("7");
                if (c.landscape)
                    args << QStringLiteral("-O") << QStringLiteral("Landscape");
                args << html << dir.path() + u'/' + c.templ + QStringLiteral("-wk.pdf");
                sides.push_back({wk, args, {}, Run{}, 0, 0});
            }
        }
        for (int i = 0; i < runs; ++i) {
            for (Side& side : sides)
                runOnce(side);
        }
        const Side& ours = sides.front();
        if (!ours.best.ok)
            qFatal("fosk failed for %s", qPrintable(c.label));
        QString line = c.label + QStringLiteral(" | ") + figure(ours);
        if (wk.isEmpty())
            line += QStringLiteral(" | - | - | - | -   (wkhtmltopdf not installed: peer skipped)");
        for (size_t i = 1; i < sides.size(); ++i) {
            const Run& peer = sides[i].best;
            line += QStringLiteral(" | ") + figure(sides[i]) + QStringLiteral(" | ") +
                    (peer.timedOut ? QStringLiteral("< ") : QString()) +
                    ratio(ours.best.seconds, peer.seconds) + QStringLiteral(" | ") +
                    (peer.timedOut ? QStringLiteral("-")
                                   : ratio(double(ours.best.peakKiB), double(peer.peakKiB)));
            if (!peer.ok && !peer.timedOut)
                line += QStringLiteral(" (failed)");
        }
        out << line << "\n";
        out.flush();
    }
    if (qEnvironmentVariableIsSet("BENCH_PRINT_INVOICE_ONLY"))
        return 0;

    // The interactive preview at each size (BENCH_PRINT_PREVIEW_ORDERS, default 20 000 and 200 000),
    // each over a database of just that many orders, the sizes taking turns in every round
    // (BENCH_PRINT_PREVIEW_RUNS rounds, default 3).
    const QStringList sizes =
        qEnvironmentVariable("BENCH_PRINT_PREVIEW_ORDERS", QStringLiteral("20000 200000"))
            .split(u' ', Qt::SkipEmptyParts);
    const int rounds = qMax(1, qEnvironmentVariableIsSet("BENCH_PRINT_PREVIEW_RUNS")
                                   ? qEnvironmentVariableIntValue("BENCH_PRINT_PREVIEW_RUNS")
                                   : 3);
    std::vector<std::unique_ptr<TestDb>> previewDbs;
    QStringList folders;
    for (const QString& size : sizes) {
        const QString folder = dir.path() + QStringLiteral("/preview-") + size + u'/';
        QDir().mkpath(folder + QStringLiteral("fr3"));
        for (const QString& f : fr3.entryList(QDir::Files))
            QFile::copy(fr3.filePath(f), folder + QStringLiteral("fr3/") + f);
        if (size.toInt() == orders) {
            db.writeIni(folder + QStringLiteral("dorva.ini"));
        } else {
            previewDbs.push_back(std::make_unique<TestDb>(QStringLiteral("bench_print_") + size));
            insertOrders(*previewDbs.back(), size.toInt());
            previewDbs.back()->writeIni(folder + QStringLiteral("dorva.ini"));
        }
        TestDb::writeFirm(folder + QStringLiteral("dorva.ini"));
        folders << folder;
    }
    out << "preview of sest1 in the window (offscreen): from the child's start to its first page painted and "
           "to every page fitted, with the peak memory (VmHWM) at each\n";
    QMap<QString, QList<QList<double>>> figures; // per size: each run's first s, MiB, all s, MiB
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < sizes.size(); ++i) {
            const QString times = dir.filePath(QStringLiteral("preview-%1.txt").arg(sizes.at(i)));
            QFile::remove(times);
            const qint64 start = monotonicMs();
            const Run preview = measure(QCoreApplication::applicationFilePath(),
                                        {QStringLiteral("--first-preview-page"), folders.at(i), times}, env);
            QFile f(times);
            if (!preview.ok || !f.open(QIODevice::ReadOnly))
                qFatal("the preview child failed");
            const QList<QByteArray> v = f.readAll().split(' ');
            const QList<double> run{(v.value(0).toLongLong() - start) / 1000.0, v.value(1).toLong() / 1024.0,
                                    (v.value(2).toLongLong() - start) / 1000.0, v.value(3).toLong() / 1024.0};
            figures[sizes.at(i)] << run;
            out << QStringLiteral(
                       "  round %1, %2 orders: first page %3 s, %4 MiB (the report's preparation %5 ms, "
                       "the window to its first page %6 ms); all %7 pages %8 s, %9 MiB\n")
                       .arg(round + 1)
                       .arg(sizes.at(i))
                       .arg(run.at(0), 0, 'f', 3)
                       .arg(run.at(1), 0, 'f', 1)
                       .arg(QString::fromLatin1(v.value(4)), QString::fromLatin1(v.value(5)),
                            QString::fromLatin1(v.value(6)))
                       .arg(run.at(2), 0, 'f', 2)
                       .arg(run.at(3), 0, 'f', 1);
            out.flush();
        }
    }
    for (const QString& size : sizes) {
        auto span = [&](int k, int places) -> QString {
            double lo = 1e300, hi = 0;
            for (const QList<double>& r : figures.value(size)) {
                lo = qMin(lo, r.at(k));
                hi = qMax(hi, r.at(k));
            }
            return QString::number(lo, 'f', places) + QStringLiteral("–") + QString::number(hi, 'f', places);
        };
        out << QStringLiteral("first preview page of sest1, %1 orders | %2 s from the start | %3 MiB peak | "
                              "all pages %4 s | %5 MiB peak\n")
                   .arg(size, span(0, 3), span(1, 1), span(2, 2), span(3, 1));
    }
    return 0;
}
