#pragma once
#include "printer/report/HtmlTableSplit.h"

#include <QString>

#include <optional>

// The table rows of a long list report, read and rendered in steps after the report is prepared:
// the body up to the table's rows is there at once, the rows come in as they are read (kept
// compressed, so that memory stays flat in their number), and what follows them (the totals) once
// the last row is read. The rows are cut as splitLongTable() cuts the whole body, so that the
// pages are the same as from the whole body.
class StreamedList {
public:
    virtual ~StreamedList() = default;
    StreamedList(const StreamedList&) = delete;
    StreamedList& operator=(const StreamedList&) = delete;

    // Reads and renders further rows for about `milliseconds`, at least one step; true once every
    // row is read. Throws what the rows' source throws (DbError) and stays where it was.
    bool readMore(int milliseconds);
    void readAll();
    bool complete() const { return complete_; }
    qsizetype rowCount() const { return split_.rows->size(); }

    // The body's table in its parts: `rows` as read so far; `after` and `end` once complete.
    const ReportLayout::SplitBody& split() const { return split_; }
    // The whole body, once complete.
    QString bodyHtml() const;

    // The head of a body whose table rows follow it: what splitLongTable() gives for the body up to
    // the rows (no rows); nullopt when it does not end inside a table with a header (only blanks
    // after the header).
    static std::optional<ReportLayout::SplitBody> splitHead(const QString& html);

protected:
    // `head` from splitHead() of `before`, the body up to the rows.
    StreamedList(ReportLayout::SplitBody head, QString before);
    // Renders up to `max` further rows into `html`; false when none were left.
    virtual bool renderRows(int max, QString* html) = 0;
    // What follows the rows, rendered with the totals of all of them.
    virtual QString renderRest() = 0;

private:
    void addRows(const QString& html);
    void finish(const QString& rest);

    ReportLayout::SplitBody split_;
    QString before_;  // the body up to the rows, as rendered
    QString pending_; // the last row so far: it ends where the next one begins
    QString rest_;    // after the rows, from the table's end on
    bool complete_ = false;
    int step_ = 1000; // rows a step renders
};
