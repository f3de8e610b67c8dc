#pragma once
#include "printer/report/Report.h"

#include <QString>

#include <functional>
#include <memory>

class QPaintDevice;
class QTextDocument;
class QTextTable;

// The text documents the renderer lays pages out with.
namespace ReportLayout {

// A document of the report's default font laid out for the device at the given width (and page
// height, when paged). `adjust` runs after the HTML is read and before the layout.
std::unique_ptr<QTextDocument> makeDocument(const QString& html, QPaintDevice* device, double width,
                                            double pageHeight = -1,
                                            const std::function<void(QTextDocument*)>& adjust = {});

// The running header or footer with its page number and page count filled in; "…" for a count
// of 0, not known yet.
QString withPage(QString html, int page, int pages);

// The `index`th table among the root frame's children; nullptr when there is none.
QTextTable* topLevelTable(QTextDocument* doc, int index);

} // namespace ReportLayout
