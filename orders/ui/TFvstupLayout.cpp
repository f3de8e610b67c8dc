// The widgets of "zadání OBJ" and the events they forward to the editor.
#include "common/CzechFormat.h"
#include "orders/ui/StopRows.h"
#include "orders/ui/TFnabmail.h"
#include "orders/ui/TFvstup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& accessible = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty())
        b->setAccessibleName(accessible);
    b->setAutoDefault(false);
    return b;
}

// maxLength: for the number fields; a text field takes its column's width from the schema
// (TFvstup::limitFields).
QLineEdit* field(QWidget* parent, const char* name, const QString& accessible, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessible);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLineEdit* amount(QWidget* parent, const char* name, const QString& accessible) {
    QLineEdit* e = field(parent, name, accessible);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QComboBox* currency(QWidget* parent, const char* name, const QString& accessible) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(accessible);
    c->addItems({QStringLiteral("CZK"), QStringLiteral("EUR")});
    return c;
}

} // namespace

void TFvstup::build() {
    auto* top = new QVBoxLayout(this);
    auto* upper = new QGridLayout;
    top->addLayout(upper);
    int row = 0;
    auto label = [&](const QString& text, QWidget* buddy, int r, int c) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        upper->addWidget(l, r, c);
    };

    DATUM = new QDateEdit(this);
    DATUM->setObjectName(QStringLiteral("DATUM"));
    DATUM->setAccessibleName(QStringLiteral("datum"));
    DATUM->setCalendarPopup(true);
    DATUM->setDisplayFormat(CzechFormat::dateEditFormat());
    CISOBJ = field(this, "CISOBJ", QStringLiteral("číslo"), 4);
    CISOBJ->setReadOnly(true);
    ROK = field(this, "ROK", QStringLiteral("rok"), 4);
    ROK->setReadOnly(true);
    label(QStringLiteral("datum"), DATUM, row, 0);
    upper->addWidget(DATUM, row, 1);
    label(QStringLiteral("číslo"), CISOBJ, row, 2);
    upper->addWidget(CISOBJ, row, 3);
    label(QStringLiteral("rok"), ROK, row, 4);
    upper->addWidget(ROK, row++, 5);

    // Carrier.
    D_RAAL = field(this, "D_RAAL", QStringLiteral("Dopravce raal"));
    ButtonD = button(this, "ButtonD", QStringLiteral("?"), QStringLiteral("vyhledat dopravce"));
    D_id = field(this, "D_id", QStringLiteral("id dopravce"));
    D_id->setReadOnly(true);
    ButtonDnovy = button(this, "ButtonDnovy", QStringLiteral("nový"), QStringLiteral("nový dopravce"));
    ButtonDulozit = button(this, "ButtonDulozit", QStringLiteral("uložit změny"));
    label(QStringLiteral("Dopravce raal"), D_RAAL, row, 0);
    upper->addWidget(D_RAAL, row, 1);
    upper->addWidget(ButtonD, row, 2);
    upper->addWidget(D_id, row, 3);
    upper->addWidget(ButtonDnovy, row, 4);
    upper->addWidget(ButtonDulozit, row++, 5);
    D_ADRESA = field(this, "D_ADRESA", QStringLiteral("adresa dopravce"));
    PanelAdresa = new QWidget(this);
    PanelAdresa->setObjectName(QStringLiteral("PanelAdresa"));
    PanelAdresa->setFixedSize(12, 12);
    PanelAdresa->setStyleSheet(QStringLiteral("background: red"));
    PanelAdresa->setToolTip(QStringLiteral("adresa má 90 znaků"));
    upper->addWidget(D_ADRESA, row, 0, 1, 5);
    upper->addWidget(PanelAdresa, row++, 5);
    D_TELEFON = field(this, "D_TELEFON", QStringLiteral("telefon dopravce"));
    D_EMAIL = field(this, "D_EMAIL", QStringLiteral("e-mail dopravce"));
    label(QStringLiteral("telefon"), D_TELEFON, row, 0);
    upper->addWidget(D_TELEFON, row, 1, 1, 2);
    label(QStringLiteral("e-mail"), D_EMAIL, row, 3);
    upper->addWidget(D_EMAIL, row++, 4, 1, 2);
    EditNC = amount(this, "EditNC", QStringLiteral("cena dopravce"));
    MENA = currency(this, "MENA", QStringLiteral("měna dopravce"));
    SPLATNOSTDNI = field(this, "SPLATNOSTDNI", QStringLiteral("dni splatnosti"));
    label(QStringLiteral("cena"), EditNC, row, 0);
    upper->addWidget(EditNC, row, 1);
    upper->addWidget(MENA, row, 2);
    label(QStringLiteral("dni splatnosti"), SPLATNOSTDNI, row, 3);
    upper->addWidget(SPLATNOSTDNI, row++, 4);
    POPIS = new QPlainTextEdit(this);
    POPIS->setObjectName(QStringLiteral("POPIS"));
    POPIS->setAccessibleName(QStringLiteral("typ zboží"));
    POPIS->setMaximumHeight(50);
    POPIS->setTabChangesFocus(true);
    ButtonTyp = button(this, "ButtonTyp", QStringLiteral("?"), QStringLiteral("vyhledat typ zboží"));
    ButtonTypUlozit =
        button(this, "ButtonTypUlozit", QStringLiteral("uložit"), QStringLiteral("uložit typ zboží"));
    label(QStringLiteral("typ zboží"), POPIS, row, 0);
    upper->addWidget(POPIS, row, 1, 1, 3);
    upper->addWidget(ButtonTyp, row, 4);
    upper->addWidget(ButtonTypUlozit, row++, 5);

    // Payer.
    P_ICO = field(this, "P_ICO", QStringLiteral("Plátce IČO"));
    ButtonP = button(this, "ButtonP", QStringLiteral("?"), QStringLiteral("vyhledat plátce"));
    ButtonPnovy = button(this, "ButtonPnovy", QStringLiteral("nový"), QStringLiteral("nový plátce"));
    ButtonPopravit =
        button(this, "ButtonPopravit", QStringLiteral("opravit"), QStringLiteral("opravit plátce"));
    label(QStringLiteral("Plátce  IČO"), P_ICO, row, 0);
    upper->addWidget(P_ICO, row, 1);
    upper->addWidget(ButtonP, row, 2);
    upper->addWidget(ButtonPnovy, row, 3);
    upper->addWidget(ButtonPopravit, row++, 4);
    P_ADRESA = field(this, "P_ADRESA", QStringLiteral("adresa plátce"));
    upper->addWidget(P_ADRESA, row++, 0, 1, 6);
    P_TELEFON = field(this, "P_TELEFON", QStringLiteral("telefon plátce"));
    P_EMAIL = field(this, "P_EMAIL", QStringLiteral("e-mail plátce"));
    ButtonPemail = button(this, "ButtonPemail", QStringLiteral("?"), QStringLiteral("vybrat e-mail plátce"));
    label(QStringLiteral("telefon"), P_TELEFON, row, 0);
    upper->addWidget(P_TELEFON, row, 1);
    label(QStringLiteral("e-mail"), P_EMAIL, row, 2);
    upper->addWidget(P_EMAIL, row, 3, 1, 2);
    upper->addWidget(ButtonPemail, row++, 5);
    EditPC = amount(this, "EditPC", QStringLiteral("cena plátce"));
    MENAP = currency(this, "MENAP", QStringLiteral("měna plátce"));
    P_OBJED = field(this, "P_OBJED", QStringLiteral("objednávka"));
    label(QStringLiteral("cena"), EditPC, row, 0);
    upper->addWidget(EditPC, row, 1);
    upper->addWidget(MENAP, row, 2);
    label(QStringLiteral("objednávka"), P_OBJED, row, 3);
    upper->addWidget(P_OBJED, row++, 4, 1, 2);
    EditProvize = amount(this, "EditProvize", QStringLiteral("provize"));
    label(QStringLiteral("provize"), EditProvize, row, 0);
    upper->addWidget(EditProvize, row++, 1);

    // Actions.
    auto* actions = new QHBoxLayout;
    top->addLayout(actions);
    ButtonZapsat = button(this, "ButtonZapsat", QStringLiteral("Zapsat"));
    ButtonOpravitNCPC = button(this, "ButtonOpravitNCPC", QStringLiteral("Opravit NC, PC"));
    ButtonOpravitNCPC->hide();
    ButtonZpet = button(this, "ButtonZpet", QStringLiteral("Zpět"));
    ButtonFaktura = button(this, "ButtonFaktura", QStringLiteral("Vytvořit fakturu"));
    CheckBoxNefakturovat = new QCheckBox(QStringLiteral("nefakturovat"), this);
    CheckBoxNefakturovat->setObjectName(QStringLiteral("CheckBoxNefakturovat"));
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonZapsat, ButtonOpravitNCPC, ButtonZpet,
                                                      ButtonFaktura, CheckBoxNefakturovat})
        actions->addWidget(w);
    actions->addStretch(1);

    // Stops: loading on the left, unloading on the right.
    auto* lower = new QHBoxLayout;
    top->addLayout(lower, 1);
    // The window's status line: why "Zapsat" is off.
    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setAccessibleName(QStringLiteral("stavový řádek"));
    StatusLine->setWordWrap(true);
    top->addWidget(StatusLine);
    for (StopSide s : {StopSide::Loading, StopSide::Unloading}) {
        const bool n = s == StopSide::Loading;
        auto* panel = new QWidget(this);
        panel->setObjectName(n ? QStringLiteral("PanelN") : QStringLiteral("PanelV"));
        lower->addWidget(panel, 1);
        auto* v = new QGridLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(new QLabel(n ? QStringLiteral("nakládka") : QStringLiteral("vykládka"), panel), 0, 0, 1,
                     4);
        QLineEdit* d =
            field(panel, n ? "N_DATUM" : "V_DATUM",
                  n ? QStringLiteral("datum a čas nakládky") : QStringLiteral("datum a čas vykládky"), 50);
        QLineEdit* d2 = field(
            panel, n ? "N_DATUM2" : "V_DATUM2",
            n ? QStringLiteral("doplňující text nakládky") : QStringLiteral("doplňující text vykládky"), 100);
        QPushButton* pick =
            button(panel, n ? "ButtonNd2" : "ButtonVd2", QStringLiteral("?"),
                   n ? QStringLiteral("vyhledat text nakládky") : QStringLiteral("vyhledat text vykládky"));
        QPushButton* save =
            button(panel, n ? "ButtonNd2Ulozit" : "ButtonVd2Ulozit", QStringLiteral("uložit"),
                   n ? QStringLiteral("uložit text nakládky") : QStringLiteral("uložit text vykládky"));
        (n ? N_DATUM : V_DATUM) = d;
        (n ? N_DATUM2 : V_DATUM2) = d2;
        (n ? ButtonNd2 : ButtonVd2) = pick;
        (n ? ButtonNd2Ulozit : ButtonVd2Ulozit) = save;
        auto* l = new QLabel(QStringLiteral("datum a čas"), panel);
        l->setBuddy(d);
        v->addWidget(l, 1, 0);
        v->addWidget(d, 1, 1);
        v->addWidget(d2, 1, 2);
        v->addWidget(pick, 1, 3);
        v->addWidget(save, 1, 4);
        connect(pick, &QPushButton::clicked, this,
                [this, s] { act([this, s] { editor_.pickDateText(s); }); });
        connect(save, &QPushButton::clicked, this,
                [this, s] { act([this, s] { editor_.saveDateText(s); }); });
        buildStops(panel, side(s), s);
        v->addWidget(side(s).grid, 2, 0, 1, 5);
        v->addWidget(side(s).memo, 3, 0, 1, 4);
        v->addWidget(side(s).pick, 3, 4);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(side(s).save);
        buttons->addWidget(side(s).add);
        buttons->addWidget(side(s).smazat);
        if (!n) {
            EditPCR = amount(panel, "EditPCR", QStringLiteral("cena vykládky"));
            auto* cena = new QLabel(QStringLiteral("cena"), panel);
            cena->setBuddy(EditPCR);
            buttons->addWidget(cena);
            buttons->addWidget(EditPCR);
        }
        buttons->addStretch(1);
        v->addLayout(buttons, 4, 0, 1, 5);
    }

    for (const char* name :
         {"N_DATUM", "N_DATUM2", "V_DATUM", "V_DATUM2", "CISOBJ", "ROK", "D_RAAL", "D_id", "D_ADRESA",
          "D_TELEFON", "D_EMAIL", "P_ICO", "P_ADRESA", "P_TELEFON", "P_EMAIL", "P_OBJED"})
        if (auto* e = findChild<QLineEdit*>(QLatin1String(name)))
            e->installEventFilter(this);

    // The fields one after another in tab order, the buttons after them: Enter in the carrier's
    // code goes on to its address (and looks the code up), not to the "?" beside it.
    const QList<QWidget*> chain{DATUM,        D_RAAL,  D_ADRESA,    D_TELEFON, D_EMAIL,   EditNC,  MENA,
                                SPLATNOSTDNI, POPIS,   P_ICO,       P_ADRESA,  P_TELEFON, P_EMAIL, EditPC,
                                MENAP,        P_OBJED, EditProvize, N_DATUM,   N_DATUM2,  V_DATUM, V_DATUM2};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    auto on = [this](QPushButton* b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, f] { act(f); });
    };
    on(ButtonD, [this] { editor_.pickCarrier(); });
    on(ButtonDnovy, [this] { editor_.newCarrier(); });
    on(ButtonDulozit, [this] { editor_.saveCarrier(); });
    on(ButtonP, [this] { editor_.pickPayer(); });
    on(ButtonPnovy, [this] { editor_.newPayer(); });
    on(ButtonPopravit, [this] { editor_.correctPayer(); });
    on(ButtonPemail, [this] {
        if (const std::optional<QStringList> emails = editor_.payerEmails())
            if (const std::optional<QString> chosen = nabmail_->choose(*emails))
                editor_.setValue(QStringLiteral("P_EMAIL"), *chosen);
    });
    on(ButtonTyp, [this] { editor_.pickGoods(); });
    on(ButtonTypUlozit, [this] { editor_.saveGoods(); });
    on(ButtonZapsat, [this] {
        if (editor_.zapsat())
            accept();
    });
    // The whole order from the keyboard: Ctrl+Enter writes it wherever the focus stands.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* write = new QShortcut(keys, this);
        connect(write, &QShortcut::activated, this, [this] {
            if (ButtonZapsat->isEnabled() && ButtonZapsat->isVisible())
                ButtonZapsat->click();
        });
    }

    on(ButtonOpravitNCPC, [this] {
        if (editor_.opravitNCPC())
            accept();
    });
    on(ButtonFaktura, [this] {
        if (editor_.vytvoritFakturu())
            accept();
    });
    connect(ButtonZpet, &QPushButton::clicked, this, [this] {
        editor_.tag = 0;
        leave();
    });
    connect(MENA, &QComboBox::activated, this,
            [this] { act([this] { editor_.chooseCurrency(false, MENA->currentText()); }); });
    connect(MENAP, &QComboBox::activated, this,
            [this] { act([this] { editor_.chooseCurrency(true, MENAP->currentText()); }); });
    // The year follows the date as soon as it changes (typed, from the calendar, or set by an
    // assistive tool without the field ever having the focus).
    connect(DATUM, &QDateEdit::dateChanged, this, [this] {
        if (!syncing_)
            act([this] { editor_.leaveDatum(); });
    });
    connect(D_ADRESA, &QLineEdit::textChanged, this,
            [this](const QString& t) { PanelAdresa->setVisible(t.size() >= 90); });
}

