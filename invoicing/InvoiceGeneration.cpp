#include "invoicing/InvoiceGeneration.h"

#include "common/ColumnLengths.h"
#include "common/Refusal.h"
#include "core/PickList.h"
#include "core/Session.h"
#include "invoicing/CnbRates.h"
#include "invoicing/InvoicePrinting.h"
#include "orders/Claims.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString kChyba = QStringLiteral("Chyba");
const QString kUpozorneni = QStringLiteral("Upozornění");

// A rate as the invoice takes it: a positive decimal with at most six places.
bool isRate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\d{1,9}([.,]\\d{0,6})?$"));
    if (!re.match(text.trimmed()).hasMatch())
        return false;
    QString t = text.trimmed();
    t.remove(u'.').remove(u',').remove(u'0');
    return !t.isEmpty();
}

// A rate in the form "##0.###"; text that is no plain decimal number is shown as it stands.
QString threePlaces(const QString& rate) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,12})(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch m = re.match(rate.trimmed());
    if (!m.hasMatch())
        return rate;
    const QString fraction = m.captured(2);
    qint64 n = QString(m.captured(1) + fraction.left(3).leftJustified(3, u'0')).toLongLong();
    if (fraction.size() > 3 && fraction[3] >= u'5')
        ++n;
    const QString digits = QString::number(n).rightJustified(4, u'0');
    QString places = digits.right(3);
    while (places.endsWith(u'0'))
        places.chop(1);
    const QString whole = digits.left(digits.size() - 3);
    return places.isEmpty() ? whole : whole + u',' + places;
}

} // namespace

InvoiceGeneration::InvoiceGeneration(Session& session, Picker& picker)
    : session_(session), picker_(picker), store_(session.db, session.cisloPC) {}

// --- Preparation ------------------------------------------------------------------------------

void InvoiceGeneration::begin(Mode m, int payerDays, bool rate21) {
    mode = m;
    days = payerDays;
    vat21 = rate21;
    result = 0;
    pending_.reset();
    header = store_.header();
    readLines();
}

void InvoiceGeneration::beginForPayer(const QString& cisloc) {
    const int d = store_.prepareForPayer(cisloc);
    begin(Mode::MultiOrder, d, true);
}

void InvoiceGeneration::beginForOrder() {
    QString warning;
    const int d = store_.prepareForOrder(&warning);
    if (!warning.isEmpty())
        session_.dialogs.askWithButtons(kUpozorneni, warning, MsgType::Warning, mbOK, {});
    begin(Mode::SingleOrder, d, true);
}

void InvoiceGeneration::beginCorrection(const QString& cfakt) {
    const bool rate21 = store_.prepareCorrection(cfakt);
    begin(Mode::Correction, 60, rate21);
    // The days as the invoice has them, so that a changed issue date keeps its term.
    if (header.vystaveni.isValid() && header.splatnost.isValid())
        days = int(header.vystaveni.daysTo(header.splatnost));
}

void InvoiceGeneration::readLines() {
    lines = store_.lines();
    if (current >= lines.size())
        current = int(lines.size()) - 1;
    if (current < 0)
        current = 0;
}

// --- The window's life ------------------------------------------------------------------------

void InvoiceGeneration::show() {
    current = 0;
    marking = false;
    prepocti();
    if (mode == Mode::MultiOrder)
        objedFromOnlyLine();
    newPayerId = 0;
    writeEnabled = true;
    deleteEnabled = true;
}

void InvoiceGeneration::markUnchanged() {
    unchanged_ = shown();
}

bool InvoiceGeneration::hasUnsavedChanges() const {
    return result == 0 && (pending_.has_value() || !(shown() == unchanged_));
}

void InvoiceGeneration::close() {
    if (marking && result < 0) {
        // The working lines are now the written invoice's (its write dropped their order
        // column): the marks went with the write and nothing is read from them again.
        marking = false;
        por = 0;
    } else if (marking) {
        setMarking(false);
    }
    pending_.reset();
    if (mode != Mode::SingleOrder)
        Claims(session_.db, session_.cisloPC).releaseOrders();
}

