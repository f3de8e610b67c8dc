#pragma once
#include "printer/report/DirectPages.h"
#include "printer/report/HtmlTableSplit.h"
#include "printer/report/RowHeights.h"

#include <QList>
#include <QTextLength>

#include <memory>
#include <optional>
#include <vector>

class QDeadlineTimer;
class StreamedList;
class QPaintDevice;
class QPainter;
class QTextDocument;
class QTextTable;

namespace ReportLayout {

// A run of the body's pages drawn from one document: for a long table, the rows [from, from + count)
// with the repeated header; for any other body, the whole body.
struct BodyChunk {
    qsizetype from = 0;
    qsizetype count = 0;
    bool first = false;
    bool last = false;
    int pages = 1;
    bool estimated = false; // fitted by row heights measured from the texts, not by a laid-out page
};

// Lays the body out as pages: a body without a table header as one document, one with a table
// header (<thead>) as one small document per page holding the repeated header and the rows that
// fit whole (a row that would be cut at the page's foot starts the next page), with the column widths of the
// first rows kept on every page. The fitting pass keeps only the row ranges, not the documents, so that a
// long list does not hold all its pages at once; each page's document is built when it is drawn. Pages in the
// middle of a list of plain rows are fitted by row heights measured from the cell texts, so that their
// documents are laid out only once, for drawing; the first page (with what precedes the table), the last one
// (with what follows it) and pages with rows of other kinds are fitted by laying out their documents.
class BodyPager {
public:
    // With `direct`, pages fitted by measured row heights are painted without a document where the
    // table allows it.
    BodyPager(QPaintDevice* device, double width, double pageHeight, bool direct = true)
        : device_(device), width_(width), pageHeight_(pageHeight), allowDirect_(direct) {}

    // Fits the body to pages; returns the page count.
    int fit(const QString& html);

    // The same in steps: begin() reads the body (and lays out one that is not paged by rows), each
    // fitMore() fits further pages until the deadline has passed, at least one page; true once
    // every page is fitted. The chunks fitted so far stay as they are.
    void begin(const QString& html);
    // The same for a list whose rows are still being read: the pages are fitted as the rows they
    // need come in (fitMore() reads them). Until every row is read the column widths come from the
    // rows read so far; when all of them give other ones, the pages are fitted again from the first
    // (generation() counts such new starts), so that the pages end up as from the whole body.
    void begin(std::shared_ptr<StreamedList> list);
    bool fitMore(const QDeadlineTimer& until);
    bool complete() const { return complete_; }
    int generation() const { return generation_; }

    int pageCount() const;

    // Whether a chunk's page is painted straight onto the page (paintDirect) instead of from its
    // document.
    bool isDirect(const BodyChunk& c) const { return c.estimated && direct_; }
    bool hasDirect() const { return direct_ != nullptr; }
    // Paints a direct chunk's page at the painter's origin, in the thread that made the pager.
    void paintDirect(QPainter* painter, const BodyChunk& c);

    const std::vector<BodyChunk>& chunks() const { return chunks_; }

    // Whether the body is a table paged row by row: its chunks' documents are then made one by one,
    // each on its own, and may be made in other threads (with a device of the same kind and
    // resolution for the metrics); otherwise every chunk is drawn from the one whole document.
    bool pagedByRows() const { return split_.has_value(); }

    // The document a chunk's pages are drawn from, laid out for `metrics` (the pager's device when
    // null).
    std::shared_ptr<QTextDocument> document(const BodyChunk& c, QPaintDevice* metrics = nullptr) const;

    // A chunk's rows as one unpaged document: drawn scaled down when a page fitted by measured row
    // heights turns out longer than the page, so that no row is lost or moved to a page of its own.
    std::shared_ptr<QTextDocument> unpagedDocument(const BodyChunk& c, QPaintDevice* metrics = nullptr) const;

private:
    // From this many rows on, the middle pages are fitted by measured row heights.
    static constexpr int kMinRows = 200;
    // Up to this many rows a table may fit one page with what surrounds it.
    static constexpr int kOnePageRows = 80;

