#pragma once
#include "printer/report/ReportDataset.h"

#include <QDateTime>
#include <QMap>
#include <QPageLayout>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class StreamedList;

// A report prepared from its template: the page body as HTML, the running page header and footer,
// and the page set-up. Page numbers are still markers; the renderer fills them in per page.
struct PreparedReport {
    QString name;                       // template base name ("fa1")
    QString title;                      // document title (<title> of the template)
    QString bodyHtml;                   // empty when the body comes from `list`
    std::shared_ptr<StreamedList> list; // a long list's body, its rows read while its pages are fitted
    QString headerHtml;                 // repeated at the top of every page; may be empty
    QString footerHtml;                 // repeated at the bottom of every page; may be empty
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString printerName; // empty: the system's default printer
    QDateTime created;   // when it was prepared: the PDF's creation date

    static constexpr QChar kPageMarker = QChar(0xE000);      // {{strana}}
    static constexpr QChar kPageCountMarker = QChar(0xE001); // {{stran}}
};

// Where the rows of a dataset come from when they are read in steps: a long list is prepared from
// its first rows and the rest read while its pages are fitted.
class ReportRowSource {
public:
    virtual ~ReportRowSource() = default;
    // The next rows, at most `max` of them (fewer only at the end), as a dataset of the source's
    // columns; none once every row is read. Throws DbError when they cannot be read.
    virtual ReportDataset next(int max) = 0;
    // Before the first next(): the names the template refers to (lower case), so that a source may
    // leave out the columns it does not show.
    virtual void useColumns(const QSet<QString>& names) { Q_UNUSED(names); }
};

// A report template with its string variables and datasets.
//
// A template is HTML with Mustache tags:
//   {{titul}}                                  a string variable
//   {{#frxDBDataset1}} {{cfakt}} {{/frxDBDataset1}}  one pass per row; columns in lower case,
//                                              dates "d.m.yyyy", decimals as "1 210,00"; {{_radek}} the row
//                                              number
//   {{frxDBDataset1_pocet}}                    number of rows
//   {{frxDBDataset1_soucet.celkem}}            sum of a numeric column, two places
//   {{frxDBDataset1_prvni.odb1}}               a column of the first row (header data of a document)
//   {{strana}} / {{stran}}                     page number / page count
//   {{dnes}}                                   today's date
//   {{#frxDBDataset1_podle_mena}} {{mena}} {{_pocet}} {{_soucet.castka}} {{/frxDBDataset1_podle_mena}}
//                                              the rows grouped by a column (currency totals)
// An empty value counts as false in a section: {{#titul}}...{{/titul}} shows only when it is set.
// and these page settings:
//   <meta name="orientation" content="landscape">   (portrait when absent; A4 always)
//   <meta name="printer" content="...">             printer kept by the template
//   <!--hlavicka--> ... <!--/hlavicka-->            page header on every page
//   <!--paticka--> ... <!--/paticka-->              page footer on every page
// Table rows inside <thead> are repeated at the top of every page.
class Report {
public:
    // `clock` gives {{dnes}} and the creation date; it outlives the report.
    explicit Report(const Clock& clock) : clock_(&clock) {}

    // Loads a template file. A file that cannot be read is remembered and reported by prepare().
    void loadFromFile(const QString& path);
    void loadFromText(const QString& name, const QString& text);

    const QString& templatePath() const { return path_; }
    const QString& name() const { return name_; }
    const QString& templateText() const { return text_; }
    bool isLoaded() const { return loaded_; }

    void setVariable(const QString& name, const QString& value) {
        variables_[name] = value;
        prepared_.reset();
    }
    QString variable(const QString& name) const { return variables_.value(name); }
    // Binds a dataset under its own name, replacing one of the same name.
    void setDataset(const ReportDataset& dataset) {
        datasets_[dataset.name()] = dataset;
        prepared_.reset();
    }
    const ReportDataset* dataset(const QString& name) const;
    // Binds a dataset whose rows come from `source`, each step's rows adjusted by `adjust` (columns
    // made from others). prepare() reads the first rows; when there are more and the template shows
    // the rows as the rows of a table with a header, once, with their count and sums only after the
    // table, the report is prepared from them and the rest is read as its pages are fitted
    // (PreparedReport::list). Otherwise every row is read first, as for a bound dataset.
    void setDataset(const QString& name, std::shared_ptr<ReportRowSource> source,
                    std::function<void(ReportDataset&)> adjust = {});
    // "Předvolená" stands for the system's default printer.
    void setPrinterName(const QString& name) {
        printerName_ = name;
        printerSet_ = true;
        prepared_.reset();
    }

    // Renders the template with the data; on failure returns nullopt and a Czech error text. A
    // report prepared again with nothing changed (the preview and then the export of one job) is
    // not rendered again: it gets the same text with the new creation time.
    std::optional<PreparedReport> prepare(QString* error) const;
    // The same for another template text (the designer's live preview).
    std::optional<PreparedReport> prepareText(const QString& text, QString* error) const;

    // The rows prepare() reads before it decides whether the rest can follow.
    static constexpr int kFirstRows = 200;

private:
    struct Source {
        QString name;
        std::shared_ptr<ReportRowSource> rows;
        std::function<void(ReportDataset&)> adjust;
    };
    // The source's first rows, adjusted, under the dataset's name.
    ReportDataset firstRows() const;
    // Binds the source's rows as its dataset: `first` (from firstRows()) and the rest.
    void readWhole(ReportDataset first) const;
    // The report of a long list prepared from its first rows; nullopt when its template does not
    // allow the rest to follow.
    std::optional<PreparedReport> prepareList(const ReportDataset& first) const;

    const Clock* clock_;
    QString path_;
    QString name_;
    QString text_;
    bool loaded_ = false;
    QMap<QString, QString> variables_;
    mutable QMap<QString, ReportDataset> datasets_;
    mutable std::optional<Source> source_;
    mutable std::optional<PreparedReport> preparedList_; // a list is read once
    QString printerName_;
    bool printerSet_ = false;
    mutable std::optional<PreparedReport> prepared_; // the last preparation of a short report
};

// The printer name the list jobs set: the system's default printer.
QString defaultPrinterName();
