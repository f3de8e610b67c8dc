#include "core/GridExport.h"

#include "common/Cp1250.h"
#include "common/CzechFormat.h"
#include "common/Refusal.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace GridExport {

namespace {

// Rows of a sheet: the title row, the data and the sum row.
constexpr qint64 kSheetRows = 1048576;
constexpr int kWidestColumn = 60;

QString cellText(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return CzechFormat::date(v.toDate());
    if (v.metaType().id() == QMetaType::QDateTime)
        return CzechFormat::dateTime(v.toDateTime());
    return v.toString();
}

std::optional<CzechFormat::Decimal> amountOf(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    const int type = v.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        QString t = v.toString();
        t.remove(QChar(' ')).remove(CzechFormat::kGroupSeparator).remove(QChar(0x202F));
        if (t.isEmpty())
            return std::nullopt;
        return CzechFormat::Decimal::parse(t);
    }
    return CzechFormat::Decimal::fromVariant(v);
}

std::optional<QDate> dateOf(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    const int type = v.metaType().id();
    if (type == QMetaType::QDate)
        return v.toDate().isValid() ? std::optional(v.toDate()) : std::nullopt;
    if (type == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? std::optional(v.toDateTime().date()) : std::nullopt;
    const QDate d = QDate::fromString(v.toString().trimmed(), QStringLiteral("d.M.yyyy"));
    return d.isValid() ? std::optional(d) : std::nullopt;
}

double toDouble(const CzechFormat::Decimal& d) {
    double scale = 1;
    for (int i = 0; i < d.scale; ++i)
        scale *= 10;
    return double(d.units) / scale;
}

// The characters of the amount as the sheet shows it ("-1 234 567,89").
int amountWidth(const CzechFormat::Decimal& d) {
    qint64 whole = d.rescaled(2).units / 100;
    int digits = 1;
    for (whole = whole < 0 ? -whole : whole; whole >= 10; whole /= 10)
        ++digits;
    return digits + (digits - 1) / 3 + 3 + (d.units < 0 ? 1 : 0);
}

QString columnLetters(int column) {
    QString s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

[[noreturn]] void refuseFile(const QString& path, const QString& why) {
    throw Refusal(QStringLiteral("Soubor „%1“ nelze zapsat: %2").arg(QDir::toNativeSeparators(path), why));
}

void tick(Progress* progress) {
    if (progress)
        progress->done.fetch_add(1, std::memory_order_relaxed);
}

bool cancelled(const Progress* progress) {
    return progress && progress->cancel.load(std::memory_order_relaxed);
}

// ---- Cells ------------------------------------------------------------------------------------

bool isEmpty(const Cell& cell) {
    return !cell.data || cell.size == 0;
}

// A decimal text with a point ("-1234.5", at most 18 digits); nullopt for any other text.
std::optional<CzechFormat::Decimal> plainDecimal(const Cell& cell) {
    const char* p = cell.data;
    const char* end = p + cell.size;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    qint64 units = 0;
    int digits = 0, scale = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p == '.' && !point && digits > 0) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9' || ++digits > 18)
            return std::nullopt;
        units = units * 10 + (*p - '0');
        scale += point ? 1 : 0;
    }
    if (digits == 0 || (point && scale == 0))
        return std::nullopt;
    return CzechFormat::Decimal{negative ? -units : units, scale};
}

// "yyyy-mm-dd" of a valid date; nullopt for any other text.
std::optional<QDate> isoDate(const Cell& cell) {
    const char* p = cell.data;
    if (cell.size != 10 || p[4] != '-' || p[7] != '-')
        return std::nullopt;
    auto number = [p](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            v = v * 10 + (p[i] - '0');
        }
        return v;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y <= 0 || m < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, m, d);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The characters of a UTF-8 text.
qsizetype characters(const Cell& cell) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < cell.size; ++i)
        n += (uchar(cell.data[i]) & 0xC0) != 0x80;
    return n;
}

bool isAscii(const char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (uchar(p[i]) >= 0x80)
            return false;
    return true;
}

void appendNumber(QByteArray& out, quint64 v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        out += digits[--n];
}

// ---- CSV -------------------------------------------------------------------------------------

