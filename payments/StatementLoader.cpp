#include "payments/StatementLoader.h"

#include "common/Cp1250.h"
#include "common/InfileStream.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringConverter>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <optional>
#include <type_traits>

namespace {
// A bound date: NULL for none.
QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

QString currencyName(const QString& code) {
    if (code == QStringLiteral("203"))
        return QStringLiteral("CZK");
    if (code == QStringLiteral("978"))
        return QStringLiteral("EUR");
    if (code == QStringLiteral("840"))
        return QStringLiteral("USD");
    return code;
}

constexpr int kRowsPerInsert = 2000;
// Statements up to this many items are read into a working table held in the server's memory
// (about 1 kB a row); longer ones into an ordinary table.
constexpr qsizetype kMemoryRows = 100000;
constexpr qsizetype kMemoryRowBytes = 1024;

// The columns that differ from item to item, in the order of itemFields(), and those the
// statement gives to every row alike (its number, date and account, the empty bank code and the
// fixed document number).
const QString kItemColumns = QStringLiteral(
    "UCET, CISLODOKLADU, CASTKA, MENA, TYP, VS, KOD_BANKY, KSYM, SSYMB, NAZEVPLATCE, DATUMUHR, P078, KURZ, "
    "CASTKACZK");
const QString kStatementColumns = QStringLiteral("CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY, CISDOKLADU");
const QString kDocumentNumber = QStringLiteral("123");

// The computed values of a working row beside those its item carries as read.
struct RowParts {
    QString mena;   // the currency's name
    QString castka; // the amount
    QString kurz;   // the rate used for CASTKACZK
    QString czk;    // the amount in CZK
};

// Hands the values of one item's working row to the sink in the order of kItemColumns: text as
// QString, dates as QDate (invalid for none).
template <class Sink> void itemFields(const GpcItem& it, const RowParts& p, Sink&& sink) {
    sink(it.ucet);
    sink(it.cisloDokladu);
    sink(p.castka);
    sink(p.mena);
    sink(it.typ);
    sink(it.vs);
    sink(it.kodBanky);
    sink(it.ksym);
    sink(it.ssymb);
    sink(it.nazevPlatce);
    sink(it.datumUhr);
    sink(it.p078);
    sink(p.kurz);
    sink(p.czk);
}

// Writes the fields of LOAD DATA lines: tab between fields, tab, line ends, backslash and NUL
// escaped, \N for no date, dates as yyyy-MM-dd.
class FileFields {
public:
    explicit FileFields(QString& out) : out_(out) {}
    void endLine() {
        out_ += u'\n';
        first_ = true;
    }
    void operator()(const QDate& d) {
        separate();
        if (!d.isValid()) {
            out_ += QStringLiteral("\\N");
            return;
        }
        int y = 0, m = 0, day = 0;
        d.getDate(&y, &m, &day);
        if (y < 1000 || y > 9999) {
            out_ += d.toString(Qt::ISODate);
            return;
        }
        const auto digit = [](int v) { return QChar(u'0' + v); };
        const QChar text[] = {digit(y / 1000),
                              digit(y / 100 % 10),
                              digit(y / 10 % 10),
                              digit(y % 10),
                              u'-',
                              digit(m / 10),
                              digit(m % 10),
                              u'-',
                              digit(day / 10),
                              digit(day % 10)};
        out_.append(text, 10);
    }
    void operator()(const QString& text) {
        separate();
        const auto special = [](QChar c) {
            return c == u'\\' || c == u'\t' || c == u'\n' || c == u'\r' || c.unicode() == 0;
        };
        if (std::none_of(text.cbegin(), text.cend(), special)) {
            out_ += text;
            return;
        }
        for (const QChar c : text) {
            switch (c.unicode()) {
            case u'\\':
                out_ += QStringLiteral("\\\\");
                break;
            case u'\t':
                out_ += QStringLiteral("\\t");
                break;
            case u'\n':
                out_ += QStringLiteral("\\n");
                break;
            case u'\r':
                out_ += QStringLiteral("\\r");
                break;
            case 0:
                out_ += QStringLiteral("\\0");
                break;
            default:
                out_ += c;
            }
        }
    }

private:
    void separate() {
        if (!first_)
            out_ += u'\t';
        first_ = false;
    }

