/*
 * A QPainter opened on the device gets its engine from paintEngine(), and the engine's
 * drawTextItem() appends to the list that texts() returns. The other drawing calls are empty,
 * while metric() describes a 96 dpi surface so that font and layout arithmetic has numbers to work
 * with. The list grows across painters until clear() is called, because begin() does not reset it.
 */
#pragma once
// A paint device that draws nothing and keeps every text drawn on it, in drawing order: for
// tests that read what a widget writes (tick labels, captions) rather than its pixels.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <climits>

namespace vq4test {

class DrawnTexts : public QPaintDevice {
  public:
    DrawnTexts(int width = 800, int height = 600) : width_(width), height_(height) {}

    const QStringList& texts() const { return engine_.texts; }
    void clear() { engine_.texts.clear(); }
    QPaintEngine* paintEngine() const override { return &engine_; }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return width_;
            case PdmHeight:
                return height_;
            case PdmWidthMM:
                // 96 pixels are 25.4 mm, written as 254 / 960 to stay in integers. The product
                // must come first: 800 pixels give 203200 / 960 = 211, whereas 254 / 960 alone is
                // 0.
                return width_ * 254 / 960;
            case PdmHeightMM:
                return height_ * 254 / 960;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // A fixed-point ratio: the scale itself stands for 1.0, in agreement with the
                // plain ratio above.
                return int(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

  private:
    class Engine : public QPaintEngine {
      public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        QStringList texts;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            // One drawText() call may arrive as several items, for instance one for each wrapped
            // line; each becomes its own entry.
            texts.append(item.text());
        }
        Type type() const override { return QPaintEngine::User; }
    };
    // Mutable because the const paintEngine() must hand out a non-const pointer.
    mutable Engine engine_;
    int width_;
    int height_;
};

}  // namespace vq4test
