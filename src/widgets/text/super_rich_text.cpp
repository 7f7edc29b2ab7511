/*
 * Splits marked text into styled spans, lays them out with QTextLayout and paints the lines,
 * either in a widget or in a block without one. parse() makes the spans, layRichText() turns them
 * into lines for a given width, and both classes keep the result for the next paint. The block
 * compares width, font and look on each use. The widget compares width and look, and relies on
 * rebuild() and changeEvent() to drop its kept sizes when the text or the font changes.
 */
#include "widgets/text/super_rich_text.h"
#include "widgets/text/rich_text_block.h"

#include "util/theme.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <memory>

namespace {
constexpr QChar kEllipsis(0x2026);

// Default look of text with no style of its own.
TextStyle defaultStyle() {
    // Gives every merged style a font size, which layRichText reads without a check.
    return TextStyle{.fontSize = 14.2, .fontWeight = 400, .color = ThemeColor::richText()};
}
} // namespace

quint64 richTextLook() {
    // Never 0, so a layout not made yet never matches.
    const quint64 scale = quint64(std::lround(ENV::fontScaleFactor * 1000)) & 0x7FFFFFFF;
    // The colour fills the upper 32 bits, the font scale in thousandths sits above bit 0 and the
    // dark flag is bit 0. A scale of 1.25 is 1250, shifted to 2500; the 31-bit mask keeps it clear
    // of the colour.
    return (quint64(RGB::primary.rgba()) << 32) ^ (scale << 1) ^ (ENV::isDark ? 1 : 0) ^ (quint64(1) << 63);
}

namespace {
// A QFont set in pixels reports no point size, so that case is scaled in pixels. Pixel sizes are
// whole: 13 at 0.9 is 11.7 and becomes 12, so widths do not shrink in exact proportion. At least 1
// is kept, as Qt refuses a pixel size of 0.
QFont scaled(QFont f, double scale) {
    if (scale == 1.0)
        return f;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * scale);
    else
        f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * scale))));
    return f;
}
} // namespace

// Joins the spans into one string with a format range for each, lays it out, and shortens it only
// if an ellipsis is wanted and the text does not fit. In the result, height and naturalWidth cover
// the allowed lines only, while `lines` counts all lines laid out, so a caller must cap it by
// maxLines before drawing.
RichTextLaid layRichText(const QList<TextSpan> &spans, const SuperRichTextArgs &args, const QFont &unscaledFont,
                         double width, double scale) {
    const QFont baseFont = scaled(unscaledFont, scale);
    QList<QTextLayout::FormatRange> ranges;
    QString full;
    double spanLineHeight = 0;
    for (const auto &sp : spans) {
        const TextStyle st = defaultStyle().merged(sp.style);
        QTextLayout::FormatRange r;
        r.start = int(full.size());
        r.length = int(sp.text.size());
        r.format.setFont(scaled(fontFor(st, unscaledFont), scale));
        r.format.setForeground(st.color.value_or(ThemeColor::text()));
        ranges.append(r);
        full += sp.text;
        // The tallest line height among the spans applies to every line. Size 13 with height 1.2
        // gives 15.6 when both scales are 1.
        if (st.height)
            spanLineHeight = std::max(spanLineHeight, *st.height * *st.fontSize * ENV::fontScaleFactor * scale);
    }
    // QTextLayout breaks lines at the separator, not at a newline. One character replaces one, so
    // the ranges stay valid.
    full.replace(QLatin1Char('\n'), QChar::LineSeparator);

    const bool wrap = args.softWrap;
    const int maxLines = args.maxLines.value_or(0);
    // An ellipsis needs a limit to run into: a number of lines, or the width when nothing wraps.
    const bool elide = args.overflow == TextOverflow::ellipsis && (maxLines > 0 || !wrap);

    auto build = [&](const QString &s, const QList<QTextLayout::FormatRange> &fmts) {
        RichTextLaid l;
        l.shown = s;
        l.layout = std::make_unique<QTextLayout>(s, baseFont);
        QTextOption opt;
        opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        opt.setAlignment(args.textAlign & Qt::AlignHorizontal_Mask);
        l.layout->setTextOption(opt);
        l.layout->setFormats(fmts);
        l.layout->beginLayout();
        double y = 0;
        for (;;) {
            QTextLine line = l.layout->createLine();
            if (!line.isValid())
                break;
            // The line's text and metrics are known only once its width is set, so this comes
            // before the height is read.
            line.setLineWidth(width);
            const double natural = line.ascent() + line.descent();
            const double lh = spanLineHeight > 0 ? spanLineHeight : line.height();
            // Centres the glyphs in the line height: 15 of ascent and descent in a height of 19
            // are moved down by 2.
            line.setPosition(QPointF(0, y + (lh - natural) / 2));
            ++l.lines;
            // Lines past the limit are still counted, which is how fits() sees that the text is
            // too long.
            if (maxLines <= 0 || l.lines <= maxLines) {
                y += lh;
                l.naturalWidth = std::max(l.naturalWidth, line.naturalTextWidth());
            }
        }
        l.layout->endLayout();
        l.height = y;
        return l;
    };
    auto fits = [&](const RichTextLaid &l) {
        if (maxLines > 0 && l.lines > maxLines)
            return false;
        // Wrapped text is judged by its line count alone. The half pixel allows for rounding in
        // the measured width.
        return wrap || l.naturalWidth <= width + 0.5;
    };

    RichTextLaid laid = build(full, ranges);
    if (!elide || fits(laid))
        return laid;

    // Cut the text where the last allowed line still holds it and an ellipsis.
    auto rangesUpTo = [&](int cut) {
        // Trims the formats to the kept text. For spans 0-5 and 5-10 and a cut at 7, the second
        // keeps 2 characters and gains 1 for the ellipsis. The early stop relies on the ranges
        // being in text order.
        QList<QTextLayout::FormatRange> out;
        for (auto r : ranges) {
            if (r.start >= cut)
                break;
            r.length = std::min(r.length, cut - r.start);
            out.append(r);
        }
        if (!out.isEmpty())
            out.last().length += 1; // the ellipsis takes the style before it
        return out;
    };
    const int lastLine = std::max(0, (maxLines > 0 ? maxLines : 1) - 1);
    QTextLine line = laid.layout->lineAt(std::min(lastLine, laid.layout->lineCount() - 1));
    int cut = line.textStart() + line.textLength();
    const int lineStart = line.textStart();
    // Start near where the ellipsis fits, then step back until it does.
    const int guess = line.xToCursor(std::max(0.0, width - QFontMetricsF(baseFont).horizontalAdvance(kEllipsis) * 1.5));
    // The guess counts only if it falls inside the line. One character more is tried first,
    // because the loop below can only shorten.
    if (guess > lineStart && guess < cut)
        cut = guess + 1;
    // Each step lays out the whole shortened text again. At the start of the line the candidate is
    // taken even if it does not fit, so the search always ends.
    for (; cut >= lineStart; --cut) {
        RichTextLaid candidate = build(full.left(cut) + kEllipsis, rangesUpTo(cut));
        if (fits(candidate) || cut == lineStart)
            return candidate;
    }
    return laid;
}

