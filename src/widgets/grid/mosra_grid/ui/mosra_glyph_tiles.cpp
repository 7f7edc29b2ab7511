#include "widgets/grid/mosra_grid/ui/mosra_glyph_tiles.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <bit>
#include <cmath>

namespace {
// Where a glyph stands in the scratch images: room for its reach on every side.
constexpr int kScratchW = 160, kScratchH = 128, kOrigin = 48;
constexpr int kProbeSize = 80, kProbeX = 20, kProbeY = 56;
// Drawn by the painter until met this often: a glyph seen once is not worth a tile.
constexpr quint16 kUsesBeforeTile = 2;
constexpr size_t kMostTiles = 6000, kMostEntries = 24000;

bool wholePixels(double v) { return v == std::floor(v); }

void drawGlyph(QPainter &p, const QRawFont &font, quint32 glyph, QPointF at, const QColor &pen) {
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({glyph});
    run.setPositions({at});
    p.setPen(pen);
    p.drawGlyphRun(QPointF(0, 0), run);
}
} // namespace

bool MosraGlyphTiles::begin(QPainter &p, const QRectF &clip) {
    image_ = nullptr;
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = p.deviceTransform();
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
    const QRegion system = engine->systemClip();
    if (system.isEmpty()) {
        clips_.push_back(inImage);
    } else {
        for (const QRect &r : system)
            if (const QRect c = r.intersected(inImage); !c.isEmpty())
                clips_.push_back(c);
    }
    if (p.renderHints() != hints_ || image->format() != format_) {
        // tiles are drawn as the painter draws
        entries_.clear();
        tiles_ = 0;
        hints_ = p.renderHints();
        format_ = image->format();
        scratch_ = QImage();
        maskScratch_ = QImage();
    }
    image_ = image;
    return true;
}

void MosraGlyphTiles::end() { image_ = nullptr; }

void MosraGlyphTiles::clear() {
    entries_.clear();
    classes_.clear();
    colours_.clear();
    tiles_ = 0;
}

QImage &MosraGlyphTiles::drawOnScratch(QImage &scratch, const QRawFont &font, quint32 glyph, QPointF at,
                                       QRgb background, QRgb pen) {
    if (scratch.isNull())
        scratch = QImage(kScratchW, kScratchH, format_);
    QPainter p(&scratch);
    p.setRenderHints(hints_);
    p.fillRect(scratch.rect(), QColor::fromRgba(background));
    drawGlyph(p, font, glyph, at, QColor::fromRgba(pen));
    return scratch;
}

const MosraGlyphTiles::Classes &MosraGlyphTiles::classesOf(const QRawFont &font, quint16 fontIndex) {
    if (classes_.size() <= fontIndex)
        classes_.resize(size_t(fontIndex) + 1);
    std::unique_ptr<Classes> &known = classes_[fontIndex];
    if (known)
        return *known;
    known = std::make_unique<Classes>();
    // glyphs of a few shapes: two positions draw alike only if every one does
    QList<quint32> probes;
    for (const quint32 g : font.glyphIndexesForString(QStringLiteral("08W")))
        if (g != 0)
            probes.append(g);
    QImage probe(kProbeSize, kProbeSize, format_);
    const auto drawn = [&](double x, double y) {
        QList<QImage> images;
        for (const quint32 g : std::as_const(probes)) {
            {
                QPainter p(&probe);
                p.setRenderHints(hints_);
                p.fillRect(probe.rect(), Qt::black);
                drawGlyph(p, font, g, QPointF(x, y), Qt::white);
            }
            images.append(probe.copy());
        }
        return images;
    };
    for (int axis = 0; axis < 2; ++axis) {
        std::array<quint8, 64> &classes = axis == 0 ? known->x : known->y;
        QList<QList<QImage>> seen;
        for (int q = 0; q < 64; ++q) {
            const QList<QImage> images =
                axis == 0 ? drawn(kProbeX + q / 64.0, kProbeY) : drawn(kProbeX, kProbeY + q / 64.0);
            const qsizetype at = seen.indexOf(images);
            classes[size_t(q)] = quint8(at >= 0 ? at : seen.size());
            if (at < 0)
                seen.append(images);
        }
        if (probes.isEmpty()) // nothing to tell positions apart by: every 64th its own
            for (int q = 0; q < 64; ++q)
                classes[size_t(q)] = quint8(q);
    }
    return *known;
}

int MosraGlyphTiles::classOf(const std::array<quint8, 64> &classes, double pos64, qint64 &whole64) {
    if (!(pos64 >= 0 && pos64 < 1e15))
        return -1;
    const double below = std::floor(pos64);
    whole64 = qint64(below);
    const int q = int(whole64 & 63);
    if (below != pos64 && (q == 63 || classes[size_t(q)] != classes[size_t(q + 1)]))
        return -1; // the painter may round either way
    return classes[size_t(q)];
}

quint32 MosraGlyphTiles::colourPair(QRgb background, QRgb pen) {
    for (size_t i = 0; i < colours_.size(); ++i)
        if (colours_[i].first == background && colours_[i].second == pen)
            return quint32(i);
    if (colours_.size() >= 4096) {
        clear();
    }
    colours_.emplace_back(background, pen);
    return quint32(colours_.size() - 1);
}

