#include "printer/ui/TForm1.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/ProgramFolder.h"
#include "common/Refusal.h"
#include "common/ui/Guard.h"
#include "printer/fosk/FoskJobs.h"
#include "printer/fosk/FoskSwitches.h"
#include "printer/ui/ReportPresenters.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const QString kConnection = QStringLiteral("fosk");

// The window shows no label beside its fields; each is named after its job's button and what it holds.
QLineEdit* edit(const char* name, const QString& text, const QString& accessibleName) {
    auto* e = new QLineEdit(text);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessibleName);
    return e;
}

QPushButton* pushButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TForm1::TForm1(const QStringList& arguments, Dialogs& dialogs, const Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      arguments_(arguments), dialogs_(dialogs), clock_(clock), db_(QSqlDatabase()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    designMode_ = isDesignSwitch(arguments_.value(1));

    Label1 = new QLabel(QStringLiteral("navazuji spojení se serverem IIS"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Button1 = pushButton("Button1", QStringLiteral("faktura"));
    Button2 = pushButton("Button2", QStringLiteral("PDF obj"));
    Button3 = pushButton("Button3", QStringLiteral("sestava"));
    Button4 = pushButton("Button4", QStringLiteral("PDF dl"));
    Button5 = pushButton("Button5", QStringLiteral("sestava2"));
    Button6 = pushButton("Button6", QStringLiteral("vypis"));
    Button7 = pushButton("Button7", QStringLiteral("sestava3"));
    Button8 = pushButton("Button8", QStringLiteral("sestava4"));
    Button9 = pushButton("Button9", QStringLiteral("upomínka"));
    Edit1 = edit("Edit1", QStringLiteral("230100223"), QStringLiteral("faktura: číslo"));
    Edit1a = edit("Edit1a", QString(), QStringLiteral("faktura: značka opravného dokladu"));
    Edit3 = edit("Edit3", QStringLiteral("202100860"), QStringLiteral("PDF obj: číslo objednávky"));
    Edit4 = edit("Edit4", QStringLiteral(" where datum='2021-03-23'"), QStringLiteral("sestava: podmínka"));
    Edit5 = edit("Edit5", QStringLiteral("datum: 23.03.2021"), QStringLiteral("sestava: titulek"));
    Edit6 = edit("Edit6", QStringLiteral("202100860"), QStringLiteral("PDF dl: číslo objednávky"));
    Edit2 = edit("Edit2", QStringLiteral(" where vystaveni>='2021-03-01' and vystaveni<='2021-03-31'"),
                 QStringLiteral("sestava2: podmínka"));
    Edit7 = edit("Edit7", QStringLiteral("DU"), QStringLiteral("vypis: pracoviště"));
    Edit8 = edit("Edit8", QStringLiteral(" where datum>='2021-03-01'"), QStringLiteral("sestava3: podmínka"));
    Edit9 =
        edit("Edit9", QStringLiteral(" where vystaveni>='2021-03-01'"), QStringLiteral("sestava4: podmínka"));
    Edit10 = edit("Edit10", QStringLiteral("1"), QStringLiteral("upomínka: číslo"));
    // A condition typed or pasted here is never cut: one over the limit is refused by the job.
    for (QLineEdit* e : {Edit4, Edit2, Edit8, Edit9})
        e->setMaxLength(FoskJobs::kMaxConditionLength + 1);

    auto* grid = new QGridLayout;
    const QList<QPair<QPushButton*, QList<QLineEdit*>>> rows = {
        {Button1, {Edit1, Edit1a}}, {Button2, {Edit3}}, {Button3, {Edit4, Edit5}},
        {Button4, {Edit6}},         {Button5, {Edit2}}, {Button6, {Edit7}},
        {Button7, {Edit8}},         {Button8, {Edit9}}, {Button9, {Edit10}},
    };
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0);
        if (rows[r].second.size() == 1) {
            grid->addWidget(rows[r].second[0], r, 1, 1, 2);
        } else {
            grid->addWidget(rows[r].second[0], r, 1);
            grid->addWidget(rows[r].second[1], r, 2);
        }
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(12);
    layout->addLayout(grid);
    layout->addStretch(1);
    setFixedSize(645, 450);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);

    if (designMode_)
        presenter_ = std::make_unique<DesignPresenter>(dialogs_, this);
    else
        presenter_ = std::make_unique<PreviewPresenter>(dialogs_, this);
}

TForm1::~TForm1() {
    if (db_.isOpen())
        db_.connection().close();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, &TForm1::FormShow);
    }
}

