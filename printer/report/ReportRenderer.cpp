#include "printer/report/ReportRenderer.h"

#include "printer/report/PdfOutput.h"
#include "printer/report/ReportPages.h"

#include <QBuffer>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>

using namespace ReportLayout;

QString ReportRenderer::authorName() {
    return QStringLiteral("Spedice dorva");
}

int ReportRenderer::paint(const PreparedReport& report, QPagedPaintDevice* device) {
    ReportPages pages(report, device);
    pages.layOutAhead();
    QPainter painter(device);
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0)
            device->newPage();
        pages.paintPage(i, painter);
    }
    painter.end();
    return pages.pageCount();
}

QByteArray ReportRenderer::pdf(const PreparedReport& report, int* pageCount) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int pages = writePdfTo(report, &buffer);
    if (pageCount)
        *pageCount = pages;
    return buffer.data();
}

// Straight into the file: a long list's PDF is not held in memory as well.
bool ReportRenderer::writePdf(const PreparedReport& report, const QString& path) {
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return false;
    writePdfTo(report, &f);
    if (f.flush() && f.error() == QFileDevice::NoError)
        return true;
    f.close();
    QFile::remove(path); // no half-written file left behind
    return false;
}