// --- Events -----------------------------------------------------------------------------------

void InvoiceGeneration::prepocti() {
    header.sumaFa = store_.recompute().sumaFa;
    por = 0;
    readLines();
}

void InvoiceGeneration::chooseVat(bool rate21) {
    vat21 = rate21;
    store_.setVat(rate21 ? 21 : 0);
    prepocti();
}

void InvoiceGeneration::issueDateChanged(const QDate& date) {
    header.vystaveni = date;
    header.splatnost = date.addDays(days);
}

void InvoiceGeneration::daysChanged(int value) {
    days = value;
    header.splatnost = header.vystaveni.addDays(days);
}

void InvoiceGeneration::editLine(int row, const QString& text, const QString& objednavka) {
    if (row < 0 || row >= lines.size() || marking)
        return;
    const InvoiceLine& l = lines[row];
    if (pending_ && pending_->id != l.id)
        postLine();
    current = row;
    pending_ = Edit{l.id, text, objednavka};
    writeEnabled = false;
}

void InvoiceGeneration::postLine() {
    if (pending_) {
        // What the line's columns hold (the grid's editors take no more; a pasted text is cut).
        const auto fit = [this](const QString& text, const char* column) {
            const int n = ColumnLengths::of(session_.db, QStringLiteral("fakt_rad"), QLatin1String(column));
            return n > 0 ? text.left(n) : text;
        };
        store_.updateLine(pending_->id, fit(pending_->text, "TEXT"), fit(pending_->objednavka, "OBJEDNAVKA"));
        pending_.reset();
        readLines();
    }
    writeEnabled = true;
}

void InvoiceGeneration::choosePayer() {
    const QString id = picker_.pick({5, QStringLiteral("    vyhledat partnera"), {}, {}});
    if (id.isEmpty() || !store_.setPayer(id.toInt()))
        return;
    newPayerId = id.toInt();
    const InvoiceHeader h = store_.header();
    header.ico = h.ico;
    header.dico = h.dico;
    header.odb1 = h.odb1;
    header.odb2 = h.odb2;
    header.odb3 = h.odb3;
    header.odbpsc = h.odbpsc;
    header.odb4 = h.odb4;
}

void InvoiceGeneration::setMarking(bool on) {
    if (mode != Mode::MultiOrder)
        return;
    if (on)
        postLine();
    marking = on;
    por = 0;
    store_.clearMarks();
    readLines();
}

void InvoiceGeneration::toggleMark(int row) {
    if (!marking || row < 0 || row >= lines.size())
        return;
    const bool marked = lines[row].cfakt != QLatin1String("x");
    store_.setMark(lines[row].id, marked);
    lines[row].cfakt = marked ? QStringLiteral("x") : QString();
    por += marked ? 1 : -1;
    current = row;
}

bool InvoiceGeneration::askError(const QString& text) {
    return session_.dialogs.askWithButtons(kChyba, text, MsgType::Error, mbYesNo, {}) == mrYes;
}

void InvoiceGeneration::objedFromOnlyLine() {
    if (lines.size() == 1)
        header.objed = lines.first().objednavka;
}

void InvoiceGeneration::deleteLines() {
    if (lines.isEmpty())
        return;
    deleteEnabled = false;
    const int n = por;
    if (marking) {
        if (!askError(QStringLiteral("Opravdu smazat vybrané řádky?\rpočet řádek ") + QString::number(n))) {
            deleteEnabled = true;
            return;
        }
        QStringList cislocs;
        for (const InvoiceLine& l : lines)
            if (l.cfakt == QLatin1String("x") && !cislocs.contains(l.cisloc))
                cislocs << l.cisloc;
        store_.deleteOrders(cislocs);
    } else {
        const InvoiceLine l = lines.value(current);
        if (!askError(QStringLiteral("Opravdu smazat řádek?\rčíslo objednávky ") + l.cisloc)) {
            deleteEnabled = true;
            return;
        }
        if (pending_ && pending_->id == l.id) {
            pending_.reset();
            writeEnabled = true;
        }
        store_.deleteLine(l.id);
    }
    prepocti();
    if (mode == Mode::MultiOrder)
        objedFromOnlyLine();
    deleteEnabled = true;
}

