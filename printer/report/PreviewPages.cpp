#include "printer/report/PreviewPages.h"

#include "printer/report/ReportPages.h"
#include "printer/report/ReportRenderer.h"

#include "common/Db.h"

#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cmath>

PreviewPages::PreviewPages(const PreparedReport& report) {
    sink_.open(QIODevice::WriteOnly);
    metrics_ = std::make_unique<QPdfWriter>(&sink_);
    metrics_->setResolution(ReportRenderer::kResolution);
    pages_ = std::make_unique<ReportPages>(report, metrics_.get(), ReportPages::Fitting::InSteps);
}

PreviewPages::~PreviewPages() = default;

int PreviewPages::pageCount() const {
    return pages_->pageCount();
}

bool PreviewPages::complete() const {
    return pages_->complete();
}

bool PreviewPages::fitMore(int milliseconds) {
    if (pages_->complete() || !failure_.isEmpty())
        return true;
    try {
        const int generation = pages_->generation();
        // Pages painted before the last page was fitted, or before the fitting began again.
        if (pages_->fitMore(milliseconds) || generation != pages_->generation())
            cache_.clear();
    } catch (const DbError& e) {
        failure_ = QStringLiteral("Sestavu se nepodařilo načíst celou, náhled se zavře.\r") + e.text();
        return true;
    }
    return pages_->complete();
}

QSizeF PreviewPages::paperSize() const {
    return pages_->paperRect().size();
}

double PreviewPages::paperWidthInch() const {
    return paperSize().width() / ReportRenderer::kResolution;
}

QImage PreviewPages::page(int index, int width) {
    if (index < 0 || index >= pageCount() || width <= 0)
        return {};
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->index == index && it->width == width) {
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().image;
        }
    }
    const QSizeF paper = paperSize();
    const double scale = width / paper.width();
    QImage image(width, qMax(1, int(std::lround(paper.height() * scale))), QImage::Format_RGB32);
    // The page's own resolution, so that its texts measure as they were laid out.
    const int dotsPerMeter = int(std::lround(ReportRenderer::kResolution / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        paint(index, painter);
    }
    cache_.push_front({index, width, image});
    qsizetype bytes = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        bytes += it->image.sizeInBytes();
        // The pages of one screen stay, whatever their size.
        if (bytes > kCacheBytes && std::distance(cache_.begin(), it) >= 4)
            it = cache_.erase(it);
        else
            ++it;
    }
    return image;
}

void PreviewPages::paint(int index, QPainter& painter) {
    painter.save();
    painter.translate(pages_->paintRect().topLeft());
    pages_->paintPage(index, painter);
    painter.restore();
}

int PreviewPages::paintRange(const PreparedReport& report, QPagedPaintDevice* device, int first, int last) {
    return ReportRenderer::paint(report, device, first, last).painted;
}

void PreviewZoom::zoomIn(double current) {
    mode_ = Mode::Factor;
    factor_ = qBound(kMin, current * kStep, kMax);
}

void PreviewZoom::zoomOut(double current) {
    mode_ = Mode::Factor;
    factor_ = qBound(kMin, current / kStep, kMax);
}

int PreviewZoom::pageWidth(int viewWidth, int viewHeight, int margin, double paperWidthInch, double aspect,
                           double dpi) const {
    const double fitWidth = qMax(1, viewWidth - 2 * margin);
    const double lowest = kMin * paperWidthInch * dpi;
    const double highest = kMax * paperWidthInch * dpi;
    double width = fitWidth;
    if (mode_ == Mode::FitPage)
        width = qMin(fitWidth, qMax(1, viewHeight - 2 * margin) / aspect);
    else if (mode_ == Mode::Factor)
        width = factor_ * paperWidthInch * dpi;
    return int(std::lround(qBound(lowest, width, highest)));
}

QString pageFieldText(int page, int pages) {
    return QStringLiteral("%1 / %2").arg(page).arg(pages > 0 ? QString::number(pages) : QStringLiteral("…"));
}

int pageFromField(const QString& text, int pages) {
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,9})\\s*(/.*)?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || pages < 1)
        return 0;
    return qBound(1, m.captured(1).toInt(), pages);
}
