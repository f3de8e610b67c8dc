#pragma once
#include "common/ValueKind.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlQuery;

// One table of values that a template sees under a name ("frxDBDataset1"): the rows of a query,
// read once. Column names are matched case-insensitively and offered in lower case.
class ReportDataset {
public:
    using Kind = ValueKind;

    ReportDataset() = default;
    ReportDataset(const QString& name, const QStringList& columns, const QList<Kind>& kinds);

    // Reads every row of an executed query (positioned before its first row).
    static ReportDataset fromQuery(const QString& name, QSqlQuery& query);

    const QString& name() const { return name_; }
    void rename(const QString& name) { name_ = name; }
    const QStringList& columns() const { return columns_; } // lower case
    Kind kind(int column) const { return kinds_.value(column, Kind::Text); }
    int columnIndex(const QString& column) const; // -1 when absent
    qsizetype rowCount() const { return rows_.size(); }
    const QVariantList& row(qsizetype i) const { return rows_.at(i); }
    QVariant value(qsizetype row, const QString& column) const;

    void addRow(const QVariantList& values);
    // Adds a column whose value in each row is made from that row (replacing one of that name).
    void addColumn(const QString& name, Kind kind, const std::function<QVariant(qsizetype row)>& value);

    // The value as the template shows it: dates "d.m.yyyy", rates (columns "kurz...") Czech with
    // their own places, other decimals as amounts with two.
    QString formatted(qsizetype row, int column) const;
    // Sum of a numeric column over all rows, Czech text with two places (empty when not numeric).
    QString sumText(const QString& column) const;
    // The same over the given rows only.
    QString sumText(const QString& column, const QList<qsizetype>& rows) const;

private:
    QString name_;
    QStringList columns_;
    QList<Kind> kinds_;
    QList<QVariantList> rows_;
};
