#pragma once
#include "core/Overview.h"

#include <QDialog>

class FormStorage;
class QChart;
class QChartView;
class QDateEdit;
class QPagedPaintDevice;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
struct Session;

// "Přehled": profit and commission per month against the year before, revenue by payer,
// unpaid issued invoices by days after due and the carriers' invoices due soon, each a chart
// with a table of the same numbers beside it (tab "Tabulka"). A click on a bar (or Enter on a
// table row) opens the matching list through OverviewLinks: a month closes the window and lists
// its orders in the main window; a bucket or a carrier opens its balance on top of it.
class TFprehled : public QDialog {
    Q_OBJECT
public:
    TFprehled(Session& session, OverviewLinks& links, QWidget* parent = nullptr);
    ~TFprehled() override;

    void Button1Click();    // "zobrazit": the sums of the chosen period
    void ButtonTiskClick(); // "tisk": preview and print, A4 landscape
    void ButtonPdfClick();  // "PDF": the same pages into a chosen file
    // The four charts on one A4 landscape page; false when the file cannot be written.
    bool writePdf(const QString& path);

    // A bar, point or table row clicked.
    void monthClicked(int index, bool previousYear = false);
    void bucketClicked(int index);
    void payableClicked(int index);

    const Overview& overview() const { return overview_; }

    QRadioButton* RadioRok = nullptr; // "rok"
    QSpinBox* SpinRok = nullptr;
    QRadioButton* RadioObdobi = nullptr; // "od měsíce"
    QDateEdit* DateOd = nullptr;
    QDateEdit* DateDo = nullptr;
    QPushButton* Button1 = nullptr; // "zobrazit"
    QPushButton* ButtonTisk = nullptr;
    QPushButton* ButtonPdf = nullptr;
    QPushButton* ButtonZavrit = nullptr;
    // Profit, payers, ageing, payables: each chart with its table.
    QChartView* Charts[4] = {};
    QTableWidget* Tables[4] = {};
    QTabWidget* Tabs[4] = {};

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void redraw();
    void paint(QPagedPaintDevice& device);
    QChart* chart(int i) const;

    Session& session_;
    OverviewLinks& links_;
    Overview overview_;
    FormStorage* storage_ = nullptr;
    bool shown_ = false;
};
