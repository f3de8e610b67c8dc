#include "printer/report/ReportPages.h"

#include "printer/report/BodyPager.h"
#include "printer/report/ReportDocument.h"
#include "printer/report/ReportRenderer.h"
#include "printer/report/StreamedList.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace ReportLayout {

// What the pages of one chunk are drawn from: the body document (scaled when its rows were fitted
// by measured heights and turn out longer than the page) and each page's running header and footer.
struct ChunkPages {
    std::shared_ptr<QTextDocument> body;
    double scale = 1;
    std::vector<std::unique_ptr<QTextDocument>> headers;
    std::vector<std::unique_ptr<QTextDocument>> footers;
    int worker = -1; // the pipeline's worker that made them, -1 for the drawing thread
};

// The page geometry and running parts every chunk is laid out with.
struct PageFrame {
    const PreparedReport& report;
    double width = 0;
    double bodyH = 0;
    bool header = false;
    bool footer = false;
    int pages = 0;
};

namespace {

// Lays out what a chunk's pages are drawn from, for the metrics of `metrics`: only the running
// parts for a page that the pager paints directly.
ChunkPages prepareChunk(const BodyPager& body, const BodyChunk& chunk, int firstPage, const PageFrame& frame,
                        QPaintDevice* metrics) {
    ChunkPages c;
    if (!body.isDirect(chunk)) {
        c.body = body.document(chunk, metrics);
        if (chunk.estimated && c.body->pageCount() > chunk.pages) {
            c.body = body.unpagedDocument(chunk, metrics);
            c.scale = qMin(1.0, frame.bodyH / c.body->size().height());
        }
        c.body->pageCount(); // laid out here, not when it is drawn
    }
    for (int p = 0; p < chunk.pages; ++p) {
        const int page = firstPage + p + 1;
        if (frame.header)
            c.headers.push_back(
                makeDocument(withPage(frame.report.headerHtml, page, frame.pages), metrics, frame.width));
        if (frame.footer)
            c.footers.push_back(
                makeDocument(withPage(frame.report.footerHtml, page, frame.pages), metrics, frame.width));
    }
    return c;
}

} // namespace

// Lays the chunks out in worker threads, a bounded number ahead of the one being drawn, and hands
// them over in order. Each worker lays out for a PDF writer of its own with the target's resolution
// and page layout, so that its documents measure exactly as on the target. The pipeline is ended
// only after its documents are drawn.
class ChunkPipeline {
public:
    ChunkPipeline(const BodyPager& body, const PageFrame& frame, const QPagedPaintDevice& target, int threads)
        : body_(body), frame_(frame), slots_(body.chunks().size()), window_(size_t(threads) * 3) {
        int page = 0;
        for (const BodyChunk& c : body.chunks()) {
            firstPages_.push_back(page);
            page += c.pages;
        }
        // The documents keep measuring with their device when they are drawn, so the devices live
        // as long as the pipeline.
        spent_.resize(size_t(threads));
        for (int t = 0; t < threads; ++t) {
            fonts_.push_back(std::make_unique<std::mutex>());
            sinks_.push_back(std::make_unique<QBuffer>());
            sinks_.back()->open(QIODevice::WriteOnly);
            metrics_.push_back(std::make_unique<QPdfWriter>(sinks_.back().get())); // never painted on
            metrics_.back()->setResolution(target.logicalDpiX());
            metrics_.back()->setPageLayout(target.pageLayout());
        }
        // QThreads, not bare threads: a document's layout starts timers of its own.
        for (int t = 0; t < threads; ++t) {
            workers_.emplace_back(QThread::create([this, t]() { work(t); }));
            workers_.back()->start();
        }
    }

    ~ChunkPipeline() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (const std::unique_ptr<QThread>& w : workers_)
            w->wait();
        // What was made and not drawn is deleted here, after its threads are done.
        slots_.clear();
        spent_.clear();
    }

    // Gives drawn pages back to the worker that made them.
    void done(ChunkPages pages) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            spent_[size_t(pages.worker)].push_back(std::move(pages));
        }
        changed_.notify_all();
    }

    // A worker's documents keep using the font engines of its thread when they are drawn, and a font
    // engine is not to be used by two threads at once: the drawing thread holds this while it draws
    // them, the worker while it lays out or deletes documents.
    std::mutex& fontsOf(int worker) { return *fonts_.at(size_t(worker)); }

    // The chunk's pages, once laid out; chunks are taken in order.
    ChunkPages take(size_t index) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&]() { return slots_[index].has_value(); });
        ChunkPages c = std::move(*slots_[index]);
        slots_[index].reset();
        taken_ = index + 1;
        lock.unlock();
        changed_.notify_all();
        return c;
    }

