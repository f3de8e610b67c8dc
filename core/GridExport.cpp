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
#include <filesystem>
#include <optional>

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

// "1234,50": two places, decimal comma, no digit groups (a spreadsheet reads it as a number).
QString csvAmount(const CzechFormat::Decimal& d) {
    return d.rescaled(2).toPlain().replace(QChar('.'), QChar(','));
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

// ---- CSV -------------------------------------------------------------------------------------

// Appends the field, in quotes with its quotes doubled where it holds ";", a quote or a line break.
void appendCsvField(QString& line, const QString& text) {
    bool quote = false;
    for (QChar c : text)
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    if (!quote) {
        line += text;
        return;
    }
    line += u'"';
    for (QChar c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

QString csvValue(const Column& column, const QVariant& v) {
    if (column.kind == Kind::Amount)
        if (const auto d = amountOf(v))
            return csvAmount(*d);
    if (column.kind == Kind::Date)
        if (const auto d = dateOf(v))
            return CzechFormat::date(*d);
    return cellText(v);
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
    if (!cp1250 && file.write("\xEF\xBB\xBF") != 3)
        refuseFile(path, file.errorString());
    // Lines gather in a text that is encoded and written every 64 KiB or so.
    QString text;
    auto flush = [&] {
        const QByteArray bytes = cp1250 ? toCp1250(text) : text.toUtf8();
        if (file.write(bytes) != bytes.size())
            refuseFile(path, file.errorString());
        text.clear();
    };
    auto field = [&](int c, const QString& value, qint64 row) {
        if (cp1250)
            checkCp1250(value, row, columns[c]);
        if (c)
            text += u';';
        appendCsvField(text, value);
    };
    for (int c = 0; c < columns.size(); ++c)
        field(c, columns[c].title, 1);
    text += QStringLiteral("\r\n");
    QVariantList values;
    for (qint64 row = 2; rows.next(values); ++row) {
        if (cancelled(progress)) {
            file.cancelWriting();
            return false;
        }
        for (int c = 0; c < columns.size(); ++c)
            field(c, csvValue(columns[c], values.value(c)), row);
        text += QStringLiteral("\r\n");
        if (text.size() >= (1 << 16))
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

    QList<int> widths;
    QList<CzechFormat::Decimal> sums;
    for (int c = 0; c < columns.size(); ++c) {
        widths << int(columns[c].title.size()) + 3; // room for the filter button
        sums << CzechFormat::Decimal{0, 2};
        file.check(
            worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].title.toUtf8().constData(), head));
    }
    auto widen = [&](int c, qsizetype length) { widths[c] = std::max(widths[c], int(length) + 1); };

    QVariantList values;
    lxw_row_t row = 1;
    while (rows.next(values)) {
        if (cancelled(progress))
            return false;
        if (qint64(row) + 1 >= kSheetRows)
            throw Refusal(QStringLiteral("Řádků je víc, než pojme list Excelu (%1). Zúžte výběr filtrem nebo "
                                         "exportujte do CSV.")
                              .arg(kSheetRows - 2));
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant& v = values.value(c);
            const auto col = lxw_col_t(c);
            if (columns[c].kind == Kind::Amount) {
                if (const auto d = amountOf(v)) {
                    sums[c] = sums[c] + *d;
                    file.check(worksheet_write_number(sheet, row, col, toDouble(*d), amount));
                    widen(c, amountWidth(*d));
                    continue;
                }
            } else if (columns[c].kind == Kind::Date) {
                if (const auto d = dateOf(v)) {
                    lxw_datetime dt{d->year(), d->month(), d->day(), 0, 0, 0};
                    file.check(worksheet_write_datetime(sheet, row, col, &dt, date));
                    widen(c, 10);
                    continue;
                }
            }
            const QString t = cellText(v);
            if (t.isEmpty())
                continue;
            file.check(worksheet_write_string(sheet, row, col, t.toUtf8().constData(), text));
            widen(c, std::min<qsizetype>(t.size(), kWidestColumn));
        }
        ++row;
        tick(progress);
    }
    const lxw_row_t last = row - 1;
    if (last >= 1) {
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].kind != Kind::Amount)
                continue;
            const QString letters = columnLetters(c);
            const QByteArray formula =
                QStringLiteral("=SUM(%1%2:%1%3)").arg(letters).arg(2).arg(last + 1).toUtf8();
            file.check(worksheet_write_formula_num(sheet, row, lxw_col_t(c), formula.constData(), sumAmount,
                                                   toDouble(sums[c])));
            widen(c, amountWidth(sums[c]));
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
