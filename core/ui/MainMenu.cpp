#include "core/ui/MainMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* addItem(QMenu* menu, const QString& objectName, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(objectName);
    // Each subsystem's wiring enables the commands it connects; the others stay visible but
    // disabled.
    a->setEnabled(false);
    a->setProperty("wired", false);
    return a;
}

} // namespace

MainMenu buildMainMenu(QMainWindow& main) {
    MainMenu own;
    QMenu* m = main.menuBar()->addMenu(QStringLiteral("Hlavní nabídka"));
    addItem(m, "NovyDoklad", QStringLiteral("Nový doklad"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    addItem(m, "KopieDokladu", QStringLiteral("Kopie dokladu"));
    own.opravaDokladu = addItem(m, "OpravaDokladu", QStringLiteral("Oprava dokladu"));
    own.opravaNCPC = addItem(m, "OpravaNCPC", QStringLiteral("Oprava NC, PC"));
    addItem(m, "GeneraceFaktury", QStringLiteral("Generace faktury"));
    addItem(m, "OpravaFaktury", QStringLiteral("Oprava faktury"));
    addItem(m, "TiskFaktury", QStringLiteral("Tisk fakrury"));
    addItem(m, "TiskOpravnyDD", QStringLiteral("Tisk opravný DD"));
    addItem(m, "PrijataFaktura", QStringLiteral("Přijatá faktura"));
    addItem(m, "Prehled", QStringLiteral("Přehled"));

    m = main.menuBar()->addMenu(QStringLiteral("Číselníky"));
    addItem(m, "KurzMeny", QStringLiteral("Kurz, měny"));
    addItem(m, "AdresarPlatce", QStringLiteral("Adresář - plátce"));
    addItem(m, "AdresarDopravce", QStringLiteral("Adresář - dopravce"));

    m = main.menuBar()->addMenu(QStringLiteral("Banka"));
    addItem(m, "SaldoVF", QStringLiteral("Saldo VF"));
    addItem(m, "UhradaZBanky", QStringLiteral("Úhrada z banky"));
    addItem(m, "ZapisUhrady", QStringLiteral("Zápis úhrady"));
    addItem(m, "SaldoPF", QStringLiteral("Saldo PF"));
    addItem(m, "PrikazKUhrade", QStringLiteral("Příkaz k úhradě"));
    addItem(m, "Upominky", QStringLiteral("Upomínky"));

    m = main.menuBar()->addMenu(QStringLiteral("Servis"));
    addItem(m, "NastaveniProgramu", QStringLiteral("Nastavení programu"));
    addItem(m, "OdblokovaniDokladu", QStringLiteral("Odblokování dokladů"));
    addItem(m, "ZalohaDatabaze", QStringLiteral("Záloha databáze"));
    addItem(m, "KontrolaVerze", QStringLiteral("Kontrola nové verze"));
    addItem(m, "SmazatSloupce", QStringLiteral("Smazat uložení sloupců"));
    addItem(m, "UlozitSloupce", QStringLiteral("Uložit nastavení sloupců"));

    m = main.menuBar()->addMenu(QStringLiteral("Konec"));
    addItem(m, "Opravdu", QStringLiteral("Opravdu"));
    return own;
}
