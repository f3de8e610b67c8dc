#include "core/PickList.h"

#include "common/CzechFormat.h"
#include "common/Refusal.h"
#include "common/WorkTables.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QLocale czech(QLocale::Czech);

// nazev of the code-list modes, as SQL over fixed column names.
QString codeListText(int mode) {
    switch (mode) {
    case 0:
        return QStringLiteral("CONCAT(IFNULL(raal,''),' # ',IFNULL(adresa,''),' # ',IFNULL(email,''),' # ',"
                              "IFNULL(telefon,''))");
    case 1:
        return QStringLiteral("CONCAT(IFNULL(adresa,''),'   ',IFNULL(adr2,''))");
    case 2:
        return QStringLiteral("IFNULL(N_DATUM2,'')");
    case 4:
        return QStringLiteral("IFNULL(POPIS,'')");
    case 5:
        return QStringLiteral("CONCAT(IFNULL(adresa,''),' # ',IFNULL(ico,''))");
    }
    return {};
}

QString codeListOrder(int mode) {
    switch (mode) {
    case 2:
        return QStringLiteral("N_DATUM2");
    case 4:
        return QStringLiteral("POPIS");
    }
    return QStringLiteral("adresa");
}

// A listed value as the grid shows it.
QString shown(const QVariant& v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return CzechFormat::date(v.toDate());
    case QMetaType::QDateTime:
        return CzechFormat::dateTimeSeconds(v.toDateTime());
    case QMetaType::Double:
        return czech.toString(v.toDouble(), 'f', 2);
    default:
        return v.toString();
    }
}

} // namespace

PickList::PickList(Db& db, QString cisloPC) : db_(db), cisloPC_(std::move(cisloPC)) {}

QString PickList::table() const {
    switch (request_.mode) {
    case 0:
    case 15:
        return QStringLiteral("dopravce");
    case 1:
        return QStringLiteral("mista");
    case 2:
        return QStringLiteral("datum2_n");
    case 4:
        return QStringLiteral("typzbozi");
    case 5:
        return QStringLiteral("platce");
    case 11:
        return QStringLiteral("obj");
    case 12:
        return QStringLiteral("fakt");
    case 13:
        return QStringLiteral("pri_fakt");
    case 16:
        return workTable(cisloPC_, QStringLiteral("pri"));
    }
    return {};
}

void PickList::start(const PickRequest& request) {
    request_ = request;
    rows_.clear();
    phrase_.clear();
    column_.clear();
    if (table().isEmpty())
        throw Refusal(QStringLiteral("Neznámý druh seznamu: ") + QString::number(request.mode));
    if (request.mode > 10) {
        // The column becomes an identifier: only a column of the listed table is taken.
        const QSqlRecord r = db_.connection().record(table());
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i).compare(request.sloup, Qt::CaseInsensitive) == 0)
                column_ = r.fieldName(i);
        if (column_.isEmpty())
            throw Refusal(QStringLiteral("Ve sloupci ") + request.sloup +
                          QStringLiteral(" nelze vyhledávat."));
    }
}

SqlStatement PickList::statement() const {
    const QString t = sqlIdentifier(table());
    if (request_.mode <= 10)
        return {QStringLiteral("SELECT id, ") + codeListText(request_.mode) +
                    QStringLiteral(" AS nazev FROM ") + t + QStringLiteral(" ORDER BY ") +
                    codeListOrder(request_.mode),
                {}};
    const QString c = sqlIdentifier(column_);
    const QString order = request_.mode == 11 ? QStringLiteral("CISLOC DESC") : c;
    return {QStringLiteral("SELECT id, ") + c + QStringLiteral(" AS nazev FROM ") + t +
                request_.condition.whereSql() + QStringLiteral(" ORDER BY ") + order,
            request_.condition.binds()};
}

bool PickList::matches(const QString& nazev, const QString& phrase) {
    return phrase.isEmpty() || czech.toUpper(nazev).contains(czech.toUpper(phrase));
}

void PickList::fetch(const QString& phrase) {
    const SqlStatement s = statement();
    QSqlQuery q = db_.exec(s.sql, s.binds);
    const Columns col(q);
    const int id = col["id"], nazev = col["nazev"];
    QList<Row> rows;
    while (q.next()) {
        Row r{q.value(id).toString(), shown(q.value(nazev))};
        if (matches(r.nazev, phrase))
            rows.append(r);
    }
    rows_ = rows;
    phrase_ = phrase;
}

QString PickList::resultOf(int row) const {
    if (row < 0 || row >= rows_.size())
        return {};
    return request_.mode == 4 ? rows_[row].nazev : rows_[row].id;
}

void PickList::remove(int row) {
    if (!canDelete())
        throw Refusal(QStringLiteral("V tomto seznamu nelze mazat."));
    if (row < 0 || row >= rows_.size())
        return;
    db_.exec(QStringLiteral("DELETE FROM ") + sqlIdentifier(table()) + QStringLiteral(" WHERE id = ?"),
             {rows_[row].id.toLongLong()});
    fetch(phrase_);
}

void PickList::close() {
    rows_.clear();
    phrase_.clear();
}
