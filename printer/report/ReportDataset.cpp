#include "printer/report/ReportDataset.h"

#include "printer/report/ReportFormat.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using ReportFormat::Decimal;

ReportDataset::ReportDataset(const QString& name, const QStringList& columns, const QList<Kind>& kinds)
    : name_(name), kinds_(kinds) {
    for (const QString& c : columns)
        columns_ << c.toLower();
}

ReportDataset ReportDataset::fromQuery(const QString& name, QSqlQuery& query) {
    const QSqlRecord rec = query.record();
    QStringList cols;
    QList<Kind> kinds;
    for (int i = 0; i < rec.count(); ++i) {
        cols << rec.fieldName(i);
        kinds << valueKindOf(rec.field(i).metaType());
    }
    ReportDataset ds(name, cols, kinds);
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << query.value(i);
        ds.rows_.append(std::move(row));
    }
    return ds;
}

int ReportDataset::columnIndex(const QString& column) const {
    return int(columns_.indexOf(column.toLower()));
}

QVariant ReportDataset::value(qsizetype row, const QString& column) const {
    const int c = columnIndex(column);
    return c < 0 ? QVariant() : rows_.at(row).value(c);
}

void ReportDataset::addColumn(const QString& name, Kind kind,
                              const std::function<QVariant(qsizetype)>& value) {
    int c = columnIndex(name);
    if (c < 0) {
        c = int(columns_.size());
        columns_ << name.toLower();
        kinds_ << kind;
    } else {
        kinds_[c] = kind;
    }
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        QVariantList& row = rows_[r];
        while (row.size() <= c)
            row << QVariant();
        row[c] = value(r);
    }
}

void ReportDataset::addRow(const QVariantList& values) {
    rows_.append(values);
}

QString ReportDataset::formatted(qsizetype row, int column) const {
    const QVariant v = rows_.at(row).value(column);
    if (v.isNull())
        return {};
    switch (kind(column)) {
    case Kind::Decimal:
        // Rates keep their places, every other decimal is money with two.
        if (columns_.at(column).startsWith(QLatin1String("kurz")))
            return ReportFormat::czechRate(v);
        return ReportFormat::czechAmount(v);
    case Kind::Date:
        return ReportFormat::czechDate(v.toDate());
    case Kind::DateTime:
        return ReportFormat::czechDateTime(v.toDateTime());
    case Kind::Integer:
    case Kind::Text:
        break;
    }
    if (v.metaType().id() == QMetaType::QDate)
        return ReportFormat::czechDate(v.toDate());
    return v.toString();
}

QString ReportDataset::sumText(const QString& column, const QList<qsizetype>& rows) const {
    const int c = columnIndex(column);
    if (c < 0 || (kind(c) != Kind::Decimal && kind(c) != Kind::Integer))
        return {};
    Decimal sum{0, 2};
    for (qsizetype r : rows) {
        if (const std::optional<Decimal> d = Decimal::fromVariant(rows_.at(r).value(c)))
            sum = sum + *d;
    }
    return ReportFormat::czechNumber(sum, 2);
}

QString ReportDataset::sumText(const QString& column) const {
    const int c = columnIndex(column);
    if (c < 0 || (kind(c) != Kind::Decimal && kind(c) != Kind::Integer))
        return {};
    Decimal sum{0, 2};
    for (const QVariantList& r : rows_) {
        if (const std::optional<Decimal> d = Decimal::fromVariant(r.value(c)))
            sum = sum + *d;
    }
    return ReportFormat::czechNumber(sum, 2);
}
