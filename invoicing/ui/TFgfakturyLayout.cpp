// The widgets of the invoice window, with their designer names; the events are in TFgfaktury.cpp.
#include "common/ui/AccessibleNames.h"
#include "common/ui/DesignerControls.h"
#include "invoicing/ui/TFgfaktury.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

void TFgfaktury::build() {
    setObjectName(QStringLiteral("Fgfaktury"));
    setWindowTitle(QStringLiteral("Generace faktury"));
    setModal(true);

    const auto edit = [this](const char* name, bool readOnly, const QString& accessible = {}) {
        QLineEdit* e = designerEdit(this, name, readOnly);
        if (!accessible.isEmpty())
            e->setAccessibleName(accessible);
        return e;
    };
    const auto dateEdit = [this](const char* name) { return designerDateEdit(this, name); };
    const auto button = [this](const char* name, const QString& text) {
        return designerButton(this, name, text);
    };
    auto* grid = new QGridLayout;
    int row = 0;
    // A label and its field at a column of the form; the field is named by the label.
    const auto labelled = [&](const QString& text, QWidget* field, int column, int span = 1) {
        auto* l = new QLabel(text, this);
        nameByLabel(l, field);
        grid->addWidget(l, row, column);
        grid->addWidget(field, row, column + 1, 1, span);
    };

    DBEdit1 = edit("DBEdit1", true);
    DBEdit2 = edit("DBEdit2", true);
    Button16 = button("Button16", QStringLiteral("?"));
    Button16->setAccessibleName(QStringLiteral("vyhledat partnera"));
    Button16->setFixedWidth(30);
    labelled(QStringLiteral("IČO"), DBEdit1, 0);
    labelled(QStringLiteral("DIČ"), DBEdit2, 2);
    grid->addWidget(Button16, row++, 4);
    DBEdit3 = edit("DBEdit3", true, QStringLiteral("odběratel"));
    grid->addWidget(DBEdit3, row++, 1, 1, 7);
    DBEdit4 = edit("DBEdit4", true, QStringLiteral("odběratel 2"));
    grid->addWidget(DBEdit4, row++, 1, 1, 7);
    DBEdit5 = edit("DBEdit5", true, QStringLiteral("ulice"));
    grid->addWidget(DBEdit5, row++, 1, 1, 7);
    DBEdit6 = edit("DBEdit6", true, QStringLiteral("PSČ"));
    DBEdit7 = edit("DBEdit7", true, QStringLiteral("město"));
    grid->addWidget(DBEdit6, row, 1);
    grid->addWidget(DBEdit7, row++, 2, 1, 6);
    DBEdit15 = edit("DBEdit15", false);
    labelled(QStringLiteral("objednávka"), DBEdit15, 0, 3);
    DBEdit9 = edit("DBEdit9", true, QStringLiteral("email"));
    grid->addWidget(DBEdit9, row++, 4, 1, 4);

    DBDateEdit1 = dateEdit("DBDateEdit1");
    DBDateEdit2 = dateEdit("DBDateEdit2");
    RxSpinEdit1 = designerDaysSpin(this, "RxSpinEdit1");
    DBDateEdit3 = dateEdit("DBDateEdit3");
    labelled(QStringLiteral("DUZP"), DBDateEdit1, 0);
    labelled(QStringLiteral("vystavení"), DBDateEdit2, 2);
    labelled(QStringLiteral("dní"), RxSpinEdit1, 4);
    labelled(QStringLiteral("splatnost"), DBDateEdit3, 6);
    ++row;

    DBEdit11 = edit("DBEdit11", true);
    DBEdit11->setAlignment(Qt::AlignRight);
    DBEdit8 = edit("DBEdit8", true, QStringLiteral("měna"));
    DBEdit8->setMaximumWidth(50);
    DBEdit13 = edit("DBEdit13", false);
    DBEdit13->setAlignment(Qt::AlignRight);
    Button13 = button("Button13", QStringLiteral("ČNB"));
    Button13->setAccessibleDescription(QStringLiteral("Kurz České národní banky ke dni DUZP"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("dph 0"), QStringLiteral("dph 21")});
    ComboBox1->setAccessibleName(QStringLiteral("dph"));
    labelled(QStringLiteral("celkem"), DBEdit11, 0);
    grid->addWidget(DBEdit8, row, 2);
    labelled(QStringLiteral("kurz"), DBEdit13, 3);
    grid->addWidget(Button13, row, 5);
    grid->addWidget(ComboBox1, row++, 6);

    DBEdit10 = edit("DBEdit10", true);
    DBEdit12 = edit("DBEdit12", true);
    labelled(QStringLiteral("účet"), DBEdit10, 0, 2);
    labelled(QStringLiteral("IBAN"), DBEdit12, 3, 4);
    ++row;

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    DBGrid1 = new QTableWidget(0, ColumnCount, Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("řádky faktury"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("CISLOC"), QStringLiteral("v"),
                                        QStringLiteral("  Text"), QStringLiteral("CENA"),
                                        QStringLiteral("č. OBJ"), QStringLiteral("OBJEDNAVKA")});
    const int widths[ColumnCount] = {8, 20, 430, 90, 50, 160};
    for (int c = 0; c < ColumnCount; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    DBGrid1->setColumnHidden(CISLOC, true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(24);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(DBGrid1);

    Button1 = button("Button1", QStringLiteral("uložit změny"));
    Button2 = button("Button2", QStringLiteral("smazat řádek"));
    CheckBox1 = new QCheckBox(QStringLiteral("hromadný výběr"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button5 = button("Button5", QStringLiteral("ponechat vybrané obj"));
    Button3 = button("Button3", QStringLiteral("vytvořit fakturu"));
    Button4 = button("Button4", QStringLiteral("zpět"));
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
                       static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(Button5)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(Panel1);
    layout->addLayout(buttons);
    setFixedWidth(820);
}
