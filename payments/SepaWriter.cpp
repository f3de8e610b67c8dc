#include "payments/SepaWriter.h"

#include "invoicing/BankAccount.h"

#include <QHash>

#include <array>
#include <cstring>

namespace SepaWriter {

namespace {

constexpr int kNameLength = 70; // the scheme's limit for names
constexpr int kRemittanceLength = 140;

bool inSepaSet(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'/':
    case u'-':
    case u'?':
    case u':':
    case u'(':
    case u')':
    case u'.':
    case u',':
    case u'\'':
    case u'+':
    case u' ':
        return true;
    default:
        return false;
    }
}

// What a character outside the set becomes: never empty, a blank when nothing of it is left.
QString replacementOf(QChar c) {
    // Letters that Unicode does not decompose into a base letter and a mark.
    static const QHash<QChar, QString> letters{
        {u'ß', QStringLiteral("ss")}, {u'Ł', QStringLiteral("L")},  {u'ł', QStringLiteral("l")},
        {u'Đ', QStringLiteral("D")},  {u'đ', QStringLiteral("d")},  {u'Ø', QStringLiteral("O")},
        {u'ø', QStringLiteral("o")},  {u'Æ', QStringLiteral("AE")}, {u'æ', QStringLiteral("ae")},
        {u'Œ', QStringLiteral("OE")}, {u'œ', QStringLiteral("oe")}, {u'ı', QStringLiteral("i")}};
    if (const auto it = letters.constFind(c); it != letters.constEnd())
        return *it;
    if (c == u'&')
        return QStringLiteral("+");
    // A letter with its marks: the base letter alone when that is in the set.
    QString kept;
    for (QChar b : QString(c).normalized(QString::NormalizationForm_KD))
        if (inSepaSet(b.unicode()) && b != u' ')
            kept += b;
    return kept.isEmpty() ? QStringLiteral(" ") : kept;
}

// The replacements of the characters a name typically holds (Latin letters with their marks,
// the spacing marks, general punctuation, currency and letter-like signs: everything Windows-1250
// holds), made once, so that a row allocates nothing. Other characters are replaced one by one.
class Replacements {
public:
    struct Entry {
        char text[7];
        quint8 size; // 0: not in the table
    };

    Replacements() {
        for (char16_t c = 0; c < kSize; ++c) {
            const char16_t u = unicodeOf(c);
            Entry& e = entries_[c];
            e.size = 0;
            if (inSepaSet(u))
                continue;
            const QString r = replacementOf(QChar(u));
            if (r.size() > int(sizeof e.text))
                continue;
            for (QChar b : r)
                e.text[e.size++] = char(b.unicode());
        }
    }

    // Nullptr for a character of the set or one not in the table.
    const Entry* find(char16_t u) const {
        int i = -1;
        if (u < kLow)
            i = u;
        else if (u >= kHighStart && u < kHighStart + kHigh)
            i = kLow + (u - kHighStart);
        return i >= 0 && entries_[i].size > 0 ? &entries_[i] : nullptr;
    }

private:
    static constexpr char16_t kLow = 0x300; // up to the combining marks
    static constexpr char16_t kHighStart = 0x2000, kHigh = 0x200;
    static constexpr char16_t kSize = kLow + kHigh;
    static char16_t unicodeOf(char16_t i) { return i < kLow ? i : char16_t(kHighStart + (i - kLow)); }
    std::array<Entry, kSize> entries_;
};

// The characters of a text in the set, blanks run together, cut to the limit: the form of
// QString::simplified().left(max).trimmed() written as it comes.
class Cut {
public:
    Cut(char* out, int max) : out_(out), max_(max) {}
    // False once the limit is reached.
    bool put(char c) {
        if (c == ' ') {
            blank_ = size_ > 0;
            return true;
        }
        if (blank_) {
            if (size_ + 1 >= max_)
                return false; // a blank at the end is trimmed
            out_[size_++] = ' ';
            blank_ = false;
        }
        if (size_ >= max_)
            return false;
        out_[size_++] = c;
        return true;
    }
    int size() const { return size_; }

private:
    char* out_;
    int max_;
    int size_ = 0;
    bool blank_ = false;
};

// The decimal digits of v at p; returns their end.
char* putDecimal(char* p, quint64 v) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

char* putDecimal(char* p, int v) {
    if (v < 0)
        *p++ = '-';
    return putDecimal(p, v < 0 ? quint64(0) - quint64(qint64(v)) : quint64(v));
}

// sepaText() into out (at least max bytes): ASCII only, so as many bytes as characters.
int sepaTextInto(QStringView text, int max, char* out) {
    static const Replacements table;
    Cut cut(out, max);
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        if (inSepaSet(u)) {
            if (!cut.put(char(u)))
                break;
            continue;
        }
        bool more = true;
        if (const Replacements::Entry* e = table.find(u)) {
            for (int i = 0; i < e->size && more; ++i)
                more = cut.put(e->text[i]);
        } else {
            for (QChar b : replacementOf(qc))
                if (!(more = cut.put(char(b.unicode()))))
                    break;
        }
        if (!more)
            break;
    }
    return cut.size();
}

