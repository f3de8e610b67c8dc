#include "printer/report/Report.h"

#include "printer/report/ReportFormat.h"
#include "printer/report/StreamedList.h"

#include "common/Clock.h"

// mustache.hpp includes <iostream> without using the standard streams; taken in, its static
// set-up of the streams and the C++ locale would run at the start of every program linking this
// file (dorva among them). Marked as included, the header's set-up stays out.
#ifndef _GLIBCXX_IOSTREAM
#define _GLIBCXX_IOSTREAM 1
#endif
#include <kainjow/mustache.hpp>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <future>

namespace mustache = kainjow::mustache;

namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}

std::string htmlEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// The names a template refers to: every part of every tag, so that only those columns are built.
QSet<QString> referencedNames(const QString& text) {
    QSet<QString> names;
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*[#^/&]?\\s*([^}\\s]+)\\s*\\}?\\}\\}"));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QString n = it.next().captured(1);
        for (const QString& part : n.split(u'.'))
            names.insert(part.toLower());
    }
    return names;
}

// An empty value is false in a section, so that {{#col}}...{{/col}} shows only what has a value.
mustache::data value(const QString& text) {
    return text.isEmpty() ? mustache::data{mustache::data::type::bool_false} : mustache::data{utf8(text)};
}

// `number` is the row's number in the whole list ({{_radek}}), 1 for its first row.
mustache::data rowObject(const ReportDataset& ds, qsizetype row, const QList<int>& columns,
                         qsizetype number = 0) {
    mustache::data obj{mustache::data::type::object};
    for (int c : columns)
        obj.set(utf8(ds.columns().at(c)), value(ds.formatted(row, c)));
    obj.set("_radek", std::to_string(number > 0 ? number : row + 1));
    return obj;
}

// The columns of a dataset that a template refers to.
QList<int> usedColumns(const ReportDataset& ds, const QSet<QString>& used) {
    QList<int> cols;
    for (int c = 0; c < ds.columns().size(); ++c) {
        if (used.contains(ds.columns().at(c)))
            cols << c;
    }
    return cols;
}

bool numeric(const ReportDataset& ds, int column) {
    return ds.kind(column) == ReportDataset::Kind::Decimal || ds.kind(column) == ReportDataset::Kind::Integer;
}

// A dataset's sums over its rows, added to as rows come.
struct Sums {
    QMap<int, ReportFormat::Decimal> byColumn; // the numeric columns used

    Sums(const ReportDataset& ds, const QList<int>& cols) {
        for (int c : cols) {
            if (numeric(ds, c))
                byColumn.insert(c, ReportFormat::Decimal{0, 2});
        }
    }
    void add(const ReportDataset& ds, qsizetype row) {
        for (auto it = byColumn.begin(); it != byColumn.end(); ++it) {
            if (const auto d = ReportFormat::Decimal::fromVariant(ds.row(row).value(it.key())))
                it.value() = it.value() + *d;
        }
    }
    mustache::data data(const ReportDataset& ds) const {
        mustache::data sums{mustache::data::type::object};
        for (auto it = byColumn.cbegin(); it != byColumn.cend(); ++it)
            sums.set(utf8(ds.columns().at(it.key())), utf8(ReportFormat::czechNumber(it.value(), 2)));
        return sums;
    }
};

QString cutBlock(QString* html, const QString& name) {
    const QString open = QStringLiteral("<!--") + name + QStringLiteral("-->");
    const QString close = QStringLiteral("<!--/") + name + QStringLiteral("-->");
    const qsizetype a = html->indexOf(open);
    if (a < 0)
        return {};
    const qsizetype b = html->indexOf(close, a);
    if (b < 0)
        return {};
    const QString inner = html->mid(a + open.size(), b - a - open.size());
    html->remove(a, b + close.size() - a);
    return inner;
}

