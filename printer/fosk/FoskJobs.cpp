#include "printer/fosk/FoskJobs.h"

#include "common/DorvaIni.h"
#include "common/IniFile.h"

#include "common/Clock.h"
#include "common/ConnectionSettings.h"
#include "common/Db.h"
#include "common/FileUtil.h"
#include "common/FirmCheck.h"
#include "common/Money.h"
#include "common/RowCondition.h"
#include "common/WorkTables.h"
#include "printer/fosk/DocumentVariables.h"
#include "printer/fosk/FoskConfig.h"
#include "printer/report/Report.h"
#include "printer/report/ReportFormat.h"
#include "printer/report/ReportPresenter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QSqlRecord>

#include <optional>

namespace {

const QString kDs1 = QStringLiteral("frxDBDataset1");
const QString kDs2 = QStringLiteral("frxDBDataset2");
const QString kDs3 = QStringLiteral("frxDBDataset3");

// The rows of a list job along its sort key: the first step the rows up to `max`, so that a long
// list shows its first page at once; the rest as one forward statement (the rows after the last one
// read) whose rows the client takes one by one as the pages need them, so that memory stays flat in
// their number; until the last row is read nothing else runs on the job's connection (the program
// runs one job, and its preview asks the database nothing else). All steps run in one transaction,
// so that they see the table as the first one did.
// Only the columns the template uses are read (with the key and those `adjust` columns are made
// from). A key that is not unique is read in one step.
class ListRows : public ReportRowSource {
public:
    ListRows(Db& db, const QString& table, const QStringList& tableColumns, const QString& key, bool unique,
             RowCondition condition, const QStringList& alwaysRead)
        : db_(db), table_(table), tableColumns_(tableColumns), key_(key), unique_(unique),
          condition_(std::move(condition)), alwaysRead_(alwaysRead) {}

    void useColumns(const QSet<QString>& names) override {
        QStringList read;
        for (const QString& c : tableColumns_) {
            const QString lower = c.toLower();
            if (names.contains(lower) || lower == key_.toLower() ||
                alwaysRead_.contains(lower, Qt::CaseInsensitive))
                read << sqlIdentifier(c);
        }
        if (!read.isEmpty())
            select_ = read.join(QStringLiteral(", "));
    }

    ReportDataset next(int max) override {
        if (done_)
            return ReportDataset(kDs1, {}, {});
        if (!transaction_)
            transaction_.emplace(db_);
        ReportDataset rows = stream_ || (unique_ && !last_.isNull()) ? streamed(max) : stepped(max);
        if (done_) {
            stream_.reset(); // the result is read off before the transaction ends
            transaction_->commit();
            transaction_.reset();
        }
        return rows;
    }

private:
    QString sql(bool after, bool limit, QVariantList* binds) const {
        QString sql = QStringLiteral("SELECT ") + select_ + QStringLiteral(" FROM ") + sqlIdentifier(table_);
        if (!after) {
            sql += condition_.whereSql();
        } else {
            sql += QStringLiteral(" WHERE ") + sqlIdentifier(key_) + QStringLiteral(" > ?");
            *binds << last_;
            if (!condition_.isEmpty())
                sql += QStringLiteral(" AND (TRUE") + condition_.termsSql() + u')';
        }
        *binds << condition_.binds();
        sql += QStringLiteral(" ORDER BY ") + sqlIdentifier(key_);
        if (limit)
            sql += QStringLiteral(" LIMIT ?");
        return sql;
    }

    // One step by a prepared statement: the first rows, or every row when the key is not unique.
    ReportDataset stepped(int max) {
        QVariantList binds;
        const QString text = sql(!last_.isNull(), unique_, &binds);
        if (unique_)
            binds << max;
        QSqlQuery q = db_.exec(text, binds);
        ReportDataset rows = ReportDataset::fromQuery(kDs1, q);
        columns_ = rows.columns();
        kinds_.clear();
        for (int c = 0; c < columns_.size(); ++c)
            kinds_ << rows.kind(c);
        keyColumn_ = rows.columnIndex(key_);
        if (rows.rowCount() > 0)
            last_ = rows.row(rows.rowCount() - 1).value(keyColumn_);
        done_ = !unique_ || rows.rowCount() < max;
        return rows;
    }

