#pragma once
#include "printer/report/Report.h"

#include <QRectF>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace ReportLayout {
class BodyPager;
class ChunkPipeline;
struct ChunkPages;
struct PageFrame;
} // namespace ReportLayout

// A prepared report laid out on the A4 pages of one paint device (PDF writer or printer): the page
// layout is set on the device and the body fitted to pages once; each page is then painted on its own,
// in any order, as often as asked. The PDF, the printer and the preview all paint through it, so they
// paginate alike. The report and the device must outlive it.
//
// The pages of one run of the body (a chunk) are drawn from documents laid out together; the last
// chunk painted is kept, so that painting its pages one after another lays it out once. On a PDF writer
// of a long list the chunks are laid out ahead in worker threads, for painting the pages in order.
class ReportPages {
public:
    // Whole: every page is fitted before the constructor returns. InSteps: the first page is, and
    // fitMore() fits the others; until then the page count is shown as "…" on the pages.
    enum class Fitting { Whole, InSteps };

    // Without `directPages` every page is drawn from a text document, also the middle pages of a
    // long list that are otherwise painted straight onto the page.
    ReportPages(const PreparedReport& report, QPagedPaintDevice* device, Fitting fitting = Fitting::Whole,
                bool directPages = true);
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    // The pages fitted so far: all of them once complete.
    int pageCount() const;
    bool complete() const;
    // How many of the pages fitted so far are painted straight onto the page, without a text document.
    int directPageCount() const;
    // Fits further pages for about `milliseconds`; true once every page is fitted. Pages painted
    // before then are painted again with the page count. A list still being read is read as far as
    // its pages need it (DbError from its source is thrown).
    bool fitMore(int milliseconds);
    // Counts the new starts of the fitting (a list read whole that needs other column widths than
    // its first rows gave): the pages fitted before are gone.
    int generation() const;

    // The printable area of a page in device pixels, relative to the paper's top left corner.
    QRectF paintRect() const { return area_; }
    // The paper in device pixels.
    QRectF paperRect() const;

    // Paints page `index` (0-based) with the painter's origin at the printable area's top left corner,
    // in the device's pixels.
    void paintPage(int index, QPainter& painter);

    // Lays the chunks out ahead in worker threads when the device and the body are worth it; the pages
    // must then be painted in order (a page out of order is laid out in the calling thread).
    void layOutAhead();

private:
    // The chunk holding page `index`.
    size_t chunkOf(int index) const;
    void countPages();
    void release();

    QPagedPaintDevice* device_;
    QRectF area_;
    double headerH_ = 0;
    std::unique_ptr<ReportLayout::PageFrame> frame_;
    std::unique_ptr<ReportLayout::BodyPager> body_;
    std::vector<int> firstPages_;
    std::unique_ptr<ReportLayout::ChunkPipeline> pipeline_;
    size_t nextInOrder_ = 0; // the chunk the pipeline hands over next
    std::unique_ptr<ReportLayout::ChunkPages> current_;
    size_t currentIndex_ = 0;
    int generation_ = 0;
};
