/*
 * Acts as a paint device that keeps no pixels: a QPainter opened on it gets the nested engine,
 * which ignores shapes and pixmaps and appends each text item to the public list of runs. The list
 * grows across painters and is not cleared here. A caller finds cut-off text by comparing a run's
 * visible part with its extent.
 */
#pragma once

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <climits>

// The texts a painter draws, each with its extent and the part of it the
// clip in force lets show, as a paint engine receives them.
class TextRecorder : public QPaintDevice {
public:
    struct Run {
        QString text;
        QRectF extent;  // where the text stands, in the painter's coordinates
        QRectF visible; // of it, what the clip lets show
    };
    explicit TextRecorder(QSize size) : size_(size), engine_(this) {}
    QPaintEngine *paintEngine() const override { return &engine_; }
    QList<Run> runs;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // 254/960 is 25.4 mm per inch over 96 dots, kept in integers: 960 pixels give 254 mm.
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features keeps QPainter from emulating missing ones.
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawRects(const QRectF *, int) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override {
            const QFontMetricsF fm(item.font());
            // The point given is on the baseline: at y 20 with ascent 12 and descent 4, the extent
            // runs from 8 to 24.
            const QRectF extent(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            // Only a clip set on the painter counts; text beyond the device's size is still
            // recorded as visible. For a clip that is not a rectangle, its bounding box is used.
            const QRectF visible = painter()->hasClipping() ? extent.intersected(painter()->clipBoundingRect()) : extent;
            device_->runs.append({item.text(), extent, visible});
        }
        Type type() const override { return User; }

    private:
        TextRecorder *device_;
    };
    QSize size_;
    // Mutable because paintEngine() is const yet must hand out a non-const pointer.
    mutable Engine engine_;
};