    // Up to `max` further rows of the forward statement, each value made from the server's text as
    // the driver makes it (a decimal stays text, so that no digit is lost).
    ReportDataset streamed(int max) {
        if (!stream_) {
            QVariantList binds;
            const QString text = sql(true, false, &binds);
            stream_.emplace(db_, text, binds);
            if (stream_->fieldCount() != columns_.size())
                throw DbError(QStringLiteral("Sloupce sestavy se změnily během čtení."));
        }
        ReportDataset rows(kDs1, columns_, kinds_);
        const int fields = int(columns_.size());
        QVariantList row;
        try {
            while (rows.rowCount() < max && stream_->next()) {
                row.clear();
                row.reserve(fields);
                for (int f = 0; f < fields; ++f)
                    row << value(f);
                rows.addRow(row);
            }
        } catch (const DbError&) {
            stream_.reset(); // a broken result is of no further use
            throw;
        }
        if (rows.rowCount() > 0)
            last_ = rows.row(rows.rowCount() - 1).value(keyColumn_);
        done_ = rows.rowCount() < max;
        return rows;
    }

    QVariant value(int field) const {
        const char* data = stream_->data(field);
        if (!data)
            return {};
        const qsizetype size = qsizetype(stream_->size(field));
        switch (kinds_.at(field)) {
        case ReportDataset::Kind::Integer:
            return QByteArrayView(data, size).toLongLong();
        case ReportDataset::Kind::Date:
            return QDate::fromString(QLatin1StringView(data, size), Qt::ISODate);
        case ReportDataset::Kind::DateTime:
            return QDateTime(
                QDate::fromString(QLatin1StringView(data, qMin<qsizetype>(size, 10)), Qt::ISODate),
                QTime::fromString(QLatin1StringView(data, size).mid(11), Qt::ISODate));
        case ReportDataset::Kind::Decimal:
        case ReportDataset::Kind::Text:
            break;
        }
        return QString::fromUtf8(data, size);
    }

    Db& db_;
    QString table_;
    QStringList tableColumns_;
    QString key_;
    bool unique_;
    RowCondition condition_;
    QStringList alwaysRead_;
    QString select_ = QStringLiteral("*");
    QStringList columns_;
    QList<ReportDataset::Kind> kinds_;
    int keyColumn_ = -1;
    QVariant last_;
    bool done_ = false;
    std::optional<Db::Transaction> transaction_;
    std::optional<StreamedQuery> stream_; // after the transaction: it goes first
};

} // namespace

QString FoskJobs::matchResultText(const QString& code) {
    const QString c = code.trimmed();
    if (c == QLatin1String("OK"))
        return QStringLiteral("souhlasí");
    if (c == QLatin1String("castkaNEsouhlasiZApsano"))
        return QStringLiteral("částka nesouhlasí, zapsáno");
    if (c == QLatin1String("nenalezenVS"))
        return QStringLiteral("VS nenalezen");
    if (c == QLatin1String("stornoKredituZapsano"))
        return QStringLiteral("STORNO připsané platby, zapsáno jako vrácení úhrady");
    if (c == QLatin1String("stornoKredituNEnalezeno"))
        return QStringLiteral("STORNO připsané platby, platba nenalezena, nezapsáno");
    if (c == QLatin1String("stornoDebetu"))
        return QStringLiteral("STORNO odepsané platby, nezapsáno");
    return c;
}

FoskJobs::FoskJobs(Db& db, ReportPresenter& presenter, const FoskContext& context)
    : db_(db), presenter_(presenter), ctx_(context) {}

QString FoskJobs::templatePath(const QString& name) const {
    return ctx_.programFolder + QStringLiteral("fr3/") + name + QLatin1String(kTemplateSuffix);
}

QString FoskJobs::invoiceOutputName(const QString& cfakt, const QString& caseReference, const QDate& today) {
    if (caseReference.isEmpty())
        return QStringLiteral("fa") + cfakt;
    return QStringLiteral("opf") + today.toString(QStringLiteral("yyMM")) + cfakt.right(4);
}

void FoskJobs::exportAndCopy(Report& report, const QString& pdfName, const QString& targetPath) {
    const QString pdf = ctx_.programFolder + pdfName;
    QFile::remove(pdf);
    presenter_.exportPdf(report, pdf);
    if (QFile::exists(pdf))
        copyFile(pdf, targetPath); // a failed copy is not reported
}

