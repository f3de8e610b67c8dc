#include "printer/ui/PageView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

PageView::PageView(PreviewPages& pages, QWidget* parent) : QAbstractScrollArea(parent), pages_(pages) {
    setAccessibleName(QStringLiteral("stránky"));
    setFocusPolicy(Qt::StrongFocus);
    // Always there, so that the fitted width does not change as pages come in.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setAccessibleName(QStringLiteral("posun stránek"));
    horizontalScrollBar()->setAccessibleName(QStringLiteral("posun do stran"));
    updateGeometry();
}

double PageView::factor() const {
    const double inch = pages_.paperWidthInch();
    return PreviewZoom::factorOf(pageWidth_, inch, logicalDpiX());
}

void PageView::applyZoom() {
    const int keep = current_;
    updateGeometry();
    showPage(keep);
    viewport()->update();
}

void PageView::pagesChanged() {
    updateGeometry();
    viewport()->update();
}

void PageView::updateGeometry() {
    const double inch = pages_.paperWidthInch();
    pageWidth_ = zoom_.pageWidth(viewport()->width(), viewport()->height(), kGap, inch, pages_.aspect(),
                                 logicalDpiX());
    pageHeight_ = int(std::lround(pageWidth_ * pages_.aspect()));
    const int pages = pages_.pageCount();
    // The last page can be scrolled to the top of the view, as every other one.
    verticalScrollBar()->setRange(0, qMax(0, (pages - 1) * pitch()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(qMax(1, pageHeight_ / 20));
    horizontalScrollBar()->setRange(0, qMax(0, pageWidth_ + 2 * kGap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(qMax(1, pageWidth_ / 20));
}

int PageView::pageLeft() const {
    const int free = viewport()->width() - pageWidth_;
    return free > 2 * kGap ? free / 2 : kGap - horizontalScrollBar()->value();
}

void PageView::showPage(int index) {
    index = qBound(0, index, qMax(0, pages_.pageCount() - 1));
    verticalScrollBar()->setValue(index * pitch());
    updateCurrent();
}

void PageView::updateCurrent() {
    // The page at the top of the view, or the next one once less than a third of it is in sight.
    const int page = (verticalScrollBar()->value() + pitch() / 3) / pitch();
    const int now = qBound(0, page, qMax(0, pages_.pageCount() - 1));
    if (now != current_) {
        current_ = now;
        emit currentPageChanged(now);
    }
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    painted_.clear();
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const int left = pageLeft();
    for (int i = qMax(0, (top - kGap) / pitch()); i < pages_.pageCount(); ++i) {
        const int y = kGap + i * pitch();
        if (y >= bottom)
            break;
        if (y + pageHeight_ <= top)
            continue;
        // In the screen's own pixels, so that the text stays sharp on a high-density screen.
        const qreal ratio = devicePixelRatioF();
        const QImage image = pages_.page(i, int(std::lround(pageWidth_ * ratio)));
        const QRect target(left, y - top, pageWidth_, pageHeight_);
        painter.fillRect(target.translated(3, 3), QColor(0x50, 0x50, 0x50)); // a shadow
        painter.drawImage(QRectF(target), image);
        painted_ << i;
    }
    emit painted();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    applyZoom();
}

void PageView::scrollContentsBy(int, int) {
    updateCurrent();
    viewport()->update();
}

void PageView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home:
        showPage(0);
        break;
    case Qt::Key_End:
        showPage(pages_.pageCount() - 1);
        break;
    case Qt::Key_PageDown:
        showPage(current_ + 1);
        break;
    case Qt::Key_PageUp:
        showPage(verticalScrollBar()->value() % pitch() != 0 ? current_ : current_ - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PageView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    emit zoomRequested(event->angleDelta().y() > 0);
    event->accept();
}
