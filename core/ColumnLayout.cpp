#include "core/ColumnLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ColumnLayout {

bool save(const QString& path, const QList<Column>& columns) {
    QJsonArray a;
    for (const Column& c : columns)
        a.append(QJsonObject{{"field", c.field},
                             {"title", c.title},
                             {"titleAlignment", c.titleAlignment},
                             {"alignment", c.alignment},
                             {"width", c.width},
                             {"visible", c.visible}});
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(a).toJson());
    return f.commit();
}

QList<Column> load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<Column> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array()) {
        const QJsonObject o = v.toObject();
        Column c;
        c.field = o.value("field").toString();
        c.title = o.value("title").toString();
        c.titleAlignment = o.value("titleAlignment").toInt();
        c.alignment = o.value("alignment").toInt();
        c.width = o.value("width").toInt();
        c.visible = o.value("visible").toBool(true);
        if (!c.field.isEmpty())
            out.append(c);
    }
    return out;
}

} // namespace ColumnLayout