void FoskJobs::storePdf(int typ, const QString& popis, const QString& number, const QString& pdfName) {
    QFile file(ctx_.programFolder + pdfName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Soubor nelze číst: ") + file.fileName());
    const QByteArray content = file.readAll();
    file.close();
    // The earlier document of this number goes in the same step: a failed insert keeps it.
    Db::Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM doklady WHERE typ = ? AND cislodokladu = ?"), {typ, number});
    db_.exec(QStringLiteral("INSERT INTO doklady (typ, popis, cislodokladu, obsah) VALUES (?, ?, ?, ?)"),
             {typ, popis, number, content});
    tx.commit();
}

bool FoskJobs::isDocumentNumber(const QString& number) {
    return ::isDocumentNumber(number);
}

FoskJobs::Result FoskJobs::refuse(const QString& why) {
    refusal_ = why;
    return Result::Refused;
}

FoskJobs::Result FoskJobs::invoice(const QString& cfakt, const QString& caseReference) {
    refusal_.clear();
    if (!isDocumentNumber(cfakt))
        return refuse(QStringLiteral("Číslo faktury smí mít jen číslice (nejvýše 10): ") + cfakt);
    // A tax document must name its supplier.
    const QString missing = FirmCheck::missingForDocument(
        ctx_.firm,
        caseReference.isEmpty() ? QStringLiteral("Fakturu") : QStringLiteral("Opravný daňový doklad"));
    if (!missing.isEmpty())
        return refuse(missing);
    const QString folder = DorvaIni::withSeparator(DorvaIni::documentFolder(
        IniFile(ctx_.programFolder + QStringLiteral("dorva.ini")), DorvaIni::Folder::InvoicePdf));
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT fakt.*, fakt_rad.CISLOC, fakt_rad.OBJEDNAVKA, fakt_rad.TEXT, "
                                "fakt_rad.CENA, fakt_rad.DAN, fakt_rad.DPH, fakt_rad.CELKEM "
                                "FROM fakt LEFT JOIN fakt_rad ON fakt_rad.CFAKT = fakt.CFAKT "
                                "WHERE fakt.CFAKT = ? ORDER BY fakt_rad.id"),
                 {cfakt});
    const ReportDataset lines = ReportDataset::fromQuery(kDs1, q);
    if (lines.rowCount() == 0)
        return refuse(QStringLiteral("Faktura č. ") + cfakt + QStringLiteral(" neexistuje."));
    Report report(ctx_.clock);
    report.setDataset(lines);
    DocumentVariables::setFirm(report, ctx_.firm);
    DocumentVariables::setInvoice(report, lines, ctx_.firm);
    const QDate today = ctx_.clock.today();
    if (!caseReference.isEmpty()) {
        report.loadFromFile(templatePath(QStringLiteral("fa1opravny")));
        report.setVariable(QStringLiteral("titul"), caseReference);
        QSqlQuery previous = db_.exec(QStringLiteral("SELECT * FROM fakt_puvodni WHERE CFAKT = ? "
                                                     "ORDER BY OPRAVENO DESC, puvodni_id DESC LIMIT 1"),
                                      {cfakt});
        std::optional<QSqlRecord> kept;
        if (previous.next())
            kept = previous.record();
        DocumentVariables::setCorrection(report, lines, kept, today);
    } else {
        report.loadFromFile(templatePath(QStringLiteral("fa1")));
    }
    const QString outName = invoiceOutputName(cfakt, caseReference, today);
    presenter_.show(report);
    exportAndCopy(report, QStringLiteral("fa.pdf"), folder + outName + QStringLiteral(".pdf"));
    // The invoice itself is kept for every workstation; a corrective document is not the invoice.
    if (caseReference.isEmpty())
        storePdf(2, QStringLiteral("FaV"), cfakt, QStringLiteral("fa.pdf"));
    return Result::Done;
}

