#include "orders/OrderEditor.h"

#include "common/CzechFormat.h"
#include "common/Dialogs.h"
#include "core/PickList.h"
#include "core/Session.h"

#include <QFile>

namespace {

const QString kChyba = QStringLiteral("Chyba");

Money money(const QVariant& v) {
    return Money::fromVariant(v).value_or(Money());
}

// Re-enables a button when the action it started leaves by an exception.
struct EnableOnThrow {
    bool& flag;
    bool done = false;
    ~EnableOnThrow() {
        if (!done)
            flag = true;
    }
};

} // namespace

Money orderProfit(Money pc, Money kurzp, Money nc, Money kurz, Money provize) {
    return roundToPower(-2, pc * kurzp - nc * kurz - provize);
}

OrderEditor::OrderEditor(Session& session, OrderStore& store, Picker& picker)
    : session_(session), store_(store), picker_(picker) {}

bool OrderEditor::askWarning(const QString& text) {
    return session_.dialogs.askWithButtons(QStringLiteral("Upozornění"), text, MsgType::Warning, mbYesNo,
                                           {}) == mrYes;
}

// --- Start and end ----------------------------------------------------------------------------

void OrderEditor::begin(int mode, Money ncIn, Money pcIn, Money provizeIn, const QString& listCislofakt,
                        bool withStops) {
    row_ = store_.header();
    tag = mode;
    copying_ = mode == 0 && withStops;
    zapsatReason_.clear();
    stopsChanged_ = false;
    nc = ncIn;
    pc = pcIn;
    provize = provizeIn;
    stopPrice = Money();
    zapsatEnabled = true;
    fakturaEnabled = true;
    opravitEnabled = true;
    loading = StopPanel();
    unloading = StopPanel();
    if (withStops) {
        rebuild(StopSide::Loading);
        rebuild(StopSide::Unloading);
    }

    // Showing the window.
    kur = store_.eurRate();
    const QString cislofakt = value(QStringLiteral("CISLOFAKT")).toString();
    if (tag == 1) {
        datumReadOnly = true;
        focus = QStringLiteral("POPIS");
        if (!listCislofakt.isEmpty()) {
            fakturaEnabled = false;
            if (cislofakt != QLatin1String("N")) {
                zapsatEnabled = false;
                zapsatReason_ = QStringLiteral("Objednávka je vyfakturována (faktura %1), "
                                               "proto ji nelze znovu zapsat; ceny opraví „Opravit NC, PC“.")
                                    .arg(cislofakt);
            }
        }
    } else {
        fakturaEnabled = false;
        const QString d = CzechFormat::date(value(QStringLiteral("DATUM")).toDate());
        setValue(QStringLiteral("N_DATUM"), d);
        setValue(QStringLiteral("V_DATUM"), d);
        datumReadOnly = false;
        focus = QStringLiteral("D_RAAL");
    }
    // The invoice action comes with the invoice window; until it is there the button stays off.
    if (!invoice_)
        fakturaEnabled = false;
    nefakturovatVisible = listCislofakt.isEmpty() || cislofakt == QLatin1String("N");
    nefakturovatChecked = cislofakt == QLatin1String("N");
    for (StopPanel* p : {&loading, &unloading}) {
        p->memo.clear();
        p->placeId = 0;
        p->smazat = false;
    }
}

QString OrderEditor::caption() const {
    const QString number =
        value(QStringLiteral("CISOBJ")).toString() + u'/' + value(QStringLiteral("ROK")).toString();
    if (tag == 1 || opravitVisible)
        return QStringLiteral("zadání OBJ – ") +
               (opravitVisible ? QStringLiteral("oprava NC, PC objednávky ")
                               : QStringLiteral("oprava objednávky ")) +
               number;
    return copying_ ? QStringLiteral("zadání OBJ – kopie objednávky")
                    : QStringLiteral("zadání OBJ – nová objednávka");
}

QString OrderEditor::zapsatReason() const {
    return zapsatEnabled ? QString() : zapsatReason_;
}

OrderEditor::Snapshot OrderEditor::snapshot() const {
    return {row_, nc, pc, provize, stopPrice, loading.memo, unloading.memo, nefakturovatChecked};
}

void OrderEditor::markUnchanged() {
    unchanged_ = snapshot();
    stopsChanged_ = false;
}

bool OrderEditor::changed() const {
    return stopsChanged_ || !(snapshot() == unchanged_);
}

void OrderEditor::close() {
    fakturaEnabled = true;
    opravitVisible = false;
}

// --- Header -----------------------------------------------------------------------------------

