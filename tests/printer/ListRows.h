/*
 * Makes report data out of a list template's own text, so that a list of any length can be laid
 * out without a database. The columns are read from the frxDBDataset1 section, get a kind from
 * their names, and are then filled row by row with values computed from the row number, so the
 * same call gives the same data each time.
 */
#pragma once
#include "printer/report/ReportDataset.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

// Rows for a list template: every column it shows, texts long enough to wrap in their columns, the
// key column numbered "K000000001".. so that each row can be counted in the PDF.
inline ReportDataset wideListRows(const QString& templateText, const QString& key, int rows) {
    // The lazy match stops at the first closing tag, and the dot has to match line ends because a
    // section spans several lines. Without such a section the capture is empty and the dataset has
    // no columns.
    static const QRegularExpression sectionRe(
        QStringLiteral("\\{\\{#frxDBDataset1\\}\\}(.*?)\\{\\{/frxDBDataset1\\}\\}"),
        QRegularExpression::DotMatchesEverythingOption);
    // Takes plain {{name}} tags; section tags do not match, as # and / are not word characters.
    static const QRegularExpression tagRe(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
    const QString section = sectionRe.match(templateText).captured(1);
    QStringList columns;
    for (auto it = tagRe.globalMatch(section); it.hasNext();) {
        const QString c = it.next().captured(1);
        // A column shown twice in the template is still one column of the dataset.
        if (!columns.contains(c))
            columns << c;
    }
    const QStringList dates = {QStringLiteral("datum"), QStringLiteral("vystaveni"), QStringLiteral("plneni"),
                               QStringLiteral("splatnost"), QStringLiteral("datumuhr")};
    const QStringList amounts = {QStringLiteral("nc"),        QStringLiteral("pc"),
                                 QStringLiteral("zisk"),      QStringLiteral("suma_zv"),
                                 QStringLiteral("suma_dphv"), QStringLiteral("suma_z0"),
                                 QStringLiteral("suma_fa"),   QStringLiteral("zaok"),
                                 QStringLiteral("uhrada"),    QStringLiteral("ncsd")};
    // Numbers and codes of ten characters at most, as the database holds them.
    const QStringList numbers = {QStringLiteral("cislofakt"), QStringLiteral("cfakt"),
                                 QStringLiteral("cfaktvf"),   QStringLiteral("ico"),
                                 QStringLiteral("ucet"),      QStringLiteral("vs")};
    QList<ReportDataset::Kind> kinds;
    for (const QString& c : columns)
        kinds << (dates.contains(c)     ? ReportDataset::Kind::Date
                  : amounts.contains(c) ? ReportDataset::Kind::Decimal
                                        : ReportDataset::Kind::Text);
    ReportDataset ds(QStringLiteral("frxDBDataset1"), columns, kinds);
    const QStringList names = {QStringLiteral("Žďárská logistika a mezinárodní kamionová doprava a.s."),
                               QStringLiteral("ČSAD Frýdek-Místek"),
                               QStringLiteral("Trans Nord GmbH & Co. KG")};
    for (int i = 1; i <= rows; ++i) {
        QVariantList row;
        for (int c = 0; c < columns.size(); ++c) {
            const QString& col = columns.at(c);
            // Tested first because a key such as cfakt is also in the list of numbers. Padding to
            // nine digits gives keys of equal length, so none is part of another.
            if (col == key)
                row << QStringLiteral("K%1").arg(i, 9, 10, QChar(u'0'));
            else if (kinds.at(c) == ReportDataset::Kind::Date)
                row << QDate(2024, 1, 1).addDays(i % 366);
            else if (kinds.at(c) == ReportDataset::Kind::Decimal)
                row << QStringLiteral("%1.%2")
                           .arg(i % 7 == 0 ? -1234567 : 1234567 + i)
                           .arg(i % 100, 2, 10, QChar(u'0'));
            else if (col.startsWith(QStringLiteral("mena")))
                row << (i % 2 ? QStringLiteral("CZK") : QStringLiteral("EUR"));
            else if (numbers.contains(col))
                row << QStringLiteral("%1").arg(2401000000LL + i);
            else
                row << QString(names.at(i % names.size()) +
                               QStringLiteral(", Hněvkovského %1, 602 00 Brno").arg(i % 500));
        }
        ds.addRow(row);
    }
    return ds;
}