void TForm1::FormShow() {
    if (db_.isOpen())
        db_.connection().close();
    config_ = FoskConfig::read(programFolder() + QStringLiteral("dorva.ini"));
    if (!isValidWorkstationCode(config_.connection.cisloPC)) {
        dialogs_.showError(invalidWorkstationCodeMessage(config_.connection.cisloPC),
                           QStringLiteral("Chyba"));
        close();
        return;
    }
    // A server that cannot be reached is shown in the error box; the window stays until the user
    // closes it.
    if (!guarded(dialogs_, [&] {
            db_ = Db(Db::open(config_.connection, kConnection));
            db_.connection().setNumericalPrecisionPolicy(QSql::HighPrecision);
        }))
        return;

    const int index = matchSwitch(arguments_.value(1));
    if (index < 0)
        return;
    move(-1111, y());
    // The arguments go to the job as they are: an edit field would cut a long condition short.
    runButton(switchAt(index).button, arguments_.value(2), arguments_.value(3));
    close();
}

void TForm1::runJob(const std::function<void()>& job) {
    // A database error or a refusal is shown in the error box, the busy cursor reset; a refused
    // argument or a missing document then ends the program.
    bool refused = false;
    guarded(dialogs_, [&] {
        if (!db_.isOpen())
            throw Refusal(QStringLiteral("Spojení s databází není otevřeno."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            job();
        } catch (const Refusal&) {
            refused = true;
            throw;
        }
        QApplication::restoreOverrideCursor();
    });
    if (refused)
        close();
}

void TForm1::runButton(int number, const QString& argument2, const QString& argument3) {
    runJob([&]() {
        FoskJobs jobs(db_, *presenter_,
                      FoskContext{programFolder(), config_.connection.cisloPC, config_.orderPdfFolder, clock_,
                                  config_.firm});
        FoskJobs::Result r = FoskJobs::Result::Done;
        switch (number) {
        case 1:
            r = jobs.invoice(argument2, argument3);
            break;
        case 2:
            r = jobs.order(argument2);
            break;
        case 3:
            r = jobs.orderList(argument2, argument3);
            break;
        case 4:
            r = jobs.deliveryNote(argument2);
            break;
        case 5:
            r = jobs.invoiceListFull(argument2);
            break;
        case 6:
            r = jobs.statement(argument2);
            break;
        case 7:
            r = jobs.receivedList(argument2);
            break;
        case 8:
            r = jobs.invoiceListShort(argument2);
            break;
        case 9:
            r = jobs.reminder(argument2);
            break;
        }
        if (r == FoskJobs::Result::Refused) {
            std::fprintf(stderr, "fosk: %s\n", qPrintable(jobs.refusal()));
            throw Refusal(jobs.refusal());
        }
    });
}

void TForm1::Button1Click() {
    runButton(1, Edit1->text(), Edit1a->text());
}
void TForm1::Button2Click() {
    runButton(2, Edit3->text());
}
void TForm1::Button3Click() {
    runButton(3, Edit4->text(), Edit5->text());
}
void TForm1::Button4Click() {
    runButton(4, Edit6->text());
}
void TForm1::Button5Click() {
    runButton(5, Edit2->text());
}
void TForm1::Button6Click() {
    runButton(6, Edit7->text());
}
void TForm1::Button7Click() {
    runButton(7, Edit8->text());
}
void TForm1::Button8Click() {
    runButton(8, Edit9->text());
}
void TForm1::Button9Click() {
    runButton(9, Edit10->text());
}