FoskJobs::Result FoskJobs::order(const QString& cisloc) {
    refusal_.clear();
    if (!isDocumentNumber(cisloc))
        return refuse(QStringLiteral("Číslo objednávky smí mít jen číslice (nejvýše 10): ") + cisloc);
    QSqlQuery q1 = db_.exec(QStringLiteral("SELECT * FROM obj WHERE CISLOC = ?"), {cisloc});
    const ReportDataset ds1 = ReportDataset::fromQuery(kDs1, q1);
    if (ds1.rowCount() == 0)
        return refuse(QStringLiteral("Objednávka č. ") + cisloc + QStringLiteral(" neexistuje."));
    const QString cisobj = ds1.value(0, QStringLiteral("cisobj")).toString();
    QSqlQuery q2 = db_.exec(
        QStringLiteral("SELECT * FROM obj_nakla WHERE CISLOC = ? AND PORADI > 1 ORDER BY PORADI, id"),
        {cisloc});
    const ReportDataset ds2 = ReportDataset::fromQuery(kDs2, q2);
    QSqlQuery q3 = db_.exec(
        QStringLiteral("SELECT * FROM obj_vykla WHERE CISLOC = ? AND PORADI > 1 ORDER BY PORADI, id"),
        {cisloc});
    const ReportDataset ds3 = ReportDataset::fromQuery(kDs3, q3);

    Report report(ctx_.clock);
    DocumentVariables::setFirm(report, ctx_.firm);
    report.loadFromFile(templatePath(QStringLiteral("obj1")));
    report.setDataset(ds1);
    report.setDataset(ds2);
    report.setDataset(ds3);
    report.setVariable(QStringLiteral("na1"),
                       ds2.rowCount() > 0 ? QStringLiteral("1.") : QStringLiteral(" "));
    report.setVariable(QStringLiteral("vy1"),
                       ds3.rowCount() > 0 ? QStringLiteral("1.") : QStringLiteral(" "));
    presenter_.show(report);
    exportAndCopy(report, QStringLiteral("obj.pdf"),
                  DorvaIni::withSeparator(ctx_.orderPdfFolder) + QStringLiteral("Urma_objednavka_") + cisobj +
                      QStringLiteral(".pdf"));
    storePdf(1, QStringLiteral("OBJ"), cisloc, QStringLiteral("obj.pdf"));
    return Result::Done;
}

FoskJobs::Result FoskJobs::list(const QString& table, const QString& orderBy, bool uniqueKey,
                                const QString& templateName, const QString& condition, const QString* title,
                                const std::function<void(ReportDataset&)>& adjust,
                                const QStringList& adjustReads) {
    refusal_.clear();
    const QSqlRecord record = db_.connection().record(table);
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    if (columns.isEmpty())
        throw DbError(QStringLiteral("Tabulka ") + table + QStringLiteral(" nebyla nalezena."));
    if (condition.size() > kMaxConditionLength)
        return refuse(QStringLiteral("Podmínka sestavy je delší než %L1 znaků, sestava se netiskne.")
                          .arg(kMaxConditionLength));
    const auto cond = RowCondition::parse(condition, columns);
    if (!cond)
        return refuse(QStringLiteral("Podmínka sestavy odmítnuta: ") +
                      (cond.error().isEmpty() ? QStringLiteral("neplatný tvar") : cond.error()));
    Report report(ctx_.clock);
    report.setDataset(kDs1,
                      std::make_shared<ListRows>(db_, table, columns, orderBy, uniqueKey, *cond, adjustReads),
                      adjust);
    DocumentVariables::setFirm(report, ctx_.firm);
    report.loadFromFile(templatePath(templateName));
    if (title)
        report.setVariable(QStringLiteral("titul"), *title);
    report.setPrinterName(defaultPrinterName());
    presenter_.show(report);
    return Result::Done;
}

void FoskJobs::addOrderListColumns(ReportDataset& rows) {
    for (const char* column : {"d_adresa", "p_adresa"}) {
        const int c = rows.columnIndex(QLatin1String(column));
        if (c < 0)
            continue;
        rows.addColumn(
            QLatin1String(column).left(1) + QStringLiteral("_firma"), ReportDataset::Kind::Text,
            [&rows, c](qsizetype r) { return ReportFormat::nameAndTown(rows.row(r).value(c).toString()); });
    }
}

FoskJobs::Result FoskJobs::orderList(const QString& condition, const QString& title) {
    return list(QStringLiteral("obj"), QStringLiteral("cisloc"), true, QStringLiteral("sest1"), condition,
                &title, &FoskJobs::addOrderListColumns,
                {QStringLiteral("d_adresa"), QStringLiteral("p_adresa")});
}

FoskJobs::Result FoskJobs::invoiceListFull(const QString& condition) {
    return list(QStringLiteral("fakt"), QStringLiteral("cfakt"), true, QStringLiteral("sest2"), condition,
                nullptr);
}