    QString& out_;
    bool first_ = true;
};

// The foreign currencies an item's code names, with the firm's rate of each from its bank
// accounts (1 where none is known).
using Rates = QMap<QString, Money>;

// The reading of a statement file on a thread of its own: the statement as soon as it is parsed,
// then the text of its working rows for LOAD DATA, written into the stream in pieces while the
// server already reads it. The text is in Windows-1250 (the table's own code page, so the server
// converts nothing); a file with a byte-order mark is written whole first, and goes as UTF-8
// when one of its texts has a character without a byte there, for the server to convert as
// before.
struct Reading {
    std::promise<Result<GpcStatement>> parsed;
    InfileStream text;             // the rows before splitAt()
    InfileStream second;           // the rows from there on
    std::atomic<bool> stop{false}; // the text is no longer wanted
};

// A statement of this many items and more is loaded and matched in two halves at once, the
// second on a connection of its own into a table of its own, then appended to the working table
// (the server works at both halves in parallel). The second half is the smaller (45 %): its
// connection and table are made first. Files with a byte-order mark are not split.
constexpr qsizetype kSplitItems = 1000;

qsizetype splitAt(qsizetype items, bool unicode) {
    return (!unicode && items >= kSplitItems) ? items - items * 9 / 20 : items;
}

// What the thread leaves once it is done: the computed values of the rows and the text's code
// page.
struct Prepared {
    QList<RowParts> parts;
    QString charset = QStringLiteral("cp1250");
};

constexpr qsizetype kItemsPerPiece = 500;

Prepared prepare(const QByteArray& bytes, bool unicode, const Rates& rates, Reading& reading) {
    const InfileStreamEnd end(reading.text);
    Prepared out;
    const Result<GpcStatement> read = GpcReader::parse(bytes);
    reading.parsed.set_value(read);
    if (!read)
        return out;
    const QList<GpcItem>& items = read->items;
    out.parts.reserve(items.size());
    const QString one = Money::fromWhole(1).toString(4);
    for (const GpcItem& it : items) {
        RowParts p{currencyName(it.menaKod), it.castka.toString(2), one, {}};
        p.czk = p.castka;
        // CASTKACZK is a CZK amount: a foreign currency at the firm's rate where it is known.
        if (p.mena != QStringLiteral("CZK") && p.mena != it.menaKod) {
            const Money rate = rates.value(p.mena, Money::fromWhole(1));
            p.kurz = rate.toString(4);
            p.czk = (it.castka * rate).roundedToPower(2).toString(2);
        }
        out.parts.append(std::move(p));
    }
    const qsizetype perPiece = unicode ? items.size() : kItemsPerPiece;
    const auto write = [&](qsizetype begin, qsizetype end, InfileStream& stream) {
        for (qsizetype from = begin; from < end && !reading.stop; from += perPiece) {
            const qsizetype to = std::min(end, from + perPiece);
            QString text;
            text.reserve((to - from) * 160);
            FileFields fields(text);
            for (qsizetype i = from; i < to; ++i) {
                itemFields(items[i], out.parts[i], fields);
                fields.endLine();
            }
            QByteArray piece = toCp1250(text);
            if (unicode && (piece.size() != text.size() || piece.contains('\x1a'))) {
                piece = text.toUtf8();
                out.charset = QStringLiteral("utf8mb4");
            }
            stream.append(std::move(piece));
        }
    };
    const InfileStreamEnd endSecond(reading.second);
    const qsizetype half = splitAt(items.size(), unicode);
    write(0, half, reading.text);
    reading.text.finish();
    write(half, items.size(), reading.second);
    return out;
}

// At least the number of items of the file's text: its lines, whichever the line end.
qsizetype lineCount(const QByteArray& bytes) {
    return std::max(bytes.count('\n'), bytes.count('\r')) + 1;
}

// Fills the working table by LOAD DATA LOCAL of the text in the stream (in the given code page);
// the statement's own columns are set from session variables bound here. False when the client
// library cannot take the text from memory or the server does not allow local files.
bool fillByLoadData(Db& db, const QString& table, const GpcStatement& s, InfileStream& text,
                    const QString& charset) {
    db.exec(QStringLiteral("SET @vypis_cislo = ?, @vypis_datum = ?, @vypis_ucet = ?"),
            {s.cislo, dateValue(s.datum), s.ucet});
    const auto statement = [&](const QString& fileName) -> QString {
        return QStringLiteral("LOAD DATA LOCAL INFILE '") + fileName + QStringLiteral("' INTO TABLE ") +
               table + QStringLiteral(" CHARACTER SET ") + charset +
               QStringLiteral(" FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' (") +
               kItemColumns +
               QStringLiteral(
                   ") SET CISLOVYPISU = @vypis_cislo, DATUMVY = @vypis_datum, BUCET = @vypis_ucet, "
                   "BKOD_BANKY = '', CISDOKLADU = '") +
               kDocumentNumber + u'\'';
    };
    try {
        return loadDataFromStream(db, statement, text);
    } catch (const DbError& e) {
        if (e.isConnectionFailure())
            throw;
        db.exec(QStringLiteral("DELETE FROM ") + table);
        return false;
    }
}

// Fills the working table by multi-row statements with bound values: the items begin..end-1.
void fillByStatements(Db& db, const QString& table, const GpcStatement& s, const QList<RowParts>& parts,
                      qsizetype begin, qsizetype end) {
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + kStatementColumns +
                         QStringLiteral(", ") + kItemColumns + QStringLiteral(") VALUES ");
    const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const auto bind = [](QVariantList& binds) {
        return [&binds](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QDate>)
                binds.append(dateValue(v));
            else
                binds.append(v);
        };
    };
    for (qsizetype from = begin; from < end; from += kRowsPerInsert) {
        QString sql = head;
        QVariantList binds;
        const qsizetype to = std::min<qsizetype>(end, from + kRowsPerInsert);
        for (qsizetype i = from; i < to; ++i) {
            if (i > from)
                sql += u',';
            sql += row;
            binds << s.cislo << dateValue(s.datum) << s.ucet << QString() << kDocumentNumber;
            itemFields(s.items[i], parts[i], bind(binds));
        }
        db.exec(sql, binds);
    }
}

