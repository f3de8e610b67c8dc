#include "partners/ui/AddressBookWindow.h"

#include "common/IniFile.h"
#include "common/ui/ColumnLimits.h"
#include "common/ui/FormStorage.h"
#include "common/ui/GridColumns.h"
#include "common/ui/Guard.h"
#include "common/ui/KeptPlacement.h"
#include "core/PickList.h"
#include "core/Session.h"
#include "core/ui/GridExportMenu.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

AddressBookWindow::AddressBookWindow(Session& session, Picker& picker, AddressBook& book,
                                     const QString& caption, const QString& objectName, QList<Column> columns,
                                     QWidget* parent)
    : QDialog(parent), session_(session), picker_(picker), book_(book), columns_(std::move(columns)) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    setSizeGripEnabled(true);
    // The size the user left it in, else the designed size as far as the screen allows.
    storage_ = new FormStorage(QStringLiteral("T") + objectName, this);
    if (!storage_->restorePlacement(IniFile(session_.programFolder + QStringLiteral("dorva.ini"))))
        resize(fittedToScreen(*this, QSize(1200, 650)));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(caption);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    model_ = new QStandardItemModel(this);
    QStringList titles;
    for (const Column& c : columns_)
        titles << c.title;
    model_->setHorizontalHeaderLabels(titles);
    DBGrid1->setModel(model_);
    GridExportMenu::install(*DBGrid1, session_);
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].width > 0)
            DBGrid1->setColumnWidth(i, columns_[i].width);
        if (columns_[i].centred)
            model_->horizontalHeaderItem(i)->setTextAlignment(Qt::AlignCenter);
    }
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        guarded(session_.dialogs, [this, section] { DBGrid1TitleClick(section); });
    });

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    form_ = new QFormLayout(Panel2);

    auto* top = new QHBoxLayout;
    top->addWidget(DBGrid1, 1);
    top->addWidget(Panel2);

    auto* bar = new QHBoxLayout;
    Button1 =
        addButton(QStringLiteral("Button1"), QStringLiteral("Opravit"), &AddressBookWindow::Button1Click);
    Button2 =
        addButton(QStringLiteral("Button2"), QStringLiteral("Přidat"), &AddressBookWindow::Button2Click);
    Button3 = addButtonFn(QStringLiteral("Button3"), QStringLiteral("Zpět"), [this] { reject(); });
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addStretch(1);
    bar->addWidget(Button3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bar);
    closePanel();
}

QPushButton* AddressBookWindow::addButton(const QString& name, const QString& text,
                                          void (AddressBookWindow::*handler)()) {
    return addButtonFn(name, text, [this, handler] { (this->*handler)(); });
}

QPushButton* AddressBookWindow::addButtonFn(const QString& name, const QString& text,
                                            std::function<void()> handler) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, handler] { guarded(session_.dialogs, handler); });
    return b;
}

void AddressBookWindow::addEditor(const QString& field, const QString& label, QWidget* editor,
                                  QWidget* beside) {
    editor->setObjectName(field);
    editor->setAccessibleName(label);
    auto* l = new QLabel(label, Panel2);
    l->setBuddy(editor);
    if (beside) {
        auto* row = new QHBoxLayout;
        row->addWidget(editor, 1);
        row->addWidget(beside);
        form_->addRow(l, row);
    } else {
        form_->addRow(l, editor);
    }
    editors_.insert(field, editor);
    if (!firstField_)
        firstField_ = editor;
}

QLineEdit* AddressBookWindow::addField(const QString& field, const QString& label, QWidget* beside) {
    auto* e = new QLineEdit(Panel2);
    addEditor(field, label, e, beside);
    return e;
}

void AddressBookWindow::addPanelRow(QWidget* widget) {
    form_->addRow(widget);
}

