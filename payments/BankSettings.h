#pragma once
#include <QString>

class IniFile;

// The firm's bank for payment orders, from dorva.ini section Banka (the list entry, the currency
// and the own account with its bank code), and the firm's name the bank files carry.
struct BankSettings {
    QString name = QStringLiteral("KB CZK");            // key Nazev
    QString currency = QStringLiteral("CZK");           // key Mena
    QString account = QStringLiteral("208-6613095841"); // key Ucet: prefix "-" number, or the number
    QString bankCode = QStringLiteral("0100");          // key KodBanky
    // The firm's EUR account (the EUR row of faktbu): a batch in EUR is a SEPA file.
    QString iban;
    QString bic;

    bool isEur() const { return currency == QLatin1String("EUR"); }

    static BankSettings fromIni(const IniFile& ini);
    // The bank line of the listing: name, two blanks, account "/" bank code.
    QString listingLine() const { return name + QStringLiteral("  ") + account + u'/' + bankCode; }
};

// The firm's name of the bank files: section Firma, key Nazev (shared with the documents);
// "Spedice Halux" when not set.
QString firmName(const IniFile& ini);
