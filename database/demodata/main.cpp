// Demo data for the forwarding database, written as SQL (UTF-8) to standard output:
//
//   dorva_demodata [--orders N] [--years 2021-2026] [--seed S]
//                  [--focus-year Y --focus-orders M] [--load-dir D]
//
// The output loads into a database made from schema.sql and routines.sql, e.g.
//   dorva_demodata --orders 3000 | mariadb --default-character-set=utf8mb4 spedice
// The same arguments always give the same output. With --focus-year, M of the N orders fall into
// year Y and the rest are spread over the other years.
//
// With --load-dir D the rows go into tab-separated files in folder D and the output loads them
// with LOAD DATA LOCAL INFILE, which the server reads several times faster than INSERTs:
//   dorva_demodata --orders 200000 --load-dir /tmp/demo | mariadb --local-infile=1 spedice
// Each file is complete before the statement that loads it is written, so the client loads one
// table while the next is generated.
//
// The paid totals of the invoices are written by the generator, which knows every payment; the
// server's per-row upkeep is deferred for the load (@uhrady_odlozit), and its rules give the same
// totals (CALL prepocti_uhrady() changes nothing afterwards).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// ---- deterministic random numbers (splitmix64) ----------------------------------------------

class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    bool chance(int percent) { return int(next() % 100) < percent; }
    template <class T> const T& pick(const std::vector<T>& v) { return v[next() % v.size()]; }
    // Index in [0, n) skewed towards small values (a few large customers, many small ones).
    int skewed(int n) {
        const double u = double(next() % 1000000) / 1000000.0;
        return std::min(n - 1, int(n * u * u));
    }

private:
    uint64_t s_;
};

// ---- fixed-point money: cents; rates: millionths ----------------------------------------------

int64_t divRound(int64_t a, int64_t b) { // b > 0, halves away from zero
    int64_t q = a / b;
    const int64_t r = a % b;
    if (2 * std::llabs(r) >= b)
        q += a >= 0 ? 1 : -1;
    return q;
}
int64_t mulRate(int64_t cents, int64_t micro) {
    return divRound(cents * micro, 1000000);
}

// ---- SQL text ---------------------------------------------------------------------------------

using Str = std::string; // UTF-8

