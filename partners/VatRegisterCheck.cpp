#include "partners/VatRegisterCheck.h"

#include "common/Clock.h"
#include "common/Db.h"
#include "partners/VatRegisterStore.h"

QString VatVerdict::stateText() const {
    if (!known)
        return QStringLiteral("neověřeno");
    return QStringLiteral("ověřeno ") + checkedAt.date().toString(QStringLiteral("d.M.yyyy"));
}

VatRegisterCheck::VatRegisterCheck(Db& db, const Clock& clock, Result<VatServiceSettings> settings)
    : db_(db), clock_(clock), settings_(std::move(settings)) {}

qint64 VatRegisterCheck::limitCzk() const {
    return settings_ ? settings_->limitCzk : VatServiceSettings::vatRegisterDefaults().limitCzk;
}

QMap<QString, VatVerdict> VatRegisterCheck::check(const QStringList& dics) {
    VatRegisterStore store(db_);
    const QDate today = clock_.today();
    QMap<QString, VatVerdict> verdicts;
    QStringList toAsk;
    for (const QString& raw : dics) {
        const QString dic = normalizedCzechDic(raw);
        if (dic.isEmpty() || verdicts.contains(dic))
            continue;
        VatVerdict v;
        v.dic = dic;
        if (const auto c = store.ofDay(dic, today)) {
            v.known = v.fresh = true;
            v.status = c->status;
            v.checkedAt = c->checkedAt;
        } else {
            toAsk << dic;
        }
        verdicts.insert(dic, v);
    }
    if (toAsk.isEmpty())
        return verdicts;

    const Result<QList<VatPayerStatus>> answer = settings_
                                                     ? askVatRegister(*settings_, toAsk)
                                                     : Result<QList<VatPayerStatus>>::fail(settings_.error());
    if (answer) {
        for (const VatPayerStatus& s : *answer) {
            if (!verdicts.contains(s.dic))
                continue;
            store.remember(s, clock_.now());
            VatVerdict& v = verdicts[s.dic];
            v.known = v.fresh = true;
            v.status = s;
            v.checkedAt = clock_.now();
            toAsk.removeAll(s.dic);
        }
    }
    // Left without a fresh answer: the last one kept, marked as such.
    const QString why = answer ? QStringLiteral("Registr plátců DPH o DIČ neodpověděl.") : answer.error();
    for (const QString& dic : toAsk) {
        VatVerdict& v = verdicts[dic];
        v.serviceError = why;
        if (const auto c = store.newest(dic)) {
            v.known = true;
            v.status = c->status;
            v.checkedAt = c->checkedAt;
        }
    }
    return verdicts;
}

VatVerdict VatRegisterCheck::check(const QString& dic) {
    const QMap<QString, VatVerdict> all = check(QStringList{dic});
    if (all.isEmpty())
        return {};
    return all.first();
}

QString VatRegisterCheck::warning(const VatVerdict& verdict, const QString& account, const QString& iban,
                                  Money amountCzk) const {
    if (!verdict.known)
        return {};
    if (verdict.status.unreliable())
        return QStringLiteral("%1 je nespolehlivý plátce DPH (%2).").arg(verdict.dic, verdict.stateText());
    if (verdict.status.status == QLatin1String("NE") && amountCzk > Money::fromWhole(limitCzk()) &&
        !isPublishedAccount(account, iban, verdict.status.accounts)) {
        const QString shown = account.trimmed().isEmpty() ? iban.trimmed() : account.trimmed();
        return QStringLiteral(
                   "Účet %1 není zveřejněn v registru plátců DPH u %2 a částka převyšuje %3 Kč (%4).")
            .arg(shown, verdict.dic, Money::fromWhole(limitCzk()).toCzech(0), verdict.stateText());
    }
    return {};
}

VatRegisterCheck::Notice VatRegisterCheck::notice(const VatVerdict& verdict, const QString& account,
                                                  const QString& iban, Money amountCzk) const {
    if (verdict.dic.isEmpty())
        return {};
    if (const QString w = warning(verdict, account, iban, amountCzk); !w.isEmpty())
        return {w, true};
    if (!verdict.known)
        return {QStringLiteral("%1: neověřeno (%2)").arg(verdict.dic, verdict.serviceError), false};
    QString state;
    if (verdict.status.status == QLatin1String("NENALEZEN"))
        state = QStringLiteral("není v registru plátců DPH");
    else
        state =
            QStringLiteral("spolehlivý plátce DPH, účet ") +
            (isPublishedAccount(account, iban, verdict.status.accounts) ? QStringLiteral("zveřejněn")
                                                                        : QStringLiteral("není zveřejněn"));
    return {QStringLiteral("%1: %2 (%3)").arg(verdict.dic, state, verdict.stateText()), false};
}