RichTextBlock::RichTextBlock(const QList<MarkerText> &markers, const QString &text, SuperRichTextArgs args)
    : text_(text), args_(std::move(args)), spans_(SuperRichText::parse(markers, text, args_.style)) {}

// Keeps a single layout, so drawing one block at two widths in turn lays it out each time. The
// returned reference holds until a call with another width, font or look.
const RichTextLaid &RichTextBlock::laidAt(double width, const QFont &font) const {
    const quint64 look = richTextLook();
    if (!laid_ || laidWidth_ != width || laidFont_ != font || laidLook_ != look) {
        laid_ = layRichText(spans_, args_, font, width);
        laidWidth_ = width;
        laidFont_ = font;
        laidLook_ = look;
    }
    return *laid_;
}

double RichTextBlock::naturalWidth(const QFont &font) const {
    if (!natural_ || naturalFont_ != font) {
        // So wide that only line breaks in the text end a line. The layout kept for drawing is
        // left alone.
        natural_ = layRichText(spans_, args_, font, 1e6).naturalWidth;
        naturalFont_ = font;
    }
    return *natural_;
}

int RichTextBlock::heightForWidth(double width, const QFont &font) const {
    return int(std::ceil(laidAt(width, font).height));
}

void RichTextBlock::paint(QPainter &p, const QRectF &box, const QFont &font) const {
    const RichTextLaid &l = laidAt(box.width(), font);
    // Only the vertical place is worked out here; the horizontal alignment is already in the
    // laid-out lines.
    double top = box.top();
    if (args_.textAlign & Qt::AlignVCenter)
        top += (box.height() - l.height) / 2;
    else if (args_.textAlign & Qt::AlignBottom)
        top += box.height() - l.height;
    p.save();
    if (args_.overflow != TextOverflow::visible)
        p.setClipRect(box, Qt::IntersectClip);
    // Without an ellipsis the layout can hold more lines than are allowed.
    const int n = args_.maxLines ? std::min(l.lines, *args_.maxLines) : l.lines;
    for (int i = 0; i < n; ++i)
        l.layout->lineAt(i).draw(&p, QPointF(box.left(), top));
    p.restore();
}

