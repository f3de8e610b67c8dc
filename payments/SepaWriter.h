#pragma once
#include "common/Money.h"
#include "common/Result.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One credit transfer of a SEPA payment order.
struct SepaTransfer {
    QString endToEndId;
    Money amount; // EUR, above zero
    QString creditorName;
    QString iban;
    QString bic;        // may be empty: the payee's bank is then found from the IBAN
    QString remittance; // the invoice number, RmtInf/Ustrd; may be empty
};

// One payment order in EUR: a message with one payment instruction for all its transfers.
struct SepaOrder {
    QString msgId;
    QString pmtInfId;
    QDateTime created;
    QDate executionDate;
    QString debtorName;
    QString debtorIban;
    QString debtorBic; // may be empty ("NOTPROVIDED")
    QList<SepaTransfer> transfers;
};

// The ISO 20022 customer credit transfer initiation, pain.001.001.03, as Czech banks take it for
// SEPA payments: service level SEPA, charges shared by the rules of the scheme (SLEV), NbOfTxs and
// CtrlSum in the group header and in the payment instruction.
//
// Texts are written in the Latin character set of the SEPA rules (letters a-z A-Z, digits and
// / - ? : ( ) . , ' + blank): Czech and other diacritics are transliterated (č -> c, Ř -> R,
// ß -> ss, Ł -> L), "&" becomes "+", every other character a blank. Banks of the scheme need only accept
// this set; a name with diacritics could reach the payee garbled or be refused with the file.
namespace SepaWriter {

// The ids of batch `batch`: the message "PRIKAZ<batch>", its one instruction "PRIKAZ<batch>-1",
// the transfer `n` (from 1, in the batch's order) "PRIKAZ<batch>-<n>". The same batch always gets
// the same ids, so a file written again is the same message to the bank.
QString msgId(int batch);
QString pmtInfId(int batch);
QString endToEndId(int batch, int n);

// `text` in the SEPA character set, simplified and cut to maxLength characters (above zero).
QString sepaText(const QString& text, int maxLength);

// The document in UTF-8, without indentation. Refused with a Czech message (naming the payee)
// when there is no transfer, an amount is not above zero, a name is empty, an IBAN or BIC is not
// valid, or an id holds a character that XML cannot carry (a control character).
Result<QByteArray> document(const SepaOrder& order);

} // namespace SepaWriter
