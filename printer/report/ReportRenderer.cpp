#include "printer/report/ReportRenderer.h"

#include "printer/report/BodyPager.h"
#include "printer/report/PdfOutput.h"
#include "printer/report/ReportDocument.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

using namespace ReportLayout;

QString ReportRenderer::authorName() {
    return QStringLiteral("Spedice dorva");
}

int ReportRenderer::paint(const PreparedReport& report, QPagedPaintDevice* device) {
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), report.orientation,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                      QPageLayout::Millimeter));
    const QRectF area = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const double width = area.width();
    const double gap = device->logicalDpiY() * 2.0 / 25.4; // 2 mm between running parts and the body

    auto header = makeDocument(withPage(report.headerHtml, 99, 99), device, width);
    auto footer = makeDocument(withPage(report.footerHtml, 99, 99), device, width);
    const double headerH = report.headerHtml.trimmed().isEmpty() ? 0 : header->size().height() + gap;
    const double footerH = report.footerHtml.trimmed().isEmpty() ? 0 : footer->size().height() + gap;
    const double bodyH = qMax(area.height() - headerH - footerH, area.height() / 4);

    BodyPager body(device, width, bodyH);
    const int pages = body.fit(report.bodyHtml);

    QPainter painter(device);
    int i = 0;
    for (const BodyChunk& chunk : body.chunks()) {
        std::shared_ptr<QTextDocument> doc = body.document(chunk);
        double scale = 1;
        if (chunk.estimated && doc->pageCount() > chunk.pages) {
            doc = body.unpagedDocument(chunk);
            scale = qMin(1.0, bodyH / doc->size().height());
        }
        for (int p = 0; p < chunk.pages; ++p, ++i) {
            if (i > 0)
                device->newPage();
            if (headerH > 0) {
                auto h = makeDocument(withPage(report.headerHtml, i + 1, pages), device, width);
                h->drawContents(&painter);
            }
            painter.save();
            painter.translate(0, headerH - p * bodyH);
            painter.scale(scale, scale);
            doc->drawContents(&painter, QRectF(0, p * bodyH / scale, width / scale, bodyH / scale));
            painter.restore();
            if (footerH > 0) {
                auto f = makeDocument(withPage(report.footerHtml, i + 1, pages), device, width);
                painter.save();
                painter.translate(0, area.height() - f->size().height());
                f->drawContents(&painter);
                painter.restore();
            }
        }
    }
    painter.end();
    return pages;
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
