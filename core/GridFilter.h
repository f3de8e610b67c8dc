#pragma once
#include "common/Result.h"
#include "common/RowCondition.h"
#include "common/ValueKind.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// One column of a list grid as the grid filter sees it.
struct FilterColumn {
    using Kind = ValueKind;
    QString field; // the grid's own field (a column of the listed table); empty: not filterable
    QString title; // the column title as the grid shows it
    Kind kind = Kind::Text;

    // The kind of a field by the type its value arrives in.
    static Kind kindOf(QMetaType type) { return valueKindOf(type); }
};

// The grid filter of a list window (filtrSQL1, textFiltr, znakSQL1) with its history files,
// without widgets. The window shows label() under its top bar while labelShown(), and rebuilds
// its list with fragment() whenever a command says so.
//
// filtrSQL1 is a sequence of terms, the first joined by " and ", every later one by " AND ":
//   " and D_ADRESA = 'Novák' AND CISOBJ > 12 AND DATUM >= '2024-03-01'"
// integers in digits, dates 'yyyy-mm-dd', date-times 'yyyy-mm-dd hh:nn:ss', decimals with a
// point ('1234.5', so the server compares them as numbers), other texts as the grid shows them,
// single quotes doubled. The window's queries run fragment() with bound values; the text travels
// to the print program and into the history files <base>.Fi_ (filtrSQL1 after each step) and
// <base>.Te_ (textFiltr after each step), Windows-1250, one step a line, the last line current.
// A history line is read back only through the row-condition parser, so a damaged or hand-edited
// file clears the filter instead of reaching SQL.
class GridFilter {
public:
    // historyBase: the history files' path without extension (program folder + JakySLO, e.g.
    // ".../dorva"); columns: the columns of the listed table a history line may name (asked for
    // when a line is read back).
    GridFilter(QString historyBase, std::function<QStringList()> columns);

    const RowCondition& fragment() const { return fragment_; }
    // The fragment's text form (filtrSQL1); empty when no filter is active.
    QString filtrSQL1() const { return fragment_.termsText(); }
    // "Žádný filtr" after the filter was cleared, empty before any filter was made.
    const QString& textFiltr() const { return textFiltr_; }
    // "filtr: " + textFiltr, shown under the top bar while labelShown().
    QString label() const { return QStringLiteral("filtr: ") + textFiltr_; }
    bool labelShown() const { return labelShown_; }

    // The operator of the condition being added, with its blanks (" = ", " <> ", ...).
    QString znakSQL1 = QStringLiteral(" = ");
    static QString operatorText(RowCondition::Op op); // " = ", " <> ", " > ", " >= ", " < ", " <= ", " LIKE "
    // " =  ", " <> ", " >  ", ... (four characters); " obsahuje " for Like.
    static QString operatorCaption(RowCondition::Op op);
    // The operator as textFiltr shows it: operatorText, " obsahuje " for Like.
    static QString operatorShown(RowCondition::Op op);
    // The caption of a "Filtr" item: column title + padded operator + the cell's text.
    static QString itemCaption(const QString& title, RowCondition::Op op, const QString& cellText);

    // One filter step (UdelejFiltr): the column compared with the row's value; cellText is the
    // cell as the grid shows it. Writes both history lines. Refused (nothing changed) for a
    // column without a field, a value without a comparable form (an empty date) or a value with
    // a line break (it could not stay on one history line). Like ("obsahuje") looks for cellText
    // anywhere in a text column, its % and _ taken as they stand; refused for other columns
    // and for an empty text.
    Result<void> add(const FilterColumn& column, RowCondition::Op op, const QVariant& value,
                     const QString& cellText);

    // "smazat poslední": the step before the last one comes back from the history files (also a
    // filter of an earlier session). Returns false when no filter remains: the filter was then
    // cleared (clear()). A history line that does not parse is not used: the filter is cleared
    // and `message` (when given) gets the short Czech text for the user.
    bool undoLast(QString* message = nullptr);
    // "smazat celý filtr": no filter, "Žádný filtr", both history files empty, label hidden.
    void clear();

    QString historyFile() const { return historyBase_ + QStringLiteral(".Fi_"); }
    QString textFile() const { return historyBase_ + QStringLiteral(".Te_"); }

private:
    QString historyBase_;
    std::function<QStringList()> columns_;
    RowCondition fragment_;
    QString textFiltr_;
    bool labelShown_ = false;
};