FoskJobs::Result FoskJobs::receivedList(const QString& condition) {
    return list(QStringLiteral("pri_fakt"), QStringLiteral("cfaktvf"), false, QStringLiteral("sest3"),
                condition, nullptr);
}

FoskJobs::Result FoskJobs::invoiceListShort(const QString& condition) {
    return list(QStringLiteral("fakt"), QStringLiteral("cfakt"), true, QStringLiteral("sest4"), condition,
                nullptr);
}

FoskJobs::Result FoskJobs::statement(const QString& workstationCode) {
    refusal_.clear();
    if (!isValidWorkstationCode(workstationCode))
        return refuse(QStringLiteral("Neplatné číslo pracoviště: ") + workstationCode);
    QSqlQuery q = db_.exec(QStringLiteral("SELECT * FROM ") +
                           sqlIdentifier(workTable(workstationCode, QStringLiteral("vyp"))) +
                           QStringLiteral(" WHERE TYP IN ('2', '4', '5') ORDER BY UCET, VS"));
    ReportDataset items = ReportDataset::fromQuery(kDs1, q);
    // Items the bank took back are listed with the credits; a credit taken back (code 5) counts
    // against the received money, so its amounts are shown and summed negative.
    const int typ = items.columnIndex(QStringLiteral("typ"));
    for (const char* column : {"castka", "castkaczk"}) {
        const QString name = QString::fromLatin1(column);
        const int c = items.columnIndex(name);
        if (typ < 0 || c < 0)
            continue;
        items.addColumn(name, items.kind(c), [&items, typ, c](qsizetype r) {
            const QVariant v = items.row(r).value(c);
            const auto amount = Money::fromVariant(v);
            if (items.row(r).value(typ).toString() != QStringLiteral("5") || !amount)
                return v;
            return QVariant((-*amount).toString(2));
        });
    }
    // The match result in words: the import stores it as a code.
    const int code = items.columnIndex(QStringLiteral("popis"));
    items.addColumn(QStringLiteral("parovani"), ReportDataset::Kind::Text, [&items, code](qsizetype r) {
        return matchResultText(code < 0 ? QString() : items.row(r).value(code).toString());
    });
    Report report(ctx_.clock);
    report.setDataset(items);
    DocumentVariables::setFirm(report, ctx_.firm);
    report.loadFromFile(templatePath(QStringLiteral("vypis1")));
    presenter_.show(report);
    return Result::Done;
}

FoskJobs::Result FoskJobs::deliveryNote(const QString& cisloc) {
    refusal_.clear();
    if (!isDocumentNumber(cisloc))
        return refuse(QStringLiteral("Číslo objednávky smí mít jen číslice (nejvýše 10): ") + cisloc);
    QFile file(ctx_.programFolder + QStringLiteral("dl.pdf"));
    if (!file.exists())
        return Result::Done;
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Soubor nelze číst: ") + file.fileName());
    const QByteArray content = file.readAll();
    file.close();

    const QString work = sqlIdentifier(workTable(ctx_.cisloPC, QStringLiteral("pdf")));
    db_.batch(
        {{QStringLiteral("DROP TABLE IF EXISTS ") + work, {}},
         {QStringLiteral("CREATE TABLE ") + work + QStringLiteral(" SELECT * FROM doklady LIMIT 0,0"), {}}});
    db_.exec(QStringLiteral("INSERT INTO ") + work +
                 QStringLiteral(" (id, typ, popis, cislodokladu, obsah) VALUES (0, 3, 'DL', ?, ?)"),
             {cisloc, content});
    // Replacing the stored note is one step: a failed insert keeps the earlier note.
    Db::Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM doklady WHERE typ = 3 AND cislodokladu = ?"), {cisloc});
    db_.exec(QStringLiteral("INSERT INTO doklady SELECT * FROM ") + work);
    tx.commit();
    return Result::Done;
}

