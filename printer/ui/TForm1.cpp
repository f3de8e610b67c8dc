#include "printer/ui/TForm1.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/ProgramFolder.h"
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

QLineEdit* edit(const char* name, const QString& text) {
    auto* e = new QLineEdit(text);
    e->setObjectName(QLatin1String(name));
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
    Edit1 = edit("Edit1", QStringLiteral("230100223"));
    Edit1a = edit("Edit1a", QString());
    Edit3 = edit("Edit3", QStringLiteral("202100860"));
    Edit4 = edit("Edit4", QStringLiteral(" where datum='2021-03-23'"));
    Edit5 = edit("Edit5", QStringLiteral("datum: 23.03.2021"));
    Edit6 = edit("Edit6", QStringLiteral("202100860"));
    Edit2 = edit("Edit2", QStringLiteral(" where vystaveni>='2021-03-01' and vystaveni<='2021-03-31'"));
    Edit7 = edit("Edit7", QStringLiteral("DU"));
    Edit8 = edit("Edit8", QStringLiteral(" where datum>='2021-03-01'"));
    Edit9 = edit("Edit9", QStringLiteral(" where vystaveni>='2021-03-01'"));

    auto* grid = new QGridLayout;
    const QList<QPair<QPushButton*, QList<QLineEdit*>>> rows = {
        {Button1, {Edit1, Edit1a}}, {Button2, {Edit3}}, {Button3, {Edit4, Edit5}}, {Button4, {Edit6}},
        {Button5, {Edit2}},         {Button6, {Edit7}}, {Button7, {Edit8}},        {Button8, {Edit9}},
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

QPushButton* TForm1::button(int number) const {
    const QPushButton* const buttons[] = {Button1, Button2, Button3, Button4,
                                          Button5, Button6, Button7, Button8};
    return const_cast<QPushButton*>(buttons[number - 1]);
}

void TForm1::FormShow() {
    if (db_.isOpen())
        db_.connection().close();
    config_ = FoskConfig::read(programFolder() + QStringLiteral("dorva.ini"));
    if (!isValidWorkstationCode(config_.connection.cisloPC)) {
        dialogs_.showError(invalidWorkstationCodeMessage(config_.connection.cisloPC), windowTitle());
        close();
        return;
    }
    try {
        db_ = Db(Db::open(config_.connection, kConnection));
        db_.connection().setNumericalPrecisionPolicy(QSql::HighPrecision);
    } catch (const DbError& e) {
        dialogs_.showError(e.text(), windowTitle());
        return;
    }

    const int index = matchSwitch(arguments_.value(1));
    if (index < 0)
        return;
    move(-1111, y());
    switch (switchAt(index).button) {
    case 1:
        Edit1->setText(arguments_.value(2));
        Edit1a->setText(arguments_.value(3));
        break;
    case 2:
        Edit3->setText(arguments_.value(2));
        break;
    case 3:
        Edit4->setText(arguments_.value(2));
        Edit5->setText(arguments_.value(3));
        break;
    case 4:
        Edit6->setText(arguments_.value(2));
        break;
    case 5:
        Edit2->setText(arguments_.value(2));
        break;
    case 6:
        Edit7->setText(arguments_.value(2));
        break;
    case 7:
        Edit8->setText(arguments_.value(2));
        break;
    case 8:
        Edit9->setText(arguments_.value(2));
        break;
    }
    button(switchAt(index).button)->click();
    close();
}

void TForm1::runJob(const std::function<int()>& job) {
    if (!db_.isOpen()) {
        dialogs_.showError(QStringLiteral("Spojení s databází není otevřeno."), windowTitle());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = int(FoskJobs::Result::Done);
    try {
        result = job();
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        dialogs_.showError(e.text(), windowTitle());
        return;
    }
    QApplication::restoreOverrideCursor();
    if (result == int(FoskJobs::Result::Refused)) {
        close();
    }
}

#define FOSK_JOB(call)                                                                                       \
    runJob([this]() {                                                                                        \
        FoskJobs jobs(                                                                                       \
            db_, *presenter_,                                                                                \
            FoskContext{programFolder(), config_.connection.cisloPC, config_.orderPdfFolder, clock_});       \
        const FoskJobs::Result r = jobs.call;                                                                \
        if (r == FoskJobs::Result::Refused)                                                                  \
            std::fprintf(stderr, "fosk: %s\n", qPrintable(jobs.refusal()));                                  \
        return int(r);                                                                                       \
    })

void TForm1::Button1Click() {
    FOSK_JOB(invoice(Edit1->text(), Edit1a->text()));
}
void TForm1::Button2Click() {
    FOSK_JOB(order(Edit3->text()));
}
void TForm1::Button3Click() {
    FOSK_JOB(orderList(Edit4->text(), Edit5->text()));
}
void TForm1::Button4Click() {
    FOSK_JOB(deliveryNote(Edit6->text()));
}
void TForm1::Button5Click() {
    FOSK_JOB(invoiceListFull(Edit2->text()));
}
void TForm1::Button6Click() {
    FOSK_JOB(statement(Edit7->text()));
}
void TForm1::Button7Click() {
    FOSK_JOB(receivedList(Edit8->text()));
}
void TForm1::Button8Click() {
    FOSK_JOB(invoiceListShort(Edit9->text()));
}