void InvoiceGeneration::keepMarked() {
    if (!marking)
        return;
    deleteEnabled = false;
    if (askError(QStringLiteral("Faktura z vybraných řádků?\rpočet řádek ") + QString::number(por))) {
        store_.keepMarked();
        prepocti();
        objedFromOnlyLine();
    }
    deleteEnabled = true;
}

bool InvoiceGeneration::write() {
    if (!writeEnabled)
        return false;
    // An invoice without a line would be a tax document of nothing.
    if (lines.isEmpty())
        throw Refusal(QStringLiteral("Faktura nemá žádný řádek."));
    // The recapitulation in CZK needs the rate (a currency without its faktbu row has none).
    if (header.kurz.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Není zadán kurz."));
    if (!isRate(header.kurz))
        throw Refusal(QStringLiteral("Kurz ") + header.kurz + QStringLiteral(" není kladné číslo."));
    if (!header.vystaveni.isValid())
        throw Refusal(QStringLiteral("Není zadáno datum vystavení."));
    QString question;
    if (!header.cfakt.isEmpty())
        question = QStringLiteral("Zapsat opravu faktury?\rčíslo faktury ") + header.cfakt;
    else if (mode == Mode::MultiOrder)
        question = QStringLiteral("Vytvořit fakturu?\rpočet řádek ") + QString::number(lines.size());
    else
        question = QStringLiteral("Vytvořit fakturu?\rčíslo objednávky ") + lines.value(current).cisloc;
    if (session_.dialogs.askWithButtons(kUpozorneni, question, MsgType::Warning, mbYesNo, {}) != mrYes)
        return false;

    writeEnabled = false;
    // A failed write changed nothing (one transaction): the button comes back for another try.
    struct Enable {
        bool& flag;
        ~Enable() { flag = true; }
    } enable{writeEnabled};
    store_.setHeader(header.plneni, header.vystaveni, header.splatnost, header.kurz, header.objed);
    QString cfakt;
    if (mode == Mode::Correction) {
        store_.writeCorrection(vat21, newPayerId);
        cfakt = header.cfakt;
    } else {
        cfakt = store_.writeNew(vat21, newPayerId);
    }
    tellFoundWritten(session_.dialogs, store_.key(), kUpozorneni);
    QFile::remove(session_.programFolder + QStringLiteral("fa.pdf"));
    header.cfakt = cfakt;
    result = -cfakt.toInt();
    return true;
}

void InvoiceGeneration::fetchRate() {
    const QString code = header.mena.trimmed().toUpper();
    if (code.isEmpty() || code == QLatin1String("CZK")) {
        header.kurz = QStringLiteral("1");
        return;
    }
    const QDate date = header.plneni.isValid() ? header.plneni : session_.clock.now().date();
    const Result<QString> rate = fetchCnbRate(session_.programFolder, date, code);
    if (!rate) {
        session_.dialogs.showError(rate.error(), QStringLiteral("ČNB"));
        return;
    }
    header.kurz = *rate;
}

void InvoiceGeneration::printInvoice() {
    if (result >= 0)
        return;
    // As "Tisk fakrury": the PDF, then the ISDOC file beside it (a correction replaces both).
    InvoicePrinting printing(session_);
    const QString cfakt = QString::number(-result);
    printing.print(cfakt);
    printing.writeIsdoc(cfakt);
}

QString InvoiceGeneration::rateShown() const {
    return threePlaces(header.kurz);
}

void InvoiceGeneration::rateTyped(const QString& text) {
    if (text.trimmed() != rateShown())
        header.kurz = text.trimmed();
}

QString InvoiceGeneration::writeCaption() const {
    return mode == Mode::Correction ? QStringLiteral("opravit fakturu") : QStringLiteral("vytvořit fakturu");
}

QString InvoiceGeneration::deleteCaption() const {
    return marking ? QStringLiteral("smazat vybrané řádky") : QStringLiteral("smazat řádek");
}
