#include "common/ui/CzechQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installCzechQtTexts(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
    for (const QString& folder : {besideProgram, QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QStringLiteral("qtbase_cs"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

void useCzech(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    installCzechQtTexts(app);
}
