/*
 * Draws groups of tags in a single widget and finds the part under a press. layout() is the one
 * source of geometry: with a list it records a rectangle for each pressable part, without one it
 * only measures. setSections and resizeEvent store its result in `placed_`, which painting, hitAt
 * and rectOf then read. A press stores its position, and click() later turns that into a Hit for
 * `onTap`. Because these steps share `placed_`, a change to the sections has to go through
 * setSections.
 */
#include "widgets/list/tag_board.h"

#include "util/env.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "widgets/dashed_container.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <cmath>

namespace tag_board {
namespace {
constexpr double kBandHeight = 30;
constexpr double kHeaderHeight = 34;
constexpr double kButtonHeight = 36;
constexpr double kGap = 8;
} // namespace
} // namespace tag_board

TagBoard::TagBoard(TagBoardArgs args, QWidget *parent) : Pressable(parent), args_(args) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The scroll area takes ownership of the board, and the caller owns the scroll area, which is
// returned without a parent.
QScrollArea *TagBoard::inScrollArea(TagBoard *board) {
    auto *scroll = new QScrollArea;
    scroll->setWidget(board);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Set after setWidget, which switches the board's background fill on.
    board->setAutoFillBackground(false);
    return scroll;
}

void TagBoard::setSections(QList<TagSection> sections) {
    sections_ = std::move(sections);
    // Fills up a short `selected` list so that there is one flag per tag; tags without a flag
    // count as not selected.
    for (auto &s : sections_)
        while (s.selected.size() < s.tags.size())
            s.selected.append(false);
    // Laid out at once for the present width, since new sections need not cause a resize and the
    // old rectangles would point at tags that may be gone.
    const double h = layout(width(), &placed_);
    // The minimum height makes the resizable scroll area scroll the board instead of squeezing it
    // into the viewport.
    setMinimumHeight(int(std::ceil(h)));
    updateGeometry();
    update();
}

double TagBoard::layout(double width, QList<Placed> *out) const {
    namespace tb = tag_board;
    if (out)
        out->clear();
    const double sp = args_.spacing;
    // Rounding up keeps tiles at or below the greatest width. With the defaults and a width of
    // 400, 408 / 128 = 3.19 gives 4 columns, and each tile is (400 - 24) / 4 = 94 wide.
    const int columns = std::max(1, int(std::ceil((width + sp) / (args_.maxTileWidth + sp))));
    const double tileW = std::max(1.0, (width - sp * (columns - 1)) / columns);
    const double tileH = tileW / args_.aspect;
    double y = 0;
    for (int s = 0; s < sections_.size(); ++s) {
        const TagSection &sec = sections_[s];
        if (!sec.band.isEmpty())
            y += tb::kBandHeight + tb::kGap; // drawn with the header's section
        if (!sec.header.isEmpty()) {
            if (out)
                out->append({{Part::header, s, -1}, QRectF(0, y, width, tb::kHeaderHeight)});
            y += tb::kHeaderHeight;
        }
        // The add cell counts as one more tile after the last tag. Its hit carries the index -1,
        // as do headers and buttons, and rectOf finds them only with that index.
        const int cells = int(sec.tags.size()) + (sec.addCell ? 1 : 0);
        for (int i = 0; i < cells; ++i) {
            const QRectF r((i % columns) * (tileW + sp), y + (i / columns) * (tileH + sp), tileW, tileH);
            if (out)
                out->append({{i < sec.tags.size() ? Part::tag : Part::add, s, i < sec.tags.size() ? i : -1}, r});
        }
        if (cells > 0)
            y += ((cells + columns - 1) / columns) * (tileH + sp) - sp + tb::kGap;
        if (!sec.button.isEmpty()) {
            if (out)
                out->append({{Part::button, s, -1}, QRectF(0, y, std::min(width, 200.0), tb::kButtonHeight)});
            y += tb::kButtonHeight + tb::kGap;
        }
    }
    return y;
}

int TagBoard::heightForWidth(int width) const { return int(std::ceil(layout(width, nullptr))); }

QSize TagBoard::sizeHint() const { return {400, heightForWidth(std::max(width(), 400))}; }