    // Reads the row model from a page of the sample rows laid out with the fixed column widths.
    void calibrate(const SplitBody& split);
    // Fitting of a table paged by rows from its first row.
    void startSplit();
    // Reads rows of a list still being read until there are `count` of them; false when the list
    // was read whole instead (then it is to be taken in first). True when no list is being read.
    bool ensureRows(qsizetype count);
    // Once the last row of a list is read: the table's end, and a new start when the rows the widths
    // and the row model came from are not those of the whole list.
    void listRead();

    // The rows from `next` on that fit a page with the header only, by their measured heights; 0 when
    // a page document has to decide: the rows up to the end of the list fit (what follows the table
    // may need room), a row is not one the model knows or is taller than a page; -1 when rows of a
    // list not read yet are needed.
    qsizetype estimatedFit(qsizetype next);

    enum class RowFit { More, Done, NoTable };
    // Finds the rows of the pages from next_ on until the deadline; NoTable when a page document
    // has no table where it should be.
    RowFit fitRows(const QDeadlineTimer& until);
    // Lays the body out as one document.
    void fitWhole();
    // Takes the whole body laid out in begin() as the document of its pages when every row of the
    // table ends on the table's first page; false when a row does not.
    bool allRowsOnFirstPage();

    struct Fit {
        qsizetype rows = 0; // leading rows that end on the page of the first row
        int lastPage = 0;   // that page
        bool cut = false;   // the next row starts on that page and goes on
    };

    int pageOf(double y) const { return int(y / pageHeight_); }

    Fit fitting(QTextDocument* doc, QTextTable* table, int headerRows) const;

    std::shared_ptr<QTextDocument> pageDocument(const SplitBody& split, qsizetype from, qsizetype count,
                                                bool first, bool last, bool paged = true,
                                                QPaintDevice* metrics = nullptr) const;

    // Gives the table the fixed column widths; false when there are none for it.
    bool applyWidths(QTextTable* table) const;

    // Lengths of the texts of a row's cells, tags left out and an entity counted as one letter.
    static QList<int> cellTextLengths(const QString& row);

    // The rows that decide the column widths: the first ones and, for every column, those with its
    // longest texts, so that a long value further down the list does not wrap on its page. Taken in
    // as the rows come.
    class RowSample {
    public:
        void add(const QString& row);
        QList<qsizetype> rows() const;
        qsizetype seen() const { return seen_; }

    private:
        QList<QList<std::pair<int, qsizetype>>> longest_; // per column, the longest texts
        qsizetype seen_ = 0;
    };
    // The sample of the rows read so far.
    QList<qsizetype> sampleRows();

    // The column widths that the sampled rows give the table.
    void measureColumns(const SplitBody& split);

    QPaintDevice* device_;
    double width_;
    double pageHeight_;
    bool allowDirect_;
    QList<QTextLength> widths_;
    RowHeights heights_;
    std::unique_ptr<DirectPages> direct_;
    std::optional<SplitBody> split_;
    std::shared_ptr<StreamedList> list_;     // the list while it is being read, then null
    std::shared_ptr<StreamedList> listBody_; // the list, for its whole body
    RowSample sample_;
    QList<qsizetype> widthSample_; // the rows the column widths came from
    QList<qsizetype> modelSample_; // the rows the row model came from
    int generation_ = 0;
    std::shared_ptr<QTextDocument> whole_;
    std::shared_ptr<QTextDocument> lastDocument_; // the last chunk's, when fitting laid it out whole
    std::vector<BodyChunk> chunks_;
    QString html_;
    qsizetype next_ = 0; // the first row not yet fitted
    int guess_ = 50;     // rows to try on the next page laid out
    bool complete_ = false;
    bool calibrated_ = false;
};

} // namespace ReportLayout