// Appends the field, in quotes with its quotes doubled where it holds ";", a quote or a line break.
void appendCsvField(QByteArray& out, const char* p, qsizetype n) {
    bool quote = false;
    for (qsizetype i = 0; i < n && !quote; ++i)
        quote = p[i] == ';' || p[i] == '"' || p[i] == '\r' || p[i] == '\n';
    if (!quote) {
        out.append(p, n);
        return;
    }
    out += '"';
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '"')
            out += '"';
        out += p[i];
    }
    out += '"';
}

// "1234,50": two places, decimal comma, no digit groups (a spreadsheet reads it as a number).
void appendCsvAmount(QByteArray& out, const CzechFormat::Decimal& d) {
    const qint64 units = d.rescaled(2).units;
    if (units < 0)
        out += '-';
    const quint64 abs = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    appendNumber(out, abs / 100);
    out += ',';
    out += char('0' + abs / 10 % 10);
    out += char('0' + abs % 10);
}

void appendCsvDate(QByteArray& out, const QDate& d) {
    appendNumber(out, quint64(d.day()));
    out += '.';
    appendNumber(out, quint64(d.month()));
    out += '.';
    appendNumber(out, quint64(d.year()));
}

// A text Windows-1250 cannot hold, named with its row and column (its line breaks stay).
void checkCp1250(const QString& text, qint64 row, const Column& column) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineEnd)) {
        const Result<void> r = checkCp1250Line(line);
        if (!r)
            throw Refusal(QStringLiteral("%1 (řádek %2, sloupec „%3“). Zvolte export v kódování UTF-8.")
                              .arg(r.error(), QString::number(row), column.title));
    }
}

bool writeCsv(Format format, const QString& path, Rows& rows, Progress* progress) {
    const QList<Column> columns = rows.columns();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        refuseFile(path, file.errorString());
    const bool cp1250 = format == Format::CsvCp1250;
    // Lines gather in bytes that are written every MiB or so.
    QByteArray out;
    constexpr qsizetype kChunk = 1 << 20;
    out.reserve(kChunk + (1 << 16));
    if (!cp1250)
        out += "\xEF\xBB\xBF";
    auto flush = [&] {
        if (file.write(out) != out.size())
            refuseFile(path, file.errorString());
        out.clear();
    };
    auto text = [&](int c, const char* p, qsizetype n, qint64 row) {
        if (!cp1250 || isAscii(p, n)) {
            appendCsvField(out, p, n);
            return;
        }
        const QString t = QString::fromUtf8(p, n);
        checkCp1250(t, row, columns[c]);
        const QByteArray bytes = toCp1250(t);
        appendCsvField(out, bytes.constData(), bytes.size());
    };
    for (int c = 0; c < columns.size(); ++c) {
        if (c)
            out += ';';
        const QByteArray title = columns[c].title.toUtf8();
        text(c, title.constData(), title.size(), 1);
    }
    out += "\r\n";
    QList<Cell> cells;
    for (qint64 row = 2; rows.nextCells(cells); ++row) {
        if (cancelled(progress)) {
            file.cancelWriting();
            return false;
        }
        for (int c = 0; c < columns.size(); ++c) {
            if (c)
                out += ';';
            const Cell cell = cells.value(c);
            if (isEmpty(cell))
                continue;
            if (columns[c].kind == Kind::Amount) {
                if (const auto d = plainDecimal(cell)) {
                    appendCsvAmount(out, *d);
                    continue;
                }
            } else if (columns[c].kind == Kind::Date) {
                if (const auto d = isoDate(cell)) {
                    appendCsvDate(out, *d);
                    continue;
                }
            }
            text(c, cell.data, cell.size, row);
        }
        out += "\r\n";
        if (out.size() >= kChunk)
            flush();
        tick(progress);
    }
    flush();
    if (!file.commit())
        refuseFile(path, file.errorString());
    return true;
}

// ---- XLSX ------------------------------------------------------------------------------------

