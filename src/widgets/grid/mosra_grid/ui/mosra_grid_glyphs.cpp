/*
 * Makes QFonts from grid text styles and draws single icon glyphs, either onto a given painter or
 * as a flat button that passes its stored arguments to the same glyph painter when it repaints.
 */
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"

#include "util/text_style.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_configuration.h"
#include "widgets/ex_icon.h"

#include <QPainter>
#include <cmath>

QFont mosraTextFont(const QFont &base, const MosraTextStyle &style) {
    QFont f = base;
    // Style sizes are pixels at 96 to the inch and QFont takes points: 16 becomes 12.
    f.setPointSizeF(style.fontSize * 72.0 / 96.0);
    f.setWeight(QFont::Weight(style.fontWeight));
    return f;
}

void MosraGlyph::paint(QPainter &p, const QRectF &box, char16_t glyph, const QColor &color, double size,
                       double degrees) {
    QFont f(ExIcon::fontFamily());
    setFontPx(f, size, false);
    f.setStyleStrategy(QFont::NoFontMerging);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center());
    p.rotate(degrees);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRectF(-size / 2, -size / 2, size, size), Qt::AlignCenter, QString(QChar(glyph)));
    p.restore();
}

MosraGlyphButton::MosraGlyphButton(MosraGlyphButtonArgs args, QWidget *parent)
    : Pressable(parent), args_(std::move(args)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize MosraGlyphButton::sizeHint() const {
    // Rounded up so that a fractional size is not cut: 18.5 with a padding of 2 gives 23.
    const int s = int(std::ceil(args_.size + 2 * args_.padding));
    return {s, s};
}

void MosraGlyphButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    MosraGlyph::paint(p, QRectF(rect()), args_.glyph, args_.color, args_.size, args_.degrees);
}

