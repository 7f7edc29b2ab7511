/*
 * Paints runs of glyphs by copying cached pixels straight into the image behind a raster painter.
 * begin() accepts only painter states in which a plain copy can stand for the painter's own
 * drawing, draw() works between it and end(), and a refusal by either returns false with nothing
 * painted. In draw() each glyph's position is reduced to a sub-pixel class, which with glyph, font
 * and colours forms the key of a cache entry; the entry's tile is made on a scratch image after
 * repeated use. Pixels are written only after every glyph of the run has passed. Fonts are known
 * to the caches by index alone, so clear() must come before an index is given to another font.
 */
#include "widgets/grid/mosra_grid/ui/mosra_glyph_tiles.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <bit>
#include <cmath>

namespace {
// Drawn by the painter until met this often: a glyph seen once is not worth a tile.
constexpr quint16 kUsesBeforeTile = 2;
// Checked once at the start of draw(), so a run may overshoot them; passing either one drops all
// entries, not just the oldest.
constexpr size_t kMostTiles = 6000, kMostEntries = 24000;
// New tiles per paint of rows: a page of many glyphs never met waits a few paints.
constexpr int kTilesPerPaint = 32;

bool wholePixels(double v) { return v == std::floor(v); }

void drawGlyph(QPainter &p, const QRawFont &font, quint32 glyph, QPointF at, const QColor &pen) {
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({glyph});
    run.setPositions({at});
    p.setPen(pen);
    p.drawGlyphRun(QPointF(0, 0), run);
}

// The pixels a glyph drawn at an origin of (0, 0) may touch, and a margin.
QRect reachOf(const QRawFont &font, quint32 glyph) {
    // The corners of a QRect built from two points are both inside it. Ink from -0.4 to 7.2 gives
    // columns -4 to 11, that is 16 columns.
    const QRectF ink = font.boundingRect(glyph);
    return QRect(QPoint(int(std::floor(ink.left())) - 3, int(std::floor(ink.top())) - 3),
                 QPoint(int(std::ceil(ink.right())) + 3, int(std::ceil(ink.bottom())) + 3));
}

// The mask is drawn white on black, so any colour bit means the glyph reached the pixel; the alpha
// byte is set everywhere and says nothing.
bool touches(quint32 maskPixel) { return maskPixel & 0x00FFFFFF; }
} // namespace

