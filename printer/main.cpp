// fosk: the print program. Runs one report job named by its command switch, or shows the test window.
#include "common/Clock.h"
#include "common/ui/CzechQt.h"
#include "common/ui/MessageBoxDialogs.h"
#include "printer/ui/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// "fosk /?": the switches, on the terminal, without a window.
const char* const kUsage =
    "fosk: tiskový program spedice\n"
    "Použití: fosk \"/PŘEPÍNAČ\" [\"argument 1\"] [\"argument 2\"]\n"
    "  /FAPDF   číslo faktury [spisová značka]  faktura (opravný daňový doklad) a její PDF\n"
    "  /PDFOBJ  číslo zakázky                  objednávka dopravci a její PDF\n"
    "  /SEST1   podmínka řádků [titulek]       sestava zakázek\n"
    "  /PDFDL   číslo zakázky                  uložení PDF dodacího listu\n"
    "  /SEST2   podmínka řádků                 sestava vydaných faktur (úplná)\n"
    "  /VYPIS   číslo pracoviště               načtený bankovní výpis\n"
    "  /SEST3   podmínka řádků                 sestava přijatých faktur\n"
    "  /SEST4   podmínka řádků                 sestava vydaných faktur (zkrácená)\n"
    "  /UPOM    číslo upomínky                 upomínka neuhrazených faktur do upom.pdf\n"
    "  /NAHLED  soubor PDF                     náhled uloženého dokumentu (objednávky, faktury)\n"
    "  /ES                                     zkušební okno, úlohy otevírají návrhář šablon\n"
    "Bez přepínače nebo s neznámým přepínačem se otevře zkušební okno.\n";

// The PDF viewer lives in the module beside the program, loaded only for "/NAHLED".
bool previewStoredPdf(const QString& path, Dialogs& dialogs, const QString& previewFolder) {
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/fosk_nahled"));
    using Preview = bool (*)(const QString&, Dialogs&, const QString&);
    const auto preview = reinterpret_cast<Preview>(module.resolve("foskPreviewPdfFile"));
    if (!preview) {
        dialogs.showError(QStringLiteral("Náhled dokumentu nelze otevřít: chybí součást programu ") +
                              QDir::toNativeSeparators(module.fileName()) + QStringLiteral(".so"),
                          QStringLiteral("Náhled dokumentu"));
        return false;
    }
    return preview(path, dialogs, previewFolder);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "/?") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fosk"));
    useCzech(app);
    const QString unattended = qEnvironmentVariable("FOSK_PREVIEW_TO");
    // An unattended run (previews written as files) never waits on a box either.
    const std::unique_ptr<Dialogs> dialogs = makeProgramDialogs(
        unattended.isEmpty() ? QString() : unattended + QStringLiteral("/fosk-messages.txt"));
    // A stored document shown when the desktop has no viewer for it: no database needed.
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("/NAHLED"))
        return previewStoredPdf(args.value(2), *dialogs, unattended) ? 0 : 1;
    const SystemClock clock;
    TForm1 form(QCoreApplication::arguments(), *dialogs, clock);
    form.show();
    return app.exec();
}