void TagBoard::resizeEvent(QResizeEvent *) {
    const double h = layout(width(), &placed_);
    setMinimumHeight(int(std::ceil(h)));
}

TagBoard::Hit TagBoard::hitAt(QPointF at) const {
    for (const auto &p : placed_)
        if (p.rect.contains(at))
            return p.hit;
    return {};
}

QRectF TagBoard::rectOf(Hit part) const {
    for (const auto &p : placed_)
        if (p.hit == part)
            return p.rect;
    return {};
}

void TagBoard::mousePressEvent(QMouseEvent *e) {
    // Stored before the base class handles the press, because click() gets no position. The part
    // pressed counts, not the one under the pointer at release.
    pressAt_ = e->position();
    Pressable::mousePressEvent(e);
}

void TagBoard::click() {
    const Hit hit = hitAt(pressAt_);
    if (hit.part != Part::none && onTap)
        call([fn = onTap, hit] { fn(hit); });
}

void TagBoard::paintEvent(QPaintEvent *event) {
    namespace tb = tag_board;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF visible = event->rect();
    const QFont tagFont = fontFor(TextStyle{.fontSize = 13}, font());
    const QFont headFont = fontFor(TST::smallPrimaryBold(), font());
    const QColor onSelected = ENV::isDark ? ThemeColor::text() : TST::onPrimary().color.value_or(ThemeColor::text());
    // Bands sit above their section's first part.
    double bandY = 0;
    int lastSection = -1;
    for (const auto &placed : placed_) {
        const QRectF &r = placed.rect;
        // `placed_` runs in section order, so a change of section marks its first part, and the
        // band lies just above that.
        if (placed.hit.section != lastSection) {
            lastSection = placed.hit.section;
            const TagSection &sec = sections_[lastSection];
            if (!sec.band.isEmpty()) {
                bandY = r.top() - tb::kBandHeight - tb::kGap;
                const QRectF band(0, bandY, width(), tb::kBandHeight);
                p.fillRect(band, ThemeColor::secondaryHeader());
                p.setPen(KitColor::secondaryText());
                p.setFont(fontFor(TST::note(), font()));
                p.drawText(band.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, sec.band);
            }
        }
        // Skipped only after the band was handled: the band may need painting while the part below
        // it lies outside the exposed area.
        if (!r.intersects(visible))
            continue;
        const TagSection &sec = sections_[placed.hit.section];
        switch (placed.hit.part) {
        case Part::header:
            p.setFont(headFont);
            p.setPen(RGB::primary);
            p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, sec.header);
            break;
        case Part::tag: {
            const bool on = sec.selected.value(placed.hit.index);
            QPainterPath path;
            path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            p.fillPath(path, on ? RGB::deepPrimary : ThemeColor::canvas());
            p.setPen(QPen(ThemeColor::divider(), 1));
            p.drawPath(path);
            p.setFont(tagFont);
            p.setPen(on ? onSelected : ThemeColor::text());
            // Leaves 4 pixels free at each side: a tile 94 wide elides its text at 86.
            const QString text = QFontMetrics(tagFont).elidedText(sec.tags[placed.hit.index], Qt::ElideRight,
                                                                  int(r.width()) - 8);
            p.drawText(r, Qt::AlignCenter, text);
            break;
        }
        case Part::add:
        case Part::button: {
            p.save();
            // The dash painter is given only a size, so the painter is moved to the cell's corner;
            // restore() undoes this before the text is drawn at `r`. The half pixel keeps a thin
            // line on whole pixels.
            p.translate(r.topLeft() + QPointF(0.5, 0.5));
            DashPathPainter{.color = KitColor::secondaryText(), .radius = 3}.paint(p, r.size() - QSizeF(1, 1));
            p.restore();
            p.setPen(placed.hit.part == Part::add ? KitColor::secondaryText() : RGB::primary);
            p.setFont(fontFor(TST::smallPrimary(), font()));
            p.drawText(r, Qt::AlignCenter, placed.hit.part == Part::add ? QStringLiteral("+") : sec.button);
            break;
        }
        case Part::none: break;
        }
    }
}