// A text in the set: copied as it stands into the document, since the set holds no character
// that XML asks to escape in element content ("'" needs it in attributes only).
struct SepaText {
    char data[kRemittanceLength];
    int size = 0;
};

// The document as UTF-8 bytes in one buffer reserved for the whole of it.
class Out {
public:
    explicit Out(qsizetype reserve) : bytes_(reserve, Qt::Uninitialized) {}

    template <size_t N> void tag(const char (&s)[N]) { put(s, qsizetype(N - 1)); }
    void put(const char* s, qsizetype n) {
        room(n);
        std::memcpy(bytes_.data() + size_, s, size_t(n));
        size_ += n;
    }
    template <int N> void put(const BankCode<N>& code) { put(code.data, code.size); }
    void put(const SepaText& text) { put(text.data, text.size); }

    // Any other text, escaped: false for a character that an XML document cannot hold.
    bool text(QStringView s) {
        room(s.size() * 6); // "&quot;", or at most 3 bytes of UTF-8 per UTF-16 unit
        char* p = bytes_.data() + size_;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char32_t c = s[i].unicode();
            switch (c) {
            case u'<':
                p = copy(p, "&lt;");
                continue;
            case u'>':
                p = copy(p, "&gt;");
                continue;
            case u'&':
                p = copy(p, "&amp;");
                continue;
            case u'"':
                p = copy(p, "&quot;");
                continue;
            case u'\r': // a raw one would be read back as a line feed
                p = copy(p, "&#13;");
                continue;
            default:
                break;
            }
            if (c < 0x80) {
                if (c < 0x20 && c != u'\t' && c != u'\n')
                    return false;
                *p++ = char(c);
            } else if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                const char32_t u = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
                *p++ = char(0xF0 | (u >> 18));
                *p++ = char(0x80 | ((u >> 12) & 0x3F));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
                return false;
            } else {
                *p++ = char(0xE0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            }
        }
        size_ = p - bytes_.data();
        return true;
    }

    // Decimal text with "." and two places, rounded half away from zero (Money::toString(2)).
    void amount(Money m) {
        const qint64 cents = m.roundedToPower(2).units() / (Money::kScale / 100);
        room(24);
        char* p = bytes_.data() + size_;
        if (cents < 0)
            *p++ = '-';
        const quint64 a = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
        p = putDecimal(p, a / 100);
        *p++ = '.';
        *p++ = char('0' + a / 10 % 10);
        *p++ = char('0' + a % 10);
        size_ = p - bytes_.data();
    }

    QByteArray take() {
        bytes_.resize(size_);
        return std::move(bytes_);
    }

private:
    template <size_t N> static char* copy(char* p, const char (&s)[N]) {
        std::memcpy(p, s, N - 1);
        return p + N - 1;
    }
    void room(qsizetype n) {
        if (size_ + n > bytes_.size())
            bytes_.resize(std::max(bytes_.size() * 2, size_ + n));
    }

    QByteArray bytes_;
    qsizetype size_ = 0;
};

SepaText sepaTextOf(const QString& text, int max) {
    SepaText t;
    t.size = sepaTextInto(text, max, t.data);
    return t;
}

} // namespace

QString msgId(int batch) {
    return QStringLiteral("PRIKAZ") + QString::number(batch);
}

QString pmtInfId(int batch) {
    return msgId(batch) + QStringLiteral("-1");
}

QString endToEndId(int batch, int n) {
    // Made for every transfer of a batch: one allocation.
    char id[32] = "PRIKAZ";
    char* p = putDecimal(id + 6, batch);
    *p++ = '-';
    p = putDecimal(p, n);
    return QString::fromLatin1(id, p - id);
}
QString sepaText(const QString& text, int maxLength) {
    if (maxLength <= 0)
        return {};
    QByteArray out(maxLength, Qt::Uninitialized);
    return QString::fromLatin1(out.constData(), sepaTextInto(text, maxLength, out.data()));
}

