#pragma once
#include "printer/report/PreviewPages.h"

#include <QAbstractScrollArea>

// The pages of a preview one below the other on a grey ground, at the zoom asked for. Only the pages
// in sight are painted, each from the page images of PreviewPages.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(PreviewPages& pages, QWidget* parent = nullptr);

    PreviewZoom& zoom() { return zoom_; }
    // Lays the pages out again after the zoom changed, keeping the current page in sight.
    void applyZoom();
    // Takes in pages fitted since, or painted again.
    void pagesChanged();
    // The factor of the paper's real size the pages are shown at.
    double factor() const;

    // The page (0-based) at the top of the view.
    int currentPage() const { return current_; }
    // Scrolls so that the page's top is at the top of the view.
    void showPage(int index);
    // The pages painted by the last paint, for tests.
    const QList<int>& paintedPages() const { return painted_; }

signals:
    void currentPageChanged(int index);
    // After each paint of the view.
    void painted();
    // Ctrl with the mouse wheel: larger (true) or smaller.
    void zoomRequested(bool larger);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static constexpr int kGap = 12;

    int pitch() const { return pageHeight_ + kGap; }
    int pageLeft() const;
    void updateGeometry();
    void updateCurrent();

    PreviewPages& pages_;
    PreviewZoom zoom_;
    int pageWidth_ = 1;
    int pageHeight_ = 1;
    int current_ = 0;
    QList<int> painted_;
};
