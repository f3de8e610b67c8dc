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
    const Columns col(q);
    const int id = col["id"], cfakt = col["CFAKT"], ico = col["ICO"], odb1 = col["ODB1"], mena = col["MENA"],
              vystaveni = col["VYSTAVENI"], splatnost = col["SPLATNOST"], zaok = col["ZAOK"],
              uhrada = col["UHRADA"], zbyva = col["ZBYVA"], urovenPosl = col["UROVEN_POSL"],
              datumPosl = col["DATUM_POSL"];
    std::vector<OverdueInvoice> list;
    while (q.next()) {
        OverdueInvoice i;
        i.id = q.value(id).toInt();
        i.cfakt = q.value(cfakt).toString();
        i.payer = {q.value(ico).toString().trimmed(), q.value(odb1).toString(), q.value(mena).toString()};
        i.issued = q.value(vystaveni).toDate();
        i.due = q.value(splatnost).toDate();
        i.total = money(q.value(zaok));
        i.paid = money(q.value(uhrada));
        i.left = money(q.value(zbyva));
        i.daysOverdue = LateInterest::daysOverdue(i.due, asOf);
        i.lastLevel = q.value(urovenPosl).toInt();
        i.lastDate = q.value(datumPosl).toDate();
        list.push_back(i);
    }
    return list;
}

std::vector<RepoRate> ReminderStore::repoRates() {
    QSqlQuery q =
        session_.db.exec(QStringLiteral("SELECT PLATNOST_OD, SAZBA FROM repo_sazby ORDER BY PLATNOST_OD"));
    const Columns col(q);
    const int platnostOd = col["PLATNOST_OD"], sazba = col["SAZBA"];
    std::vector<RepoRate> rates;
    while (q.next())
        rates.push_back({q.value(platnostOd).toDate(), money(q.value(sazba))});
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
    // Each address with its "send reminders here" mark.
    const Columns col(q);
    const std::pair<int, int> marked[] = {{col["EMAIL"], col["PMAIL"]},
                                          {col["EMAIL2"], col["PMAIL2"]},
                                          {col["EMAIL3"], col["PMAIL3"]},
                                          {col["EMAIL4"], col["PMAIL4"]}};
    while (q.next())
        for (const auto& [email, pmail] : marked)
            if (q.value(pmail).toString() == QLatin1String("A"))
                add(q.value(email).toString());
    if (found.isEmpty() && !payer.ico.isEmpty()) {
        QSqlQuery p = session_.db.exec(
            QStringLiteral("SELECT EMAIL, EMAIL2, EMAIL3, EMAIL4 FROM platce WHERE ICO = ? ORDER BY id"),
            {payer.ico});
        const Columns pcol(p);
        const int emails[] = {pcol["EMAIL"], pcol["EMAIL2"], pcol["EMAIL3"], pcol["EMAIL4"]};
        while (p.next())
            for (const int email : emails)
                add(p.value(email).toString());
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
                    db.exec(QStringLiteral(
                                "SELECT f.CFAKT, f.VYSTAVENI, f.SPLATNOST, f.ZAOK - f.UHRADA AS ZBYVA FROM "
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
                const Columns col(q);
                const int cfakt = col["CFAKT"], vystaveni = col["VYSTAVENI"], splatnost = col["SPLATNOST"],
                          zbyva = col["ZBYVA"];
                while (q.next()) {
                    ReminderLine l;
                    l.cfakt = q.value(cfakt).toString();
                    l.issued = q.value(vystaveni).toDate();
                    l.due = q.value(splatnost).toDate();
                    l.left = money(q.value(zbyva));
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
    const Columns hcol(h);
    Reminder r;
    r.id = id;
    r.payer = {hcol.value("ICO").toString(), hcol.value("PLATCE").toString(), hcol.value("MENA").toString()};
    r.level = hcol.value("UROVEN").toInt();
    r.date = hcol.value("DATUM").toDate();
    r.way = hcol.value("ZPUSOB").toString();
    r.addresses = hcol.value("ADRESY").toString().split(QStringLiteral(", "), Qt::SkipEmptyParts);
    r.sent = hcol.value("ODESLANO").toDateTime();
    r.deadline = hcol.value("LHUTA").toDate();
    QSqlQuery q = session_.db.exec(
        QStringLiteral(
            "SELECT uf.CFAKT, f.VYSTAVENI, f.SPLATNOST, uf.ZBYVA, uf.DNI, uf.SAZBA, uf.UROK, uf.NAKLADY "
            "FROM upominky_fa uf LEFT JOIN fakt f ON f.CFAKT = uf.CFAKT WHERE uf.UPOMINKA_id = ? "
            "ORDER BY f.SPLATNOST, uf.CFAKT"),
        {id});
    const Columns col(q);
    const int cfakt = col["CFAKT"], vystaveni = col["VYSTAVENI"], splatnost = col["SPLATNOST"],
              zbyva = col["ZBYVA"], dni = col["DNI"], sazba = col["SAZBA"], urok = col["UROK"],
              naklady = col["NAKLADY"];
    while (q.next())
        r.lines.push_back({q.value(cfakt).toString(), q.value(vystaveni).toDate(),
                           q.value(splatnost).toDate(), money(q.value(zbyva)), q.value(dni).toInt(),
                           money(q.value(sazba)), money(q.value(urok)), money(q.value(naklady))});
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
