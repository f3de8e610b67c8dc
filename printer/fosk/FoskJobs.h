#pragma once
#include "common/DorvaIni.h"

#include <QDate>
#include <QString>

#include <functional>

class Clock;
class Db;
class ReportPresenter;
class Report;
class ReportDataset;

// Where the jobs of one run find and leave their files.
struct FoskContext {
    QString programFolder;  // trailing "/"
    QString cisloPC;        // this program's workstation code (checked at start)
    QString orderPdfFolder; // Fmozno/DirectoryEdit1_Text
    const Clock& clock;     // today for output names and {{dnes}}
    DorvaIni::FirmDetails firm;
};

// The eight jobs of the print program. Each runs its queries with bound values, loads its template
// from fr3/ and hands it to the presenter (preview or designer). Database errors are thrown
// (DbError); a job whose argument is refused, or whose document does not exist, returns Refused
// and shows and writes nothing.
class FoskJobs {
public:
    enum class Result { Done, Refused };

    FoskJobs(Db& db, ReportPresenter& presenter, const FoskContext& context);

    // Refused without the firm's name and IČO (the supplier of the tax document).
    Result invoice(const QString& cfakt, const QString& caseReference); // "/FAPDF"
    Result order(const QString& cisloc);                                // "/PDFOBJ"
    Result orderList(const QString& condition, const QString& title);   // "/SEST1"
    Result deliveryNote(const QString& cisloc);                         // "/PDFDL"
    Result invoiceListFull(const QString& condition);                   // "/SEST2"
    Result statement(const QString& workstationCode);                   // "/VYPIS"
    Result receivedList(const QString& condition);                      // "/SEST3"
    Result invoiceListShort(const QString& condition);                  // "/SEST4"
    // The reminder of that number (upominky) as upom.pdf in the program folder, without a preview
    // (the main program sends or opens it); refused without the firm's name and IČO.
    Result reminder(const QString& id); // "/UPOM"

    // The longest row condition a list job takes (the selection of marked rows makes it long).
    static constexpr int kMaxConditionLength = 100000;
    static constexpr int kMaxDocumentNumberLength = 10;
    // An invoice or order number: digits only, one to ten of them.
    static bool isDocumentNumber(const QString& number);

    // Why the last job refused its argument (a Czech sentence for the user).
    const QString& refusal() const { return refusal_; }

    // The invoice copy's base name: "fa" + number, or for a corrective document "opf" + yymm +
    // the last four characters of the number.
    static QString invoiceOutputName(const QString& cfakt, const QString& caseReference, const QDate& today);
    QString templatePath(const QString& name) const;
    // The order list's own columns: the carrier and the payer by name and town (d_firma, p_firma),
    // so that a row takes one or two lines.
    static void addOrderListColumns(ReportDataset& rows);
    // The statement import's match code in words ("OK" -> "souhlasí"); other text as it is.
    static QString matchResultText(const QString& code);

private:
    // `uniqueKey`: no two rows have the same `orderBy`, so that the list can be read in steps along it.
    // `adjustReads`: the columns `adjust` makes its columns from, read whether the template shows them
    // or not.
    Result list(const QString& table, const QString& orderBy, bool uniqueKey, const QString& templateName,
                const QString& condition, const QString* title,
                const std::function<void(ReportDataset&)>& adjust = {}, const QStringList& adjustReads = {});
    Result refuse(const QString& why);
    void exportAndCopy(Report& report, const QString& pdfName, const QString& targetPath);
    // Stores the exported PDF in doklady as the one document of this kind and number.
    void storePdf(int typ, const QString& popis, const QString& number, const QString& pdfName);

    Db& db_;
    ReportPresenter& presenter_;
    FoskContext ctx_;
    QString refusal_;
};

// Template file extension of our report format.
inline constexpr const char* kTemplateSuffix = ".html";
