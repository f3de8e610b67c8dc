#include "core/ui/TFprehled.h"

#include "common/CzechFormat.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/ui/CzechFileDialog.h"
#include "common/ui/FormStorage.h"
#include "common/ui/Guard.h"
#include "core/Session.h"
#include "core/ui/OverviewCharts.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kNames[4] = {QStringLiteral("Zisk a provize po měsících"), QStringLiteral("Tržby podle plátců"),
                           QStringLiteral("Neuhrazené vydané faktury podle splatnosti"),
                           QStringLiteral("Přijaté faktury splatné do 14 dnů")};
} // namespace

TFprehled::TFprehled(Session& session, OverviewLinks& links, QWidget* parent)
    : QDialog(parent), session_(session), links_(links), overview_(session.db, session.clock) {
    setObjectName(QStringLiteral("Fprehled"));
    setWindowTitle(QStringLiteral("Přehled"));
    setModal(true);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    RadioRok = new QRadioButton(QStringLiteral("rok"), this);
    RadioRok->setObjectName(QStringLiteral("RadioRok"));
    RadioRok->setChecked(true);
    SpinRok = new QSpinBox(this);
    SpinRok->setObjectName(QStringLiteral("SpinRok"));
    SpinRok->setRange(2000, 2100);
    SpinRok->setValue(overview_.year);
    SpinRok->setAccessibleName(QStringLiteral("rok"));
    RadioObdobi = new QRadioButton(QStringLiteral("od měsíce"), this);
    RadioObdobi->setObjectName(QStringLiteral("RadioObdobi"));
    const auto monthEdit = [this](const char* name, const QString& accessible, const QDate& d) {
        auto* e = new QDateEdit(d, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("M/yyyy"));
        e->setCalendarPopup(true);
        e->setAccessibleName(accessible);
        return e;
    };
    DateOd = monthEdit("DateOd", QStringLiteral("od měsíce"), overview_.fromMonth);
    auto* doLabel = new QLabel(QStringLiteral("do měsíce"), this);
    DateDo = monthEdit("DateDo", QStringLiteral("do měsíce"), overview_.toMonth);
    doLabel->setBuddy(DateDo);
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("zobrazit"));
    Button1->setDefault(true);
    ButtonTisk = button("ButtonTisk", QStringLiteral("tisk"));
    ButtonPdf = button("ButtonPdf", QStringLiteral("PDF"));
    ButtonZavrit = button("ButtonZavrit", QStringLiteral("zavřít"));
    for (QWidget* w : std::initializer_list<QWidget*>{RadioRok, SpinRok, RadioObdobi, DateOd, doLabel, DateDo,
                                                      Button1, ButtonTisk, ButtonPdf})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(ButtonZavrit);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        Tabs[i] = new QTabWidget(this);
        Tabs[i]->setObjectName(QStringLiteral("Tabs%1").arg(i + 1));
        Tabs[i]->setAccessibleName(kNames[i]);
        Charts[i] = new QChartView(new QChart, Tabs[i]);
        Charts[i]->setObjectName(QStringLiteral("Chart%1").arg(i + 1));
        Charts[i]->setAccessibleName(kNames[i]);
        Charts[i]->setRenderHint(QPainter::Antialiasing);
        Charts[i]->setMinimumSize(360, 240);
        Tables[i] = new QTableWidget(Tabs[i]);
        Tables[i]->setObjectName(QStringLiteral("Table%1").arg(i + 1));
        Tables[i]->setAccessibleName(kNames[i] + QStringLiteral(" – tabulka"));
        Tables[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Tables[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        Tables[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        Tables[i]->verticalHeader()->hide();
        Tabs[i]->addTab(Charts[i], QStringLiteral("Graf"));
        Tabs[i]->addTab(Tables[i], QStringLiteral("Tabulka"));
        grid->addWidget(Tabs[i], i / 2, i % 2);
    }
    layout->addLayout(grid, 1);

    const auto run = [this](auto f) { return [this, f] { guarded(session_.dialogs, f); }; };
    connect(Button1, &QPushButton::clicked, this, run([this] { Button1Click(); }));
    connect(ButtonTisk, &QPushButton::clicked, this, run([this] { ButtonTiskClick(); }));
    connect(ButtonPdf, &QPushButton::clicked, this, run([this] { ButtonPdfClick(); }));
    connect(ButtonZavrit, &QPushButton::clicked, this, &QDialog::reject);
    // Changing a year or a month chooses that kind of period.
    connect(SpinRok, &QSpinBox::valueChanged, RadioRok, [this] { RadioRok->setChecked(true); });
    for (QDateEdit* e : {DateOd, DateDo})
        connect(e, &QDateEdit::dateChanged, RadioObdobi, [this] { RadioObdobi->setChecked(true); });
    // Enter or a double click on a table row does what a click on its bar does.
    connect(Tables[0], &QTableWidget::activated, this,
            run([this] { monthClicked(Tables[0]->currentRow()); }));
    connect(Tables[2], &QTableWidget::activated, this,
            run([this] { bucketClicked(Tables[2]->currentRow()); }));
    connect(Tables[3], &QTableWidget::activated, this,
            run([this] { payableClicked(Tables[3]->currentRow()); }));

    // The size and place the user left it in, else as much of the screen as the charts can use.
    storage_ = new FormStorage(QStringLiteral("TFprehled"), this);
    if (!storage_->restorePlacement(IniFile(session_.programFolder + QStringLiteral("dorva.ini")))) {
        const QRect area = screen()->availableGeometry();
        resize(std::min(area.width(), 1400), std::min(area.height(), 900));
    }
}

void TFprehled::done(int r) {
    guarded(session_.dialogs, [this] {
        IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
        storage_->storePlacement(ini);
        ini.save();
    });
    QDialog::done(r);
}

TFprehled::~TFprehled() = default;

QChart* TFprehled::chart(int i) const {
    return Charts[i]->chart();
}

void TFprehled::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!std::exchange(shown_, true))
        guarded(session_.dialogs, [this] { Button1Click(); });
}

