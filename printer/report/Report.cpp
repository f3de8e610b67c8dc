#include "printer/report/Report.h"

#include "printer/report/ReportFormat.h"

#include "common/Clock.h"

#include <kainjow/mustache.hpp>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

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

mustache::data rowObject(const ReportDataset& ds, qsizetype row, const QList<int>& columns) {
    mustache::data obj{mustache::data::type::object};
    for (int c : columns)
        obj.set(utf8(ds.columns().at(c)), value(ds.formatted(row, c)));
    obj.set("_radek", std::to_string(row + 1));
    return obj;
}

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

std::optional<PreparedReport> Report::prepare(QString* error) const {
    if (!loaded_) {
        if (error)
            *error = QStringLiteral("Šablonu sestavy nelze načíst: ") + path_;
        return std::nullopt;
    }
    const QDateTime now = clock_->now();
    if (prepared_ && prepared_->created.date() == now.date()) { // {{dnes}} is still today
        PreparedReport p = *prepared_;
        p.created = now;
        return p;
    }
    std::optional<PreparedReport> p = prepareText(text_, error);
    // A long list is prepared once by its job; only a short report is kept for a second time.
    constexpr qsizetype kKeptHtml = 256 * 1024;
    if (p && p->bodyHtml.size() <= kKeptHtml)
        prepared_ = p;
    return p;
}

std::optional<PreparedReport> Report::prepareText(const QString& text, QString* error) const {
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
    mustache::data ctx{mustache::data::type::object};
    for (auto it = variables_.cbegin(); it != variables_.cend(); ++it)
        ctx.set(utf8(it.key()), value(it.value()));
    ctx.set("strana", utf8(QString(PreparedReport::kPageMarker)));
    ctx.set("stran", utf8(QString(PreparedReport::kPageCountMarker)));
    ctx.set("dnes", utf8(ReportFormat::czechDate(now.date())));

    for (const ReportDataset& ds : datasets_) {
        QList<int> cols;
        for (int c = 0; c < ds.columns().size(); ++c) {
            if (used.contains(ds.columns().at(c)))
                cols << c;
        }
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

    const std::string out = tmpl.render(ctx);
    if (!tmpl.is_valid()) {
        if (error)
            *error = QStringLiteral("Chyba v šabloně sestavy ") + name_ + QStringLiteral(": ") +
                     QString::fromStdString(tmpl.error_message());
        return std::nullopt;
    }

    PreparedReport p;
    p.name = name_;
    p.created = now;
    QString html = QString::fromStdString(out);
    p.headerHtml = cutBlock(&html, QStringLiteral("hlavicka"));
    p.footerHtml = cutBlock(&html, QStringLiteral("paticka"));
    p.bodyHtml = html;
    static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    p.title = titleRe.match(html).captured(1).trimmed();
    if (metaContent(html, QStringLiteral("orientation"))
            .compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        p.orientation = QPageLayout::Landscape;
    p.printerName = printerSet_ ? printerName_ : metaContent(html, QStringLiteral("printer"));
    if (p.printerName == defaultPrinterName())
        p.printerName.clear();
    return p;
}
