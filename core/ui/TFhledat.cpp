#include "core/ui/TFhledat.h"

#include "common/Dialogs.h"
#include "common/ui/Guard.h"
#include "common/ui/KeptPlacement.h"
#include "core/Session.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TFhledat::TFhledat(Session& session, QWidget* parent)
    : QDialog(parent), dialogs_(session.dialogs), list_(session.db, session.cisloPC) {
    setObjectName(QStringLiteral("Fhledat"));
    setSizeGripEnabled(true);
    new KeptPlacement(this, QStringLiteral("TFhledat"), session.programFolder + QStringLiteral("dorva.ini"),
                      QSize(640, 480));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Vyhledat frázi"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    Edit1->setAccessibleName(Label1->text());
    Edit1->installEventFilter(this);
    top->addWidget(Label1);
    top->addWidget(Edit1, 1);
    v->addLayout(top);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("seznam"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    model_ = new QStandardItemModel(this);
    DBGrid1->setModel(model_);
    v->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(Button1, "Button1", QStringLiteral("převzít"));
    button(Button2, "Button2", QStringLiteral("zpět"));
    button(Button3, "Button3", QStringLiteral("smazat"));
    Button1->setDefault(true); // Enter takes the current row
    buttons->addStretch(1);
    v->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);

    connect(Button1, &QPushButton::clicked, this, &TFhledat::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFhledat::Button2Click);
    connect(Button3, &QPushButton::clicked, this, [this] { guarded(dialogs_, [this] { Button3Click(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFhledat::Button1Click);
    connect(Timer1, &QTimer::timeout, this, &TFhledat::Timer1Timer);
}

bool TFhledat::prepare(const PickRequest& request) {
    vyhl.clear();
    Timer1->stop();
    Edit1->clear();
    model_->clear();
    if (!guarded(dialogs_, [&] { list_.start(request); }))
        return false;
    setWindowTitle(request.caption);
    Button3->setEnabled(list_.canDelete());
    fill();
    Edit1->setFocus();
    return true;
}

QString TFhledat::pick(const PickRequest& request) {
    if (!prepare(request))
        return {};
    exec();
    return vyhl;
}

void TFhledat::fill() {
    // A failing query is shown; the dialog stays open with what it had.
    guarded(dialogs_, [this] {
        list_.fetch(Edit1->text());
        showRows(0);
    });
}

void TFhledat::showRows(int current) {
    model_->clear();
    for (const PickList::Row& r : list_.rows())
        model_->appendRow(new QStandardItem(r.nazev));
    if (model_->rowCount() > 0)
        DBGrid1->setCurrentIndex(model_->index(std::min(current, model_->rowCount() - 1), 0));
}

bool TFhledat::eventFilter(QObject* watched, QEvent* event) {
    // The list follows the phrase once typing pauses for the timer's interval.
    if (watched == Edit1) {
        if (event->type() == QEvent::KeyPress)
            Timer1->stop();
        else if (event->type() == QEvent::KeyRelease)
            Timer1->start();
    }
    return QDialog::eventFilter(watched, event);
}

void TFhledat::Timer1Timer() {
    Timer1->stop();
    fill();
}

void TFhledat::Button1Click() {
    vyhl = list_.resultOf(DBGrid1->currentIndex().row());
    accept();
}

void TFhledat::Button2Click() {
    reject();
}

void TFhledat::Button3Click() {
    if (!list_.canDelete() || !DBGrid1->currentIndex().isValid())
        return;
    if (dialogs_.askWithButtons(windowTitle(), QStringLiteral("smazat vybraný řádek?"), MsgType::Warning,
                                mbYesNo, {}) != mrYes)
        return;
    const int row = DBGrid1->currentIndex().row();
    list_.remove(row);
    showRows(row);
}

void TFhledat::done(int result) {
    // Every way of closing other than "převzít" gives an empty result.
    if (result != QDialog::Accepted)
        vyhl.clear();
    Timer1->stop();
    list_.close();
    model_->clear();
    Edit1->clear();
    QDialog::done(result);
}

TFhledat& PickerOnFirstUse::window() {
    if (!window_)
        window_ = new TFhledat(session_, parent_);
    return *window_;
}
