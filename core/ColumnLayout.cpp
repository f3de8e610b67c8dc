#include "core/ColumnLayout.h"

#include <QFile>
#include <QHeaderView>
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

QList<Column> fromHeader(const QHeaderView& header, const QList<Column>& designed) {
    QList<Column> out;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical < 0 || logical >= designed.size())
            continue;
        Column c = designed[logical];
        c.width = header.sectionSize(logical);
        c.visible = !header.isSectionHidden(logical);
        out.append(c);
    }
    return out;
}

void apply(QHeaderView& header, const QList<Column>& designed, const QList<Column>& saved) {
    int visual = 0;
    for (const Column& s : saved) {
        int logical = -1;
        for (int i = 0; i < designed.size(); ++i)
            if (designed[i].field == s.field)
                logical = i;
        if (logical < 0 || logical >= header.count())
            continue;
        header.moveSection(header.visualIndex(logical), visual++);
        if (s.width > 0)
            header.resizeSection(logical, s.width);
        header.setSectionHidden(logical, !s.visible);
    }
}

} // namespace ColumnLayout