private:
    // Each worker makes and, once drawn, deletes its documents: they stay objects of its thread.
    void work(int worker) {
        for (;;) {
            size_t index = 0;
            std::vector<ChunkPages> spent;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&]() {
                    return stop_ || !spent_[worker].empty() ||
                           (next_ < slots_.size() && next_ < taken_ + window_);
                });
                spent.swap(spent_[worker]);
                if (stop_)
                    return; // the fonts its documents were measured with live in its thread
                if (spent.empty())
                    index = next_ < slots_.size() && next_ < taken_ + window_ ? next_++ : slots_.size();
            }
            const std::lock_guard<std::mutex> fonts(fontsOf(worker));
            if (!spent.empty()) {
                spent.clear();
                continue;
            }
            if (index >= slots_.size())
                continue;
            ChunkPages c = prepareChunk(body_, body_.chunks().at(index), firstPages_.at(index), frame_,
                                        metrics_.at(worker).get());
            c.worker = worker;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                slots_[index] = std::move(c);
            }
            changed_.notify_all();
        }
    }

    const BodyPager& body_;
    const PageFrame& frame_;
    std::vector<int> firstPages_;
    std::vector<std::optional<ChunkPages>> slots_;
    const size_t window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;
    size_t taken_ = 0;
    bool stop_ = false;
    std::vector<std::vector<ChunkPages>> spent_; // drawn, to be deleted by their worker
    std::vector<std::unique_ptr<std::mutex>> fonts_;
    std::vector<std::unique_ptr<QBuffer>> sinks_;
    std::vector<std::unique_ptr<QPdfWriter>> metrics_;
    std::vector<std::unique_ptr<QThread>> workers_;
};

namespace {

// Chunks enough to be worth threads, on a PDF writer (a printer or preview keeps the one thread).
int workerThreads(const BodyPager& body, const QPagedPaintDevice* device) {
    if (!body.pagedByRows() || body.chunks().size() < 8 || !dynamic_cast<const QPdfWriter*>(device))
        return 0;
    return qBound(0, QThread::idealThreadCount(), 8);
}

} // namespace

} // namespace ReportLayout

using namespace ReportLayout;

ReportPages::ReportPages(const PreparedReport& report, QPagedPaintDevice* device, Fitting fitting,
                         bool directPages)
    : device_(device) {
    constexpr double margin = ReportRenderer::kMarginMm;
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), report.orientation,
                                      QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter));
    const QRectF area = device->pageLayout().paintRectPixels(device->logicalDpiX());
    area_ = area;
    const double width = area.width();
    const double gap = device->logicalDpiY() * 2.0 / 25.4; // 2 mm between running parts and the body

    frame_ = std::make_unique<PageFrame>(PageFrame{report, width});
    PageFrame& frame = *frame_;
    frame.header = !report.headerHtml.trimmed().isEmpty();
    frame.footer = !report.footerHtml.trimmed().isEmpty();
    // The running parts' heights with the widest page numbers a list is likely to have.
    if (frame.header)
        headerH_ = makeDocument(withPage(report.headerHtml, 99, 99), device, width)->size().height() + gap;
    const double footerH =
        frame.footer ? makeDocument(withPage(report.footerHtml, 99, 99), device, width)->size().height() + gap
                     : 0;
    frame.bodyH = qMax(area.height() - headerH_ - footerH, area.height() / 4);

    body_ = std::make_unique<BodyPager>(device, width, frame.bodyH, directPages);
    if (report.list) {
        // The whole pages at once come from the whole list, as from its body.
        if (fitting == Fitting::Whole)
            report.list->readAll();
        body_->begin(report.list);
    } else {
        body_->begin(report.bodyHtml);
    }
    if (fitting == Fitting::Whole) {
        while (!body_->fitMore(QDeadlineTimer(QDeadlineTimer::Forever))) {
        }
    } else {
        body_->fitMore(QDeadlineTimer(0));
    }
    generation_ = body_->generation();
    countPages();
}

