#include "core/ui/OverviewCharts.h"

#include "common/CzechFormat.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>

namespace OverviewCharts {

QString czk(const Money& m) {
    return CzechFormat::amount(m) + QStringLiteral(" CZK");
}

namespace {

void showTip(const QString& text) {
    QToolTip::showText(QCursor::pos(), text);
}

// A chart cleared for new series, its numbers in the Czech form.
void reset(QChart& chart, const QString& title) {
    chart.removeAllSeries();
    for (QAbstractAxis* a : chart.axes()) {
        chart.removeAxis(a);
        delete a;
    }
    chart.setTitle(title);
    chart.setLocale(QLocale(QLocale::Czech));
    chart.setLocalizeNumbers(true);
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.legend()->setVisible(true);
    chart.legend()->setAlignment(Qt::AlignBottom);
}

// The table's titles and rows: text cells left, amount and count cells right.
void fillTable(QTableWidget& table, const QStringList& titles, const QList<QStringList>& rows) {
    table.clear();
    table.setColumnCount(int(titles.size()));
    table.setRowCount(int(rows.size()));
    table.setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table.setItem(r, c, item);
        }
    table.resizeColumnsToContents();
}

// Category and value axes for bars (horizontal bars: categories on the left).
void attachAxes(QChart& chart, const QStringList& categories, const QList<QAbstractSeries*>& series,
                bool horizontal) {
    auto* cat = new QBarCategoryAxis(&chart);
    cat->append(categories);
    auto* value = new QValueAxis(&chart);
    value->setLabelFormat(QStringLiteral("%.0f"));
    chart.addAxis(cat, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart.addAxis(value, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    for (QAbstractSeries* s : series) {
        s->attachAxis(cat);
        s->attachAxis(value);
    }
    value->applyNiceNumbers();
}

QBarSet* barSet(const QString& label, const QList<Money>& values, const QStringList& tips,
                const Clicked& clicked) {
    auto* set = new QBarSet(label);
    for (const Money& m : values)
        set->append(m.toDouble());
    QObject::connect(set, &QBarSet::hovered, set, [tips](bool on, int i) {
        if (on && i >= 0 && i < tips.size())
            showTip(tips[i]);
        else
            QToolTip::hideText();
    });
    if (clicked)
        QObject::connect(set, &QBarSet::clicked, set, [clicked](int i) { clicked(i); });
    return set;
}

} // namespace

void profit(QChart& chart, QTableWidget& table, const Overview& o, const Clicked& clicked,
            const Clicked& previousClicked) {
    reset(chart, QStringLiteral("Zisk a provize po měsících (") + o.periodText() + QStringLiteral(")"));
    QStringList months;
    QList<Money> zisk, provize, ziskLoni;
    QStringList tipZ, tipP, tipL;
    QList<QStringList> rows;
    for (int i = 0; i < o.months().size(); ++i) {
        const auto& m = o.months()[i];
        const auto& p = o.previous().value(i);
        const QString title = Overview::monthTitle(m.year, m.month);
        months << title;
        zisk << m.zisk;
        provize << m.provize;
        ziskLoni << p.zisk;
        tipZ << title + QStringLiteral(": zisk ") + czk(m.zisk);
        tipP << title + QStringLiteral(": provize ") + czk(m.provize);
        tipL << Overview::monthTitle(p.year, p.month) + QStringLiteral(": zisk ") + czk(p.zisk);
        rows << QStringList{title, CzechFormat::amount(m.zisk), CzechFormat::amount(m.provize),
                            CzechFormat::amount(p.zisk), CzechFormat::amount(p.provize)};
    }
    auto* bars = new QBarSeries(&chart);
    bars->append(barSet(QStringLiteral("zisk"), zisk, tipZ, clicked));
    bars->append(barSet(QStringLiteral("provize"), provize, tipP, clicked));
    auto* line = new QLineSeries(&chart);
    line->setName(QStringLiteral("zisk předchozího roku"));
    line->setPointsVisible(true);
    for (int i = 0; i < ziskLoni.size(); ++i)
        line->append(i, ziskLoni[i].toDouble());
    QObject::connect(line, &QLineSeries::hovered, line, [tipL](const QPointF& p, bool on) {
        const int i = int(std::lround(p.x()));
        if (on && i >= 0 && i < tipL.size())
            showTip(tipL[i]);
        else
            QToolTip::hideText();
    });
    if (previousClicked)
        QObject::connect(line, &QLineSeries::clicked, line,
                         [previousClicked](const QPointF& p) { previousClicked(int(std::lround(p.x()))); });
    chart.addSeries(bars);
    chart.addSeries(line);
    attachAxes(chart, months, {bars, line}, false);
    fillTable(table,
              {QStringLiteral("měsíc"), QStringLiteral("zisk CZK"), QStringLiteral("provize CZK"),
               QStringLiteral("zisk předchozího roku CZK"), QStringLiteral("provize předchozího roku CZK")},
              rows);
}

void payers(QChart& chart, QTableWidget& table, const Overview& o) {
    reset(chart, QStringLiteral("Tržby podle plátců (") + o.periodText() + QStringLiteral(")"));
    chart.legend()->setAlignment(Qt::AlignRight);
    auto* pie = new QPieSeries(&chart);
    QList<QStringList> rows;
    for (const auto& p : o.payers()) {
        const QString tip = p.name + QStringLiteral(": ") + czk(p.amount);
        rows << QStringList{p.name, CzechFormat::amount(p.amount)};
        // A slice cannot be negative: a payer whose credit notes outweigh his orders is in the
        // table only.
        if (p.amount <= Money())
            continue;
        QPieSlice* slice = pie->append(p.name, p.amount.toDouble());
        QObject::connect(slice, &QPieSlice::hovered, slice, [slice, tip](bool on) {
            slice->setExploded(on);
            if (on)
                showTip(tip);
            else
                QToolTip::hideText();
        });
    }
    chart.addSeries(pie);
    fillTable(table, {QStringLiteral("plátce"), QStringLiteral("tržby CZK")}, rows);
}

void ageing(QChart& chart, QTableWidget& table, const Overview& o, const Clicked& clicked) {
    reset(chart,
          QStringLiteral("Neuhrazené vydané faktury podle splatnosti k ") + CzechFormat::date(o.today()));
    chart.legend()->setVisible(false);
    QStringList titles, tips;
    QList<Money> values;
    QList<QStringList> rows;
    for (const auto& b : o.ageing()) {
        const QString title = OverviewStore::bucketTitle(b.bucket);
        titles << title;
        values << b.czk;
        tips << title + QStringLiteral(": ") + czk(b.czk) + QStringLiteral(", faktur: ") +
                    QString::number(b.count);
        rows << QStringList{title, QString::number(b.count), CzechFormat::amount(b.czk)};
    }
    auto* bars = new QBarSeries(&chart);
    bars->append(barSet(QStringLiteral("zbývá uhradit"), values, tips, clicked));
    chart.addSeries(bars);
    attachAxes(chart, titles, {bars}, false);
    fillTable(table,
              {QStringLiteral("splatnost"), QStringLiteral("faktur"), QStringLiteral("zbývá uhradit CZK")},
              rows);
}

void payables(QChart& chart, QTableWidget& table, const Overview& o, const Clicked& clicked) {
    reset(chart,
          QStringLiteral("Přijaté faktury splatné do %1 dnů podle dopravců").arg(Overview::kPayableDays));
    chart.legend()->setVisible(false);
    QStringList names, tips;
    QList<Money> values;
    QList<QStringList> rows;
    for (const auto& c : o.payables()) {
        // A long address line is cut on the axis; the tooltip and the table have it whole.
        QString name = c.name.size() > 30 ? c.name.left(29) + QStringLiteral("…") : c.name;
        // The axis takes each category once.
        if (names.contains(name))
            name += QStringLiteral(" (%1)").arg(c.carrierId);
        names << name;
        values << c.czk;
        tips << c.name + QStringLiteral(": ") + czk(c.czk) + QStringLiteral(", faktur: ") +
                    QString::number(c.count);
        rows << QStringList{c.name, QString::number(c.count), CzechFormat::amount(c.czk)};
    }
    auto* bars = new QHorizontalBarSeries(&chart);
    bars->append(barSet(QStringLiteral("k úhradě"), values, tips, clicked));
    chart.addSeries(bars);
    attachAxes(chart, names, {bars}, true);
    fillTable(table, {QStringLiteral("dopravce"), QStringLiteral("faktur"), QStringLiteral("k úhradě CZK")},
              rows);
}

} // namespace OverviewCharts
