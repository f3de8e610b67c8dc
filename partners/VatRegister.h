#pragma once
#include "common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The Czech tax administration's public VAT register service (SOAP over HTTPS, operation
// getStatusNespolehlivyPlatceRozsireny): for a list of DIČ, whether each is an unreliable VAT
// payer and the bank accounts it has published.

// One payer of the answer.
struct VatPayerStatus {
    QString dic;          // "CZ12345678"
    QString status;       // "ANO" unreliable, "NE" reliable, "NENALEZEN" not a VAT payer
    QStringList accounts; // "19-2000145399/0800" or "2000145399/0800"; a foreign one as its IBAN
    bool unreliable() const { return status == QLatin1String("ANO"); }
};

// Where a service is asked: dorva.ini, section RegistrDPH (the VAT register) or VIES, keys URL
// (https:// only), CAFile (an extra CA bundle, relative to the program folder; else
// DORVA_CA_FILE) and Timeout (seconds, default 10). RegistrDPH also holds Limit, the amount in
// CZK above which a payment to an account the payer has not published is warned of (default
// 540 000). An address that is not https:// is refused as it is read.
struct VatServiceSettings {
    QString url;
    QString caFile;
    long timeoutSeconds = 10;
    qint64 limitCzk = 540000;
    static VatServiceSettings vatRegisterDefaults();
    static VatServiceSettings viesDefaults();
    static Result<VatServiceSettings> fromIni(const QString& programFolder, const QString& section);
};

// A Czech DIČ as the register takes it: "CZ" and 8 to 10 digits, blanks dropped, the prefix in
// any case; nothing for anything else.
QString normalizedCzechDic(const QString& text);

// The SOAP request for up to 100 DIČ (each already normalized).
QByteArray vatRegisterRequest(const QStringList& dics);

// Reads the service's answer. A document with a DTD (entity declarations) is refused, as are a SOAP
// fault and an answer whose status is not "0": each with a Czech message.
Result<QList<VatPayerStatus>> parseVatRegisterAnswer(const QByteArray& xml);

// Asks the service about the DIČ (in requests of at most 100). Fails with the Czech reason when it
// cannot be reached, does not answer within the time-out or answers with an error.
Result<QList<VatPayerStatus>> askVatRegister(const VatServiceSettings& settings, const QStringList& dics);

// Whether an account ("prefix-number/bank", "number/bank" or an IBAN) is among the published
// ones: prefix and number compared without leading zeros, a Czech IBAN also against the
// Czech form it encodes.
bool isPublishedAccount(const QString& account, const QString& iban, const QStringList& published);
