// Order save benchmark: "Zapsat" of a new order with 10 loading and 10 unloading stops
// (OrderEditor::zapsat: the checks, the header row, the stop texts, the numbering and the
// write-back in one transaction) beside the same statements sent as one script by the mariadb
// client (its start included) and over the program's own connection by Db::batch. The working
// tables are prepared before each run and not timed. Among 20 000 orders of the same year, so
// that numbering and the unique keys work on a table of realistic size. Each figure is the
// median of the runs. Needs the DORVA_TEST_DB_* server (./test or scripts/testdb.sh).
#include "BenchSupport.h"
#include "ScriptedPicker.h"
#include "TestSession.h"
#include "orders/OrderEditor.h"
#include "orders/OrderStore.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// A working copy of a new order with its stops, as the editor leaves it before "Zapsat".
void prepare(OrderStore& store, OrderEditor& editor) {
    store.prepareNew();
    editor.begin(0, {}, {}, {}, {}, false);
    for (int i = 1; i <= 10; ++i) {
        editor.loading.memo = QStringLiteral("Nakládka %1, Průmyslová %1, Praha").arg(i);
        editor.addStop(StopSide::Loading);
        editor.unloading.memo = QStringLiteral("Vykládka %1, Hauptstraße %1, Berlin").arg(i);
        editor.stopPrice = Money::fromWhole(100 * i);
        editor.addStop(StopSide::Unloading);
    }
    editor.setValue(QStringLiteral("D_id"), 1);
    editor.setValue(QStringLiteral("P_id"), 1);
    editor.setValue(QStringLiteral("DATUM"), QDate(2024, 6, 14));
    editor.leaveDatum();
    editor.nc = Money::fromWhole(20000);
}

