#pragma once

// Glyphs of cell texts drawn once by the painter onto a plain background and
// copied from then on: blending a glyph's pixels costs far more than copying
// them, and a grid page draws the same few glyphs thousands of times.

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRect>
#include <QRegion>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

// A glyph of a text laid out from kept glyphs, at a baseline of 0.
struct MosraPlacedGlyph {
    double x = 0;
    quint32 index = 0;
    quint16 font = 0;  // in the layout's list of fonts
    quint16 layer = 0; // its run in the text: runs are drawn in order
};

class MosraGlyphTiles {
public:
    // Copies go straight into the image `p` paints on, clipped to `clip` (in
    // the painter's coordinates) and the paint's own clip, when the painter
    // draws glyphs as a plain copy would: a raster image of 32-bit pixels,
    // moved by whole pixels only, opaque, drawing over. False otherwise.
    bool begin(QPainter &p, const QRectF &clip);
    void end();
    bool active() const { return image_ != nullptr; }

    // Draws the glyphs of one text at `baseline` (painter coordinates) in
    // `pen` over pixels known to be `background` inside `room` (painter
    // coordinates), when every glyph has a tile, stays inside the room and
    // touches no pixel another glyph of the text touches (the painter would
    // blend those twice). False, and nothing drawn, otherwise.
    bool draw(const std::vector<QRawFont> &fonts, const MosraPlacedGlyph *glyphs, size_t count, const QPointF &baseline,
              QRgb background, QRgb pen, const QRectF &room);

    // The fonts named by their place changed.
    void clear();

private:
    struct Tile {
        QRect box; // touched pixels, from the glyph's pixel origin
        std::vector<quint32> pixels; // box.width() × box.height()
        std::vector<quint64> touched; // per row of the box, bit x
    };
    struct Entry {
        quint16 uses = 0;
        bool never = false; // too large for a tile
        std::unique_ptr<Tile> tile;
    };
    // Which positions within a pixel draw the same pixels, per font (found
    // by drawing a few glyphs at every 64th of a pixel).
    struct Classes {
        std::array<quint8, 64> x{}, y{};
    };
    const Classes &classesOf(const QRawFont &font, quint16 fontIndex);
    // The class of a position in 64ths of a pixel, and its 64th below; -1
    // when the painter could place it in either of two classes.
    static int classOf(const std::array<quint8, 64> &classes, double pos64, qint64 &whole64);
    std::unique_ptr<Tile> makeTile(const QRawFont &font, quint32 glyph, int x64, int y64, QRgb background, QRgb pen);
    // The painter of the scratch image, at least `size` large; it stays open for the paint.
    QPainter &scratch(QSize size);
    void drawOnScratch(const QRawFont &font, quint32 glyph, QPointF at, const QRect &area, QRgb background, QRgb pen);
    quint32 colourPair(QRgb background, QRgb pen);

    QImage *image_ = nullptr;
    QPoint shift_; // painter coordinates to the image's
    std::vector<QRect> clips_; // in the image, none overlapping
    QPainter::RenderHints hints_{};
    QImage::Format format_ = QImage::Format_Invalid;
    std::unordered_map<quint64, Entry> entries_;
    std::array<std::pair<quint64, Entry *>, 1024> recent_{}; // a look-up ahead of the map
    Entry &entry(quint64 key);
    void dropEntries();
    std::vector<std::unique_ptr<Classes>> classes_; // by font place
    std::vector<std::pair<QRgb, QRgb>> colours_;
    QImage scratch_;
    QPainter scratchPainter_;
    size_t tiles_ = 0;
    int madeInPaint_ = 0;
    struct Placed {
        const Tile *tile;
        QPoint at; // of the tile's box in the image
    };
    std::vector<Placed> placed_;
};
