/*
 * Captures the text painted on a page without a real output device. paintedText() puts a QPainter
 * on a TextRecorder; the painter asks metric() for size and resolution and sends its drawing to
 * the Engine, which drops shapes and pictures and appends each text run to the recorder's string.
 */
#pragma once
#include "printer/report/ReportRenderer.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>
#include <QTextItem>

#include <functional>

// A paint device that keeps only the texts painted on it, in painting order, each run followed by a
// blank: what a page says, whichever device it was laid out for.
class TextRecorder : public QPaintDevice {
public:
    // The engine just stores the pointer here, so it does not matter that text_ is constructed
    // after it.
    TextRecorder() : engine_(this) {}

    QPaintEngine* paintEngine() const override { return &engine_; }
    const QString& text() const { return text_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
        case PdmHeightMM:
            // Pixels times 25.4 over the resolution, kept in integers by scaling both sides by
            // ten. Multiplying first saves the fraction from being cut early.
            return 4000 * 254 / (ReportRenderer::kResolution * 10);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return ReportRenderer::kResolution;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features keeps QPainter from emulating operations it believes the engine
        // lacks.
        explicit Engine(TextRecorder* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            owner_->text_ += item.text() + u' ';
        }
        Type type() const override { return User; }

    private:
        TextRecorder* owner_;
    };

    // Mutable because paintEngine() is const but has to return a pointer to a non-const engine.
    mutable Engine engine_;
    QString text_;
};

// The text that `paint` puts on a page.
inline QString paintedText(const std::function<void(QPainter&)>& paint) {
    TextRecorder recorder;
    QPainter painter(&recorder);
    paint(painter);
    // Painting has to be finished before the text is read.
    painter.end();
    return recorder.text();
}