void ReportPages::countPages() {
    firstPages_.clear();
    int page = 0;
    for (const BodyChunk& c : body_->chunks()) {
        firstPages_.push_back(page);
        page += c.pages;
    }
    frame_->pages = body_->complete() ? page : 0;
}

int ReportPages::generation() const {
    return body_->generation();
}

int ReportPages::directPageCount() const {
    int pages = 0;
    for (const BodyChunk& c : body_->chunks()) {
        if (body_->isDirect(c))
            pages += c.pages;
    }
    return pages;
}

bool ReportPages::complete() const {
    return body_->complete();
}

bool ReportPages::fitMore(int milliseconds) {
    if (body_->complete())
        return true;
    const bool byRows = body_->pagedByRows();
    body_->fitMore(QDeadlineTimer(milliseconds));
    // The kept chunk shows "…" for the page count, or came from a pagination given up or begun again.
    if (body_->complete() || byRows != body_->pagedByRows() || generation_ != body_->generation())
        release();
    generation_ = body_->generation();
    countPages();
    return body_->complete();
}

ReportPages::~ReportPages() {
    release();
}

int ReportPages::pageCount() const {
    return firstPages_.empty() ? 0 : firstPages_.back() + body_->chunks().back().pages;
}

QRectF ReportPages::paperRect() const {
    return device_->pageLayout().fullRectPixels(device_->logicalDpiX());
}

void ReportPages::layOutAhead() {
    if (!body_->complete())
        return;
    // Directly painted pages are made in the drawing thread, which leaves too little to the workers.
    const int threads = body_->hasDirect() ? 0 : workerThreads(*body_, device_);
    if (threads > 0 && !pipeline_)
        pipeline_ = std::make_unique<ChunkPipeline>(*body_, *frame_, *device_, threads);
}

size_t ReportPages::chunkOf(int index) const {
    const auto it = std::upper_bound(firstPages_.begin(), firstPages_.end(), index);
    return size_t(std::max<std::ptrdiff_t>(0, it - firstPages_.begin() - 1));
}

// Chunks made by a worker go back to it, which deletes them in its own thread.
void ReportPages::release() {
    if (current_ && current_->worker >= 0 && pipeline_)
        pipeline_->done(std::move(*current_));
    current_.reset();
}

void ReportPages::paintPage(int index, QPainter& painter) {
    if (index < 0 || index >= pageCount())
        return;
    const size_t k = chunkOf(index);
    const BodyChunk& chunk = body_->chunks().at(k);
    if (!current_ || currentIndex_ != k) {
        release();
        if (pipeline_ && k == nextInOrder_) {
            current_ = std::make_unique<ChunkPages>(pipeline_->take(k));
            ++nextInOrder_;
        } else {
            current_ = std::make_unique<ChunkPages>(
                prepareChunk(*body_, chunk, firstPages_.at(k), *frame_, device_));
        }
        currentIndex_ = k;
    }
    const ChunkPages& c = *current_;
    std::unique_lock<std::mutex> fonts;
    if (c.worker >= 0 && pipeline_)
        fonts = std::unique_lock<std::mutex>(pipeline_->fontsOf(c.worker));
    const int p = index - firstPages_.at(k);
    const double width = frame_->width;
    const double bodyH = frame_->bodyH;
    if (frame_->header)
        c.headers.at(size_t(p))->drawContents(&painter);
    painter.save();
    if (!c.body) {
        painter.translate(0, headerH_);
        painter.setClipRect(QRectF(0, 0, width, bodyH), Qt::IntersectClip);
        body_->paintDirect(&painter, chunk);
    } else {
        painter.translate(0, headerH_ - p * bodyH);
        painter.scale(c.scale, c.scale);
        c.body->drawContents(&painter, QRectF(0, p * bodyH / c.scale, width / c.scale, bodyH / c.scale));
    }
    painter.restore();
    if (frame_->footer) {
        QTextDocument& f = *c.footers.at(size_t(p));
        painter.save();
        painter.translate(0, area_.height() - f.size().height());
        f.drawContents(&painter);
        painter.restore();
    }
}