// Matches the credits of a working table to issued invoices.
void matchRows(Db& db, const QString& table) {
    // Per credit the invoices whose number, zero-filled to ten characters, is its symbol; the
    // unpaid rest in DECIMAL arithmetic on the server. %1: the number of such invoices, %2 the
    // rest, %3 the customer and %4 the key of the one found.
    const QString set = QStringLiteral(
        " SET v.PORCIS = IF(%1 = 1, 2, v.PORCIS), "
        "v.POPIS = IF(%1 = 1, IF(v.CASTKA = %2, 'OK', 'castkaNEsouhlasiZApsano'), 'nenalezenVS'), "
        "v.PLATCE_OK = IF(%1 = 1 AND v.CASTKA = %2, %3, v.PLATCE_OK), "
        "v.idFAKT = IF(%1 = 1, %4, 0) "
        "WHERE v.TYP = '2'");
    // An invoice number without a leading zero is the symbol without its leading zeros (a look-up
    // on the key of CFAKT); only numbers that begin with "0" have to be compared padded, and
    // there usually are none.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM fakt WHERE CFAKT LIKE '0%' LIMIT 1")).isValid()) {
        db.exec(QStringLiteral("UPDATE ") + table +
                QStringLiteral(" v LEFT JOIN fakt f ON f.CFAKT = TRIM(LEADING '0' FROM v.VS) AND "
                               "LPAD(f.CFAKT, 10, '0') = v.VS") +
                set.arg(QStringLiteral("(f.id IS NOT NULL)"), QStringLiteral("(f.ZAOK - f.UHRADA)"),
                        QStringLiteral("f.ODB1"), QStringLiteral("f.id")));
        return;
    }
    const QString credits =
        QStringLiteral("(SELECT DISTINCT VS FROM ") + table + QStringLiteral(" WHERE TYP = '2') s");
    const QString fields =
        QStringLiteral("SELECT s.VS AS k, f.ZAOK - f.UHRADA AS zbytek, f.ODB1 AS odb, f.id AS fid FROM ");
    db.exec(
        QStringLiteral("UPDATE ") + table +
        QStringLiteral(" v LEFT JOIN (SELECT k, COUNT(*) AS n, MIN(zbytek) AS zbytek, MIN(odb) AS odb, "
                       "MIN(fid) AS fid FROM (") +
        fields + credits +
        QStringLiteral(" JOIN fakt f ON f.CFAKT = TRIM(LEADING '0' FROM s.VS) WHERE LPAD(f.CFAKT, 10, '0') = "
                       "s.VS UNION ALL ") +
        fields + credits +
        QStringLiteral(" JOIN fakt f ON f.CFAKT LIKE '0%' AND LPAD(f.CFAKT, 10, '0') = s.VS) c GROUP BY k) m "
                       "ON m.k = v.VS") +
        set.arg(QStringLiteral("m.n"), QStringLiteral("m.zbytek"), QStringLiteral("m.odb"),
                QStringLiteral("m.fid")));
}

// Lets this session make a MEMORY table of the given rows (the server's own limit where higher).
void allowMemoryRows(Db& db, qsizetype rows) {
    db.exec(QStringLiteral("SET SESSION max_heap_table_size = GREATEST(@@GLOBAL.max_heap_table_size, ?)"),
            {qlonglong(rows + 1000) * kMemoryRowBytes});
}