QList<TextSpan> SuperRichText::parse(const QList<MarkerText> &markers, const QString &text,
                                     const std::optional<TextStyle> &style) {
    // Scans from left to right and tries the markers in list order at each position; the first one
    // that also closes on the same line wins. With marker "*", "a*b*c" gives a, b and c with b
    // styled, while "3*4" stays plain with its star. The inside of a run is not searched for other
    // markers.
    const TextStyle base = style.value_or(TextStyle{});
    // Marked runs take the base size and weight, never the base colour.
    const TextStyle runBase{.fontSize = base.fontSize, .fontWeight = base.fontWeight};
    QList<TextSpan> out;
    QString plain;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        bool matched = false;
        for (const MarkerText &m : markers) {
            if (m.marker.isEmpty() || !QStringView(text).sliced(i).startsWith(m.marker))
                continue;
            const qsizetype open = i + m.marker.size();
            const qsizetype close = text.indexOf(m.marker, open);
            if (close < 0)
                continue;
            const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), open);
            if (lineBreak >= 0 && lineBreak < close)
                continue; // a run never spans lines
            // The plain text gathered so far must go out before the run to keep the order.
            if (!plain.isEmpty()) {
                out.append(TextSpan{plain, base});
                plain.clear();
            }
            out.append(TextSpan{text.sliced(open, close - open), runBase.merged(m.style)});
            // Continues after the closing marker, so that it cannot open another run.
            i = close + m.marker.size();
            matched = true;
            break;
        }
        if (!matched)
            plain.append(text[i++]);
    }
    // An empty text still gives one empty span, so the list is never empty.
    if (!plain.isEmpty() || out.isEmpty())
        out.append(TextSpan{plain, base});
    return out;
}

SuperRichText::SuperRichText(QList<MarkerText> markers, const QString &text, SuperRichTextArgs args, QWidget *parent)
    : QWidget(parent), markers_(std::move(markers)), text_(text), args_(std::move(args)) {
    // Shrinking takes the place of wrapping and cutting. With an ellipsis the layout would be
    // shortened first, and its full width would not be seen.
    if (args_.fitWidth) {
        args_.softWrap = false;
        args_.maxLines.reset();
        args_.overflow = TextOverflow::clip;
    }
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(args_.softWrap);
    setSizePolicy(p);
    rebuild();
}

SuperRichText::~SuperRichText() = default;

void SuperRichText::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    rebuild();
}

// The kept sizes are dropped before updateGeometry(), which makes the parent layout ask for them
// again.
void SuperRichText::rebuild() {
    spans_ = parse(markers_, text_, args_.style);
    forgetSizes();
    updateGeometry();
    update();
}

void SuperRichText::forgetSizes() {
    natural_.reset();
    // A width of -1 marks an unused entry.
    heights_.fill({-1, 0});
    shown_.reset();
}

const RichTextLaid &SuperRichText::shownLayout() const {
    const quint64 look = richTextLook();
    // The font is not compared here, because changeEvent() drops the layout when it changes.
    if (!shown_ || shownWidth_ != width() || shownLook_ != look) {
        shownScale_ = 1;
        shown_ = std::make_unique<RichTextLaid>(layRichText(spans_, args_, font(), width()));
        // A figure too wide for its place is drawn smaller until it fits (glyph
        // sizes do not scale quite evenly, hence the steps).
        if (args_.fitWidth && shown_->naturalWidth > width() + 0.5 && shown_->naturalWidth > 0) {
            // A figure 200 wide in a place of 150 starts at 0.75; if it is still too wide it goes
            // to 0.7275 and on down by 3 percent. At kFitFloor it is accepted as it is, and
            // painting clips the rest.
            double scale = std::max(kFitFloor, width() / shown_->naturalWidth);
            for (;;) {
                auto laid = std::make_unique<RichTextLaid>(layRichText(spans_, args_, font(), width(), scale));
                const bool fits = laid->naturalWidth <= width() + 0.5;
                if (fits || scale <= kFitFloor) {
                    shown_ = std::move(laid);
                    shownScale_ = scale;
                    break;
                }
                scale = std::max(kFitFloor, scale * 0.97);
            }
        }
        shownWidth_ = width();
        shownLook_ = look;
    }
    return *shown_;
}

double SuperRichText::shownWidth() const { return shownLayout().naturalWidth; }

// The text without its markers, in full even where an ellipsis is drawn.
QString SuperRichText::shownText() const {
    QString s;
    for (const auto &sp : spans_)
        s += sp.text;
    return s;
}

TextStyle SuperRichText::resolvedStyle(const TextSpan &span) const { return defaultStyle().merged(span.style); }