void OrderEditor::leaveDatum() {
    const QDate d = value(QStringLiteral("DATUM")).toDate();
    if (d.isValid())
        setValue(QStringLiteral("ROK"), d.year());
}

void OrderEditor::chooseCurrency(bool selling, const QString& mena) {
    setValue(selling ? QStringLiteral("MENAP") : QStringLiteral("MENA"), mena);
    const Money rate = mena == QLatin1String("EUR") ? kur : Money::fromWhole(1);
    if (mena == QLatin1String("EUR") || mena == QLatin1String("CZK"))
        setValue(selling ? QStringLiteral("KURZP") : QStringLiteral("KURZ"), rate.toString(4));
}

// --- Carrier ----------------------------------------------------------------------------------

void OrderEditor::fillCarrier(const Partner& p) {
    setValue(QStringLiteral("D_RAAL"), p.code);
    setValue(QStringLiteral("D_ADRESA"), p.adresa);
    setValue(QStringLiteral("D_TELEFON"), p.telefon);
    setValue(QStringLiteral("D_EMAIL"), p.email);
    setValue(QStringLiteral("D_id"), p.id);
}

void OrderEditor::leaveRaal(const QString& towards) {
    const QString code = value(QStringLiteral("D_RAAL")).toString().toUpper();
    setValue(QStringLiteral("D_RAAL"), code);
    focus.clear();
    if (towards == QLatin1String("ButtonZpet") || towards == QLatin1String("ButtonD") || code.isEmpty())
        return;
    const QList<int> ids = store_.carriersWithCode(code);
    if (ids.isEmpty()) {
        setValue(QStringLiteral("D_id"), 0);
        focus = QStringLiteral("D_ADRESA");
    } else if (ids.size() == 1) {
        if (auto p = store_.carrier(ids.first()))
            fillCarrier(*p);
        focus = QStringLiteral("POPIS");
    } else {
        pickCarrier();
    }
}

void OrderEditor::pickCarrier() {
    const QString id = picker_.pick({0, QStringLiteral("    vyhledat partnera"), {}, {}});
    std::optional<Partner> p;
    if (!id.isEmpty())
        p = store_.carrier(id.toInt());
    if (!p) {
        setValue(QStringLiteral("D_id"), 0);
        focus = QStringLiteral("D_RAAL");
        return;
    }
    fillCarrier(*p);
    focus = QStringLiteral("POPIS");
}

void OrderEditor::newCarrier() {
    focus.clear();
    if (value(QStringLiteral("D_id")).toInt() > 0 &&
        session_.dialogs.askYesNo(QStringLiteral("Dopravce existuje. Založit další?"),
                                  QStringLiteral("Pozor")) != mrYes) {
        focus = QStringLiteral("D_RAAL");
        return;
    }
    if (!askWarning(QStringLiteral("založit nového Dopravce?")))
        return;
    Partner p{0,
              value(QStringLiteral("D_RAAL")).toString(),
              value(QStringLiteral("D_ADRESA")).toString(),
              value(QStringLiteral("D_TELEFON")).toString(),
              value(QStringLiteral("D_EMAIL")).toString(),
              {}};
    if (p.code.isEmpty() && p.adresa.isEmpty()) {
        session_.dialogs.showError(QStringLiteral("Nejsou vyplněny údaje"), kChyba);
        focus = QStringLiteral("D_RAAL");
        return;
    }
    setValue(QStringLiteral("D_id"), store_.insertCarrier(p));
}

void OrderEditor::saveCarrier() {
    focus.clear();
    const int id = value(QStringLiteral("D_id")).toInt();
    if (id == 0) {
        session_.dialogs.showError(QStringLiteral("Dopravce není založen."), kChyba);
        focus = QStringLiteral("D_RAAL");
        return;
    }
    if (!askWarning(QStringLiteral("uložit změny Dopravce?")))
        return;
    store_.updateCarrier({id,
                          value(QStringLiteral("D_RAAL")).toString(),
                          value(QStringLiteral("D_ADRESA")).toString(),
                          value(QStringLiteral("D_TELEFON")).toString(),
                          value(QStringLiteral("D_EMAIL")).toString(),
                          {}});
}

// --- Payer ------------------------------------------------------------------------------------

void OrderEditor::fillPayer(const Partner& p) {
    setValue(QStringLiteral("P_ICO"), p.code);
    setValue(QStringLiteral("P_ADRESA"), p.adresa);
    setValue(QStringLiteral("P_TELEFON"), p.telefon);
    setValue(QStringLiteral("P_EMAIL"), p.email);
    setValue(QStringLiteral("P_id"), p.id);
}