// The columns of a working row besides its key, for appending the rows of one working table to
// another.
const QString kPartColumns = kStatementColumns + QStringLiteral(", ") + kItemColumns +
                             QStringLiteral(", PORCIS, POPIS, PLATCE_OK, idPRIKAZU, zapsano, idFAKT");

// Loads and matches the second half of a statement into the temporary table part (made like
// the working table, in the server's memory, gone with its connection), on a connection of its
// own opened like the import's (named like): run on a thread of its own beside the first half.
// Once append says so (the first half loaded and matched), the half is appended to the working
// table from that connection. False when that connection or the table cannot be had, the load is
// refused or the append is not wanted, the working table left as it was; the half's text may be
// read partly then. A failed append (the working table may hold part of the half) is thrown.
bool loadPart(const QString& like, const QString& workTable, const QString& part, qsizetype rows,
              const GpcStatement& s, InfileStream& text, std::future<bool> append) {
    static std::atomic<int> serial{0};
    const QString name = like + QStringLiteral("-vypis-") + QString::number(++serial);
    bool loaded = false, appended = false;
    std::exception_ptr failure;
    {
        QSqlDatabase connection = QSqlDatabase::cloneDatabase(like, name);
        if (connection.open()) {
            Db db(connection);
            try {
                allowMemoryRows(db, rows);
                db.exec(QStringLiteral("CREATE TEMPORARY TABLE ") + part + QStringLiteral(" LIKE ") +
                        workTable);
                loaded = fillByLoadData(db, part, s, text, QStringLiteral("cp1250"));
                if (loaded)
                    matchRows(db, part);
            } catch (const DbError&) {
                loaded = false;
            }
            if (loaded && append.get()) {
                try {
                    db.exec(QStringLiteral("INSERT INTO ") + workTable + QStringLiteral(" (") + kPartColumns +
                            QStringLiteral(") SELECT ") + kPartColumns + QStringLiteral(" FROM ") + part +
                            QStringLiteral(" ORDER BY id"));
                    appended = true;
                } catch (const DbError&) {
                    failure = std::current_exception();
                }
            }
        }
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (failure)
        std::rethrow_exception(failure);
    return appended;
}

// Says once whether the second half is to be appended: no, unless told yes, however the first
// half's work ends (its thread waits for the answer).
class AppendSignal {
public:
    std::future<bool> future() { return promise_.get_future(); }
    void set(bool append) {
        if (!set_)
            promise_.set_value(append);
        set_ = true;
    }
    ~AppendSignal() { set(false); }

private:
    std::promise<bool> promise_;
    bool set_ = false;
};

} // namespace

StatementLoader::StatementLoader(Db& db, const WorkingCopy& tables) : db_(db), tables_(tables) {}

Result<GpcStatement> StatementLoader::load(const QByteArray& bytes, const Rates& rates,
                                           const std::function<Result<void>(const GpcStatement&)>& check) {
    // The file is parsed and its rows' text written on a thread of its own while the working
    // table is made anew (sized by the file's lines), and while the server loads the first rows.
    const bool unicode = QStringConverter::encodingForData(bytes).has_value();
    Reading reading;
    std::future<Result<GpcStatement>> parsed = reading.parsed.get_future();
    std::future<Prepared> writing = std::async(std::launch::async, [&bytes, unicode, &rates, &reading] {
        return prepare(bytes, unicode, rates, reading);
    });
    // However load() ends, the thread stops writing; the future waits for it.
    struct Stop {
        std::atomic<bool>& stop;
        ~Stop() { stop = true; }
    } stopWriting{reading.stop};
    recreate(lineCount(bytes));
    const Result<GpcStatement> read = parsed.get();
    if (!read)
        return read;
    const GpcStatement& s = *read;
    if (const Result<void> checked = check(s); !checked)
        return Result<GpcStatement>::fail(checked);
    const QString table = tables_.sqlTable(QStringLiteral("vyp"));
    const QString part = tables_.sqlTable(QStringLiteral("vyp2"));
    const qsizetype items = s.items.size();
    const qsizetype half = splitAt(items, unicode);
    std::optional<Prepared> prepared;
    const auto parts = [&]() -> const QList<RowParts>& {
        if (!prepared)
            prepared = writing.get();
        return prepared->parts;
    };
    if (unicode)
        parts();
    std::future<bool> second;
    const bool split = bulkLoad_ && half < items;
    // Declared after the future: its end answers the second half's thread before the future waits.
    AppendSignal append;
    if (split)
        second = std::async(std::launch::async, [&, like = db_.connection().connectionName(),
                                                 appendWanted = append.future()]() mutable {
            return loadPart(like, table, part, items - half, s, reading.second, std::move(appendWanted));
        });
    loadedInBulk_ = bulkLoad_ && fillByLoadData(db_, table, s, reading.text,
                                                prepared ? prepared->charset : QStringLiteral("cp1250"));
    if (!loadedInBulk_) {
        if (split) {
            append.set(false);
            second.get();
        }
        fillByStatements(db_, table, s, parts(), 0, items);
        matchRows(db_, table);
    } else {
        matchRows(db_, table);
        // The second half follows the first in the working table's keys.
        if (split) {
            append.set(true);
            if (!second.get()) {
                // Without the second connection the second half goes in by statements, and the
                // whole table is matched again (the first half anew to the same result).
                fillByStatements(db_, table, s, parts(), half, items);
                matchRows(db_, table);
            }
        }
    }
    return read;
}

