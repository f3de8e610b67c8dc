#include "payments/BatchVatCheck.h"

#include "common/Db.h"
#include "common/Dialogs.h"
#include "common/Money.h"
#include "partners/VatRegisterCheck.h"

#include <QSqlQuery>

QList<BatchVatCheck::Warning> BatchVatCheck::warnings(VatRegisterCheck& check) {
    struct Row {
        int id;
        QString dic, supplier, account, iban;
        Money totalCzk;
    };
    QList<Row> rows;
    QStringList dics;
    QSqlQuery q = db_.exec(
        QStringLiteral("SELECT t.id, d.DIC, t.D_ADRESA, t.UCET, t.IBAN, t.NCSD, t.KURZ FROM ") + table_ +
        QStringLiteral(" t JOIN dopravce d ON d.id = t.D_id WHERE t.PC > 0 AND t.D_id > 0 "
                       "AND d.DIC LIKE 'CZ%' ORDER BY t.SPLATNOST, t.D_ADRESA, t.id"));
    const Columns col(q);
    const int id = col["id"], dicColumn = col["DIC"], adresa = col["D_ADRESA"], ucet = col["UCET"],
              iban = col["IBAN"], ncsd = col["NCSD"], kurz = col["KURZ"];
    while (q.next()) {
        const QString dic = normalizedCzechDic(q.value(dicColumn).toString());
        if (dic.isEmpty())
            continue;
        const Money total = Money::fromVariant(q.value(ncsd)).value_or(Money());
        const Money rate = Money::fromVariant(q.value(kurz)).value_or(Money::fromWhole(1));
        // NCSD in the invoice's currency times its rate: the invoice's total in CZK.
        const Money czk = Money::fromUnits(
            total.units() * (rate.units() == 0 ? Money::kScale : rate.units()) / Money::kScale);
        rows << Row{q.value(id).toInt(),      dic, q.value(adresa).toString(), q.value(ucet).toString(),
                    q.value(iban).toString(), czk};
        dics << dic;
    }
    if (rows.isEmpty())
        return {};
    const QMap<QString, VatVerdict> verdicts = check.check(dics);
    QList<Warning> out;
    for (const Row& r : rows) {
        const VatVerdict verdict = verdicts.value(r.dic);
        const QString reason = check.warning(verdict, r.account, r.iban, r.totalCzk);
        if (reason.isEmpty())
            continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const Warning& w) { return w.dic == r.dic; });
        if (it == out.end()) {
            out << Warning{r.dic, r.supplier, reason, verdict.stateText(), {r.id}};
            continue;
        }
        if (!it->reason.split(u'\n').contains(reason))
            it->reason += u'\n' + reason;
        it->ids << r.id;
    }
    return out;
}

void BatchVatCheck::leaveOut(const Warning& w) {
    for (int id : w.ids)
        db_.exec(QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET PC = 0 WHERE id = ?"), {id});
}

QList<VatRegisterStore::Consent> BatchVatCheck::ask(Dialogs& dialogs, const QString& caption,
                                                    const QList<Warning>& warnings) {
    QList<VatRegisterStore::Consent> answers;
    for (const Warning& w : warnings) {
        const QString text = w.supplier + u'\r' + QString(w.reason).replace(u'\n', u'\r') +
                             QStringLiteral("\r\rZaplatit přesto?");
        const bool pay = dialogs.askWithButtons(caption, text, MsgType::Warning, mbYesNo, {}) == mrYes;
        if (!pay)
            leaveOut(w);
        answers << VatRegisterStore::Consent{w.dic, w.supplier, QString(w.reason).replace(u'\n', u' '), pay};
    }
    return answers;
}

QHash<int, QString> BatchVatCheck::reasonsById(const QList<Warning>& warnings) {
    QHash<int, QString> out;
    for (const Warning& w : warnings)
        for (int id : w.ids)
            out.insert(id, w.reason);
    return out;
}

QString BatchVatCheck::currentUser() {
    const QString user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? qEnvironmentVariable("USER") : user;
}
