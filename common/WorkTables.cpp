#include "common/WorkTables.h"

#include "common/ConnectionSettings.h"

#include <QStringList>
#include <stdexcept>

QString workTable(const QString& cisloPC, const QString& suffix) {
    static const QStringList suffixes{"o",   "on",   "on2",  "ov",  "ov2",  "f",  "fr",
                                      "pri", "pri2", "pri9", "vyp", "vyp2", "pdf"};
    if (!isValidWorkstationCode(cisloPC) || !suffixes.contains(suffix))
        throw std::invalid_argument("invalid working table name");
    return QStringLiteral("tmp") + cisloPC + suffix;
}
