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
    return paint(report, device, 1, INT_MAX).pages;
}

ReportRenderer::Painted ReportRenderer::paint(const PreparedReport& report, QPagedPaintDevice* device,
                                              int first, int last) {
    ReportPages pages(report, device);
    pages.layOutAhead();
    Painted done{pages.pageCount(), 0};
    QPainter painter(device);
    for (int i = qMax(1, first) - 1; i < qMin(last, done.pages); ++i) {
        if (done.painted++ > 0)
            device->newPage();
        pages.paintPage(i, painter);
    }
    painter.end();
    return done;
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