// The workbook under a temporary name beside the target, removed unless renamed over it.
class XlsxFile {
public:
    XlsxFile(const QString& path) : path_(path) {
        const QFileInfo info(path);
        QTemporaryFile reserve(
            info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            refuseFile(path, reserve.errorString());
        temp_ = reserve.fileName();
        reserve.close();
        tempName_ = QFile::encodeName(temp_);
        tmpDir_ = QFile::encodeName(info.absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpDir_.data();
        options.use_zip64 = LXW_TRUE;
        book_ = workbook_new_opt(tempName_.constData(), &options);
        if (!book_)
            fail(QStringLiteral("nelze vytvořit sešit."));
    }
    ~XlsxFile() {
        if (book_)
            lxw_workbook_free(book_);
        if (!temp_.isEmpty())
            QFile::remove(temp_);
    }
    XlsxFile(const XlsxFile&) = delete;
    XlsxFile& operator=(const XlsxFile&) = delete;

    lxw_workbook* book() { return book_; }
    [[noreturn]] void fail(const QString& why) { refuseFile(path_, why); }
    void check(lxw_error e) {
        if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            fail(QStringLiteral("text buňky je delší než 32 767 znaků."));
        if (e != LXW_NO_ERROR)
            fail(QString::fromUtf8(lxw_strerror(e)));
    }
    void commit() {
        lxw_workbook* b = book_;
        book_ = nullptr;
        check(workbook_close(b));
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(tempName_.constData()),
                                std::filesystem::path(QFile::encodeName(path_).constData()), ec);
        if (ec)
            fail(QString::fromLocal8Bit(ec.message()));
        temp_.clear();
    }

private:
    QString path_;
    QString temp_;
    QByteArray tempName_, tmpDir_;
    lxw_workbook* book_ = nullptr;
};

// Rows on their way from the reading thread to the writing one: the cells' texts one after the
// other, each ended by a zero, and where each begins (-1 for an empty cell).
struct Batch {
    QByteArray texts;
    QList<qsizetype> starts;
    qsizetype size(qsizetype at) const {
        return qsizetype(std::strlen(texts.constData() + at)); // the texts hold no zero byte of their own
    }
};

// A few batches between the two threads, so that memory stays flat at any row count.
class BatchQueue {
public:
    void put(Batch batch) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return queue_.size() < kBatches || stopped_; });
        if (stopped_)
            return;
        queue_.push_back(std::move(batch));
        ready_.notify_one();
    }
    // The next batch; nullopt once the reader has ended and the queue is empty, or on stop().
    std::optional<Batch> take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || ended_ || stopped_; });
        if (stopped_ || queue_.empty())
            return std::nullopt;
        Batch b = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
        return b;
    }
    void end() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        ready_.notify_one();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        ready_.notify_all();
        room_.notify_all();
    }
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    static constexpr size_t kBatches = 4;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Batch> queue_;
    bool ended_ = false, stopped_ = false;
};

// Writes the data rows into the sheet from the queue, in a thread of its own; it alone touches
// the workbook until it ends. Keeps the column widths and the amount sums.
struct SheetWriter {
    XlsxFile& file;
    lxw_worksheet* sheet;
    const QList<Column>& columns;
    lxw_format* text;
    lxw_format* amount;
    lxw_format* date;
    QList<int> widths;
    QList<CzechFormat::Decimal> sums;
    lxw_row_t row = 1;

    void widen(int c, qsizetype length) { widths[c] = std::max(widths[c], int(length) + 1); }

    void write(const Batch& b) {
        const int n = int(columns.size());
        for (qsizetype at = 0; at + n <= b.starts.size(); at += n, ++row)
            for (int c = 0; c < n; ++c) {
                const qsizetype start = b.starts[at + c];
                if (start < 0)
                    continue;
                cell(c, Cell{b.texts.constData() + start, b.size(start)});
            }
    }

    void cell(int c, const Cell& v) {
        const auto col = lxw_col_t(c);
        if (columns[c].kind == Kind::Amount) {
            if (const auto d = plainDecimal(v)) {
                sums[c] = sums[c] + *d;
                file.check(worksheet_write_number(sheet, row, col, toDouble(*d), amount));
                widen(c, amountWidth(*d));
                return;
            }
        } else if (columns[c].kind == Kind::Date) {
            if (const auto d = isoDate(v)) {
                lxw_datetime dt{d->year(), d->month(), d->day(), 0, 0, 0};
                file.check(worksheet_write_datetime(sheet, row, col, &dt, date));
                widen(c, 10);
                return;
            }
        }
        file.check(worksheet_write_string(sheet, row, col, v.data, text));
        widen(c, std::min<qsizetype>(characters(v), kWidestColumn));
    }
};