void TFvstup::buildStops(QWidget* panel, Side& g, StopSide s) {
    const bool n = s == StopSide::Loading;
    const QString what = n ? QStringLiteral("nakládky") : QStringLiteral("vykládky");
    g.grid = new QTableView(panel);
    g.grid->setObjectName(n ? QStringLiteral("DBGridN") : QStringLiteral("DBGridV"));
    g.grid->setAccessibleName(n ? QStringLiteral("nakládky") : QStringLiteral("vykládky"));
    g.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    g.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g.grid->verticalHeader()->hide();
    g.grid->setWordWrap(false);
    g.rows =
        new StopRows(n ? QStringList{QStringLiteral("po"), QStringLiteral("  místo")}
                       : QStringList{QStringLiteral("po"), QStringLiteral("  misto"), QStringLiteral("PC ")},
                     g.grid);
    g.model = g.rows;
    g.grid->setModel(g.model);
    g.grid->horizontalHeader()->setMinimumSectionSize(24);
    g.pick = button(panel, n ? "ButtonN" : "ButtonV", QStringLiteral("?"),
                    QStringLiteral("vyhledat místo ") + what);
    g.memo = new QPlainTextEdit(panel);
    g.memo->setObjectName(n ? QStringLiteral("MemoN") : QStringLiteral("MemoV"));
    g.memo->setAccessibleName(QStringLiteral("místo ") + what);
    g.memo->setMaximumHeight(60);
    g.memo->setTabChangesFocus(true);
    connect(g.memo, &QPlainTextEdit::textChanged, this, [m = g.memo] {
        if (m->toPlainText().size() > 160) {
            const QSignalBlocker block(m);
            m->setPlainText(m->toPlainText().left(160));
            m->moveCursor(QTextCursor::End);
        }
    });
    g.save = button(panel, n ? "ButtonNUlozit" : "ButtonVUlozit", QStringLiteral("uložit"),
                    QStringLiteral("uložit místo ") + what);
    g.add = button(panel, n ? "ButtonNPridat" : "ButtonVPridat", QStringLiteral("vložit - přidat"),
                   QStringLiteral("vložit - přidat ") + what);
    g.smazat = button(panel, n ? "ButtonNSmazat" : "ButtonVSmazat", QStringLiteral("smazat"),
                      QStringLiteral("smazat ") + what);
    g.smazat->hide();
    connect(g.pick, &QPushButton::clicked, this, [this, s] { act([this, s] { editor_.pickPlace(s); }); });
    connect(g.save, &QPushButton::clicked, this, [this, s] { act([this, s] { editor_.savePlace(s); }); });
    connect(g.add, &QPushButton::clicked, this, [this, s] { act([this, s] { editor_.addStop(s); }); });
    connect(g.smazat, &QPushButton::clicked, this, [this, s] { act([this, s] { editor_.deleteStop(s); }); });
    connect(g.grid, &QAbstractItemView::doubleClicked, this, [this, s, &g](const QModelIndex& i) {
        const int poradi = g.rows->stopNumber(i.row());
        act([this, s, poradi] { editor_.selectStop(s, poradi); });
    });
}
