#include "core/ui/Unit1.h"

#include "common/IniFile.h"
#include "common/ui/AccessibleNames.h"
#include "common/ui/FormStorage.h"
#include "common/ui/Guard.h"
#include "core/KeepAlive.h"
#include "core/OrderListModel.h"
#include "core/OrderListSums.h"
#include "core/OrderStops.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "core/StopGridModel.h"
#include "core/ui/AmountColumns.h"
#include "core/ui/GridFilterMenu.h"
#include "core/ui/MainMenu.h"
#include "core/ui/OrderListFilter.h"
#include "core/ui/OrderListLayout.h"
#include "core/ui/TFhledat.h"
#include "core/ui/WidgetEvents.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

TForm1::TForm1(Session& session)
    : session_(session), list_(session.db, session.cisloPC), keepAlive_(session.db, session.dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("  Objednávky spedice"));
    buildWidgets();
    const MainMenu menu = buildMainMenu(*this);
    sums_ = new OrderListSums(session_.db, this);
    connect(sums_, &OrderListSums::ready, this, [this](int number, const OrderList::Sums& s) {
        if (number == sumsAsked_)
            showSums(s);
    });
    connect(sums_, &OrderListSums::failed, this, [this](int number, const DbError& e) {
        if (number != sumsAsked_)
            return;
        // Without a connection of their own the sums are read on the window's.
        if (e.kind() == DbError::Kind::Connect)
            guarded(session_.dialogs, [&] { showSums(list_.spoctiZ(lastSumsCondition_)); });
        else {
            guarded(session_.dialogs, [&] { throw e; });
            sumsPending_ = false;
            Q_EMIT sumsShown();
        }
    });
    OpravaNCPC = menu.opravaNCPC;
    // A double click on the list is "Oprava dokladu" on the current order.
    QAction* oprava = menu.opravaDokladu;
    connect(DBGrid1, &QAbstractItemView::doubleClicked, oprava, [oprava] {
        if (oprava->isEnabled())
            oprava->trigger();
    });
    // So does Enter on the list's current row.
    DBGrid1->installEventFilter(new OnEnter(DBGrid1, [this, oprava] {
        if (oprava->isEnabled() && DBGrid1->currentIndex().isValid())
            oprava->trigger();
    }));
    storage_ = std::make_unique<FormStorage>(QStringLiteral("TForm1"), this);
    storage_->add(QStringLiteral("RxSpinEdit1"), QStringLiteral("Value"));
    // The first start opens maximised, every later one as the user left the window.
    if (!storage_->restorePlacement(IniFile(session_.programFolder + QStringLiteral("dorva.ini"))))
        setWindowState(Qt::WindowMaximized);
}

TForm1::~TForm1() = default;

DocumentButtons TForm1::documentButtons() const {
    return {*ButtonOBJ, *ButtonDL, *ButtonFaV, *Button3, *DBGrid1};
}

QTableView& TForm1::orderGrid() const {
    return *DBGrid1;
}

std::function<void()> TForm1::guardedCall(void (TForm1::*method)()) {
    return [this, method] { guarded(session_.dialogs, [this, method] { (this->*method)(); }); };
}

// The start of the main window on its connection, when it is first shown (the connection may
// still be opening while the window is built): sort and column layout. The history record (with
// the moment of the start) and fauhr follow once the list is shown. Without a connection (the
// server could not be reached and said so) the window opens with an empty list; later actions
// report their own errors.
void TForm1::createOnStart() {
    // The keep-alive runs in any case; it stays quiet while the connection is down.
    Timer1->start();
    if (!session_.db.isOpen())
        return;
    list_.resetSort();
    startedAt_ = session_.clock.now();
    startRecordDue_ = true;
    OrderListLayout::load(*DBGrid1, session_.programFolder);
}

void TForm1::afterFirstPaint(std::function<void()> action) {
    new AfterFirstPaint(DBGrid1->viewport(), 1000, std::move(action));
}