bool writeXlsx(const QString& path, const QString& sheetTitle, Rows& rows, Progress* progress) {
    const QList<Column> columns = rows.columns();
    XlsxFile file(path);
    lxw_workbook* book = file.book();
    const QByteArray sheetName = GridExport::sheetName(sheetTitle).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    if (!sheet)
        file.fail(QStringLiteral("nelze vytvořit list."));

    lxw_format* head = workbook_add_format(book);
    format_set_bold(head);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "d.m.yyyy");
    lxw_format* sumAmount = workbook_add_format(book);
    format_set_num_format(sumAmount, "#,##0.00");
    format_set_bold(sumAmount);

    worksheet_freeze_panes(sheet, 1, 0);
    if (!columns.isEmpty())
        file.check(worksheet_autofilter(sheet, 0, 0, 1, lxw_col_t(columns.size() - 1)));

    SheetWriter writer{file, sheet, columns, text, amount, date, {}, {}};
    for (int c = 0; c < columns.size(); ++c) {
        writer.widths << int(columns[c].title.size()) + 3; // room for the filter button
        writer.sums << CzechFormat::Decimal{0, 2};
        file.check(
            worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].title.toUtf8().constData(), head));
    }

    // The rows are read in this thread (the source's connection belongs to it) while the sheet
    // is written in another: formatting and writing the cells is most of the work.
    BatchQueue queue;
    std::exception_ptr writeFailure;
    std::thread writing([&] {
        try {
            while (const std::optional<Batch> b = queue.take())
                writer.write(*b);
        } catch (...) {
            writeFailure = std::current_exception();
            queue.stop();
        }
    });
    struct Join {
        BatchQueue& queue;
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) {
                queue.stop();
                thread.join();
            }
        }
    } join{queue, writing};

    constexpr int kBatchRows = 2048;
    QList<Cell> cells;
    Batch batch;
    qint64 read = 0;
    bool interrupted = false;
    while (rows.nextCells(cells)) {
        if (cancelled(progress) || queue.stopped()) {
            interrupted = true;
            break;
        }
        if (read + 2 >= kSheetRows)
            throw Refusal(QStringLiteral("Řádků je víc, než pojme list Excelu (%1). Zúžte výběr filtrem nebo "
                                         "exportujte do CSV.")
                              .arg(kSheetRows - 2));
        for (int c = 0; c < columns.size(); ++c) {
            const Cell cell = cells.value(c);
            if (isEmpty(cell)) {
                batch.starts << -1;
                continue;
            }
            batch.starts << batch.texts.size();
            batch.texts.append(cell.data, cell.size);
            batch.texts += '\0';
        }
        ++read;
        tick(progress);
        if (read % kBatchRows == 0) {
            queue.put(std::move(batch));
            batch = Batch();
        }
    }
    if (!interrupted) {
        queue.put(std::move(batch));
        queue.end();
    } else {
        queue.stop();
    }
    writing.join();
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    if (interrupted)
        return false;

    const lxw_row_t row = writer.row;
    const lxw_row_t last = row - 1;
    QList<int>& widths = writer.widths;
    auto widen = [&](int c, qsizetype length) { widths[c] = std::max(widths[c], int(length) + 1); };
    if (last >= 1) {
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].kind != Kind::Amount)
                continue;
            const QString letters = columnLetters(c);
            const QByteArray formula =
                QStringLiteral("=SUM(%1%2:%1%3)").arg(letters).arg(2).arg(last + 1).toUtf8();
            file.check(worksheet_write_formula_num(sheet, row, lxw_col_t(c), formula.constData(), sumAmount,
                                                   toDouble(writer.sums[c])));
            widen(c, amountWidth(writer.sums[c]));
        }
    }
    for (int c = 0; c < columns.size(); ++c)
        file.check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], kWidestColumn),
                                        nullptr));
    // The filter's range ends at the last row: a sheet in constant memory takes no call for rows
    // already written, so the range set on the title row is stretched here (the workbook writes
    // it, and its defined name, only when it is closed).
    if (!columns.isEmpty())
        sheet->autofilter.last_row = std::max<lxw_row_t>(last, 1);
    if (cancelled(progress))
        return false;
    file.commit();
    return true;
}

} // namespace

