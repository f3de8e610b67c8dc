#include "core/GridFilter.h"

#include "common/Cp1250.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

GridFilter::GridFilter(QString historyBase, std::function<QStringList()> columns)
    : historyBase_(std::move(historyBase)), columns_(std::move(columns)) {
    fragment_.setSpacedOperators(true);
}

QString GridFilter::operatorText(RowCondition::Op op) {
    return u' ' + RowCondition::opText(op) + u' ';
}

QString GridFilter::operatorCaption(RowCondition::Op op) {
    if (op == RowCondition::Op::Like)
        return operatorShown(op);
    const QString o = RowCondition::opText(op);
    return u' ' + o + QString(3 - o.size(), u' ');
}

QString GridFilter::operatorShown(RowCondition::Op op) {
    return op == RowCondition::Op::Like ? QStringLiteral(" obsahuje ") : operatorText(op);
}

QString GridFilter::itemCaption(const QString& title, RowCondition::Op op, const QString& cellText) {
    return title + operatorCaption(op) + cellText;
}

namespace {

// Appends one line to a history file, creating it when missing.
void appendLine(const QString& path, const QString& line) {
    QStringList lines;
    if (QFile::exists(path))
        readCp1250Lines(path, &lines);
    lines << line;
    writeCp1250Lines(path, lines);
}

} // namespace

Result<void> GridFilter::add(const FilterColumn& column, RowCondition::Op op, const QVariant& value,
                             const QString& cellText) {
    if (column.field.isEmpty())
        return Result<void>::fail(QStringLiteral("Podle tohoto sloupce nelze filtrovat."));
    const bool first = fragment_.isEmpty();
    RowCondition next = fragment_;
    QString plain; // the value as the later steps show it: the formatted value without quotes
    bool ok = false;
    if (op == RowCondition::Op::Like) {
        // The server would compare a number or a date by its stored form, not by what the grid shows.
        if (column.kind != FilterColumn::Kind::Text)
            return Result<void>::fail(
                QStringLiteral("Podmínku „obsahuje“ lze použít jen u textového sloupce."));
        if (cellText.isEmpty())
            return Result<void>::fail(QStringLiteral("Zadejte text, který má sloupec obsahovat."));
        plain = cellText;
        ok = next.addContains(column.field, cellText, !first);
    } else {
        switch (column.kind) {
        case FilterColumn::Kind::Integer:
            plain = QString::number(value.toLongLong(&ok));
            ok = ok && next.addInteger(column.field, op, value.toLongLong(), !first);
            break;
        case FilterColumn::Kind::Date: {
            const QDate d = value.toDate();
            plain = d.toString(QStringLiteral("yyyy-MM-dd"));
            ok = d.isValid() && next.addDate(column.field, op, d, !first);
            break;
        }
        case FilterColumn::Kind::DateTime: {
            const QDateTime d = value.toDateTime();
            plain = d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            ok = d.isValid() && next.addDateTime(column.field, op, d, !first);
            break;
        }
        case FilterColumn::Kind::Decimal:
            // With a decimal comma or thousands blanks the server would read the text as a different
            // number; a point keeps the comparison numeric.
            plain = QString::number(value.toDouble(&ok), 'g', 15);
            ok = ok && next.addText(column.field, op, plain, !first);
            break;
        case FilterColumn::Kind::Text:
            plain = cellText;
            ok = next.addText(column.field, op, cellText, !first);
            break;
        }
    }
    if (!ok)
        return Result<void>::fail(QStringLiteral("Podle této hodnoty nelze filtrovat."));
    if (plain.contains(u'\n') || plain.contains(u'\r') || cellText.contains(u'\n') ||
        cellText.contains(u'\r'))
        return Result<void>::fail(QStringLiteral("Podle hodnoty na více řádcích nelze filtrovat."));

    // Both history lines are checked before the filter changes: a character the files' code page
    // lacks would come back from them as another one.
    const QString text =
        first ? QString(column.title + operatorShown(op) + cellText)
              : QString(textFiltr_ + QStringLiteral(", ") + column.title + operatorShown(op) + plain);
    for (const QString& line : {text, next.termsText()})
        if (Result<void> r = checkCp1250Line(line); !r)
            return Result<void>::fail(QStringLiteral("Podle této hodnoty nelze filtrovat. ") + r.error());
    fragment_ = next;
    textFiltr_ = text;
    znakSQL1 = operatorText(op);
    appendLine(historyFile(), filtrSQL1());
    appendLine(textFile(), textFiltr_);
    labelShown_ = true;
    return Result<void>::ok();
}

bool GridFilter::undoLast(QString* message) {
    QString filtr;
    textFiltr_ = QStringLiteral("Žádný filtr");
    // Each file by itself: with fewer than two lines it is emptied, otherwise its last line goes
    // and the new last line is the current state.
    auto step = [](const QString& path, QString* current) {
        if (!QFile::exists(path))
            return;
        QStringList lines;
        readCp1250Lines(path, &lines);
        if (lines.size() < 2) {
            lines.clear();
        } else {
            lines.removeLast();
            *current = lines.last();
        }
        writeCp1250Lines(path, lines);
    };
    step(historyFile(), &filtr);
    step(textFile(), &textFiltr_);
    labelShown_ = true;
    if (filtr.trimmed().isEmpty()) {
        clear();
        return false;
    }
    Result<RowCondition> parsed = RowCondition::parseTerms(filtr, columns_ ? columns_() : QStringList());
    if (!parsed) {
        clear();
        if (message)
            *message = QStringLiteral("Uložený filtr nelze použít, filtr byl zrušen.");
        return false;
    }
    fragment_ = parsed.value();
    fragment_.setSpacedOperators(true);
    return true;
}

void GridFilter::clear() {
    fragment_ = RowCondition();
    fragment_.setSpacedOperators(true);
    textFiltr_ = QStringLiteral("Žádný filtr");
    writeCp1250Lines(historyFile(), {});
    writeCp1250Lines(textFile(), {});
    labelShown_ = false;
}
