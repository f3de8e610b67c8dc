#include "printer/report/ReportRenderer.h"

#include "printer/report/PdfOutput.h"
#include "printer/report/ReportPages.h"
#include "printer/report/StreamedList.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>

#include <mutex>

using namespace ReportLayout;

QString ReportRenderer::authorName() {
    return QStringLiteral("Spedice dorva");
}

int ReportRenderer::paint(const PreparedReport& report, QPagedPaintDevice* device, bool directPages) {
    return paint(report, device, 1, INT_MAX, directPages).pages;
}

ReportRenderer::Painted ReportRenderer::paint(const PreparedReport& report, QPagedPaintDevice* device,
                                              int first, int last, bool directPages) {
    ReportPages pages(report, device, ReportPages::Fitting::Whole, directPages);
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

namespace {

// A small report's pages are kept after they are written: a job that writes the same report again
// (the preview and the export of one invoice) gets the same pages without laying them out again,
// with the document information (its creation date) of the report it writes.
constexpr qsizetype kKeptReportHtml = 256 * 1024;

struct KeptPages {
    std::mutex mutex;
    QByteArray key;
    QByteArray pdf;
};

KeptPages& keptPages() {
    static KeptPages kept;
    return kept;
}

// What the pages are made of: their texts and the page set-up.
QByteArray pagesKey(const PreparedReport& r) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString* s : {&r.name, &r.title, &r.bodyHtml, &r.headerHtml, &r.footerHtml}) {
        h.addData(QByteArray::number(s->size()));
        h.addData(QByteArrayView(reinterpret_cast<const char*>(s->constData()), s->size() * 2));
    }
    h.addData(QByteArray::number(int(r.orientation)));
    return h.result();
}

} // namespace

// Straight into the file: a long list's PDF is not held in memory as well.
bool ReportRenderer::writePdf(const PreparedReport& report, const QString& path) {
    // A list's rows are read first: a failure to read them leaves the file as it was.
    if (report.list)
        report.list->readAll();
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return false;
    if (!report.list && report.bodyHtml.size() <= kKeptReportHtml) {
        const QByteArray key = pagesKey(report);
        KeptPages& kept = keptPages();
        QByteArray pages;
        {
            const std::lock_guard<std::mutex> lock(kept.mutex);
            if (kept.key == key)
                pages = kept.pdf;
        }
        if (pages.isEmpty()) {
            QBuffer buffer(&pages);
            buffer.open(QIODevice::WriteOnly);
            paintPdf(report, &buffer);
            buffer.close();
            const std::lock_guard<std::mutex> lock(kept.mutex);
            kept.key = key;
            kept.pdf = pages;
        }
        f.write(pages);
        appendInformation(report, &f);
    } else {
        writePdfTo(report, &f);
    }
    if (f.flush() && f.error() == QFileDevice::NoError)
        return true;
    f.close();
    QFile::remove(path); // no half-written file left behind
    return false;
}