void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    createOnStart();
    filtrTXT_.clear();
    DateEdit1->setDate(session_.clock.today());
    const IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
    // Without a stored year (a first start) the list opens on the current one.
    setYearQuietly(session_.clock.today().year());
    if (!session_.db.isOpen()) {
        // Without a connection the stored year is still taken (and written back on closing),
        // but no list is built: the start has already said that the server cannot be reached.
        const QSignalBlocker quiet(RxSpinEdit1);
        storage_->restore(ini);
        guarded(session_.dialogs, [this] { onCurrentRow(); });
        return;
    }
    const int before = RxSpinEdit1->value();
    storage_->restore(ini);
    // A stored year equal to the initial one changes nothing; the list is built here then.
    if (RxSpinEdit1->value() == before)
        guarded(session_.dialogs, [this] { UdelejSQL(); });
    // Neither the history record (its host name lookup included) nor fauhr decides the first
    // screen: both follow once the list has been painted (or after a second when it is not).
    // fauhr is rebuilt only after the record was written.
    if (startRecordDue_) {
        startRecordDue_ = false;
        new AfterFirstPaint(DBGrid1->viewport(), 1000, [this] {
            const bool recorded = guarded(session_.dialogs, [this] {
                Startup::writeHistory(session_.db, Startup::currentRecord(session_.cisloPC, startedAt_));
            });
            if (recorded)
                guarded(session_.dialogs, [this] { Startup::rebuildFauhr(session_.db); });
        });
    }
}

void TForm1::closeEvent(QCloseEvent* e) {
    IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
    const Result<void> stored = storage_->store(ini);
    storage_->storePlacement(ini);
    ini.save();
    if (!stored)
        session_.dialogs.showError(stored.error(), QStringLiteral("Chyba"));
    e->accept();
}

void TForm1::UdelejSQL() {
    if (!std::exchange(marksReleased_, false))
        list_.releaseMarks();
    list_.year = RxSpinEdit1->value();
    list_.forDay = CheckBox1->isChecked();
    list_.day = DateEdit1->date();
    list_.forMonth = CheckBox2mesic->isChecked();
    const RowCondition condition = list_.condition();
    filtrTXT_ = condition.text();
    nakladky_->clear();
    vykladky_->clear();
    scheduleSums(condition);
    // The selected column stays selected: sort and filter commands act on it again.
    const int column = std::max(0, DBGrid1->currentIndex().column());
    model_->open(list_, condition);
    // The designed widths of the money columns are their least: on the first screen of orders
    // they widen to the amounts shown.
    if (!amountsFitted_ && model_->rowCount() > 0) {
        amountsFitted_ = true;
        widenToAmounts(*DBGrid1, OrderListModel::amountColumns());
    }
    if (model_->rowCount() > 0)
        DBGrid1->setCurrentIndex(model_->index(0, column));
    else
        onCurrentRow();
}

// The sums scan most of the year and decide nothing on the first screen. The first rebuild's
// follow the first paint of the list (at the start, or a second when it is not painted); a later
// rebuild's are read at once on the sums' own connection while this one reads the first page. A
// rebuild in between supersedes them.
void TForm1::scheduleSums(const RowCondition& condition) {
    const int asked = ++sumsAsked_;
    sumsPending_ = true;
    lastSumsCondition_ = condition;
    if (firstSums_) {
        firstSums_ = false;
        new AfterFirstPaint(DBGrid1->viewport(), 1000, [this, asked, condition] {
            if (asked == sumsAsked_)
                sums_->ask(asked, condition);
        });
    } else
        sums_->ask(asked, condition);
}

void TForm1::showSums(const OrderList::Sums& s) {
    sumsPending_ = false;
    Button1->setText(OrderList::formatWhole(s.zisk) + QStringLiteral(" CZK"));
    LabelProvize->setText(QStringLiteral("Provize: ") + OrderList::formatWhole(s.provize));
    Q_EMIT sumsShown();
}

QVariant TForm1::currentValue(const QString& field) const {
    const int row = DBGrid1->currentIndex().row();
    return row < 0 ? QVariant() : model_->value(row, field);
}

QString TForm1::currentCisloc() const {
    return currentValue(QStringLiteral("CISLOC")).toString();
}

void TForm1::reloadAndMoveTo(const QString& cisloc) {
    UdelejSQL();
    if (!cisloc.isEmpty() && model_->rowOfCisloc(cisloc) < 0) {
        const int year = list_.yearOf(cisloc);
        if (year > 0 && year != RxSpinEdit1->value()) {
            setYearQuietly(year);
            UdelejSQL();
        }
    }
    moveToCisloc(cisloc);
}

