#include "payments/ReminderStore.h"

#include "common/Db.h"
#include "common/Refusal.h"
#include "common/WriteKey.h"
#include "core/Session.h"
#include "documents/SmtpSender.h"

#include <QSqlQuery>

namespace {

Money money(const QVariant& v) {
    return Money::fromVariant(v).value_or(Money());
}

// The condition that picks the payer's invoices, with its values.
QString payerCondition(const PayerKey& payer, QVariantList& binds) {
    if (!payer.ico.isEmpty()) {
        binds << payer.ico << payer.currency;
        return QStringLiteral("f.ICO = ? AND f.MENA = ?");
    }
    binds << payer.name << payer.currency;
    return QStringLiteral("IFNULL(f.ICO, '') = '' AND f.ODB1 = ? AND f.MENA = ?");
}

// The highest level sent so far and the date of the last reminder sent, per invoice.
const QString kLastSent = QStringLiteral(
    "LEFT JOIN (SELECT uf.CFAKT, MAX(uf.UROVEN) AS UROVEN, MAX(uf.DATUM) AS DATUM FROM upominky_fa uf "
    "JOIN upominky u ON u.id = uf.UPOMINKA_id WHERE u.ODESLANO IS NOT NULL GROUP BY uf.CFAKT) s "
    "ON s.CFAKT = f.CFAKT ");

} // namespace

Money Reminder::total() const {
    Money sum;
    for (const ReminderLine& l : lines)
        sum += l.left + l.interest + l.costs;
    return sum;
}

ReminderStore::ReminderStore(Session& session) : session_(session) {}

QStringList ReminderStore::overdueColumns() {
    return {QStringLiteral("CFAKT"), QStringLiteral("ODB1"),      QStringLiteral("ICO"),
            QStringLiteral("MENA"),  QStringLiteral("VYSTAVENI"), QStringLiteral("SPLATNOST"),
            QStringLiteral("ZAOK"),  QStringLiteral("UHRADA"),    QStringLiteral("ZBYVA")};
}

std::vector<OverdueInvoice> ReminderStore::overdue(const QDate& asOf, const RowCondition& gridFilter) {
    // The list as a derived table, so the grid filter names its columns (ZBYVA among them) without
    // clashing with the reminders' join.
    QVariantList binds{asOf};
    binds += gridFilter.binds();
    QSqlQuery q = session_.db.exec(
        QStringLiteral("SELECT x.id, x.CFAKT, x.ICO, x.ODB1, x.MENA, x.VYSTAVENI, x.SPLATNOST, x.ZAOK, "
                       "x.UHRADA, x.ZBYVA, x.UROVEN_POSL, x.DATUM_POSL FROM (SELECT f.id, f.CFAKT, "
                       "IFNULL(f.ICO, '') AS ICO, IFNULL(f.ODB1, '') AS ODB1, f.MENA, f.VYSTAVENI, "
                       "f.SPLATNOST, f.ZAOK, f.UHRADA, f.ZAOK - f.UHRADA AS ZBYVA, "
                       "IFNULL(s.UROVEN, 0) AS UROVEN_POSL, s.DATUM AS DATUM_POSL FROM fakt f ") +
            kLastSent + QStringLiteral("WHERE f.SPLATNOST < ? AND f.ZAOK - f.UHRADA > 0) x") +
            gridFilter.whereSql() + QStringLiteral(" ORDER BY x.ODB1, x.ICO, x.MENA, x.SPLATNOST, x.CFAKT"),
        binds);
    std::vector<OverdueInvoice> list;
    while (q.next()) {
        OverdueInvoice i;
        i.id = q.value(0).toInt();
        i.cfakt = q.value(1).toString();
        i.payer = {q.value(2).toString().trimmed(), q.value(3).toString(), q.value(4).toString()};
        i.issued = q.value(5).toDate();
        i.due = q.value(6).toDate();
        i.total = money(q.value(7));
        i.paid = money(q.value(8));
        i.left = money(q.value(9));
        i.daysOverdue = LateInterest::daysOverdue(i.due, asOf);
        i.lastLevel = q.value(10).toInt();
        i.lastDate = q.value(11).toDate();
        list.push_back(i);
    }
    return list;
}

std::vector<RepoRate> ReminderStore::repoRates() {
    QSqlQuery q =
        session_.db.exec(QStringLiteral("SELECT PLATNOST_OD, SAZBA FROM repo_sazby ORDER BY PLATNOST_OD"));
    std::vector<RepoRate> rates;
    while (q.next())
        rates.push_back({q.value(0).toDate(), money(q.value(1))});
    return rates;
}

void ReminderStore::saveRepoRate(const QDate& from, Money rate) {
    if (!from.isValid())
        throw Refusal(QStringLiteral("Zadejte datum, od kterého repo sazba platí."));
    if (rate < Money() || rate > Money::fromWhole(100))
        throw Refusal(QStringLiteral("Repo sazba musí být mezi 0 a 100 %."));
    session_.db.exec(QStringLiteral("INSERT INTO repo_sazby (PLATNOST_OD, SAZBA) VALUES (?, ?) "
                                    "ON DUPLICATE KEY UPDATE SAZBA = VALUES(SAZBA)"),
                     {from, rate.toString(2)});
}