void AddressBookWindow::finishPanel() {
    Button4 =
        addButton(QStringLiteral("Button4"), QStringLiteral("Zapsat"), &AddressBookWindow::Button4Click);
    Button5 = addButton(QStringLiteral("Button5"), QStringLiteral("Zpět"), &AddressBookWindow::Button5Click);
    Button5->setAccessibleName(QStringLiteral("Zpět bez zápisu"));
    auto* row = new QHBoxLayout;
    row->addWidget(Button4);
    row->addWidget(Button5);
    row->addStretch(1);
    form_->addRow(row);
    // Every field takes what its column holds, so that "Zapsat" never fails on it.
    QList<QPair<QLineEdit*, QString>> limited;
    for (auto it = editors_.cbegin(); it != editors_.cend(); ++it) {
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            limited.append({e, it.key()});
        else if (auto* box = qobject_cast<QPlainTextEdit*>(it.value()))
            limitToColumn(session_.db, book_.tableName(), box, it.key());
    }
    limitToColumns(session_.db, book_.tableName(), limited);
}

QLineEdit* AddressBookWindow::lineEdit(const QString& field) const {
    return qobject_cast<QLineEdit*>(editors_.value(field));
}

AddressRow AddressBookWindow::panelValues() const {
    AddressRow row;
    for (auto it = editors_.begin(); it != editors_.end(); ++it) {
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            row.insert(it.key(), e->text());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(it.value()))
            row.insert(it.key(), p->toPlainText());
    }
    return row;
}

void AddressBookWindow::setPanelValues(const AddressRow& row) {
    for (auto it = row.begin(); it != row.end(); ++it) {
        QWidget* w = editors_.value(it.key());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(it.value());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(it.value());
    }
}

int AddressBookWindow::currentRow() const {
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

bool AddressBookWindow::moveToId(int id) {
    const int row = book_.rowOf(id);
    if (row < 0)
        return false;
    DBGrid1->setCurrentIndex(model_->index(row, std::max(0, DBGrid1->currentIndex().column())));
    DBGrid1->selectRow(row);
    return true;
}

void AddressBookWindow::showRows(int row) {
    const QList<AddressRow>& rows = book_.rows();
    model_->setRowCount(0);
    model_->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns_.size(); ++c)
            model_->setItem(r, c, new QStandardItem(rows[r].value(columns_[c].field)));
    if (!fitted_ && !rows.isEmpty()) {
        // To the contents on the first screen: the address whole where the screen allows.
        GridColumns::fitToContents(*DBGrid1, {{QStringLiteral("ADRESA"), 560}});
        fitted_ = true;
    }
    if (!rows.isEmpty()) {
        const int current = (row >= 0 && row < rows.size()) ? row : 0;
        DBGrid1->setCurrentIndex(model_->index(current, 0));
        DBGrid1->selectRow(current);
    }
}

void AddressBookWindow::openPanel() {
    setPanelValues(book_.edited());
    Panel2->setFixedWidth(kPanelWidth);
    Panel2->show();
    DBGrid1->setEnabled(false);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    if (firstField_)
        firstField_->setFocus();
}

void AddressBookWindow::closePanel() {
    Panel2->hide();
    Panel2->setFixedWidth(0);
    DBGrid1->setEnabled(true);
    Button1->setEnabled(true);
    Button2->setEnabled(true);
}

void AddressBookWindow::Button1Click() {
    if (book_.beginCorrect(currentRow()))
        openPanel();
}

void AddressBookWindow::Button2Click() {
    book_.beginAdd();
    openPanel();
}

void AddressBookWindow::Button4Click() {
    const int id = book_.save(panelValues());
    closePanel();
    showRows(book_.rowOf(id));
    afterSave(id);
}

void AddressBookWindow::afterSave(int) {}

void AddressBookWindow::reject() {
    // Esc in a half-typed edit asks before the typing is lost.
    if (!mayDiscard(session_.dialogs, Panel2->isVisible() && book_.changed(panelValues()), windowTitle()))
        return;
    QDialog::reject();
}

void AddressBookWindow::done(int r) {
    guarded(session_.dialogs, [this] {
        IniFile ini(session_.programFolder + QStringLiteral("dorva.ini"));
        storage_->storePlacement(ini);
        ini.save();
    });
    QDialog::done(r);
}

void AddressBookWindow::Button5Click() {
    book_.cancel();
    closePanel();
}

void AddressBookWindow::Button6Click() {
    book_.copyEmailToOrders(book_.edited().value(QStringLiteral("id")).toInt(),
                            panelValues().value(QStringLiteral("EMAIL")));
}