Result<QByteArray> document(const SepaOrder& order) {
    const auto fail = [](const QString& text) { return Result<QByteArray>::fail(text); };
    const auto payee = [](const SepaTransfer& t) -> QString {
        return QStringLiteral("Dopravce ") + t.creditorName.trimmed();
    };
    const auto unwritable = [](const QString& what) -> Result<QByteArray> {
        return Result<QByteArray>::fail(what + QStringLiteral(" obsahuje znak, který soubor XML nemůže nést, "
                                                              "soubor SEPA nebyl vytvořen."));
    };
    if (order.transfers.isEmpty())
        return fail(
            QStringLiteral("Příkaz nemá žádnou platbu s kladnou částkou, soubor SEPA nebyl vytvořen."));
    const SepaText debtorName = sepaTextOf(order.debtorName, kNameLength);
    if (debtorName.size == 0)
        return fail(QStringLiteral("Chybí název firmy (Nastavení programu, Firma)."));
    const QString own = QStringLiteral("Vlastní účet v EUR");
    IbanCode debtorIban;
    if (checkIban(order.debtorIban, debtorIban) != IbanFault::None)
        return fail(parseIban(order.debtorIban, own).error() +
                    QStringLiteral("\rDoplňte ho v okně Kurz, měny."));
    BicCode debtorBic;
    if (!QStringView(order.debtorBic).trimmed().isEmpty() && !checkBic(order.debtorBic, debtorBic))
        return fail(parseBic(order.debtorBic, own).error() +
                    QStringLiteral("\rOpravte ho v okně Kurz, měny."));

    // The totals go first in the document.
    Money sum;
    for (const SepaTransfer& t : order.transfers)
        sum += t.amount.roundedToPower(2);
    const QByteArray count = QByteArray::number(order.transfers.size());

    // A transfer takes about 320 bytes; the buffer grows when the texts are longer.
    Out w(2048 + order.transfers.size() * 400);
    w.tag("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>"
          "<GrpHdr><MsgId>");
    if (!w.text(order.msgId))
        return unwritable(QStringLiteral("Označení zprávy"));
    w.tag("</MsgId><CreDtTm>");
    w.text(order.created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    w.tag("</CreDtTm><NbOfTxs>");
    w.put(count.constData(), count.size());
    w.tag("</NbOfTxs><CtrlSum>");
    w.amount(sum);
    w.tag("</CtrlSum><InitgPty><Nm>");
    w.put(debtorName);
    w.tag("</Nm></InitgPty></GrpHdr><PmtInf><PmtInfId>");
    if (!w.text(order.pmtInfId))
        return unwritable(QStringLiteral("Označení platby"));
    w.tag("</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>");
    w.put(count.constData(), count.size());
    w.tag("</NbOfTxs><CtrlSum>");
    w.amount(sum);
    w.tag("</CtrlSum><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf><ReqdExctnDt>");
    w.text(order.executionDate.toString(Qt::ISODate));
    w.tag("</ReqdExctnDt><Dbtr><Nm>");
    w.put(debtorName);
    w.tag("</Nm></Dbtr><DbtrAcct><Id><IBAN>");
    w.put(debtorIban);
    w.tag("</IBAN></Id><Ccy>EUR</Ccy></DbtrAcct><DbtrAgt><FinInstnId>");
    if (debtorBic.size == 0) {
        w.tag("<Othr><Id>NOTPROVIDED</Id></Othr>");
    } else {
        w.tag("<BIC>");
        w.put(debtorBic);
        w.tag("</BIC>");
    }
    w.tag("</FinInstnId></DbtrAgt><ChrgBr>SLEV</ChrgBr>");

    IbanCode iban;
    BicCode bic;
    SepaText name, remittance;
    for (const SepaTransfer& t : order.transfers) {
        if (t.amount <= Money())
            return fail(payee(t) + QStringLiteral(": částka ") + t.amount.toCzech(2) +
                        QStringLiteral(" není kladná."));
        name.size = sepaTextInto(t.creditorName, kNameLength, name.data);
        if (name.size == 0)
            return fail(QStringLiteral("Platba ") + t.endToEndId + QStringLiteral(" nemá jméno příjemce."));
        if (checkIban(t.iban, iban) != IbanFault::None)
            return fail(parseIban(t.iban, payee(t)).error() +
                        QStringLiteral("\rSoubor SEPA nebyl vytvořen."));
        bic.size = 0; // none: the payee's bank is found from the IBAN
        if (!QStringView(t.bic).trimmed().isEmpty() && !checkBic(t.bic, bic))
            return fail(parseBic(t.bic, payee(t)).error() + QStringLiteral("\rSoubor SEPA nebyl vytvořen."));
        remittance.size = sepaTextInto(t.remittance, kRemittanceLength, remittance.data);

        w.tag("<CdtTrfTxInf><PmtId><EndToEndId>");
        if (!w.text(t.endToEndId))
            return unwritable(QStringLiteral("Označení platby dopravci ") + t.creditorName.trimmed());
        w.tag("</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">");
        w.amount(t.amount);
        w.tag("</InstdAmt></Amt>");
        if (bic.size > 0) {
            w.tag("<CdtrAgt><FinInstnId><BIC>");
            w.put(bic);
            w.tag("</BIC></FinInstnId></CdtrAgt>");
        }
        w.tag("<Cdtr><Nm>");
        w.put(name);
        w.tag("</Nm></Cdtr><CdtrAcct><Id><IBAN>");
        w.put(iban);
        w.tag("</IBAN></Id></CdtrAcct>");
        if (remittance.size > 0) {
            w.tag("<RmtInf><Ustrd>");
            w.put(remittance);
            w.tag("</Ustrd></RmtInf>");
        }
        w.tag("</CdtTrfTxInf>");
    }
    w.tag("</PmtInf></CstmrCdtTrfInitn></Document>\n");
    return Result<QByteArray>::ok(w.take());
}

} // namespace SepaWriter