void OrderEditor::pickPayer() {
    const QString id = picker_.pick({5, QStringLiteral("    vyhledat partnera"), {}, {}});
    std::optional<Partner> p;
    if (!id.isEmpty())
        p = store_.payer(id.toInt());
    if (!p) {
        setValue(QStringLiteral("P_id"), 0);
        focus = QStringLiteral("P_ICO");
        return;
    }
    fillPayer(*p);
    focus = QStringLiteral("P_ADRESA");
}

void OrderEditor::newPayer() {
    focus.clear();
    if (!payerBook_)
        return;
    if (const std::optional<int> id = payerBook_(PayerBookRequest::Add, 0))
        if (auto p = store_.payer(*id))
            fillPayer(*p);
}

void OrderEditor::correctPayer() {
    focus.clear();
    const int id = value(QStringLiteral("P_id")).toInt();
    if (id == 0) {
        session_.dialogs.showError(QStringLiteral("Není zadán plátce"), kChyba);
        return;
    }
    if (!payerBook_)
        return;
    if (const std::optional<int> saved = payerBook_(PayerBookRequest::Correct, id))
        if (auto p = store_.payer(*saved))
            fillPayer(*p);
}

std::optional<QStringList> OrderEditor::payerEmails() {
    const int id = value(QStringLiteral("P_id")).toInt();
    if (id == 0) {
        session_.dialogs.showError(QStringLiteral("Není zadán plátce"), kChyba);
        return std::nullopt;
    }
    const std::optional<Partner> p = store_.payer(id);
    return p ? p->emails : QStringList{QString(), QString(), QString(), QString()};
}

// --- Code lists -------------------------------------------------------------------------------

void OrderEditor::pickGoods() {
    const QString text = picker_.pick({4, QStringLiteral("    vyhledat typ"), {}, {}});
    if (!text.isEmpty())
        setValue(QStringLiteral("POPIS"), text);
    focus = QStringLiteral("POPIS");
}

void OrderEditor::saveGoods() {
    focus.clear();
    if (askWarning(QStringLiteral("uložit typ zboží?")))
        store_.insertGoodsType(value(QStringLiteral("POPIS")).toString());
}

void OrderEditor::pickDateText(StopSide side) {
    const QString field = side == StopSide::Loading ? QStringLiteral("N_DATUM2") : QStringLiteral("V_DATUM2");
    const QString id = picker_.pick({2, QStringLiteral("    vyhledat text"), {}, {}});
    if (!id.isEmpty())
        setValue(field, store_.dateText(id.toInt()));
    focus = field;
}

void OrderEditor::saveDateText(StopSide side) {
    focus.clear();
    const QString field = side == StopSide::Loading ? QStringLiteral("N_DATUM2") : QStringLiteral("V_DATUM2");
    if (askWarning(QStringLiteral("uložit doplňující text?")))
        store_.insertDateText(value(field).toString());
}

// --- Stops ------------------------------------------------------------------------------------

namespace {
QString memoName(StopSide side) {
    return side == StopSide::Loading ? QStringLiteral("MemoN") : QStringLiteral("MemoV");
}
} // namespace

void OrderEditor::pickPlace(StopSide side) {
    StopPanel& p = panel(side);
    p.placeId = 0;
    const QString id = picker_.pick({1, QStringLiteral("    vyhledat místo"), {}, {}});
    if (!id.isEmpty())
        if (const std::optional<QString> adresa = store_.place(id.toInt())) {
            p.memo = *adresa;
            p.placeId = id.toInt();
        }
    focus = memoName(side);
}

void OrderEditor::savePlace(StopSide side) {
    focus.clear();
    StopPanel& p = panel(side);
    if (askWarning(QStringLiteral("uložit nové Místo?")))
        p.placeId = store_.insertPlace(p.memo);
}

void OrderEditor::addStop(StopSide side) {
    StopPanel& p = panel(side);
    store_.putStop(side,
                   {p.poradi, p.memo, {}, p.placeId, side == StopSide::Unloading ? stopPrice : Money()});
    rebuild(side);
    p.memo.clear();
    p.placeId = 0;
    p.smazat = false;
    p.rewriting = false;
    focus = memoName(side);
    stopsChanged_ = true;
}

void OrderEditor::selectStop(StopSide side, int poradi) {
    StopPanel& p = panel(side);
    p.poradi = poradi;
    p.smazat = store_.lastPoradi(side) == poradi;
    if (const std::optional<Stop> s = store_.stop(side, poradi)) {
        p.memo = s->misto;
        p.placeId = s->placeId;
        if (side == StopSide::Unloading)
            stopPrice = s->pcr;
    }
    p.rewriting = true;
    // A stop taken into the panel to be rewritten is nothing typed yet.
    (side == StopSide::Loading ? unchanged_.loadingMemo : unchanged_.unloadingMemo) = p.memo;
    if (side == StopSide::Unloading)
        unchanged_.stopPrice = stopPrice;
}