bool MosraGlyphTiles::begin(QPainter &p, const QRectF &clip) {
    // Cleared first, so that draw() refuses after a begin() that failed.
    image_ = nullptr;
    QPaintEngine *engine = p.paintEngine();
    // The device type is checked before the cast to QImage below, which is valid for images only.
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    // An opaque pixel has the same 32 bits in both formats, so tiles can be copied without
    // conversion.
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = p.deviceTransform();
    // Scaling, rotation, a fractional shift, transparency or another blend mode would make the
    // painter's pixels differ from a copied tile.
    if (t.type() > QTransform::TxTranslate || !wholePixels(t.dx()) || !wholePixels(t.dy()) || p.opacity() != 1.0 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // the clip must be this rectangle alone, on whole pixels
    if (!wholePixels(clip.left()) || !wholePixels(clip.top()) || !wholePixels(clip.width()) ||
        !wholePixels(clip.height()) || !p.hasClipping() || p.clipRegion() != QRegion(clip.toRect()))
        return false;
    shift_ = QPoint(int(t.dx()), int(t.dy()));
    const QRect inImage = clip.toRect().translated(shift_).intersected(image->rect());
    clips_.clear();
    // The system clip is in device pixels and may be several rectangles, so each is cut to the
    // allowed area. If none remains, draw() still succeeds but writes nothing.
    const QRegion system = engine->systemClip();
    if (system.isEmpty()) {
        clips_.push_back(inImage);
    } else {
        for (const QRect &r : system)
            if (const QRect c = r.intersected(inImage); !c.isEmpty())
                clips_.push_back(c);
    }
    // Classes and tiles both depend on the hints and the format. The colour pairs depend on
    // neither and keep their indexes.
    if (p.renderHints() != hints_ || image->format() != format_) {
        // tiles are drawn as the painter draws
        dropEntries();
        classes_.clear();
        hints_ = p.renderHints();
        format_ = image->format();
        // A painter has to end before the image it draws on is replaced.
        if (scratchPainter_.isActive())
            scratchPainter_.end();
        scratch_ = QImage();
    }
    madeInPaint_ = 0;
    image_ = image;
    return true;
}

void MosraGlyphTiles::end() {
    image_ = nullptr;
    if (scratchPainter_.isActive())
        scratchPainter_.end();
}

// Entry keys contain indexes into colours_, so the colours may not be cleared without the entries.
void MosraGlyphTiles::clear() {
    dropEntries();
    classes_.clear();
    colours_.clear();
}

// The image starts at 128 by 64 or more and only grows while the format stays the same. The
// painter stays open between calls, which saves starting it for every glyph.
QPainter &MosraGlyphTiles::scratch(QSize size) {
    if (scratch_.width() < size.width() || scratch_.height() < size.height()) {
        if (scratchPainter_.isActive())
            scratchPainter_.end();
        scratch_ = QImage(std::max(size.width(), std::max(scratch_.width(), 128)),
                          std::max(size.height(), std::max(scratch_.height(), 64)), format_);
    }
    if (!scratchPainter_.isActive()) {
        scratchPainter_.begin(&scratch_);
        scratchPainter_.setRenderHints(hints_);
    }
    return scratchPainter_;
}

void MosraGlyphTiles::drawOnScratch(const QRawFont &font, quint32 glyph, QPointF at, const QRect &area,
                                    QRgb background, QRgb pen) {
    QPainter &p = scratch(QSize(area.right() + 1, area.bottom() + 1));
    // The scratch still holds earlier glyphs, so the area is filled before the new one is blended
    // over it.
    p.fillRect(area, QColor::fromRgba(background));
    drawGlyph(p, font, glyph, at, QColor::fromRgba(pen));
}

// Finds out by drawing which of the 64 sub-pixel steps look alike, separately across and down, so
// that one tile can serve all steps of a class. The result is kept per font index, behind a
// pointer that stays valid when classes_ grows.
const MosraGlyphTiles::Classes &MosraGlyphTiles::classesOf(const QRawFont &font, quint16 fontIndex) {
    if (classes_.size() <= fontIndex)
        classes_.resize(size_t(fontIndex) + 1);
    std::unique_ptr<Classes> &known = classes_[fontIndex];
    if (known)
        return *known;
    known = std::make_unique<Classes>();
    // a glyph of round strokes, which every step of a sub-pixel place moves
    QList<quint32> probes;
    // Only the first usable glyph is kept, so the second character counts only when the first is
    // missing or empty.
    for (const quint32 g : font.glyphIndexesForString(QStringLiteral("08")))
        if (g != 0 && !font.boundingRect(g).isEmpty() && probes.isEmpty())
            probes.append(g);
    for (int axis = 0; axis < 2; ++axis) {
        std::array<quint8, 64> &classes = axis == 0 ? known->x : known->y;
        std::array<std::vector<quint32>, 64> drawn;
        for (const quint32 g : std::as_const(probes)) {
            const QRect reach = reachOf(font, g);
            const QRect area(QPoint(0, 0), reach.size() + QSize(1, 1));
            const QPointF origin = -QPointF(reach.topLeft());
            for (int q = 0; q < 64; ++q) {
                drawOnScratch(font, g, origin + (axis == 0 ? QPointF(q / 64.0, 0) : QPointF(0, q / 64.0)), area,
                              qRgb(0, 0, 0), qRgb(255, 255, 255));
                for (int y = 0; y < area.height(); ++y) {
                    const auto *line = reinterpret_cast<const quint32 *>(scratch_.constScanLine(y));
                    drawn[size_t(q)].insert(drawn[size_t(q)].end(), line, line + area.width());
                }
            }
        }
        int count = 0;
        for (int q = 0; q < 64; ++q) {
            // A step takes the class of the first earlier step with identical pixels, or else the
            // next free number. If steps 0 to 15 match and 16 to 31 match differently, they get
            // classes 0 and 1. Numbers stay within 0 to 63 and fit six bits of the key.
            int same = -1;
            for (int o = 0; o < q && same < 0; ++o)
                if (drawn[size_t(o)] == drawn[size_t(q)])
                    same = classes[size_t(o)];
            classes[size_t(q)] = quint8(same >= 0 ? same : count++);
        }
        // Without a probe all drawings are empty and equal, so the loop above has put every step
        // into class 0, which would let one tile serve all positions.
        if (probes.isEmpty()) // nothing to tell positions apart by: every 64th its own
            for (int q = 0; q < 64; ++q)
                classes[size_t(q)] = quint8(q);
    }
    return *known;
}

MosraGlyphTiles::Entry &MosraGlyphTiles::entry(quint64 key) {
    // The top ten bits of the product pick a slot from 0 to 1023, a shortcut past the map for keys
    // met lately. The pointer is tested as well, because an empty slot also holds key 0.
    auto &slot = recent_[size_t((key * 0x9E3779B97F4A7C15ULL) >> 54)];
    if (slot.second && slot.first == key)
        return *slot.second;
    Entry &e = entries_[key]; // stays where it is while the map grows
    slot = {key, &e};
    return e;
}

// recent_ points into entries_, so the two are emptied together. Tiles die here too, so no pointer
// to one may be in use.
void MosraGlyphTiles::dropEntries() {
    entries_.clear();
    recent_.fill({0, nullptr});
    tiles_ = 0;
}

int MosraGlyphTiles::classOf(const std::array<quint8, 64> &classes, double pos64, qint64 &whole64) {
    // Written as a negation so that NaN is refused as well as negative and huge positions.
    if (!(pos64 >= 0 && pos64 < 1e15))
        return -1;
    const double below = std::floor(pos64);
    whole64 = qint64(below);
    const int q = int(whole64 & 63);
    // A position of 10.3 pixels is 659.2 steps: whole64 is 659 and q is 19. As it lies between two
    // steps, 19 and 20 must share a class; after step 63 the next one already belongs to another
    // pixel.
    if (below != pos64 && (q == 63 || classes[size_t(q)] != classes[size_t(q + 1)]))
        return -1; // the painter may round either way
    return classes[size_t(q)];
}

quint32 MosraGlyphTiles::colourPair(QRgb background, QRgb pen) {
    for (size_t i = 0; i < colours_.size(); ++i)
        if (colours_[i].first == background && colours_[i].second == pen)
            return quint32(i);
    // The index fills the top 12 bits of an entry key, so 4096 pairs are the limit. Starting over
    // drops the tiles as well, and the new pair gets index 0.
    if (colours_.size() >= 4096) {
        clear();
    }
    colours_.emplace_back(background, pen);
    return quint32(colours_.size() - 1);
}

// Null means the glyph cannot be a tile, and draw() then marks the entry so it is not tried again.
// A tile with an empty box is a valid result for a glyph without ink, such as a space.
std::unique_ptr<MosraGlyphTiles::Tile> MosraGlyphTiles::makeTile(const QRawFont &font, quint32 glyph, int x64,
                                                                 int y64, QRgb background, QRgb pen) {
    const QRect reach = reachOf(font, glyph);
    // 64 columns of ink fit the bits of a row, and reachOf() adds 3 on each side.
    if (reach.width() > 64 + 6 || reach.height() > 256)
        return nullptr; // too wide for a row of bits
    // the glyph's touches (white on black shows the faintest) beside its colours
    const QRect maskArea(QPoint(0, 0), reach.size());
    const QRect colourArea = maskArea.translated(maskArea.width() + 2, 0);
    const QPointF fraction(x64 / 64.0, y64 / 64.0);
    drawOnScratch(font, glyph, -QPointF(reach.topLeft()) + fraction, maskArea, qRgb(0, 0, 0), qRgb(255, 255, 255));
    drawOnScratch(font, glyph, QPointF(colourArea.topLeft() - reach.topLeft()) + fraction, colourArea, background, pen);
    int left = maskArea.width(), right = -1, top = maskArea.height(), bottom = -1;
    for (int y = 0; y < maskArea.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(scratch_.constScanLine(y));
        for (int x = 0; x < maskArea.width(); ++x)
            if (touches(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    auto tile = std::make_unique<Tile>();
    if (right < 0)
        return tile; // draws nothing
    // Ink on the outermost pixels may have been cut off there, so such a glyph is refused.
    if (left == 0 || top == 0 || right == maskArea.width() - 1 || bottom == maskArea.height() - 1 ||
        right - left + 1 > 64)
        return nullptr; // reaches past where it was expected
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    // The box is kept relative to the glyph's origin, so draw() only has to add the whole-pixel
    // position.
    tile->box = box.translated(reach.topLeft());
    tile->pixels.resize(size_t(box.width()) * size_t(box.height()));
    tile->touched.resize(size_t(box.height()));
    for (int y = 0; y < box.height(); ++y) {
        const auto *m = reinterpret_cast<const quint32 *>(scratch_.constScanLine(top + y)) + left;
        const quint32 *c = m + colourArea.left();
        // Bit 0 stands for the leftmost column of the box.
        quint64 bits = 0;
        for (int x = 0; x < box.width(); ++x) {
            tile->pixels[size_t(y) * size_t(box.width()) + size_t(x)] = c[x];
            if (touches(m[x]))
                bits |= quint64(1) << x;
        }
        tile->touched[size_t(y)] = bits;
    }
    return tile;
}

// Paints the whole run or nothing, though a refused run still raises use counts and may add tiles.
// The background must be the colour already lying under the run, since tiles hold the pen blended
// over it.
bool MosraGlyphTiles::draw(const std::vector<QRawFont> &fonts, const MosraPlacedGlyph *glyphs, size_t count,
                           const QPointF &baseline, QRgb background, QRgb pen, const QRectF &room) {
    if (!image_ || qAlpha(background) != 255)
        return false;
    // This and colourPair() may free every tile, so both come before placed_ collects pointers to
    // them.
    if (entries_.size() > kMostEntries || tiles_ > kMostTiles)
        dropEntries();
    // The room is rounded inwards to pixels wholly inside it: 10.4 to 50.6 becomes 11 to 49, both
    // included.
    const QRect roomIn(QPoint(int(std::ceil(room.left())) + shift_.x(), int(std::ceil(room.top())) + shift_.y()),
                       QPoint(int(std::floor(room.right())) + shift_.x() - 1,
                              int(std::floor(room.bottom())) + shift_.y() - 1));
    const quint64 colours = colourPair(background, pen);
    placed_.clear();
    bool whole = true;
    const double y = baseline.y() + shift_.y(); // one line: the same for every glyph
    int lastFont = -1, cy = -1;
    qint64 y64 = 0;
    for (size_t i = 0; i < count; ++i) {
        const MosraPlacedGlyph &g = glyphs[i];
        // The key has eight bits for the font.
        if (g.font >= fonts.size() || g.font > 255)
            return false;
        const QRawFont &font = fonts[g.font];
        const Classes &classes = classesOf(font, g.font);
        // The baseline is shared, but the classes belong to a font, so the vertical class is
        // worked out again when the font changes.
        if (g.font != lastFont) {
            lastFont = g.font;
            cy = classOf(classes.y, y * 64, y64);
        }
        // as the painter places a glyph of a run drawn at the origin
        const double x = (baseline.x() + g.x) + shift_.x();
        qint64 x64 = 0;
        const int cx = classOf(classes.x, x * 64, x64);
        if (cx < 0 || cy < 0)
            return false;
        // From the lowest bit: 32 for the glyph, 8 for the font, 6 for each class and 12 for the
        // colours, which uses up all 64.
        const quint64 key = quint64(g.index) | quint64(g.font) << 32 | quint64(cx) << 40 | quint64(cy) << 46 |
                            colours << 52;
        Entry &e = entry(key);
        if (!e.tile) {
            // A first meeting only counts; the second makes the tile, unless this paint has made
            // its share. The loop goes on after a miss, so that the run's later glyphs are counted
            // and get tiles too.
            if (e.never || ++e.uses < kUsesBeforeTile || madeInPaint_ >= kTilesPerPaint) {
                whole = false;
                continue;
            }
            ++madeInPaint_;
            e.tile = makeTile(font, g.index, int(x64 & 63), int(y64 & 63), background, pen);
            if (!e.tile) {
                e.never = true;
                whole = false;
                continue;
            }
            ++tiles_;
        }
        if (!whole)
            continue; // counted, not drawn
        const Tile &t = *e.tile;
        if (t.box.isEmpty())
            continue;
        // The shift by 6 drops the 64ths, which are already drawn into the tile: step 659 lands on
        // pixel 10.
        const QPoint at = t.box.topLeft() + QPoint(int(x64 >> 6), int(y64 >> 6));
        const int right = at.x() + t.box.width(), bottom = at.y() + t.box.height(); // past the end
        if (at.x() < roomIn.left() || at.y() < roomIn.top() || right > roomIn.right() + 1 || bottom > roomIn.bottom() + 1)
            return false;
        for (const Placed &o : placed_) {
            const int top = std::max(at.y(), o.at.y());
            const int end = std::min(bottom, o.at.y() + o.tile->box.height());
            if (top >= end || std::max(at.x(), o.at.x()) >= std::min(right, o.at.x() + o.tile->box.width()))
                continue;
            const int d = at.x() - o.at.x();
            for (int row = top; row < end; ++row) {
                const quint64 mine = t.touched[size_t(row - at.y())];
                const quint64 theirs = o.tile->touched[size_t(row - o.at.y())];
                // Lines up the two rows of bits: with d = 3, column 3 of the earlier glyph lies
                // over column 0 of this one. The overlap test above and the tile width limit keep
                // the shift below 64. A pixel both touch would need blending, which a copy cannot
                // give.
                if ((d >= 0 ? theirs >> d : theirs << -d) & mine)
                    return false; // blended over each other
            }
        }
        placed_.push_back({&t, at});
    }
    if (!whole)
        return false;
    // bits() could detach a shared image, and the writes would then go to a different buffer.
    uchar *bits = const_cast<uchar *>(image_->constBits()); // the buffer the painter draws into
    const qsizetype stride = image_->bytesPerLine();
    for (const Placed &o : placed_) {
        const Tile &t = *o.tile;
        for (const QRect &clip : clips_) {
            const int left = std::max(o.at.x(), clip.left()), top = std::max(o.at.y(), clip.top());
            const int right = std::min(o.at.x() + t.box.width(), clip.right() + 1);
            const int bottom = std::min(o.at.y() + t.box.height(), clip.bottom() + 1);
            if (left >= right || top >= bottom)
                continue;
            const int dx = left - o.at.x();
            // Keeps the columns inside the clip, for 5 columns the value 31. Shifting a 64-bit
            // value by 64 is undefined, so the full width is a case of its own.
            const quint64 keep = right - left >= 64 ? ~quint64(0) : (quint64(1) << (right - left)) - 1;
            for (int y = top; y < bottom; ++y) {
                const int row = y - o.at.y();
                quint64 m = (t.touched[size_t(row)] >> dx) & keep;
                auto *dst = reinterpret_cast<quint32 *>(bits + y * stride) + left;
                const quint32 *src = t.pixels.data() + size_t(row) * size_t(t.box.width()) + size_t(dx);
                // Visits only the touched pixels, lowest bit first: a row of binary 10100 writes
                // columns 2 and 4, and the rest of the background stays as it is.
                while (m) {
                    const int b = std::countr_zero(m);
                    dst[b] = src[b];
                    m &= m - 1;
                }
            }
        }
    }
    return true;
}