struct SuperRichText::Laid : RichTextLaid {
    Laid(RichTextLaid &&l) : RichTextLaid(std::move(l)) {}
};

SuperRichText::Laid SuperRichText::layoutFor(double width) const { return layRichText(spans_, args_, font(), width); }

const SuperRichText::Natural &SuperRichText::natural() const {
    if (!natural_) {
        // Measures the text with no wrapping by width; the result is kept until forgetSizes().
        const Laid l = layoutFor(1e6);
        natural_ = Natural{l.naturalWidth, l.height, l.lines, l.layout->lineCount()};
        // Small glyphs are not quite in proportion: the floor's width as laid out.
        if (args_.fitWidth)
            natural_->floorWidth = layRichText(spans_, args_, font(), 1e6, kFitFloor).naturalWidth;
    }
    return *natural_;
}

QSize SuperRichText::sizeHint() const {
    const Natural &n = natural();
    return QSize(int(std::ceil(n.width)), int(std::ceil(n.height)));
}

QSize SuperRichText::minimumSizeHint() const {
    const Natural &n = natural();
    // Asks for at least the width at the smallest scale, since below it the figure would be
    // clipped.
    if (args_.fitWidth)
        return QSize(int(std::ceil(n.floorWidth)), int(std::ceil(n.height)));
    // The height covers allowed lines only, so it is divided by the capped count: 5 lines with a
    // limit of 2 and a height of 40 give 20. Wrapping text can thus shrink to one line, while
    // unwrapped text keeps its full height.
    const int oneLine =
        n.layoutLines > 0 ? int(std::ceil(n.height / std::max(1, std::min(n.lines, args_.maxLines.value_or(n.lines))))) : 0;
    return QSize(0, args_.softWrap ? oneLine : int(std::ceil(n.height)));
}

int SuperRichText::heightForWidth(int width) const {
    // As wide as the text or wider: no line wraps, the height is the natural one
    // (unless the line limit cuts it, where an ellipsis is laid out).
    const Natural &n = natural();
    if (width >= std::ceil(n.width) && (args_.maxLines.value_or(0) <= 0 || n.lines <= *args_.maxLines))
        return int(std::ceil(n.height));
    for (const auto &[w, h] : heights_)
        if (w == width)
            return h;
    const int h = int(std::ceil(layoutFor(width).height));
    // Used as a ring: once all places are taken, the oldest width is overwritten.
    heights_[size_t(nextHeight_)] = {width, h};
    nextHeight_ = (nextHeight_ + 1) % kHeightsKept;
    return h;
}

int SuperRichText::lineCount() const {
    const RichTextLaid &l = shownLayout();
    return args_.maxLines ? std::min(l.lines, *args_.maxLines) : l.lines;
}

QStringList SuperRichText::visibleLines() const {
    const RichTextLaid &l = shownLayout();
    QStringList out;
    const int n = args_.maxLines ? std::min(l.lines, *args_.maxLines) : l.lines;
    for (int i = 0; i < n; ++i) {
        const QTextLine line = l.layout->lineAt(i);
        // Line positions refer to the text as laid out, ellipsis included, so the piece is cut
        // from `shown` and not from text_.
        out.append(l.shown.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator));
    }
    return out;
}

void SuperRichText::paintEvent(QPaintEvent *) {
    const RichTextLaid &l = shownLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    double top = 0;
    // A text taller than the widget gets a negative top here, so its middle stays in view.
    if (args_.textAlign & Qt::AlignVCenter)
        top = (height() - l.height) / 2;
    else if (args_.textAlign & Qt::AlignBottom)
        top = height() - l.height;
    if (args_.overflow != TextOverflow::visible)
        p.setClipRect(rect());
    const int n = args_.maxLines ? std::min(l.lines, *args_.maxLines) : l.lines;
    for (int i = 0; i < n; ++i)
        l.layout->lineAt(i).draw(&p, QPointF(0, top));
}

void SuperRichText::changeEvent(QEvent *e) {
    if (e->type() == QEvent::FontChange) {
        // The spans do not depend on the widget's font, so only the measured sizes and the layout
        // are dropped.
        forgetSizes();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(e);
}

SuperRichText *textView(const QString &text, const TextStyle &style, QWidget *parent) {
    // With no markers given, the whole text is one span and marker characters in it are shown as
    // they are.
    return new SuperRichText({}, text, SuperRichTextArgs{.style = style}, parent);
}

SuperRichText *figureView(const QString &text, const TextStyle &style, QWidget *parent) {
    // For numbers, which shrink to fit their place instead of wrapping.
    return new SuperRichText({}, text, SuperRichTextArgs{.style = style, .fitWidth = true}, parent);
}