std::unique_ptr<MosraGlyphTiles::Tile> MosraGlyphTiles::makeTile(const QRawFont &font, quint32 glyph, int x64,
                                                                 int y64, QRgb background, QRgb pen) {
    const QPointF at(kOrigin + x64 / 64.0, kOrigin + y64 / 64.0);
    // which pixels the glyph touches at all: white on black shows the faintest
    const QImage &mask = drawOnScratch(maskScratch_, font, glyph, at, qRgb(0, 0, 0), qRgb(255, 255, 255));
    int left = kScratchW, right = -1, top = kScratchH, bottom = -1;
    for (int y = 0; y < kScratchH; ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(mask.constScanLine(y));
        for (int x = 0; x < kScratchW; ++x)
            if (line[x] & 0x00FFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    auto tile = std::make_unique<Tile>();
    if (right < 0) {
        tile->box = QRect(); // draws nothing
        return tile;
    }
    if (left == 0 || top == 0 || right == kScratchW - 1 || bottom == kScratchH - 1 || right - left + 1 > 64)
        return nullptr; // reaches out of the scratch, or too wide for a row of bits
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    const QImage &colour = drawOnScratch(scratch_, font, glyph, at, background, pen);
    tile->box = box.translated(-kOrigin, -kOrigin);
    tile->pixels.resize(size_t(box.width()) * size_t(box.height()));
    tile->touched.resize(size_t(box.height()));
    for (int y = 0; y < box.height(); ++y) {
        const auto *m = reinterpret_cast<const quint32 *>(mask.constScanLine(top + y)) + left;
        const auto *c = reinterpret_cast<const quint32 *>(colour.constScanLine(top + y)) + left;
        quint64 bits = 0;
        for (int x = 0; x < box.width(); ++x) {
            tile->pixels[size_t(y) * size_t(box.width()) + size_t(x)] = c[x];
            if (m[x] & 0x00FFFFFF)
                bits |= quint64(1) << x;
        }
        tile->touched[size_t(y)] = bits;
    }
    return tile;
}

bool MosraGlyphTiles::draw(const std::vector<QRawFont> &fonts, const MosraPlacedGlyph *glyphs, size_t count,
                           const QPointF &baseline, QRgb background, QRgb pen, const QRectF &room) {
    if (!image_ || qAlpha(background) != 255)
        return false;
    if (entries_.size() > kMostEntries || tiles_ > kMostTiles) {
        entries_.clear();
        tiles_ = 0;
    }
    const QRect roomIn(QPoint(int(std::ceil(room.left())) + shift_.x(), int(std::ceil(room.top())) + shift_.y()),
                       QPoint(int(std::floor(room.right())) + shift_.x() - 1,
                              int(std::floor(room.bottom())) + shift_.y() - 1));
    const quint64 colours = colourPair(background, pen);
    placed_.clear();
    bool whole = true;
    for (size_t i = 0; i < count; ++i) {
        const MosraPlacedGlyph &g = glyphs[i];
        if (g.font >= fonts.size() || g.font > 255)
            return false;
        const QRawFont &font = fonts[g.font];
        const Classes &classes = classesOf(font, g.font);
        // as the painter places a glyph of a run drawn at the origin
        const double x = (baseline.x() + g.x) + shift_.x(), y = baseline.y() + shift_.y();
        qint64 x64 = 0, y64 = 0;
        const int cx = classOf(classes.x, x * 64, x64), cy = classOf(classes.y, y * 64, y64);
        if (cx < 0 || cy < 0)
            return false;
        const quint64 key = quint64(g.index) | quint64(g.font) << 32 | quint64(cx) << 40 | quint64(cy) << 46 |
                            colours << 52;
        Entry &e = entries_[key];
        if (!e.tile) {
            if (e.never || ++e.uses < kUsesBeforeTile) {
                whole = false;
                continue;
            }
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
        const QPoint at = t.box.topLeft() + QPoint(int(x64 >> 6), int(y64 >> 6));
        const QRect onImage(at, t.box.size());
        if (!roomIn.contains(onImage))
            return false;
        for (const Placed &o : placed_) {
            const QRect other(o.at, o.tile->box.size());
            const QRect both = other.intersected(onImage);
            if (both.isEmpty())
                continue;
            const int d = at.x() - o.at.x();
            for (int row = both.top(); row <= both.bottom(); ++row) {
                const quint64 mine = t.touched[size_t(row - at.y())];
                const quint64 theirs = o.tile->touched[size_t(row - o.at.y())];
                if ((d >= 0 ? theirs >> d : theirs << -d) & mine)
                    return false; // blended over each other
            }
        }
        placed_.push_back({&t, at});
    }
    if (!whole)
        return false;
    uchar *bits = const_cast<uchar *>(image_->constBits()); // the buffer the painter draws into
    const qsizetype stride = image_->bytesPerLine();
    for (const Placed &o : placed_) {
        const Tile &t = *o.tile;
        const QRect onImage(o.at, t.box.size());
        for (const QRect &clip : clips_) {
            const QRect part = onImage.intersected(clip);
            if (part.isEmpty())
                continue;
            const int dx = part.left() - o.at.x();
            const quint64 keep = part.width() >= 64 ? ~quint64(0) : (quint64(1) << part.width()) - 1;
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const int row = y - o.at.y();
                quint64 m = (t.touched[size_t(row)] >> dx) & keep;
                auto *dst = reinterpret_cast<quint32 *>(bits + y * stride) + part.left();
                const quint32 *src = t.pixels.data() + size_t(row) * size_t(t.box.width()) + size_t(dx);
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