QString q(const Str& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
Str u(const QString& s) {
    return s.toUtf8().toStdString();
}
Str leftChars(const Str& s, int n) {
    return u(q(s).left(n));
}
Str rightChars(const Str& s, int n) {
    return u(q(s).right(n));
}

// Where the rows go: SQL INSERT statements on standard output, or files for LOAD DATA.
struct Target {
    Str loadDir; // empty: INSERT statements
    int files = 0;
};
Target target;
bool loadFiles() {
    return !target.loadDir.empty();
}

class Row {
public:
    // A text: a quoted SQL literal, or a field of a LOAD DATA file. Both read the same backslash
    // escapes, and a file reads "\'" as a quote.
    Row& str(const Str& v) {
        sep();
        if (!loadFiles())
            s_ += '\'';
        for (char c : v) {
            switch (c) {
            case '\'':
                s_ += "\\'";
                break;
            case '\\':
                s_ += "\\\\";
                break;
            case '\t':
                s_ += "\\t";
                break;
            case '\r':
                s_ += "\\r";
                break;
            case '\n':
                s_ += "\\n";
                break;
            case '\0':
                s_ += "\\0";
                break;
            default:
                s_ += c;
            }
        }
        if (!loadFiles())
            s_ += '\'';
        return *this;
    }
    Row& num(int64_t v) {
        sep();
        s_ += std::to_string(v);
        return *this;
    }
    Row& money(int64_t cents) { return fixed(cents, 2); }
    Row& rate(int64_t micro) { return fixed(micro, 6); }
    Row& date(const QDate& d) {
        if (!d.isValid())
            return null();
        return str(u(d.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    Row& dateTime(const QDate& d, const char* time) {
        return str(u(d.toString(QStringLiteral("yyyy-MM-dd"))) + ' ' + time);
    }
    Row& null() {
        sep();
        s_ += loadFiles() ? "\\N" : "NULL";
        return *this;
    }
    const Str& text() const { return s_; }
    int fields() const { return fields_; }

private:
    void sep() {
        if (fields_++ > 0)
            s_ += loadFiles() ? '\t' : ',';
    }
    Row& fixed(int64_t v, int places) {
        sep();
        int64_t scale = 1;
        for (int i = 0; i < places; ++i)
            scale *= 10;
        if (v < 0) {
            s_ += '-';
            v = -v;
        }
        Str frac = std::to_string(v % scale);
        s_ += std::to_string(v / scale) + '.' + Str(size_t(places) - frac.size(), '0') + frac;
        return *this;
    }
    Str s_;
    int fields_ = 0;
};

void out(const Str& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
}

// Quotes a file name as an SQL text literal.
Str sqlText(const Str& v) {
    Str t = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\')
            t += '\\';
        t += c;
    }
    return t + "'";
}

// Multi-row INSERT statements of bounded size, or one LOAD DATA file per flush.
class Inserter {
public:
    Inserter(const char* table, const char* columns)
        : table_(table), columns_(columns),
          count_(1 + int(std::count(columns_.begin(), columns_.end(), ','))),
          head_(Str("INSERT INTO ") + table + " (" + columns + ") VALUES\n") {}
    ~Inserter() { flush(); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;
    void add(const Row& r) {
        // A row that does not match the column list would shift every later value.
        if (r.fields() != count_) {
            std::fprintf(stderr, "Řádek tabulky %s má %d hodnot, sloupců je %d.\n", table_.c_str(),
                         r.fields(), count_);
            std::exit(1);
        }
        if (loadFiles()) {
            buf_ += r.text();
            buf_ += '\n';
            ++rows_;
            if (buf_.size() > 4 * 1024 * 1024)
                writeFile();
            return;
        }
        buf_ += rows_ == 0 ? head_ : Str(",\n");
        buf_ += '(';
        buf_ += r.text();
        buf_ += ')';
        if (++rows_ >= 1000 || buf_.size() > 512 * 1024)
            flush();
    }
    void flush() {
        if (loadFiles()) {
            writeFile();
            if (!path_.empty()) {
                out("LOAD DATA LOCAL INFILE " + sqlText(path_) + " INTO TABLE " + table_ +
                    " CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' "
                    "LINES TERMINATED BY '\\n' (" +
                    columns_ + ");\n");
                std::fflush(stdout);
                path_.clear();
            }
            return;
        }
        if (rows_ == 0)
            return;
        buf_ += ";\n";
        out(buf_);
        buf_.clear();
        rows_ = 0;
    }

private:
    // Appends the buffered rows to this statement's file.
    void writeFile() {
        if (rows_ == 0)
            return;
        if (path_.empty()) {
            path_ = target.loadDir + "/" + std::to_string(++target.files) + "_" + table_ + ".tsv";
            file_ = std::fopen(path_.c_str(), "wb");
        } else {
            file_ = std::fopen(path_.c_str(), "ab");
        }
        if (!file_ || std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size() ||
            std::fclose(file_) != 0) {
            std::fprintf(stderr, "Nelze zapsat soubor %s.\n", path_.c_str());
            std::exit(1);
        }
        buf_.clear();
        rows_ = 0;
    }

    Str table_, columns_;
    int count_;
    Str head_;
    Str buf_;
    int rows_ = 0;
    Str path_;
    FILE* file_ = nullptr;
};

// ---- Czech bank accounts ----------------------------------------------------------------------

int mod97(const Str& digits) {
    int r = 0;
    for (char c : digits)
        r = (r * 10 + (c - '0')) % 97;
    return r;
}

// IBAN of a Czech account "prefix-number/bank" (prefix optional).
Str ibanOf(const Str& account) {
    const size_t slash = account.find('/');
    const Str bank = account.substr(slash + 1);
    Str main = account.substr(0, slash);
    Str prefix = "0";
    const size_t dash = main.find('-');
    if (dash != Str::npos) {
        prefix = main.substr(0, dash);
        main = main.substr(dash + 1);
    }
    const Str bban = bank + Str(6 - prefix.size(), '0') + prefix + Str(10 - main.size(), '0') + main;
    const int check = 98 - mod97(bban + "123500");
    return "CZ" + Str(check < 10 ? "0" : "") + std::to_string(check) + bban;
}

// ---- code lists -------------------------------------------------------------------------------

const std::vector<Str> kSurnames = {
    "Novák", "Svoboda",  "Novotný", "Dvořák",   "Černý", "Procházka", "Kučera",   "Veselý",  "Horák",
    "Němec", "Pokorný",  "Marek",   "Pospíšil", "Hájek", "Jelínek",   "Král",     "Růžička", "Beneš",
    "Fiala", "Sedláček", "Doležal", "Zeman",    "Kolář", "Navrátil",  "Čermák",   "Šťastný", "Křížek",
    "Vaněk", "Kříž",     "Bartoš",  "Žák",      "Šimek", "Holub",     "Štěpánek", "Urban"};
const std::vector<Str> kActivities = {"Stavebniny",      "Pekárny",  "Strojírny",   "Pivovar",
                                      "Papírny",         "Sklárny",  "Mlýny",       "Kovohutě",
                                      "Textilní závody", "Mlékárna", "Cukrovar",    "Zemědělské družstvo",
                                      "Železářství",     "Nábytek",  "Elektro",     "Agro",
                                      "Chemické závody", "Plastika", "Dřevovýroba", "Obaly"};
const std::vector<Str> kRegions = {"Morava", "Čechy",       "Vysočina", "Haná",  "Slezsko",  "Šumava",
                                   "Polabí", "Podkrkonoší", "Jih",      "Sever", "Pošumaví", "Žatecko"};
const std::vector<Str> kForms = {"s.r.o.", "a.s.", "spol. s r.o.", "v.o.s.", "k.s."};
const std::vector<Str> kHaulage = {"Autodoprava", "Kamionová doprava", "Nákladní doprava",
                                   "Mezinárodní přeprava", "Spedice a doprava"};
struct Town {
    Str name, psc;
};
const std::vector<Town> kTowns = {{"Praha", "110 00"},
                                  {"Brno", "602 00"},
                                  {"Ostrava", "702 00"},
                                  {"Plzeň", "301 00"},
                                  {"Liberec", "460 01"},
                                  {"Olomouc", "779 00"},
                                  {"České Budějovice", "370 01"},
                                  {"Hradec Králové", "500 02"},
                                  {"Ústí nad Labem", "400 01"},
                                  {"Pardubice", "530 02"},
                                  {"Zlín", "760 01"},
                                  {"Jihlava", "586 01"},
                                  {"Kladno", "272 01"},
                                  {"Most", "434 01"},
                                  {"Opava", "746 01"},
                                  {"Třebíč", "674 01"},
                                  {"Karviná", "733 01"},
                                  {"Děčín", "405 02"},
                                  {"Frýdek-Místek", "738 01"},
                                  {"Chomutov", "430 01"},
                                  {"Kroměříž", "767 01"},
                                  {"Přerov", "750 02"},
                                  {"Šumperk", "787 01"},
                                  {"Žďár nad Sázavou", "591 01"}};
const std::vector<Str> kStreets = {"Husova",     "Palackého",  "Masarykova",  "Nádražní",  "Školní",
                                   "Komenského", "Žižkova",    "Tyršova",     "Smetanova", "Jiráskova",
                                   "Průmyslová", "Na Příkopě", "U Cukrovaru", "Lidická",   "Třída Svobody",
                                   "Dělnická",   "Polní",      "Krátká"};
const std::vector<Str> kAbroad = {"Vídeň, Rakousko",   "Mnichov, Německo",   "Bratislava, Slovensko",
                                  "Katovice, Polsko",  "Drážďany, Německo",  "Linec, Rakousko",
                                  "Győr, Maďarsko",    "Žilina, Slovensko",  "Lipsko, Německo",
                                  "Vratislav, Polsko", "Norimberk, Německo", "Košice, Slovensko"};
const std::vector<Str> kGoods = {"paletové zboží",
                                 "stavební materiál",
                                 "ocelové svitky",
                                 "potraviny - chlazené",
                                 "nábytek",
                                 "pivo v lahvích",
                                 "dřevěné hranoly",
                                 "papír v rolích",
                                 "ploché sklo",
                                 "autodíly",
                                 "hnojivo volně ložené",
                                 "obilí",
                                 "spotřební elektronika",
                                 "textil",
                                 "chemikálie ADR",
                                 "minerální voda",
                                 "stroje a zařízení",
                                 "cukr v pytlích",
                                 "kabely na cívkách",
                                 "zelenina",
                                 "krmné směsi",
                                 "obalový materiál",
                                 "dlažba a obklady",
                                 "pneumatiky",
                                 "léčiva - teplota 15-25 °C",
                                 "ovoce",
                                 "plastové granule",
                                 "cement v pytlích",
                                 "zahradní technika",
                                 "výstavní exponáty"};
const std::vector<Str> kDateTexts = {"do 12:00",
                                     "ráno",
                                     "odpoledne",
                                     "nakládka od 6:00",
                                     "po telefonické domluvě",
                                     "dle avíza",
                                     "vykládka do 14:00",
                                     "celý den",
                                     "8:00 - 16:00",
                                     "fixní termín",
                                     "sobota dopoledne",
                                     "nejpozději do 10:00",
                                     "okno 13:00 - 15:00",
                                     "nutné avízo 24 h",
                                     "po domluvě se skladem"};
struct Bank {
    const char *code, *bic;
};
const std::vector<Bank> kBanks = {{"0100", "KOMBCZPP"}, {"0300", "CEKOCZPP"}, {"0800", "GIBACZPX"},
                                  {"2010", "FIOBCZPP"}, {"0600", "AGBACZPP"}, {"5500", "RZBCCZPP"},
                                  {"2700", "BACXCZPP"}, {"6210", "BREXCZPP"}};

// CZK per EUR, in millionths, by year.
int64_t eurRate(int year) {
    static const std::map<int, int64_t> rates = {{2019, 25670000}, {2020, 26440000}, {2021, 25640000},
                                                 {2022, 24566000}, {2023, 24004000}, {2024, 25120000},
                                                 {2025, 24950000}, {2026, 24300000}};
    const auto it = rates.find(year);
    return it == rates.end() ? 25000000 : it->second;
}

Str asciiSlug(const Str& s) {
    const QString d = q(s).normalized(QString::NormalizationForm_D).toLower();
    Str r;
    for (QChar c : d)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            r += char(c.unicode());
    return r;
}

Str phone(Rng& rng) {
    return "+420 " + std::to_string(rng.range(601, 777)) + " " + std::to_string(rng.range(100, 999)) + " " +
           std::to_string(rng.range(100, 999));
}

Str validIco(Rng& rng) {
    const Str d = std::to_string(rng.range(1000000, 9999999));
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (d[size_t(i)] - '0') * (8 - i);
    return d + char('0' + (11 - sum % 11) % 10);
}

Str dmy(const QDate& d) {
    return u(d.toString(QStringLiteral("dd.MM.yyyy")));
}

// ---- model ------------------------------------------------------------------------------------

struct Payer {
    int id;
    Str ico, dic, adr1, adr2, adr3, psc, town, adresa, email, email2, telefon;
    int dni;
    bool eur;
    bool dph0;
};
struct Carrier {
    int id;
    Str raal, adresa, telefon, email, ucet, iban, bic;
    bool eur;
};
struct Place {
    int id;
    Str adresa, adr2;
};
struct Stop {
    Str misto, misto2;
    int placeId;
    int64_t pcr;
};
struct Order {
    int rok, cisobj;
    Str cisloc;
    QDate datum, vDate;
    int payer, carrier;
    bool eurNc, eurPc;
    int64_t nc, pc, provize, zisk, kurz, kurzp;
    int splatnost;
    bool pcr;
    Str cislofakt;
    std::vector<Stop> nakl, vykl;
    Str nDatum, vDatum, nDatum2, vDatum2, popis, pObjed;
};
struct Line {
    Str cisloc, objednavka, text;
    int64_t cena, dph, celkem;
    int dan;
};
struct Invoice {
    Str cfakt;
    int payer;
    bool eur, dph0;
    QDate vystaveni, plneni, splatnost;
    int64_t kurz;
    std::vector<int> orders;
    std::vector<Line> lines;
    Str objed, email;
};

// The invoice's total as the program computes it: the net sum and the VAT of the invoice's rate
// computed once on it, to the haléř (not the lines' VAT added up).
int64_t invoiceTotal(const Invoice& inv) {
    int64_t net = 0;
    for (const Line& l : inv.lines)
        net += l.cena;
    return net + divRound(net * (inv.dph0 ? 0 : 21), 100);
}

struct Options {
    int orders = 3000;
    int yearFrom = 2021, yearTo = 2026;
    uint64_t seed = 1;
    int focusYear = 0, focusOrders = 0;
};

Str stopText(const std::vector<Stop>& stops) {
    Str t;
    for (size_t i = 0; i < stops.size(); ++i) {
        if (i)
            t += "\r\n";
        t += std::to_string(i + 1) + ". " + stops[i].misto;
    }
    return t;
}

// The loading or unloading stops of every order; the unloading places carry their price.
void writeStops(const char* table, const char* columns, const std::vector<Order>& orders,
                std::vector<Stop> Order::*side, bool prices) {
    Inserter ins(table, columns);
    for (const Order& r : orders) {
        const std::vector<Stop>& stops = r.*side;
        for (size_t k = 0; k < stops.size(); ++k) {
            Row row;
            row.str(r.cisloc)
                .num(r.cisobj)
                .str(std::to_string(r.rok))
                .num(1)
                .num(int64_t(k + 1))
                .str(stops[k].misto)
                .str(stops[k].misto2)
                .num(stops[k].placeId);
            if (prices)
                row.money(stops[k].pcr);
            ins.add(row);
        }
    }
}

void generate(const Options& o) {
    Rng rng(o.seed);
    const int years = o.yearTo - o.yearFrom + 1;
    const QDate reference = QDate(o.yearTo, 12, 31).addDays(-20); // payments up to this day

    // Orders per year.
    std::vector<int> perYear(size_t(years), 0);
    {
        int rest = o.orders, restYears = years;
        if (o.focusYear >= o.yearFrom && o.focusYear <= o.yearTo) {
            const int f = std::min(o.focusOrders, o.orders);
            perYear[size_t(o.focusYear - o.yearFrom)] = f;
            rest -= f;
            --restYears;
        }
        int k = 0;
        for (int y = 0; y < years; ++y) {
            if (o.yearFrom + y == o.focusYear)
                continue;
            perYear[size_t(y)] = restYears > 0 ? rest / restYears + (k < rest % restYears ? 1 : 0) : 0;
            ++k;
        }
    }

    out("-- Demo data (dorva_demodata)\nSET NAMES utf8mb4;\nSET autocommit = 0;\n"
        "-- the paid totals are part of the data below\nSET @uhrady_odlozit = 1;\n");

    // Own bank accounts.
    const Str ownCzk = "208-6613095841/0100", ownEur = "208-6613095849/0100";
    {
        Inserter ins("faktbu", "id, BANKA, UCET, IBAN, BIC, MENA, KURZ");
        ins.add(Row()
                    .num(1)
                    .str("Komerční banka, a.s.")
                    .str(ownCzk)
                    .str(ibanOf(ownCzk))
                    .str("KOMBCZPP")
                    .str("CZK")
                    .rate(1000000));
        ins.add(Row()
                    .num(2)
                    .str("Komerční banka, a.s.")
                    .str(ownEur)
                    .str(ibanOf(ownEur))
                    .str("KOMBCZPP")
                    .str("EUR")
                    .rate(eurRate(o.yearTo)));
    }

    // Payers.
    std::vector<Payer> payers;
    {
        const int n = std::clamp(o.orders / 60, 15, 2000);
        Inserter ins("platce",
                     "id, ICO, DIC, ADR1, ADR2, ADR3, ADRPSC, ADR5, ADRESA, EMAIL, EMAIL2, TELEFON, DNI");
        for (int i = 0; i < n; ++i) {
            Payer p;
            p.id = i + 1;
            p.ico = validIco(rng);
            p.dic = "CZ" + p.ico;
            const Str surname = rng.pick(kSurnames);
            const Str form = rng.pick(kForms);
            p.adr1 = leftChars(rng.chance(50) ? rng.pick(kActivities) + " " + rng.pick(kRegions) + " " + form
                                              : surname + " " + rng.pick(kActivities) + " " + form,
                               50);
            p.adr2 = rng.chance(20) ? "odštěpný závod " + rng.pick(kTowns).name : Str();
            const Town& t = rng.pick(kTowns);
            p.adr3 = rng.pick(kStreets) + " " + std::to_string(rng.range(1, 2500));
            p.psc = t.psc;
            p.town = t.name;
            p.adresa = p.adr1 + ", " + p.adr3 + ", " + p.psc + " " + p.town;
            const Str slug = asciiSlug(surname) + std::to_string(p.id);
            p.email = "fakturace@" + slug + ".cz";
            p.email2 = rng.chance(30) ? "ucetni@" + slug + ".cz" : Str();
            p.telefon = phone(rng);
            p.dni = rng.pick(std::vector<int>{14, 30, 30, 45, 60, 60, 90});
            p.eur = rng.chance(20);
            p.dph0 = p.eur && rng.chance(50);
            ins.add(Row()
                        .num(p.id)
                        .str(p.ico)
                        .str(p.dic)
                        .str(p.adr1)
                        .str(p.adr2)
                        .str(p.adr3)
                        .str(p.psc)
                        .str(p.town)
                        .str(p.adresa)
                        .str(p.email)
                        .str(p.email2)
                        .str(p.telefon)
                        .num(p.dni));
            payers.push_back(p);
        }
    }

    // Carriers.
    std::vector<Carrier> carriers;
    {
        const int n = std::clamp(o.orders / 40, 20, 3000);
        Inserter ins("dopravce", "id, RAAL, ADRESA, TELEFON, EMAIL, UCET, IBAN, BIC");
        for (int i = 0; i < n; ++i) {
            Carrier c;
            c.id = i + 1;
            const Str surname = rng.pick(kSurnames);
            Str slug = asciiSlug(surname);
            c.raal = u(q(slug.substr(0, 2)).toUpper()) + std::to_string(c.id % 10);
            const Town& t = rng.pick(kTowns);
            const Str name = rng.chance(70) ? rng.pick(kHaulage) + " " + surname + " " + rng.pick(kForms)
                                            : surname + " Trans " + rng.pick(kForms);
            c.adresa = leftChars(name + ", " + rng.pick(kStreets) + " " + std::to_string(rng.range(1, 999)) +
                                     ", " + t.psc + " " + t.name,
                                 90);
            c.telefon = phone(rng);
            c.email = "dispecink@" + slug + std::to_string(c.id) + ".cz";
            c.eur = rng.chance(15);
            if (rng.chance(90)) {
                const Bank& b = rng.pick(kBanks);
                const Str number = std::to_string(rng.range(1000000, 2099999999));
                c.ucet = (rng.chance(30) ? std::to_string(rng.range(19, 999)) + "-" : Str()) + number + "/" +
                         b.code;
                c.iban = ibanOf(c.ucet);
                c.bic = b.bic;
            }
            ins.add(Row()
                        .num(c.id)
                        .str(c.raal)
                        .str(c.adresa)
                        .str(c.telefon)
                        .str(c.email)
                        .str(c.ucet)
                        .str(c.iban)
                        .str(c.bic));
            carriers.push_back(c);
        }
    }

    // Places, goods types, date texts.
    std::vector<Place> places;
    {
        Inserter ins("mista", "id, ADRESA, ADR2");
        for (int i = 0; i < 160; ++i) {
            Place p;
            p.id = i + 1;
            if (i % 8 == 7)
                p.adresa = rng.pick(kAbroad);
            else {
                const Town& t = rng.pick(kTowns);
                p.adresa = t.name + ", " + rng.pick(kStreets) + " " + std::to_string(rng.range(1, 300));
            }
            if (rng.chance(30))
                p.adr2 = rng.chance(50) ? "sklad č. " + std::to_string(rng.range(1, 12))
                                        : "areál " + rng.pick(kActivities) + ", brána " +
                                              std::to_string(rng.range(1, 5));
            ins.add(Row().num(p.id).str(p.adresa).str(p.adr2));
            places.push_back(p);
        }
    }
    {
        Inserter ins("typzbozi", "id, POPIS");
        for (size_t i = 0; i < kGoods.size(); ++i)
            ins.add(Row().num(int64_t(i + 1)).str(kGoods[i]));
    }
    {
        Inserter ins("datum2_n", "id, N_DATUM2");
        for (size_t i = 0; i < kDateTexts.size(); ++i)
            ins.add(Row().num(int64_t(i + 1)).str(kDateTexts[i]));
    }
    out("COMMIT;\n");

    // Orders in date order, numbered within their year.
    auto makeStop = [&](Rng& r) {
        Stop s{};
        if (r.chance(80)) {
            const Place& p = r.pick(places);
            s.misto = p.adresa;
            s.placeId = p.id;
            if (!p.adr2.empty() && r.chance(40))
                s.misto2 = p.adr2;
        } else {
            const Town& t = r.pick(kTowns);
            s.misto = t.name + ", " + r.pick(kStreets) + " " + std::to_string(r.range(1, 300));
        }
        return s;
    };
    std::vector<Order> orders;
    orders.reserve(size_t(o.orders));
    for (int y = 0; y < years; ++y) {
        const int rok = o.yearFrom + y, n = perYear[size_t(y)];
        const int days = QDate(rok, 1, 1).daysInYear();
        std::vector<int> dayOf(static_cast<size_t>(n));
        for (int& d : dayOf)
            d = rng.range(0, days - 1);
        std::sort(dayOf.begin(), dayOf.end());
        for (int i = 0; i < n; ++i) {
            Order r{};
            r.rok = rok;
            r.cisobj = i + 1;
            r.cisloc = std::to_string(int64_t(rok) * 100000 + r.cisobj);
            r.datum = QDate(rok, 1, 1).addDays(dayOf[size_t(i)]);
            r.payer = rng.skewed(int(payers.size()));
            r.carrier = rng.skewed(int(carriers.size()));
            const Payer& p = payers[size_t(r.payer)];
            const Carrier& c = carriers[size_t(r.carrier)];
            r.eurPc = p.eur;
            r.eurNc = c.eur;
            const int64_t dayRate = eurRate(rok) + int64_t(rng.range(-300, 300)) * 1000;
            r.kurzp = r.eurPc ? dayRate : 1000000;
            r.kurz = r.eurNc ? dayRate : 1000000;
            r.pc = r.eurPc          ? int64_t(rng.range(300, 2500)) * 100
                   : rng.chance(50) ? int64_t(rng.range(80, 600)) * 10000
                                    : int64_t(rng.range(8000, 60000)) * 100;
            const int64_t pcCzk = mulRate(r.pc, r.kurzp);
            const int64_t ncCzk = pcCzk * rng.range(75, 95) / 100;
            r.nc = r.eurNc ? divRound(divRound(ncCzk * 1000000, r.kurz), 1000) * 1000
                           : divRound(ncCzk, 10000) * 10000;
            r.provize = rng.chance(20) ? int64_t(rng.range(2, 15)) * 10000 : 0;
            const int64_t profit = r.pc * r.kurzp - r.nc * r.kurz - r.provize * 1000000; // cents * 1e-6
            r.zisk = divRound(profit, 10000000000ll) * 10000;                            // whole hundreds
            r.splatnost = rng.pick(std::vector<int>{30, 45, 60, 60, 60});
            const int nl = rng.chance(70) ? 1 : rng.chance(80) ? 2 : 3;
            const int nv = rng.chance(65) ? 1 : rng.chance(75) ? 2 : 3;
            for (int k = 0; k < nl; ++k)
                r.nakl.push_back(makeStop(rng));
            for (int k = 0; k < nv; ++k)
                r.vykl.push_back(makeStop(rng));
            r.pcr = nv > 1 && rng.chance(10);
            if (r.pcr) {
                int64_t rest = r.pc;
                for (int k = 0; k < nv; ++k) {
                    const int64_t part =
                        k + 1 == nv ? rest : divRound(r.pc * rng.range(20, 50), 100 * 100) * 100;
                    r.vykl[size_t(k)].pcr = part;
                    rest -= part;
                }
            }
            const QDate nDate = r.datum.addDays(rng.range(0, 3));
            r.vDate = nDate.addDays(rng.range(1, 3));
            r.nDatum =
                rng.chance(30) ? dmy(nDate) + " " + std::to_string(rng.range(6, 14)) + ":00" : dmy(nDate);
            r.vDatum = rng.chance(10)   ? Str("dle dohody")
                       : rng.chance(20) ? dmy(r.vDate) + " 10:00"
                                        : dmy(r.vDate);
            if (rng.chance(35))
                r.nDatum2 = rng.pick(kDateTexts);
            if (rng.chance(35))
                r.vDatum2 = rng.pick(kDateTexts);
            r.popis = rng.pick(kGoods);
            if (rng.chance(50))
                r.pObjed = "OBJ-" + std::to_string(rok) + "-" + std::to_string(rng.range(1000, 99999));
            // Invoice mark: the latest orders of the last year are not invoiced yet.
            const bool recent = rok == o.yearTo && i >= n * 92 / 100;
            if (rng.chance(recent ? 2 : 4))
                r.cislofakt = "N";
            else if (recent || rng.chance(2))
                r.cislofakt.clear();
            else
                r.cislofakt = "?"; // invoiced below
            orders.push_back(std::move(r));
        }
    }

    // Invoices: per payer, currency and month, a few orders each; itemised orders alone.
    std::vector<Invoice> invoices;
    {
        std::map<std::tuple<int, int, int, int>, int> open; // (payer, eur, year, month) -> invoice
        for (size_t i = 0; i < orders.size(); ++i) {
            const Order& r = orders[i];
            if (r.cislofakt != "?")
                continue;
            const auto key = std::make_tuple(r.payer, int(r.eurPc), r.rok, r.datum.month());
            if (!r.pcr) {
                const auto it = open.find(key);
                if (it != open.end()) {
                    Invoice& inv = invoices[size_t(it->second)];
                    inv.orders.push_back(int(i));
                    if (inv.orders.size() >= 4 || rng.chance(35))
                        open.erase(it);
                    continue;
                }
            }
            Invoice inv{};
            inv.payer = r.payer;
            inv.eur = r.eurPc;
            inv.dph0 = payers[size_t(r.payer)].dph0;
            inv.orders.push_back(int(i));
            if (!r.pcr)
                open[key] = int(invoices.size());
            invoices.push_back(inv);
        }
    }
    for (Invoice& inv : invoices) {
        const Order& last = orders[size_t(inv.orders.back())];
        inv.vystaveni = last.datum.addDays(rng.range(2, 6));
        inv.plneni = last.vDate.isValid() ? last.vDate : last.datum;
        inv.splatnost = inv.vystaveni.addDays(payers[size_t(inv.payer)].dni);
        inv.email = payers[size_t(inv.payer)].email;
    }
    std::stable_sort(invoices.begin(), invoices.end(),
                     [](const Invoice& a, const Invoice& b) { return a.vystaveni < b.vystaveni; });
    std::map<int, int> lastInvoice; // year -> last sequence
    for (Invoice& inv : invoices) {
        const int y = inv.vystaveni.year();
        const int k = ++lastInvoice[y];
        inv.cfakt = std::to_string(int64_t(y % 100) * 10000000 + 100000 + k);
        inv.kurz = inv.eur ? eurRate(y) : 1000000;
        const int dan = inv.dph0 ? 0 : 21;
        for (int oi : inv.orders) {
            Order& r = orders[size_t(oi)];
            r.cislofakt = inv.cfakt;
            auto addLine = [&](const Str& vMisto, int64_t cena, const Str& objednavka) {
                Line l;
                l.cisloc = r.cisloc;
                l.objednavka = objednavka;
                l.text = rightChars(r.nakl.front().misto, 45) + " - " + rightChars(vMisto, 45);
                l.cena = cena;
                l.dan = dan;
                l.dph = divRound(cena * dan, 100);
                l.celkem = cena + l.dph;
                inv.lines.push_back(l);
            };
            if (r.pcr)
                for (const Stop& s : r.vykl)
                    addLine(s.misto, s.pcr, Str());
            else
                addLine(r.vykl.front().misto, r.pc, r.pObjed);
        }
        if (inv.orders.size() == 1)
            inv.objed = orders[size_t(inv.orders.front())].pObjed;
    }

    // Orders and their stops.
    {
        Inserter ins("obj",
                     "ROK, CISOBJ, CISLOC, DATUM, D_id, D_RAAL, D_ADRESA, D_TELEFON, D_EMAIL, P_id, P_ICO, "
                     "P_ADRESA, P_TELEFON, P_EMAIL, P_OBJED, POPIS, N_DATUM, V_DATUM, N_DATUM2, V_DATUM2, "
                     "N_MISTO, V_MISTO, N_TXT, V_TXT, NC, MENA, KURZ, PC, MENAP, KURZP, PROVIZE, ZISK, "
                     "SPLATNOSTDNI, P_PCR, CISLOFAKT, pcpracuje");
        for (const Order& r : orders) {
            const Payer& p = payers[size_t(r.payer)];
            const Carrier& c = carriers[size_t(r.carrier)];
            ins.add(Row()
                        .num(r.rok)
                        .num(r.cisobj)
                        .str(r.cisloc)
                        .date(r.datum)
                        .num(c.id)
                        .str(c.raal)
                        .str(c.adresa)
                        .str(c.telefon)
                        .str(c.email)
                        .num(p.id)
                        .str(p.ico)
                        .str(p.adresa)
                        .str(p.telefon)
                        .str(p.email)
                        .str(r.pObjed)
                        .str(r.popis)
                        .str(r.nDatum)
                        .str(r.vDatum)
                        .str(r.nDatum2)
                        .str(r.vDatum2)
                        .str(r.nakl.front().misto)
                        .str(r.vykl.front().misto)
                        .str(stopText(r.nakl))
                        .str(stopText(r.vykl))
                        .money(r.nc)
                        .str(r.eurNc ? "EUR" : "CZK")
                        .rate(r.kurz)
                        .money(r.pc)
                        .str(r.eurPc ? "EUR" : "CZK")
                        .rate(r.kurzp)
                        .money(r.provize)
                        .money(r.zisk)
                        .num(r.splatnost)
                        .str(r.pcr ? "A" : "")
                        .str(r.cislofakt)
                        .str(""));
        }
    }
    out("COMMIT;\n");
    writeStops("obj_nakla", "CISLOC, CISOBJ, ROK, OBJ_id, PORADI, N_MISTO, N_MISTO2, N_id", orders,
               &Order::nakl, false);
    writeStops("obj_vykla", "CISLOC, CISOBJ, ROK, OBJ_id, PORADI, V_MISTO, V_MISTO2, V_id, PCR", orders,
               &Order::vykl, true);
    out("COMMIT;\n");

    // Payments of issued invoices.
    std::vector<int64_t> zaok(invoices.size()), paid(invoices.size(), 0);
    std::vector<QDate> paidOn(invoices.size());
    {
        Inserter ins("saldo_b", "VS, DATUM, D, CISDOK, KURZ, TEXT, CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY");
        for (size_t i = 0; i < invoices.size(); ++i) {
            const Invoice& inv = invoices[i];
            zaok[i] = divRound(invoiceTotal(inv), 100) * 100;
            const QDate day = inv.splatnost.addDays(rng.range(-12, 15));
            const int kind = rng.range(0, 99); // < 80 full, < 88 partial, else nothing
            if (day > reference || kind >= 88)
                continue;
            auto pay = [&](const QDate& d, int64_t amount) {
                paid[i] += amount;
                if (!paidOn[i].isValid() || d > paidOn[i])
                    paidOn[i] = d;
                const bool bank = rng.chance(60);
                Row r;
                r.str(bank ? "0" + inv.cfakt : inv.cfakt)
                    .date(d)
                    .money(amount)
                    .str(bank ? Str("123") : std::to_string(rng.range(100000, 999999)))
                    .rate(inv.kurz)
                    .str(payers[size_t(inv.payer)].adr1);
                if (bank)
                    r.num(d.dayOfYear()).date(d).str("2086613095841").str("");
                else
                    r.num(0).null().str("").str("");
                ins.add(r);
            };
            if (kind < 80) {
                if (rng.chance(12)) {
                    const int64_t first = divRound(zaok[i] * rng.range(30, 70), 100 * 100) * 100;
                    pay(day.addDays(-rng.range(5, 20)), first);
                    pay(day, zaok[i] - first);
                } else
                    pay(day, zaok[i] + (rng.chance(1) ? 1 : 0)); // now and then one haléř too much
            } else
                pay(day, divRound(zaok[i] * rng.range(20, 80), 100 * 100) * 100);
        }
    }
    out("COMMIT;\n");

    // Received invoices with their payment orders and supplier payments.
    struct Received {
        int order;
        Str cfakt;
        QDate datum, splatnost;
        int64_t ncsd;
        int64_t uhrada = 0, prikazano = 0;
        QDate datumUhr;
    };
    std::vector<Received> received;
    for (size_t i = 0; i < orders.size(); ++i) {
        const Order& r = orders[i];
        if (r.cislofakt.empty() || r.cislofakt == "N" || !rng.chance(88))
            continue;
        Received x;
        x.order = int(i);
        x.cfakt = std::to_string(r.rok) + std::to_string(rng.range(100000, 999999));
        x.datum = r.datum.addDays(rng.range(3, 25));
        x.splatnost = x.datum.addDays(r.splatnost);
        x.ncsd = r.eurNc ? r.nc : r.nc + divRound(r.nc * 21, 100);
        received.push_back(x);
    }
    {
        struct Item {
            Received* x;
            QDate zaplatit;
            bool paid;
        };
        std::vector<Item> items;
        Inserter dod("saldo_b_dod",
                     "DATUM, CASTKAMD, VS, PORCIS, CISLOVYPISU, DATUMVY, BUCET, BKOD_BANKY, CISDOKLADU, "
                     "MENA, KURZ, CASTKACZK");
        for (Received& x : received) {
            const Order& r = orders[size_t(x.order)];
            const Carrier& c = carriers[size_t(r.carrier)];
            QDate z = x.splatnost;
            if (z.dayOfWeek() == 6)
                z = z.addDays(-1);
            else if (z.dayOfWeek() == 7)
                z = z.addDays(-2);
            const bool due = z <= reference;
            if (!r.eurNc && !c.ucet.empty()) {
                if (due && rng.chance(85))
                    items.push_back({&x, z, true});
                else if (rng.chance(due ? 30 : 40))
                    items.push_back({&x, z, false});
            } else if (due && rng.chance(70)) {
                const QDate d = z.addDays(rng.range(0, 4));
                x.uhrada += x.ncsd;
                x.datumUhr = d;
                dod.add(Row()
                            .date(d)
                            .money(x.ncsd)
                            .str(x.cfakt)
                            .num(std::stoll(r.cisloc))
                            .num(d.dayOfYear())
                            .date(d)
                            .str("2086613095849")
                            .str("")
                            .str("123")
                            .str(r.eurNc ? "EUR" : "CZK")
                            .rate(r.kurz)
                            .money(mulRate(x.ncsd, r.kurz)));
            }
        }
        dod.flush();
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.zaplatit < b.zaplatit; });
        Inserter ins("saldo_prikaz",
                     "PORCIS, DODAVATEL, CISLOUCTU, VS, CASTKA, MENA, ZAPLATIT, BUCET, BKOD_BANKY, "
                     "PRIKAZDATUM, PRIKAZCISLO, KOD_BANKY, UCET, DATUMUHR");
        int batch = 0;
        QDate batchDay;
        for (const Item& it : items) {
            if (it.zaplatit != batchDay) {
                ++batch;
                batchDay = it.zaplatit;
            }
            const Order& r = orders[size_t(it.x->order)];
            const Carrier& c = carriers[size_t(r.carrier)];
            Row row;
            row.num(std::stoll(r.cisloc))
                .str(c.adresa)
                .str(c.ucet)
                .str(it.x->cfakt)
                .money(it.x->ncsd)
                .str("CZK")
                .date(it.zaplatit)
                .str("208-6613095841")
                .str("0100")
                .dateTime(it.zaplatit.addDays(-1), "14:00:00")
                .num(batch)
                .str(c.ucet.substr(c.ucet.size() - 4))
                .str(c.ucet.substr(0, c.ucet.size() - 5));
            if (it.paid) {
                row.date(it.zaplatit);
                it.x->uhrada += it.x->ncsd;
                it.x->datumUhr = it.zaplatit;
            } else {
                row.null();
                it.x->prikazano += it.x->ncsd;
            }
            ins.add(row);
        }
    }
    out("COMMIT;\n");

    // Issued invoices and their lines.
    {
        Inserter ins(
            "fakt",
            "CFAKT, ICO, DICO, ODB1, ODB2, ODB3, ODB4, ODBPSC, SPLATNOST, VYSTAVENI, PLNENI, SUMA_Z0, "
            "SUMA_ZV, SUMA_DPHV, SUMA_FA, ZAOK, HALERE, ROKD, MENA, KURZ, BANKA, UCET, IBAN, BIC, "
            "EMAIL, PMAIL, ODESLANO, POZN, OBJED, UHRADA, DATUMUHR");
        for (size_t i = 0; i < invoices.size(); ++i) {
            const Invoice& inv = invoices[i];
            const Payer& p = payers[size_t(inv.payer)];
            int64_t net = 0;
            for (const Line& l : inv.lines)
                net += l.cena;
            const int64_t total = invoiceTotal(inv);
            const int64_t halere = zaok[i] - total;
            int64_t z0 = 0, zv = 0, dphv = 0;
            if (inv.dph0)
                z0 = mulRate(net, inv.kurz);
            else {
                zv = mulRate(net, inv.kurz);
                dphv = divRound(zv * 21, 100);
                z0 = mulRate(halere, inv.kurz);
            }
            const Str& account = inv.eur ? ownEur : ownCzk;
            const bool sent = rng.chance(70);
            Row r;
            r.str(inv.cfakt)
                .str(p.ico)
                .str(p.dic)
                .str(p.adr1)
                .str(p.adr2)
                .str(p.adr3)
                .str(p.town)
                .str(p.psc)
                .date(inv.splatnost)
                .date(inv.vystaveni)
                .date(inv.plneni)
                .money(z0)
                .money(zv)
                .money(dphv)
                .money(total)
                .money(zaok[i])
                .money(halere)
                .str(std::to_string(inv.vystaveni.year()))
                .str(inv.eur ? "EUR" : "CZK")
                .rate(inv.kurz)
                .str("Komerční banka, a.s.")
                .str(account)
                .str(ibanOf(account))
                .str("KOMBCZPP")
                .str(inv.email)
                .str("A");
            if (sent)
                r.dateTime(inv.vystaveni, "10:15:00").str("odesláno: " + inv.email + "\r\n");
            else
                r.null().str("");
            r.str(inv.objed).money(paid[i]).date(paidOn[i]);
            ins.add(r);
        }
    }
    {
        Inserter ins("fakt_rad", "CFAKT, CISLOC, OBJEDNAVKA, TEXT, CENA, DAN, DPH, CELKEM");
        for (const Invoice& inv : invoices)
            for (const Line& l : inv.lines)
                ins.add(Row()
                            .str(inv.cfakt)
                            .str(l.cisloc)
                            .str(l.objednavka)
                            .str(l.text)
                            .money(l.cena)
                            .num(l.dan)
                            .money(l.dph)
                            .money(l.celkem));
    }
    out("COMMIT;\n");
    {
        Inserter ins(
            "pri_fakt",
            "ROK, CISOBJ, CISLOC, DATUM, CFAKT, CFAKTVF, D_id, D_ADRESA, D_RAAL, UCET, IBAN, BIC, "
            "NC, MENA, KURZ, NCSD, SPLATNOSTDNI, SPLATNOST, PC, MENAP, KURZP, PCCZK, UHRADA, DATUMUHR, "
            "PRIKAZANO");
        for (const Received& x : received) {
            const Order& r = orders[size_t(x.order)];
            const Carrier& c = carriers[size_t(r.carrier)];
            ins.add(Row()
                        .str(std::to_string(r.rok))
                        .num(r.cisobj)
                        .str(r.cisloc)
                        .date(x.datum)
                        .str(x.cfakt)
                        .str(r.cislofakt)
                        .num(c.id)
                        .str(c.adresa)
                        .str(c.raal)
                        .str(c.ucet)
                        .str(c.iban)
                        .str(c.bic)
                        .money(r.nc)
                        .str(r.eurNc ? "EUR" : "CZK")
                        .rate(r.kurz)
                        .money(x.ncsd)
                        .num(r.splatnost)
                        .date(x.splatnost)
                        .money(r.pc)
                        .str(r.eurPc ? "EUR" : "CZK")
                        .rate(r.kurzp)
                        .money(mulRate(r.pc, r.kurzp))
                        .money(x.uhrada)
                        .date(x.datumUhr)
                        .money(x.prikazano));
        }
    }
    out("COMMIT;\n");

    // Number series continue after the demo documents.
    {
        Inserter ins("cisdokl_rada", "ROK, TYPD, POSLEDNI");
        for (int y = 0; y < years; ++y)
            if (perYear[size_t(y)] > 0)
                ins.add(Row().num(o.yearFrom + y).str("OBJ").num(perYear[size_t(y)]));
        for (const auto& [y, k] : lastInvoice)
            ins.add(Row().num(y).str("FA").num(int64_t(y % 100) * 10000000 + 100000 + k));
        ins.flush();
    }
    out("COMMIT;\nSET @uhrady_odlozit = NULL;\nSET autocommit = 1;\n");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ukázková data databáze spedice jako SQL na standardní výstup."));
    parser.addHelpOption();
    const QCommandLineOption ordersOpt(QStringLiteral("orders"), QStringLiteral("počet objednávek"),
                                       QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption yearsOpt(QStringLiteral("years"), QStringLiteral("roky od-do"),
                                      QStringLiteral("A-B"), QStringLiteral("2021-2026"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("semínko náhodných čísel"),
                                     QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption focusYearOpt(
        QStringLiteral("focus-year"), QStringLiteral("rok s daným počtem objednávek"), QStringLiteral("Y"));
    const QCommandLineOption focusOrdersOpt(
        QStringLiteral("focus-orders"), QStringLiteral("počet objednávek v tom roce"), QStringLiteral("M"));
    const QCommandLineOption loadDirOpt(QStringLiteral("load-dir"),
                                        QStringLiteral("složka souborů pro LOAD DATA LOCAL INFILE"),
                                        QStringLiteral("D"));
    parser.addOptions({ordersOpt, yearsOpt, seedOpt, focusYearOpt, focusOrdersOpt, loadDirOpt});
    parser.process(app);
    if (parser.isSet(loadDirOpt)) {
        const QString dir = QDir(parser.value(loadDirOpt)).absolutePath();
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "Nelze vytvořit složku %s.\n", dir.toLocal8Bit().constData());
            return 2;
        }
        target.loadDir = u(dir);
    }

    Options o;
    bool ok = true, all = true;
    o.orders = parser.value(ordersOpt).toInt(&ok);
    all = all && ok && o.orders >= 0;
    const QStringList yearText = parser.value(yearsOpt).split(QLatin1Char('-'));
    all = all && yearText.size() == 2;
    if (yearText.size() == 2) {
        o.yearFrom = yearText[0].toInt(&ok);
        all = all && ok;
        o.yearTo = yearText[1].toInt(&ok);
        all = all && ok && o.yearFrom >= 2000 && o.yearTo <= 2099 && o.yearFrom <= o.yearTo;
    }
    o.seed = parser.value(seedOpt).toULongLong(&ok);
    all = all && ok;
    if (parser.isSet(focusYearOpt)) {
        o.focusYear = parser.value(focusYearOpt).toInt(&ok);
        all = all && ok;
        o.focusOrders = parser.value(focusOrdersOpt).toInt(&ok);
        all = all && ok && o.focusOrders >= 0 && o.focusOrders <= 99999;
    }
    if (!all) {
        std::fprintf(stderr, "Chybné parametry.\n%s", parser.helpText().toLocal8Bit().constData());
        return 2;
    }
    // At most 99999 orders per year fit the order key.
    const int years = o.yearTo - o.yearFrom + 1;
    const int others = o.focusYear >= o.yearFrom && o.focusYear <= o.yearTo ? years - 1 : years;
    if ((others > 0 && (o.orders - o.focusOrders + others - 1) / others > 99999) ||
        (others == 0 && o.orders > 99999)) {
        std::fprintf(stderr, "Příliš mnoho objednávek na jeden rok (nejvýše 99999).\n");
        return 2;
    }
    generate(o);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
