#include "partners/AresFill.h"

#include "common/Cp1250.h"
#include "common/Refusal.h"
#include "core/Session.h"

#include <QFile>

namespace AresFill {

namespace {
constexpr int kNameLength = 50;
constexpr int kLastLine = 9;
} // namespace

AddressRow fieldsFromLines(const QStringList& lines) {
    const QString name = lines.value(2);
    AddressRow f;
    f.insert(QStringLiteral("DIC"), lines.value(3));
    if (name.size() <= kNameLength) {
        f.insert(QStringLiteral("ADR1"), name);
        f.insert(QStringLiteral("ADR2"), lines.value(4));
    } else {
        f.insert(QStringLiteral("ADR1"), name.left(kNameLength));
        f.insert(QStringLiteral("ADR2"), name.mid(kNameLength, kNameLength));
    }
    QString street = lines.value(5);
    if (!lines.value(6).isEmpty())
        street += u' ' + lines.value(6);
    if (!lines.value(7).isEmpty())
        street += u'/' + lines.value(7);
    f.insert(QStringLiteral("ADR3"), street);
    f.insert(QStringLiteral("ADRPSC"), lines.value(8));
    f.insert(QStringLiteral("ADR5"), lines.value(9));
    return f;
}

AddressRow lookUp(Session& session, const QString& ico) {
    const QString folder = session.programFolder;
    const QString answer = folder + QStringLiteral("karesor.txt");
    QFile::remove(folder + QStringLiteral("kares.txt"));
    QFile::remove(answer);
    // The IČO goes as one quoted argument, whatever the field holds.
    const QString commandLine =
        quoteArgument(folder + QStringLiteral("mi_ravo.exe")) + u' ' + quoteArgument(ico);
    runProgram(session.processes, commandLine, false, true);
    QStringList lines;
    // The tool's failure form has two lines only: no answer to fill the fields with.
    if (!QFile::exists(answer) || !readCp1250Lines(answer, &lines) || lines.size() <= kLastLine)
        throw Refusal(kNoAnswer);
    return fieldsFromLines(lines);
}

void apply(AddressRow& row, const AddressRow& fields) {
    for (auto it = fields.begin(); it != fields.end(); ++it)
        row.insert(it.key(), it.value());
}

} // namespace AresFill