void TForm1::showMonth(int year, int month) {
    setYearQuietly(year);
    {
        const QSignalBlocker day(CheckBox1);
        const QSignalBlocker forMonth(CheckBox2mesic);
        CheckBox1->setChecked(false);
        CheckBox2mesic->setChecked(true);
    }
    list_.month = month;
    CheckBox2mesic->setText(QStringLiteral("pro měsíc ") + QString::number(month));
    UdelejSQL();
}

void TForm1::setYearQuietly(int year) {
    const QSignalBlocker quiet(RxSpinEdit1);
    RxSpinEdit1->setRange(std::min(RxSpinEdit1->minimum(), year), std::max(RxSpinEdit1->maximum(), year));
    RxSpinEdit1->setValue(year);
}

void TForm1::onCurrentRow() {
    const int row = DBGrid1->currentIndex().row();
    if (row >= 0) {
        const QDate d = model_->value(row, QStringLiteral("DATUM")).toDate();
        if (d.isValid()) {
            list_.month = d.month();
            CheckBox2mesic->setText(QStringLiteral("pro měsíc ") + QString::number(d.month()));
        }
    }
    nakladky_->clear();
    vykladky_->clear();
    if (quiet_)
        return;
    // Without a current order (an empty list) nothing is invoiced: "FaV" struck through and
    // "Oprava NC, PC" disabled, as for an order without an invoice.
    opravaNCPCpovolena_ =
        row >= 0 && OrderList::isInvoiced(currentValue(QStringLiteral("CISLOFAKT")).toString());
    QFont f = ButtonFaV->font();
    f.setStrikeOut(!opravaNCPCpovolena_);
    ButtonFaV->setFont(f);
    OpravaNCPC->setEnabled(opravaNCPCpovolena_ && OpravaNCPC->property("wired").toBool());
    if (row < 0)
        return;
    const QString cisloc = currentCisloc();
    // The stops of the first current order follow the list's first paint (unless another order
    // has been made current before then); the list is what the start waits for.
    if (!firstStopsAsked_) {
        firstStopsAsked_ = true;
        new AfterFirstPaint(DBGrid1->viewport(), 1000, [this, cisloc] {
            if (currentCisloc() == cisloc)
                guarded(session_.dialogs, [&] { showStops(cisloc); });
        });
        return;
    }
    showStops(cisloc);
}

void TForm1::attachStopModels() {
    if (DBGrid2->model() != nakladky_)
        DBGrid2->setModel(nakladky_);
    if (DBGrid3->model() != vykladky_)
        DBGrid3->setModel(vykladky_);
}

void TForm1::showStops(const QString& cisloc) {
    attachStopModels();
    nakladky_->setQuery(OrderStops::loading(session_.db, cisloc));
    vykladky_->setQuery(OrderStops::unloading(session_.db, cisloc));
    for (QTableView* g : {DBGrid2, DBGrid3}) {
        g->setColumnWidth(0, 20);
        g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    }
    DBGrid3->setColumnWidth(2, 80);
}

void TForm1::moveToCisloc(const QString& cisloc) {
    const int r = model_->rowOfCisloc(cisloc);
    if (r >= 0)
        DBGrid1->setCurrentIndex(model_->index(r, 0));
}

void TForm1::Button2Click() {
    const QString cisloc = currentCisloc();
    const QDateTime updated = list_.updateTime();
    if (updated.isValid() && ucas_.isValid() && updated <= ucas_)
        return; // nothing changed since the list was built
    ucas_ = updated;
    UdelejSQL();
    moveToCisloc(cisloc);
}

void TForm1::Button1Click() {
    const QString title =
        OrderList::printTitle(filterMenu_->filter().textFiltr(), CheckBox1->isChecked(), DateEdit1->date());
    QCoreApplication::processEvents();
    session_.processes.run(session_.programFolder + QStringLiteral("fosk"),
                           {QStringLiteral("/SEST1"), filtrTXT_, title}, false, true);
    QCoreApplication::processEvents();
}

void TForm1::Timer1Timer() {
    Timer1->stop();
    keepAlive_.tick();
    Timer1->start();
}