void ReminderStore::saveRepoRates(const std::vector<RepoRate>& rates) {
    Db& db = session_.db;
    retryOnConflict(db, [&] {
        Db::Transaction tx(db);
        for (const RepoRate& r : rates)
            saveRepoRate(r.validFrom, r.rate);
        tx.commit();
    });
}

void ReminderStore::deleteRepoRate(const QDate& from) {
    session_.db.exec(QStringLiteral("DELETE FROM repo_sazby WHERE PLATNOST_OD = ?"), {from});
}

QStringList ReminderStore::addresses(const PayerKey& payer) {
    QVariantList binds;
    const QString cond = payerCondition(payer, binds);
    QSqlQuery q = session_.db.exec(
        QStringLiteral(
            "SELECT EMAIL, PMAIL, EMAIL2, PMAIL2, EMAIL3, PMAIL3, EMAIL4, PMAIL4 FROM fakt f WHERE ") +
            cond + QStringLiteral(" AND f.ZAOK - f.UHRADA > 0 ORDER BY f.VYSTAVENI DESC, f.id DESC"),
        binds);
    QStringList found;
    const auto add = [&found](const QString& a) {
        const QString address = a.trimmed();
        if (SmtpSender::isPlainAddress(address) && !found.contains(address, Qt::CaseInsensitive))
            found << address;
    };
    while (q.next())
        for (int i = 0; i < 4; ++i)
            if (q.value(2 * i + 1).toString() == QLatin1String("A"))
                add(q.value(2 * i).toString());
    if (found.isEmpty() && !payer.ico.isEmpty()) {
        QSqlQuery p = session_.db.exec(
            QStringLiteral("SELECT EMAIL, EMAIL2, EMAIL3, EMAIL4 FROM platce WHERE ICO = ? ORDER BY id"),
            {payer.ico});
        while (p.next())
            for (int i = 0; i < 4; ++i)
                add(p.value(i).toString());
    }
    return found;
}

std::optional<Reminder> ReminderStore::reserve(const PayerKey& payer, int level, const QDate& date,
                                               const QString& way, const ReminderSettings& terms,
                                               bool requireAddress, WriteKey& key, bool* noAddress) {
    if (level < 1 || level > 3)
        throw Refusal(QStringLiteral("Úroveň upomínky musí být 1, 2 nebo 3."));
    if (noAddress)
        *noAddress = false;
    Db& db = session_.db;
    std::optional<Reminder> made;
    try {
        writeOnce(db, key, QStringLiteral("upominky"), [&] {
            retryOnConflict(db, [&] {
                made.reset();
                const std::vector<RepoRate> rates = repoRates();
                Db::Transaction tx(db);
                QVariantList binds;
                const QString cond = payerCondition(payer, binds);
                binds << date;
                // The invoices locked as they are now: a payment booked meanwhile is seen here.
                QSqlQuery q =
                    db.exec(QStringLiteral("SELECT f.CFAKT, f.VYSTAVENI, f.SPLATNOST, f.ZAOK - f.UHRADA FROM "
                                           "fakt f WHERE ") +
                                cond +
                                QStringLiteral(" AND f.SPLATNOST < ? AND f.ZAOK - f.UHRADA > 0 "
                                               "ORDER BY f.SPLATNOST, f.CFAKT FOR UPDATE"),
                            binds);
                Reminder r;
                r.payer = payer;
                r.level = level;
                r.date = date;
                r.way = way;
                if (level == 3)
                    r.deadline = date.addDays(terms.deadlineDays);
                while (q.next()) {
                    ReminderLine l;
                    l.cfakt = q.value(0).toString();
                    l.issued = q.value(1).toDate();
                    l.due = q.value(2).toDate();
                    l.left = money(q.value(3));
                    r.lines.push_back(l);
                }
                // Reminders sent (or being sent) before: the same level today, or a higher one.
                std::erase_if(r.lines, [&](const ReminderLine& l) {
                    return db
                        .scalar(QStringLiteral("SELECT 1 FROM upominky_fa WHERE CFAKT = ? AND "
                                               "(UROVEN > ? OR (UROVEN = ? AND DATUM = ?)) LIMIT 1"),
                                {l.cfakt, level, level, date})
                        .isValid();
                });
                if (r.lines.empty())
                    return;
                r.addresses = addresses(payer);
                if (requireAddress && r.addresses.isEmpty()) {
                    if (noAddress)
                        *noAddress = true;
                    return;
                }
                const bool costs = terms.flatCosts && payer.currency == QLatin1String("CZK");
                for (ReminderLine& l : r.lines) {
                    const Result<Money> rate = LateInterest::annualRate(rates, l.due);
                    if (!rate)
                        throw Refusal(QStringLiteral("Faktura ") + l.cfakt + QStringLiteral(": ") +
                                      rate.error());
                    l.rate = *rate;
                    l.days = LateInterest::daysOverdue(l.due, date);
                    l.interest = LateInterest::interest(l.left, l.rate, l.days);
                    if (costs)
                        l.costs = LateInterest::flatCosts();
                }
                db.exec(QStringLiteral(
                            "INSERT INTO upominky (ICO, PLATCE, UROVEN, DATUM, ZPUSOB, MENA, CELKEM, ADRESY, "
                            "LHUTA, CISLOPC, KLIC_ZAPISU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {payer.ico, payer.name.left(50), level, date, way, payer.currency,
                         r.total().toString(2), r.addresses.join(QStringLiteral(", ")).left(255),
                         r.deadline.isValid() ? QVariant(r.deadline) : QVariant(QMetaType(QMetaType::QDate)),
                         session_.cisloPC, key.text()});
                r.id = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
                for (const ReminderLine& l : r.lines)
                    db.exec(QStringLiteral(
                                "INSERT INTO upominky_fa (UPOMINKA_id, CFAKT, UROVEN, DATUM, ZBYVA, DNI, "
                                "SAZBA, UROK, NAKLADY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {r.id, l.cfakt, level, date, l.left.toString(2), l.days, l.rate.toString(2),
                             l.interest.toString(2), l.costs.toString(2)});
                tx.commit();
                made = r;
            });
        });
    } catch (const DbError& e) {
        // Another workstation wrote the same level of an invoice today first: nothing to send.
        if (e.code() != 1062)
            throw;
        return std::nullopt;
    }
    if (key.foundWritten()) {
        const QVariant id =
            db.scalar(QStringLiteral("SELECT id FROM upominky WHERE KLIC_ZAPISU = ?"), {key.text()});
        return id.isValid() ? load(id.toInt()) : std::nullopt;
    }
    return made;
}