FoskJobs::Result FoskJobs::reminder(const QString& id) {
    refusal_.clear();
    if (!isDocumentNumber(id))
        return refuse(QStringLiteral("Číslo upomínky smí mít jen číslice (nejvýše 10): ") + id);
    const QString missing = FirmCheck::missingForDocument(ctx_.firm, QStringLiteral("Upomínku"));
    if (!missing.isEmpty())
        return refuse(missing);
    QSqlQuery head = db_.exec(
        QStringLiteral("SELECT UROVEN, DATUM, MENA, CELKEM, LHUTA FROM upominky WHERE id = ?"), {id});
    if (!head.next())
        return refuse(QStringLiteral("Upomínka č. ") + id + QStringLiteral(" neexistuje."));
    const Columns headCol(head);
    const int level = headCol.value("UROVEN").toInt();
    const QDate date = headCol.value("DATUM").toDate();
    const QString currency = headCol.value("MENA").toString().trimmed();
    const Money total = Money::fromVariant(headCol.value("CELKEM")).value_or(Money());
    const QDate deadline = headCol.value("LHUTA").toDate();
    QSqlQuery q = db_.exec(
        QStringLiteral(
            "SELECT uf.CFAKT, f.VYSTAVENI, f.SPLATNOST, f.ZAOK, uf.ZBYVA, uf.DNI, uf.SAZBA, uf.UROK, "
            "uf.NAKLADY, uf.ZBYVA + uf.UROK + uf.NAKLADY AS CELKEM, f.ICO, f.DICO, f.ODB1, f.ODB2, "
            "f.ODB3, f.ODB4, f.ODBPSC, f.BANKA, f.UCET, f.IBAN, f.BIC, f.MENA "
            "FROM upominky_fa uf LEFT JOIN fakt f ON f.CFAKT = uf.CFAKT WHERE uf.UPOMINKA_id = ? "
            "ORDER BY f.SPLATNOST, uf.CFAKT"),
        {id});
    const ReportDataset lines = ReportDataset::fromQuery(kDs1, q);
    if (lines.rowCount() == 0)
        return refuse(QStringLiteral("Upomínka č. ") + id + QStringLiteral(" neobsahuje žádnou fakturu."));
    Report report(ctx_.clock);
    report.setDataset(lines);
    DocumentVariables::setFirm(report, ctx_.firm);
    report.loadFromFile(templatePath(QStringLiteral("upom1")));
    const auto first = [&](const char* column) { return lines.value(0, QLatin1String(column)); };
    report.setVariable(QStringLiteral("titul"), level >= 3 ? QStringLiteral("Předžalobní výzva")
                                                           : QStringLiteral("%1. upomínka").arg(level));
    report.setVariable(QStringLiteral("cislo"), id);
    report.setVariable(QStringLiteral("datum"), ReportFormat::czechDate(date));
    report.setVariable(QStringLiteral("mena"), currency);
    report.setVariable(QStringLiteral("celkem"), total.toCzech(2));
    for (const char* column : {"zbyva", "urok", "naklady"})
        report.setVariable(QLatin1String(column) + QStringLiteral("_celkem"),
                           lines.sumText(QLatin1String(column)));
    report.setVariable(QStringLiteral("naklady_text"),
                       lines.sumText(QStringLiteral("naklady")) == Money().toCzech(2) ? QString()
                                                                                      : QStringLiteral("A"));
    report.setVariable(QStringLiteral("lhuta"), level >= 3 ? ReportFormat::czechDate(deadline) : QString());
    report.setVariable(QStringLiteral("ucet"), first("ucet").toString().trimmed());
    report.setVariable(QStringLiteral("banka"), first("banka").toString().trimmed());
    report.setVariable(QStringLiteral("iban"), first("iban").toString().trimmed());
    report.setVariable(QStringLiteral("bic"), first("bic").toString().trimmed());
    // One invoice: its number is the variable symbol; several: the payer is asked to quote them.
    const QString vs = lines.rowCount() == 1 ? first("cfakt").toString().trimmed() : QString();
    report.setVariable(QStringLiteral("vs"), vs);
    QrPaymentData payment;
    payment.iban = first("iban").toString();
    payment.bic = first("bic").toString();
    payment.amount = total;
    payment.currency = currency;
    payment.variableSymbol = vs;
    payment.due = level >= 3 && deadline.isValid() ? deadline : date;
    payment.message = QStringLiteral("Upominka ") + id;
    report.setVariable(QStringLiteral("qr_platba"), DocumentVariables::paymentCode(payment));
    const QString pdf = ctx_.programFolder + QStringLiteral("upom.pdf");
    QFile::remove(pdf);
    presenter_.exportPdf(report, pdf);
    return Result::Done;
}