void StatementLoader::recreate(qsizetype items) {
    // The working table is scratch data read back by the review and the booking: held in the
    // server's memory it is filled and matched several times faster than on disk, and made in
    // one statement (no table file written and converted). It keeps only its key, ordered, for
    // reading the rows in file order. Its size limit is set for this table only (the session's
    // own value is restored). One left by the last import that is still made so and has room
    // enough is only emptied: a table made or dropped costs the server a write of its definition,
    // which waits long on a busy disk.
    // idFAKT: the matched invoice of a row, for booking its payment; never copied to saldo_vypis.
    const QString table = tables_.sqlTable(QStringLiteral("vyp"));
    if (items > kMemoryRows) {
        db_.batch(tables_.bankStatement());
        db_.exec(QStringLiteral("ALTER TABLE ") + table +
                 QStringLiteral(" ADD COLUMN idFAKT INT(11) NOT NULL DEFAULT 0"));
        return;
    }
    if (reusable(items)) {
        db_.exec(QStringLiteral("DELETE FROM ") + table);
        return;
    }
    allowMemoryRows(db_, items);
    db_.batch({tables_.drop(QStringLiteral("vyp")),
               {QStringLiteral("CREATE TABLE ") + table +
                    QStringLiteral(" (id INT(11) NOT NULL AUTO_INCREMENT, idFAKT INT(11) NOT NULL DEFAULT 0, "
                                   "PRIMARY KEY USING BTREE (id)) ENGINE=MEMORY "
                                   "SELECT *, 0 AS idFAKT FROM saldo_vypis LIMIT 0"),
                {}}});
    db_.exec(QStringLiteral("SET SESSION max_heap_table_size = DEFAULT"));
}

bool StatementLoader::reusable(qsizetype items) {
    // In the server's memory with room for the rows and only its ordered key; then the columns
    // of saldo_vypis and idFAKT after them, each of the same type, null rule, default, extra and
    // collation. Each table is named alone, so that the server reads no other definitions.
    const QString name = tables_.table(QStringLiteral("vyp"));
    QSqlQuery made = db_.exec(
        QStringLiteral(
            "SELECT (SELECT ENGINE = 'MEMORY' AND MAX_DATA_LENGTH >= ? FROM information_schema.TABLES "
            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?) AS misto, "
            "(SELECT GROUP_CONCAT(INDEX_NAME, ' ', INDEX_TYPE, ' ', COLUMN_NAME) FROM "
            "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?) AS klice"),
        {qlonglong(items + 1000) * kMemoryRowBytes, name, name});
    if (!made.next() || made.value(0).toInt() != 1 ||
        made.value(1).toString() != QStringLiteral("PRIMARY BTREE id"))
        return false;
    const QString columns = QStringLiteral("SELECT %1 AS pracovni, ORDINAL_POSITION AS poradi, CONCAT_WS(' "
                                           "', COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, "
                                           "IFNULL(COLUMN_DEFAULT, '-'), EXTRA, IFNULL(COLLATION_NAME, '-')) "
                                           "AS sloupec FROM information_schema.COLUMNS "
                                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?");
    QSqlQuery q = db_.exec(columns.arg(0) + QStringLiteral(" UNION ALL ") + columns.arg(1) +
                               QStringLiteral(" ORDER BY pracovni, poradi"),
                           {QStringLiteral("saldo_vypis"), name});
    QStringList real, work;
    while (q.next())
        (q.value(0).toInt() == 0 ? real : work).append(q.value(2).toString());
    return !real.isEmpty() && work == real + QStringList{QStringLiteral("idFAKT int(11) NO 0  -")};
}