void TFprehled::Button1Click() {
    overview_.byYear = RadioRok->isChecked();
    overview_.year = SpinRok->value();
    overview_.fromMonth = DateOd->date();
    overview_.toMonth = DateDo->date();
    overview_.refresh();
    redraw();
}

void TFprehled::redraw() {
    const auto guardedClick = [this](auto f) {
        return [this, f](int i) { guarded(session_.dialogs, [&] { (this->*f)(i); }); };
    };
    OverviewCharts::profit(
        *chart(0), *Tables[0], overview_,
        [this](int i) { guarded(session_.dialogs, [&] { monthClicked(i); }); },
        [this](int i) { guarded(session_.dialogs, [&] { monthClicked(i, true); }); });
    OverviewCharts::payers(*chart(1), *Tables[1], overview_);
    OverviewCharts::ageing(*chart(2), *Tables[2], overview_, guardedClick(&TFprehled::bucketClicked));
    OverviewCharts::payables(*chart(3), *Tables[3], overview_, guardedClick(&TFprehled::payableClicked));
}

void TFprehled::monthClicked(int index, bool previousYear) {
    // The order list is in the main window, under this one: it is shown there once this closes.
    overview_.openMonth(index, links_, previousYear);
    accept();
}

void TFprehled::bucketClicked(int index) {
    overview_.openBucket(index, links_);
}

void TFprehled::payableClicked(int index) {
    overview_.openPayable(index, links_);
}

void TFprehled::paint(QPagedPaintDevice& device) {
    QPainter p(&device);
    const QRect page = p.viewport();
    QFont title = p.font();
    title.setPointSize(14);
    title.setBold(true);
    p.setFont(title);
    const int head = p.fontMetrics().height() * 2;
    p.drawText(QRect(page.left(), page.top(), page.width(), head), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Přehled – ") + overview_.periodText() + QStringLiteral(", stav k ") +
                   CzechFormat::date(overview_.today()));
    const int w = page.width() / 2;
    const int h = (page.height() - head) / 2;
    for (int i = 0; i < 4; ++i) {
        QChart* c = chart(i);
        const QRectF target(page.left() + (i % 2) * w, page.top() + head + (i / 2) * h, w, h);
        c->scene()->render(&p, target.adjusted(4, 4, -4, -4), c->sceneBoundingRect(), Qt::KeepAspectRatio);
    }
}

bool TFprehled::writePdf(const QString& path) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Přehled"));
    paint(pdf);
    return QFileInfo(path).size() > 0;
}

void TFprehled::ButtonTiskClick() {
    // Unattended runs and tests get the pages as a PDF in that folder instead of the preview.
    const QString folder = qEnvironmentVariable("FOSK_PREVIEW_TO");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("prehled.pdf"));
        if (!writePdf(path))
            session_.dialogs.showError(QStringLiteral("Soubor nelze zapsat: ") + path,
                                       QStringLiteral("Přehled"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Přehled – náhled"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* pr) { paint(*pr); });
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

void TFprehled::ButtonPdfClick() {
    const QString path = CzechFileDialog::saveFileName(this, QStringLiteral("Uložit přehled do PDF"),
                                                       session_.programFolder + QStringLiteral("prehled.pdf"),
                                                       QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!writePdf(path))
        session_.dialogs.showError(QStringLiteral("Soubor nelze zapsat: ") + path, QStringLiteral("Přehled"));
}
