// mi_ravo: looks a company up in ARES and ISIR by its IČO and leaves the answer in
// "karesor.txt" beside itself. Always ends with exit code 0; the caller reads the file.

#include "common/ProgramFolder.h"
#include "lookup/CompanyLookup.h"
#include "lookup/LookupConfig.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    try {
        const QString folder = programFolder();
        const Result<LookupConfig> config =
            LookupConfig::fromIni(folder + QStringLiteral("mi_ravo.ini"), folder);
        Result<void> done = Result<void>::fail(config.error());
        if (config) {
            CompanyLookup lookup(folder, *config);
            done = lookup.run(app.arguments().mid(1));
        } else {
            // No register is asked; what an earlier run left is not an answer to this one.
            for (const QString& name : CompanyLookup::fileNames())
                QFile::remove(folder + name);
        }
        if (!done)
            std::fprintf(stderr, "%s\n", done.error().toLocal8Bit().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Chyba: %s\n", e.what());
    }
    return 0;
}