bool Rows::nextCells(QList<Cell>& cells) {
    if (!next(values_))
        return false;
    if (kinds_.isEmpty())
        kinds_ = columns();
    texts_.clear();
    offsets_.clear();
    sizes_.clear();
    for (int c = 0; c < kinds_.size(); ++c) {
        const QVariant v = values_.value(c);
        QByteArray t;
        if (kinds_[c].kind == Kind::Amount && amountOf(v))
            t = amountOf(v)->toPlain().toLatin1();
        else if (kinds_[c].kind == Kind::Date && dateOf(v))
            t = dateOf(v)->toString(Qt::ISODate).toLatin1();
        else
            t = cellText(v).toUtf8();
        offsets_ << (t.isEmpty() ? -1 : texts_.size());
        sizes_ << t.size();
        texts_ += t;
        texts_ += '\0';
    }
    cells.resize(kinds_.size());
    for (int c = 0; c < kinds_.size(); ++c)
        cells[c] = offsets_[c] < 0 ? Cell{} : Cell{texts_.constData() + offsets_[c], sizes_[c]};
    return true;
}

bool TableRows::next(QVariantList& row) {
    if (at_ >= rows_.size())
        return false;
    row = rows_[at_++];
    return true;
}

std::unique_ptr<Rows> fromTexts(const QStringList& titles, const QList<QStringList>& rows) {
    static const QRegularExpression amount(
        QStringLiteral("^-?\\d{1,3}(?:[ \\x{00A0}\\x{202F}]?\\d{3})*,\\d{2}$"));
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    QList<Column> columns;
    for (int c = 0; c < titles.size(); ++c) {
        bool amounts = true, dates = true, any = false;
        for (const QStringList& r : rows) {
            const QString t = r.value(c).trimmed();
            if (t.isEmpty())
                continue;
            any = true;
            amounts = amounts && amount.match(t).hasMatch();
            dates = dates && date.match(t).hasMatch() && dateOf(t).has_value();
            if (!amounts && !dates)
                break;
        }
        columns.append({titles[c], !any      ? Kind::Text
                                   : amounts ? Kind::Amount
                                   : dates   ? Kind::Date
                                             : Kind::Text});
    }
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const QStringList& r : rows) {
        QVariantList v;
        for (int c = 0; c < titles.size(); ++c)
            v << QVariant(r.value(c));
        values << v;
    }
    return std::make_unique<TableRows>(columns, values);
}

bool write(Format format, const QString& path, const QString& sheetTitle, Rows& rows, Progress* progress) {
    if (progress)
        progress->total = rows.count();
    if (format == Format::Xlsx)
        return writeXlsx(path, sheetTitle, rows, progress);
    return writeCsv(format, path, rows, progress);
}

QString sheetName(const QString& title) {
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString s = title;
    s.replace(forbidden, QStringLiteral(" "));
    s = s.simplified();
    // An apostrophe may not begin or end a sheet's name.
    while (s.startsWith(QChar('\'')))
        s.remove(0, 1);
    s = s.left(31).trimmed();
    while (s.endsWith(QChar('\'')))
        s.chop(1);
    return s.isEmpty() ? QStringLiteral("List1") : s;
}

QString suffix(Format format) {
    return format == Format::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
}

Format formatFor(const QString& path, Format chosen) {
    const QString typed = QFileInfo(path).suffix().toLower();
    if (typed == QLatin1String("xlsx"))
        return Format::Xlsx;
    if (typed == QLatin1String("csv") && chosen == Format::Xlsx)
        return Format::CsvUtf8;
    return chosen;
}

QString filterText(Format format) {
    switch (format) {
    case Format::Xlsx:
        return QStringLiteral("Sešit Excelu (*.xlsx)");
    case Format::CsvUtf8:
        return QStringLiteral("CSV v kódování UTF-8 s BOM (*.csv)");
    case Format::CsvCp1250:
        return QStringLiteral("CSV v kódování Windows-1250 (*.csv)");
    }
    return {};
}

} // namespace GridExport