QString metaContent(const QString& html, const QString& name) {
    const QRegularExpression re(QStringLiteral("<meta\\s+name=\"") + QRegularExpression::escape(name) +
                                    QStringLiteral("\"\\s+content=\"([^\"]*)\""),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(html).captured(1);
}

// What every part of a template sees: the variables, the page markers, today, and the datasets
// with their counts, sums, groups and first rows.
mustache::data context(const QMap<QString, QString>& variables, const QMap<QString, ReportDataset>& datasets,
                       const QSet<QString>& used, const QDateTime& now) {
    mustache::data ctx{mustache::data::type::object};
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        ctx.set(utf8(it.key()), value(it.value()));
    ctx.set("strana", utf8(QString(PreparedReport::kPageMarker)));
    ctx.set("stran", utf8(QString(PreparedReport::kPageCountMarker)));
    ctx.set("dnes", utf8(ReportFormat::czechDate(now.date())));

    for (const ReportDataset& ds : datasets) {
        const QList<int> cols = usedColumns(ds, used);
        const std::string n = utf8(ds.name());
        if (used.contains(ds.name().toLower())) {
            mustache::data rows{mustache::data::type::list};
            for (qsizetype r = 0; r < ds.rowCount(); ++r)
                rows.push_back(rowObject(ds, r, cols));
            ctx.set(n, rows);
        }
        ctx.set(n + "_pocet", std::to_string(ds.rowCount()));
        mustache::data sums{mustache::data::type::object};
        for (int c : cols) {
            const QString s = ds.sumText(ds.columns().at(c));
            if (!s.isEmpty())
                sums.set(utf8(ds.columns().at(c)), utf8(s));
        }
        ctx.set(n + "_soucet", sums);
        // Groups by the value of a column, in the order they first occur, each with its count and
        // sums: {{#frxDBDataset1_podle_mena}}{{mena}} {{_soucet.castka}}{{/frxDBDataset1_podle_mena}}.
        for (int g = 0; g < ds.columns().size(); ++g) {
            const QString& by = ds.columns().at(g);
            if (!used.contains(ds.name().toLower() + QStringLiteral("_podle_") + by))
                continue;
            QStringList keys;
            QHash<QString, QList<qsizetype>> members;
            for (qsizetype r = 0; r < ds.rowCount(); ++r) {
                const QString key = ds.formatted(r, g);
                if (!members.contains(key))
                    keys << key;
                members[key] << r;
            }
            mustache::data groups{mustache::data::type::list};
            for (const QString& key : keys) {
                mustache::data group{mustache::data::type::object};
                group.set(utf8(by), value(key));
                group.set("_pocet", std::to_string(members.value(key).size()));
                mustache::data groupSums{mustache::data::type::object};
                for (int c : cols) {
                    const QString s = ds.sumText(ds.columns().at(c), members.value(key));
                    if (!s.isEmpty())
                        groupSums.set(utf8(ds.columns().at(c)), utf8(s));
                }
                group.set("_soucet", groupSums);
                groups.push_back(group);
            }
            ctx.set(n + "_podle_" + utf8(by), groups);
        }
        if (ds.rowCount() > 0)
            ctx.set(n + "_prvni", rowObject(ds, 0, cols));
        else
            ctx.set(n + "_prvni", mustache::data{mustache::data::type::list});
    }

    return ctx;
}

// The report out of its rendered template: the running parts cut out, the page set-up read.
PreparedReport prepared(QString html, const QString& name, const QDateTime& now, const QString* printer) {
    PreparedReport p;
    p.name = name;
    p.created = now;
    p.headerHtml = cutBlock(&html, QStringLiteral("hlavicka"));
    p.footerHtml = cutBlock(&html, QStringLiteral("paticka"));
    static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    p.title = titleRe.match(html).captured(1).trimmed();
    if (metaContent(html, QStringLiteral("orientation"))
            .compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        p.orientation = QPageLayout::Landscape;
    p.printerName = printer ? *printer : metaContent(html, QStringLiteral("printer"));
    if (p.printerName == defaultPrinterName())
        p.printerName.clear();
    p.bodyHtml = std::move(html);
    return p;
}

} // namespace

QString defaultPrinterName() {
    return QStringLiteral("Předvolená");
}

void Report::loadFromFile(const QString& path) {
    prepared_.reset();
    path_ = path;
    name_ = QFileInfo(path).completeBaseName();
    text_.clear();
    QFile f(path);
    loaded_ = f.open(QIODevice::ReadOnly);
    if (loaded_)
        text_ = QString::fromUtf8(f.readAll());
}

void Report::loadFromText(const QString& name, const QString& text) {
    prepared_.reset();
    path_.clear();
    name_ = name;
    text_ = text;
    loaded_ = true;
}

const ReportDataset* Report::dataset(const QString& name) const {
    auto it = datasets_.constFind(name);
    return it == datasets_.constEnd() ? nullptr : &it.value();
}

void Report::setDataset(const QString& name, std::shared_ptr<ReportRowSource> source,
                        std::function<void(ReportDataset&)> adjust) {
    datasets_.remove(name);
    source_ = Source{name, std::move(source), std::move(adjust)};
    preparedList_.reset();
    prepared_.reset();
}

ReportDataset Report::firstRows() const {
    ReportDataset first = source_->rows->next(kFirstRows);
    first.rename(source_->name);
    if (source_->adjust)
        source_->adjust(first);
    return first;
}

void Report::readWhole(ReportDataset first) const {
    const Source src = *source_;
    source_.reset();
    bool more = first.rowCount() >= kFirstRows; // fewer than asked for: that was all
    ReportDataset all = std::move(first);
    while (more) {
        ReportDataset part = src.rows->next(kFirstRows * 25);
        if (src.adjust)
            src.adjust(part);
        for (qsizetype r = 0; r < part.rowCount(); ++r)
            all.addRow(part.row(r));
        more = part.rowCount() > 0;
    }
    datasets_[src.name] = std::move(all);
}

std::optional<PreparedReport> Report::prepare(QString* error) const {
    if (!loaded_) {
        if (error)
            *error = QStringLiteral("Šablonu sestavy nelze načíst: ") + path_;
        return std::nullopt;
    }
    if (preparedList_)
        return preparedList_;
    const QDateTime now = clock_->now();
    if (prepared_ && prepared_->created.date() == now.date()) { // {{dnes}} is still today
        PreparedReport p = *prepared_;
        p.created = now;
        return p;
    }
    if (source_) {
        QSet<QString> names = referencedNames(text_);
        // A group's column is read also where the group's section does not show it.
        const QString groups = source_->name.toLower() + QStringLiteral("_podle_");
        for (const QString& n : QSet<QString>(names)) {
            if (n.startsWith(groups))
                names.insert(n.mid(groups.size()));
        }
        source_->rows->useColumns(names);
        ReportDataset first = firstRows();
        if (first.rowCount() >= kFirstRows) {
            preparedList_ = prepareList(first);
            if (preparedList_)
                return preparedList_;
        }
        readWhole(std::move(first));
    }
    std::optional<PreparedReport> p = prepareText(text_, error);
    // A long list is prepared once by its job; only a short report is kept for a second time.
    constexpr qsizetype kKeptHtml = 256 * 1024;
    if (p && p->bodyHtml.size() <= kKeptHtml)
        prepared_ = p;
    return p;
}

std::optional<PreparedReport> Report::prepareText(const QString& text, QString* error) const {
    if (source_) // the template editor: every row
        readWhole(firstRows());
    mustache::mustache tmpl(utf8(text));
    if (!tmpl.is_valid()) {
        if (error)
            *error = QStringLiteral("Chyba v šabloně sestavy ") + name_ + QStringLiteral(": ") +
                     QString::fromStdString(tmpl.error_message());
        return std::nullopt;
    }
    tmpl.set_custom_escape(htmlEscape);

    const QDateTime now = clock_->now();
    const QSet<QString> used = referencedNames(text);
    mustache::data ctx = context(variables_, datasets_, used, now);

    const std::string out = tmpl.render(ctx);
    if (!tmpl.is_valid()) {
        if (error)
            *error = QStringLiteral("Chyba v šabloně sestavy ") + name_ + QStringLiteral(": ") +
                     QString::fromStdString(tmpl.error_message());
        return std::nullopt;
    }

    return prepared(QString::fromStdString(out), name_, now, printerSet_ ? &printerName_ : nullptr);
}

namespace {

// Stand-ins while a list is read: where its rows go, its count, and each numeric column's sum
// (the mark and a character for the column).
constexpr QChar kRowsMark(0xE0FF);
constexpr QChar kCountMark(0xE010);
constexpr QChar kSumMark(0xE011);
constexpr char16_t kColumnBase = 0xE100;

bool hasMarks(const QString& html) {
    return html.contains(kRowsMark) || html.contains(kCountMark) || html.contains(kSumMark);
}

// A long list's rows rendered from its section of the template, a step of rows at a time, its count
// and sums added up as they come; what follows the rows gets them once the last row is read. From
// the second step on, each step's rows are read here and rendered in a thread of their own while the
// pages of the step before are fitted; the rows' source is only used here.
class ListRender : public StreamedList {
public:
    ListRender(ReportLayout::SplitBody head, QString before, QString rest,
               std::shared_ptr<ReportRowSource> rows, std::function<void(ReportDataset&)> adjust,
               const std::string& section, mustache::data ctx, const ReportDataset& first, QList<int> cols)
        : StreamedList(std::move(head), std::move(before)), rest_(std::move(rest)), rows_(std::move(rows)),
          adjust_(std::move(adjust)), section_(section), ctx_(std::move(ctx)), name_(utf8(first.name())),
          first_(first), columns_(first.columns()), cols_(std::move(cols)), sums_(first, cols_) {
        section_.set_custom_escape(htmlEscape);
    }

protected:
    bool renderRows(int max, QString* html) override {
        if (first_) { // the first page's rows at once, nothing read ahead
            ReportDataset part = std::move(*first_);
            first_.reset();
            *html = render(part);
            return true;
        }
        if (!ready_) {
            if (!pending_.valid() && !readNext(max))
                return false;
            ready_ = pending_.get();
        }
        if (!pending_.valid())
            readNext(max); // may throw: the rows rendered stay for the next call
        *html = std::move(*ready_);
        ready_.reset();
        return true;
    }

    QString renderRest() override {
        QString rest = rest_;
        rest.replace(kCountMark, QString::number(count_));
        for (auto it = sums_.byColumn.cbegin(); it != sums_.byColumn.cend(); ++it)
            rest.replace(QString(kSumMark) + QChar(char16_t(kColumnBase + it.key())),
                         ReportFormat::czechNumber(it.value(), 2));
        return rest;
    }

private:
    // Reads the next step's rows and starts their rendering; false when none were left.
    bool readNext(int max) {
        if (ended_)
            return false;
        ReportDataset part = rows_->next(max);
        ended_ = part.rowCount() < max; // fewer than asked for: the last ones
        if (part.rowCount() == 0)
            return false;
        pending_ = std::async(std::launch::async, [this, part = std::move(part)]() mutable {
            if (adjust_)
                adjust_(part);
            return render(part);
        });
        return true;
    }

    // Renders rows and adds them to the count and sums (one step at a time).
    QString render(const ReportDataset& part) {
        mustache::data list{mustache::data::type::list};
        for (qsizetype r = 0; r < part.rowCount(); ++r) {
            list.push_back(rowObject(part, r, cols_, ++count_));
            sums_.add(part, r);
        }
        ctx_.set(name_, list);
        return QString::fromStdString(section_.render(ctx_));
    }

    QString rest_;
    std::shared_ptr<ReportRowSource> rows_;
    std::function<void(ReportDataset&)> adjust_;
    mustache::mustache section_;
    mustache::data ctx_;
    std::string name_;
    std::optional<ReportDataset> first_;
    QStringList columns_;
    QList<int> cols_;
    Sums sums_;
    qsizetype count_ = 0;
    bool ended_ = false;
    std::optional<QString> ready_; // rendered, not yet handed on
    std::future<QString> pending_; // last: a rendering under way ends before what it uses goes
};

bool blank(QStringView text) {
    return text.trimmed().isEmpty();
}

} // namespace

std::optional<PreparedReport> Report::prepareList(const ReportDataset& first) const {
    const QString& text = text_;
    const QString& n = source_->name;
    // The list's section: once, at the top level, each of its tags alone on its line, so that the
    // rest of the template renders alike without it.
    static const QRegularExpression tagRe(
        QStringLiteral("\\{\\{(\\{?)\\s*([#^/&!=>]?)\\s*([^}\\s]*)\\s*\\}?\\}\\}"));
    int depth = 0;
    int uses = 0;
    qsizetype open = -1, openEnd = -1, close = -1, closeEnd = -1;
    for (auto it = tagRe.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(2);
        if (kind == u'=' || kind == u'>')
            return std::nullopt;
        if (m.captured(3) == n) {
            ++uses;
            if (kind == u'#' && depth == 0 && open < 0) {
                open = m.capturedStart();
                openEnd = m.capturedEnd();
            } else if (kind == u'/' && depth == 1 && open >= 0 && close < 0) {
                close = m.capturedStart();
                closeEnd = m.capturedEnd();
            }
        }
        if (kind == u'#' || kind == u'^')
            ++depth;
        else if (kind == u'/')
            --depth;
    }
    if (uses != 2 || open < 0 || close < 0)
        return std::nullopt;
    const auto lineStart = [&](qsizetype at) { return at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1; };
    const auto lineEnd = [&](qsizetype at) {
        const qsizetype e = text.indexOf(u'\n', at);
        return e < 0 ? text.size() : e + 1;
    };
    const qsizetype from = lineStart(open);
    const qsizetype to = lineEnd(closeEnd);
    const QStringView t(text);
    if (!blank(t.mid(from, open - from)) || !blank(t.mid(openEnd, lineEnd(openEnd) - openEnd)) ||
        !blank(t.mid(lineStart(close), close - lineStart(close))) || !blank(t.mid(closeEnd, to - closeEnd)))
        return std::nullopt;
    // The rows are table rows of their own, nothing that ends or nests a table, no totals.
    const QString section = text.mid(from, to - from);
    for (const char* part : {"<table", "</table", "<thead", "</thead", "tbody", "rowspan", "<!--hlavicka",
                             "<!--paticka", "{{{", "{{&"}) {
        if (section.contains(QLatin1String(part), Qt::CaseInsensitive))
            return std::nullopt;
    }
    for (const char* total : {"_pocet", "_soucet", "_podle_"}) {
        if (section.contains(n + QLatin1String(total)))
            return std::nullopt;
    }
    if (!t.mid(openEnd, close - openEnd).trimmed().startsWith(QLatin1String("<tr"), Qt::CaseInsensitive))
        return std::nullopt;

    for (const QString& v : variables_) {
        if (hasMarks(v))
            return std::nullopt; // a value that looks like a stand-in
    }
    const QDateTime now = clock_->now();
    const QSet<QString> used = referencedNames(text);
    for (const QString& c : first.columns()) {
        if (used.contains(n.toLower() + QStringLiteral("_podle_") + c))
            return std::nullopt; // groups are only known with every row
    }
    const QList<int> cols = usedColumns(first, used);
    mustache::data ctx = context(variables_, datasets_, used, now);
    const std::string name = utf8(n);
    ctx.set(name + "_pocet", utf8(QString(kCountMark)));
    mustache::data sums{mustache::data::type::object};
    for (int c : cols) {
        if (numeric(first, c))
            sums.set(utf8(first.columns().at(c)), utf8(QString(kSumMark) + QChar(char16_t(kColumnBase + c))));
    }
    ctx.set(name + "_soucet", sums);
    ctx.set(name + "_prvni", rowObject(first, 0, cols));

    mustache::mustache rest(utf8(text.left(from) + kRowsMark + u'\n' + text.mid(to)));
    mustache::mustache rows(utf8(section));
    if (!rest.is_valid() || !rows.is_valid())
        return std::nullopt;
    rest.set_custom_escape(htmlEscape);
    const std::string out = rest.render(ctx);
    if (!rest.is_valid())
        return std::nullopt;
    PreparedReport p =
        prepared(QString::fromStdString(out), name_, now, printerSet_ ? &printerName_ : nullptr);
    const qsizetype mark = p.bodyHtml.indexOf(kRowsMark);
    const QString before = p.bodyHtml.left(mark);
    if (mark < 0 || hasMarks(p.headerHtml) || hasMarks(p.footerHtml) || hasMarks(p.title) || hasMarks(before))
        return std::nullopt;
    std::optional<ReportLayout::SplitBody> head = StreamedList::splitHead(before);
    if (!head)
        return std::nullopt;
    p.list = std::make_shared<ListRender>(std::move(*head), before, p.bodyHtml.mid(mark + 2), source_->rows,
                                          source_->adjust, utf8(section), std::move(ctx), first, cols);
    p.bodyHtml.clear();
    source_.reset();
    return p;
}