// The statements "Zapsat" sends, values written out, for the client and for Db::batch.
QList<SqlStatement> statements(Db& db, OrderEditor& editor, const WorkingCopy& wc) {
    const QString o = wc.sqlTable(QStringLiteral("o")), on = wc.sqlTable(QStringLiteral("on")),
                  ov = wc.sqlTable(QStringLiteral("ov"));
    QStringList set;
    QVariantMap row = editor.row();
    row.insert(QStringLiteral("N_TXT"), QStringLiteral("1. Nakládka 1\r\n2. Nakládka 2"));
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        set << sqlIdentifier(it.key()) + QStringLiteral(" = ") +
                   bench::inlined(db, QStringLiteral("?"), {it.value()});
    QStringList s;
    for (const QString& t : {wc.sqlTable(QStringLiteral("on2")), wc.sqlTable(QStringLiteral("ov2"))})
        s << QStringLiteral("SELECT COUNT(*) FROM ") + t;
    for (const QString& t : {wc.sqlTable(QStringLiteral("on2")), wc.sqlTable(QStringLiteral("ov2"))})
        s << QStringLiteral("SELECT CISOBJ FROM ") + t + QStringLiteral(" ORDER BY CISOBJ, OBJ_id LIMIT 1");
    s << QStringLiteral("SELECT PORADI, N_MISTO, N_MISTO2, N_id, 0 FROM ") + on +
             QStringLiteral(" ORDER BY PORADI, id")
      << QStringLiteral("SELECT PORADI, V_MISTO, V_MISTO2, V_id, PCR FROM ") + ov +
             QStringLiteral(" ORDER BY PORADI, id");
    for (const QString& t : {on, ov})
        s << QStringLiteral("SHOW KEYS FROM ") + t + QStringLiteral(" WHERE Key_name = 'PRIMARY'")
          << QStringLiteral("ALTER TABLE ") + t +
                 QStringLiteral(" CHANGE COLUMN `id` `id` INT(11) NOT NULL FIRST, DROP PRIMARY KEY");
    s << QStringLiteral("START TRANSACTION")
      << QStringLiteral("UPDATE ") + o + QStringLiteral(" SET ") + set.join(QStringLiteral(", "))
      << QStringLiteral("INSERT INTO cisdokl (ROK, TYPD, CISLO0, CISLOPC) VALUES (2024, 'OBJ', 1, 'DU')")
      << QStringLiteral("UPDATE ") + o +
             QStringLiteral(" SET CISOBJ = @CisDo, ROK = 2024, CISLOC = 2024 * 100000 + @CisDo");
    for (const QString& t : {on, ov})
        s << QStringLiteral("UPDATE ") + t +
                 QStringLiteral(" SET CISOBJ = @CisDo, id = 0, ROK = 2024, CISLOC = 2024 * 100000 + @CisDo");
    s << QStringLiteral("INSERT INTO obj SELECT * FROM ") + o
      << QStringLiteral("INSERT INTO obj_nakla SELECT * FROM ") + on
      << QStringLiteral("INSERT INTO obj_vykla SELECT * FROM ") + ov << QStringLiteral("COMMIT")
      << QStringLiteral("SELECT ROK, CISOBJ, CISLOC FROM ") + o + QStringLiteral(" LIMIT 1");
    QList<SqlStatement> list;
    for (const QString& sql : s)
        list.append({sql, {}});
    return list;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 25;
    TestSession t(QStringLiteral("bench_ordersave"));
    Db& db = t.db.db();
    db.exec(QStringLiteral("INSERT INTO dopravce (id, RAAL, ADRESA) VALUES (1, 'AB', 'Dopravce')"));
    db.exec(QStringLiteral("INSERT INTO platce (id, ICO, ADRESA) VALUES (1, '12345678', 'Plátce')"));
    db.exec(QStringLiteral("INSERT INTO obj (ROK, CISOBJ, CISLOC, DATUM, N_TXT, V_TXT) SELECT 2024, seq, "
                           "2024 * 100000 + seq, '2024-01-01' + INTERVAL seq % 360 DAY, 'Praha', 'Berlin' "
                           "FROM seq_1_to_20000"));
    db.exec(QStringLiteral(
        "INSERT INTO obj_nakla (CISLOC, CISOBJ, ROK, PORADI, N_MISTO) SELECT CISLOC, CISOBJ, ROK, "
        "1, 'Praha' FROM obj"));
    db.exec(QStringLiteral(
        "INSERT INTO obj_vykla (CISLOC, CISOBJ, ROK, PORADI, V_MISTO) SELECT CISLOC, CISOBJ, ROK, "
        "1, 'Berlin' FROM obj"));

    ScriptedPicker picker;
    OrderStore store(db, t.session.cisloPC);
    OrderEditor editor(t.session, store, picker);
    const ConnectionSettings cs = t.db.settings();

    QList<double> ours, client, batch;
    for (int i = 0; i < runs; ++i) {
        prepare(store, editor);
        ours << bench::elapsedMs([&] {
            if (!editor.zapsat())
                qFatal("the order was not written");
        });

        prepare(store, editor);
        client << bench::clientMs(cs, bench::script(db, statements(db, editor, store.tables())));

        prepare(store, editor);
        const QList<SqlStatement> list = statements(db, editor, store.tables());
        batch << bench::elapsedMs([&] { db.batch(list); });
    }
    const int written = db.scalar(QStringLiteral("SELECT COUNT(*) FROM obj WHERE CISOBJ > 20000")).toInt();
    if (written != 3 * runs)
        qFatal("expected %d new orders, found %d", 3 * runs, written);

    const double o = bench::median(ours), c = bench::median(client), b = bench::median(batch);
    std::printf("Zapsat, 10 + 10 stops (median of %d):  %.1f ms\n", runs, o);
    std::printf("  mariadb client, same statements:      %.1f ms   ratio %.2f\n", c, o / c);
    std::printf("  same statements over our connection:  %.1f ms   ratio %.2f\n", b, o / b);
    return 0;
}
