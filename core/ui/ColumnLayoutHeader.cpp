#include "core/ui/ColumnLayoutHeader.h"

#include <QHeaderView>

namespace ColumnLayout {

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