void ReminderStore::markSent(int id) {
    session_.db.exec(QStringLiteral("UPDATE upominky SET ODESLANO = NOW() WHERE id = ? AND ODESLANO IS NULL"),
                     {id});
}

void ReminderStore::cancel(int id) {
    Db& db = session_.db;
    retryOnConflict(db, [&] {
        Db::Transaction tx(db);
        // Only a reminder that has not gone out.
        if (!db.scalar(QStringLiteral("SELECT id FROM upominky WHERE id = ? AND ODESLANO IS NULL FOR UPDATE"),
                       {id})
                 .isValid())
            return;
        db.exec(QStringLiteral("DELETE FROM upominky_fa WHERE UPOMINKA_id = ?"), {id});
        db.exec(QStringLiteral("DELETE FROM upominky WHERE id = ?"), {id});
        tx.commit();
    });
}

std::optional<Reminder> ReminderStore::load(int id) {
    QSqlQuery h = session_.db.exec(QStringLiteral("SELECT ICO, PLATCE, MENA, UROVEN, DATUM, ZPUSOB, ADRESY, "
                                                  "ODESLANO, LHUTA FROM upominky WHERE id = ?"),
                                   {id});
    if (!h.next())
        return std::nullopt;
    Reminder r;
    r.id = id;
    r.payer = {h.value(0).toString(), h.value(1).toString(), h.value(2).toString()};
    r.level = h.value(3).toInt();
    r.date = h.value(4).toDate();
    r.way = h.value(5).toString();
    r.addresses = h.value(6).toString().split(QStringLiteral(", "), Qt::SkipEmptyParts);
    r.sent = h.value(7).toDateTime();
    r.deadline = h.value(8).toDate();
    QSqlQuery q = session_.db.exec(
        QStringLiteral(
            "SELECT uf.CFAKT, f.VYSTAVENI, f.SPLATNOST, uf.ZBYVA, uf.DNI, uf.SAZBA, uf.UROK, uf.NAKLADY "
            "FROM upominky_fa uf LEFT JOIN fakt f ON f.CFAKT = uf.CFAKT WHERE uf.UPOMINKA_id = ? "
            "ORDER BY f.SPLATNOST, uf.CFAKT"),
        {id});
    while (q.next())
        r.lines.push_back({q.value(0).toString(), q.value(1).toDate(), q.value(2).toDate(), money(q.value(3)),
                           q.value(4).toInt(), money(q.value(5)), money(q.value(6)), money(q.value(7))});
    return r;
}

std::vector<Reminder> ReminderStore::history(const QString& cfakt) {
    QSqlQuery q =
        session_.db.exec(QStringLiteral("SELECT u.id FROM upominky u JOIN upominky_fa uf ON uf.UPOMINKA_id = "
                                        "u.id WHERE uf.CFAKT = ? AND u.ODESLANO IS NOT NULL "
                                        "ORDER BY u.DATUM, u.UROVEN, u.id"),
                         {cfakt});
    std::vector<int> ids;
    while (q.next())
        ids.push_back(q.value(0).toInt());
    std::vector<Reminder> list;
    for (int id : ids)
        if (auto r = load(id))
            list.push_back(*r);
    return list;
}