void OrderEditor::deleteStop(StopSide side) {
    StopPanel& p = panel(side);
    store_.deleteStop(side, p.poradi);
    rebuild(side);
    p.smazat = false;
    p.memo.clear();
    p.placeId = 0;
    p.rewriting = false;
    stopsChanged_ = true;
}

void OrderEditor::rebuild(StopSide side) {
    const OrderStore::Display d = store_.rebuildDisplay(side);
    panel(side).poradi = d.stops + 1;
    if (side == StopSide::Unloading) {
        if (!d.priceSum.isZero()) {
            pc = d.priceSum;
            setValue(QStringLiteral("P_PCR"), QStringLiteral("A"));
        } else {
            setValue(QStringLiteral("P_PCR"), QString());
        }
        stopPrice = Money();
    }
}

// --- Saves ------------------------------------------------------------------------------------

void OrderEditor::updateHeaderForSave() {
    setValue(QStringLiteral("NC"), nc.toString(2));
    setValue(QStringLiteral("PC"), pc.toString(2));
    setValue(QStringLiteral("PROVIZE"), provize.toString(2));
    setValue(QStringLiteral("ZISK"), orderProfit(pc, money(value(QStringLiteral("KURZP"))), nc,
                                                 money(value(QStringLiteral("KURZ"))), provize)
                                         .toString(2));
    setValue(QStringLiteral("N_MISTO"), store_.firstPlace(StopSide::Loading));
    setValue(QStringLiteral("V_MISTO"), store_.firstPlace(StopSide::Unloading));
}

bool OrderEditor::zapsat() {
    zapsatEnabled = false;
    focus.clear();
    auto refuse = [&](const QString& text) {
        session_.dialogs.showError(text, kChyba);
        zapsatEnabled = true;
        return false;
    };
    if (store_.displayRows(StopSide::Loading) == 0)
        return refuse(QStringLiteral("Není zadána nakládka"));
    if (store_.displayRows(StopSide::Unloading) == 0)
        return refuse(QStringLiteral("Není zadána vykládka"));
    if (value(QStringLiteral("P_id")).toInt() == 0)
        return refuse(QStringLiteral("Není zadán plátce"));
    if (value(QStringLiteral("D_id")).toInt() == 0) {
        focus = QStringLiteral("ButtonDnovy");
        return refuse(QStringLiteral("Dopravce není uložen."));
    }

    // A failed write-back changed nothing and can be tried again: the button comes back.
    EnableOnThrow guard{zapsatEnabled};
    updateHeaderForSave();
    if (nefakturovatVisible)
        setValue(QStringLiteral("CISLOFAKT"), nefakturovatChecked ? QStringLiteral("N") : QString());
    setValue(QStringLiteral("N_TXT"), OrderStore::stopText(store_.stops(StopSide::Loading)));
    setValue(QStringLiteral("V_TXT"), OrderStore::stopText(store_.stops(StopSide::Unloading)));
    const OrderKey key = store_.writeOrder(row_, tag == 1);
    tellFoundWritten(session_.dialogs, store_.key(), QStringLiteral("Informace"));
    row_ = store_.header();
    QFile::remove(session_.programFolder + QStringLiteral("obj.pdf"));
    tag = -key.cisloc.toInt();
    guard.done = true;
    zapsatEnabled = true;
    return true;
}

bool OrderEditor::opravitNCPC() {
    opravitEnabled = false;
    EnableOnThrow guard{opravitEnabled};
    updateHeaderForSave();
    if (value(QStringLiteral("P_PCR")).toString() == QLatin1String("A"))
        setValue(QStringLiteral("V_TXT"), OrderStore::stopText(store_.stops(StopSide::Unloading)));
    const OrderKey key = store_.writePrices(row_);
    tellFoundWritten(session_.dialogs, store_.key(), QStringLiteral("Informace"));
    row_ = store_.header();
    QFile::remove(session_.programFolder + QStringLiteral("obj.pdf"));
    tag = -key.cisloc.toInt();
    guard.done = true;
    opravitEnabled = true;
    return true;
}

void OrderEditor::postHeader() {
    updateHeaderForSave();
    store_.writeHeader(row_);
}

bool OrderEditor::vytvoritFakturu() {
    if (!invoice_ || !fakturaEnabled)
        return false;
    fakturaEnabled = false;
    EnableOnThrow guard{fakturaEnabled};
    const bool written = invoice_(*this);
    guard.done = true;
    fakturaEnabled = true;
    return written;
}
