/*
 * Draws the previews of printed receipts and goods labels. Receipt rows are set on a fixed column
 * grid: PreviewCellText measures and paints cell text, TableChar draws the table lines, and
 * PrintRowWidget centres, scales and hit-tests the cells. Label elements are built by
 * LabelPrtWidget, which leaves texts and pictures to child widgets and paints QR codes and
 * barcodes itself; PositionedLabelPrtWidget puts one at its place on the label. Measuring and
 * painting have to use the same widths, or cells and clicks drift apart. A text on a label also
 * writes its shown width back into the template element.
 */
#include "print/print_widgets.h"

#include "model/print/print_model.h"
#include "model/print_label_model.h"
#include "print/label/label_codes.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/media/load_image.h"
#include "widgets/text/super_rich_text.h"

#include <QFile>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// ---- Print font, box characters, cell text

QFont printFont(double px, bool bold) {
    QFont f(QStringLiteral("Noto Sans Mono CJK SC"));
    f.setStyleHint(QFont::Monospace);
    // The preview keeps its size whatever the user's text scale.
    setFontPx(f, px, false);
    f.setBold(bold);
    return f;
}

namespace {
const QString kBoxChars = QStringLiteral("┃┏━┳┓┣╋┫┗┻┛");
// Wide characters take two columns, so at this size they and the box characters are 12 wide, as
// wide as a line is high.
constexpr double kColumn = 6;  // a half-width column at size 12
constexpr double kLine = 12;
} // namespace

bool TableChar::isBoxChar(QChar c) { return kBoxChars.contains(c); }

// Draws the character as strokes between the centre of the box and the middles of its edges, not
// as a glyph. Each arm reaches the edge, so neighbouring boxes join without gaps. In a 12 by 12
// box at 0,0 the corner ┏ runs from 6,6 to 12,6 and from 6,6 to 6,12. Other characters draw
// nothing.
void TableChar::paint(QPainter &p, QChar c, const QRectF &box, const QColor &ink) {
    if (!isBoxChar(c))
        return;
    const double x0 = box.left(), y0 = box.top(), w = box.width(), h = box.height();
    const QPointF centre(x0 + w / 2, y0 + h / 2);
    const QPointF left(x0, y0 + h / 2), right(x0 + w, y0 + h / 2), top(x0 + w / 2, y0), bottom(x0 + w / 2, y0 + h);
    p.save();
    p.setPen(QPen(ink, 0.6));
    auto line = [&](QPointF a, QPointF b) { p.drawLine(a, b); };
    switch (c.unicode()) {
    case u'┃': line(top, bottom); break;
    case u'━': line(left, right); break;
    case u'┏': line(centre, right); line(centre, bottom); break;
    case u'┳': line(left, right); line(centre, bottom); break;
    case u'┓': line(left, centre); line(centre, bottom); break;
    case u'┣': line(top, bottom); line(centre, right); break;
    case u'╋': line(left, right); line(top, bottom); break;
    case u'┫': line(left, centre); line(top, bottom); break;
    case u'┗': line(centre, right); line(top, centre); break;
    case u'┻': line(left, right); line(top, centre); break;
    case u'┛': line(left, centre); line(top, centre); break;
    default: break;
    }
    p.restore();
}

// Splits a value into runs of plain text and single box characters, each with its width. For
// "ab┃中" that gives "ab" at 12, the line at 12 and "中" at 12, 36 in all. An empty value gives no
// pieces.
QList<PreviewCellText::Piece> PreviewCellText::pieces(const QString &value) {
    QList<Piece> out;
    QString run;
    double runWidth = 0;
    auto flush = [&] {
        if (!run.isEmpty())
            out.append({run, false, runWidth});
        run.clear();
        runWidth = 0;
    };
    for (QChar c : value) {
        if (TableChar::isBoxChar(c)) {
            flush();
            out.append({QString(c), true, kLine});
            continue;
        }
        run += c;
        // Characters above code 255 count as two columns, the others as one.
        runWidth += c.unicode() > 255 ? 2 * kColumn : kColumn;
    }
    flush();
    return out;
}

// Has to agree with the sum of the widths from pieces(): cellRects() places cells by this width,
// and paint() advances by the pieces.
double PreviewCellText::width(const QString &value) {
    double w = 0;
    for (QChar c : value)
        w += TableChar::isBoxChar(c) || c.unicode() > 255 ? 2 * kColumn : kColumn;
    return w;
}

QColor PreviewCellText::textColor(bool highlighted) {
    return highlighted ? KitColor::accent() : PrintColor::previewText();
}

void PreviewCellText::paint(QPainter &p, const PrintCell &cell, bool highlighted, QPointF at) {
    const bool bold = cell.field && cell.field->weight.value_or(0) == 1;
    const QFont font = printFont(kLine, bold);
    const QFontMetricsF fm(font);
    // Centres the font's ascent and descent in the 12 high line. With ascent 10 and descent 4 the
    // baseline is at (12 + 10 - 4) / 2 = 9.
    const double baseline = (kLine + fm.ascent() - fm.descent()) / 2;
    p.setFont(font);
    double x = at.x();
    for (const Piece &piece : pieces(cell.value)) {
        if (piece.box) {
            // Box lines are drawn without regard to highlighted, so selecting a cell recolours its
            // text only.
            TableChar::paint(p, piece.text.front(), QRectF(x, at.y(), kLine, kLine));
        } else {
            p.setPen(textColor(highlighted));
            // Character by character on the column grid, whatever the font's own advances.
            double cx = x;
            for (QChar c : piece.text) {
                const double cw = c.unicode() > 255 ? 2 * kColumn : kColumn;
                // Each glyph is centred in its own columns: one with an advance of 10 in a 12 wide
                // cell starts 1 further right. Spaces are not drawn but still advance.
                if (!c.isSpace())
                    p.drawText(QPointF(cx + (cw - fm.horizontalAdvance(c)) / 2, at.y() + baseline), QString(c));
                cx += cw;
            }
        }
        x += piece.width;
    }
}

// ---- PrintRowWidget

PrintRowWidget::PrintRowWidget(PrintRowPtr row, bool selectable, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), selectable_(selectable), width_(PrintModel::instance().previewWidth) {
    // A picture row leaves its height to the layout, since the picture's size may be known only
    // later. It returns before the fixed size below, which is for text rows.
    if (row_->templateRow->rowType() == QLatin1String("image")) {
        std::optional<QByteArray> bytes;
        if (!row_->imageBytes.isEmpty())
            bytes = row_->imageBytes;
        image_ = new PrtTemplateImage(row_->templateRow->data.rowImage.value_or(QString()), width_, bytes, this);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 5, 0, 5);
        l->addWidget(image_);
        setFixedWidth(int(std::ceil(width_)));
        return;
    }
    setFixedSize(int(std::ceil(width_)), int(lineHeight(*row_)));
    // Without selection the mouse events pass through to the widget beneath.
    if (!selectable_)
        setAttribute(Qt::WA_TransparentForMouseEvents);
}

// To be called after the row's cells or fields change. A text row can switch between single and
// double height, so the size is set again and the parent is told; the repaint is needed even when
// the height stays the same.
void PrintRowWidget::refresh() {
    const int h = int(lineHeight(*row_));
    if (!image_ && h != height()) {
        setFixedSize(int(std::ceil(width_)), h);
        if (parentWidget())
            parentWidget()->updateGeometry();
    }
    update();
}

QSize PrintRowWidget::sizeHint() const {
    if (image_)
        return QWidget::sizeHint();
    return QSize(int(std::ceil(width_)), int(lineHeight(*row_)));
}

// One tall cell is enough to make the whole row double height.
bool PrintRowWidget::isDoubleHeight(const PrintRow &row) {
    if (row.rowHeight == 1)
        return true;
    for (const PrintCell &c : row.cells)
        if (c.field && c.field->height.value_or(0) > 0)
            return true;
    return false;
}

// Gives 0 for a row without cells, otherwise 12 or 24.
double PrintRowWidget::lineHeight(const PrintRow &row) {
    if (row.cells.isEmpty())
        return 0;
    return isDoubleHeight(row) ? 2 * kLine : kLine;
}

// Lays the cells side by side and centres them as a group. Cells of 60 and 48 in a width of 200
// start at (200 - 108) / 2 = 46, giving 46 to 106 and 106 to 154. If the cells are wider than the
// row, x starts negative and they overhang equally on both sides.
QList<QRectF> PrintRowWidget::cellRects(const PrintRow &row, double width) {
    QList<QRectF> out;
    double total = 0;
    for (const PrintCell &c : row.cells)
        total += PreviewCellText::width(c.value);
    const double h = lineHeight(row);
    double x = (width - total) / 2;
    for (const PrintCell &c : row.cells) {
        const double w = PreviewCellText::width(c.value);
        out.append(QRectF(x, 0, w, h));
        x += w;
    }
    return out;
}

void PrintRowWidget::paintLine(QPainter &p, const PrintRow &row, double width) {
    const QList<QRectF> rects = cellRects(row, width);
    const bool table = row.templateRow->rowType() == QLatin1String("table");
    const bool tall = isDoubleHeight(row);
    const PrintFieldPtr &selected = row.templateRow->selectField;
    for (int i = 0; i < rects.size(); ++i) {
        const PrintCell &cell = row.cells[i];
        const QRectF &r = rects[i];
        const double sx = (cell.field ? cell.field->width.value_or(0) : 0) + 1;
        // A field's width and height count the extra enlargement, so 0 means normal size. In a
        // tall table row a cell of height 0 is scaled by 2, so its 12 high box lines fill the 24
        // high row and meet those of the rows above and below.
        const double sy = (cell.field ? cell.field->height.value_or(0) : 0) + 1 + (table && tall ? 1 : 0);
        const QPointF centre = r.center();
        p.save();
        // The origin moves to the cell's centre before scaling, so the text grows evenly around
        // it. The rectangles themselves are not scaled, and mousePressEvent() tests against the
        // unscaled ones.
        p.translate(centre);
        p.scale(sx, sy);
        PreviewCellText::paint(p, cell, cell.field && cell.field == selected, QPointF(-r.width() / 2, -kLine / 2));
        p.restore();
    }
}

void PrintRowWidget::paintEvent(QPaintEvent *) {
    if (image_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintLine(p, *row_, width());
}

bool PrintRowWidget::event(QEvent *e) {
    const bool done = QWidget::event(e);
    // A picture that arrives changes the row's height: the button holding it
    // has no layout of its own to hear of it.
    if (e->type() == QEvent::LayoutRequest && image_ && parentWidget())
        parentWidget()->updateGeometry();
    return done;
}

void PrintRowWidget::mousePressEvent(QMouseEvent *e) {
    if (!selectable_ || image_)
        return QWidget::mousePressEvent(e);
    // Has to use the same width as paintEvent(), or a click would land on another cell than the
    // one drawn there.
    const QList<QRectF> rects = cellRects(*row_, width());
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(e->position()) && row_->cells[i].field) {
            // The selection is kept on the template row, not in this widget; changed() tells the
            // listeners of PrintModel. Clicks outside a cell with a field go on to the base class.
            row_->templateRow->selectField = row_->cells[i].field;
            e->accept();
            Q_EMIT PrintModel::instance().changed();
            return;
        }
    QWidget::mousePressEvent(e);
}

// ---- PrtTemplateImage

PrtTemplateImage::PrtTemplateImage(QString path, double width, std::optional<QByteArray> bytes, QWidget *parent)
    : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    LoadImageArgs args{.width = width, .fit = BoxFit::contain};
    // The order of the cases matters: given bytes win over the path, an empty path shows the
    // "none" asset, template paths become image URLs, and only then is a local file looked for.
    if (bytes) {
        args.source = ImgSource::bytes;
        args.bytes = std::move(bytes);
    } else if (path.isEmpty()) {
        args.source = ImgSource::asset;
        args.path = QStringLiteral("none");
    } else if (path.startsWith(QLatin1String("template")) || path.startsWith(QLatin1String("sys/template"))) {
        args.path = ImageUtils::imageUrl(path, QStringLiteral("?imageMogr2/thumbnail/480x"));
    } else if (QFile::exists(path)) {
        args.source = ImgSource::file;
        args.path = path;
    } else {
        // Nothing matched, so a text takes the picture's place and image_ is not set on this
        // branch.
        auto *lost = textView(QString::fromUtf8(kLostText), {.fontSize = 12, .color = KitColor::missingCode()});
        lost->setObjectName(QStringLiteral("lostPicture"));
        l->addWidget(lost, 0, Qt::AlignCenter);
        setFixedWidth(int(width));
        return;
    }
    image_ = new LoadImage(std::move(args));
    l->addWidget(image_);
    setFixedWidth(int(width));
}

// ---- LabelText

LabelText::LabelText(QString text, LabelTemplateDataFields *element, TextStyle style, QWidget *parent)
    : QWidget(parent), text_(std::move(text)), element_(element) {
    const double size = style.fontSize.value_or(12);
    setFontPx(font_, size, false);
    if (style.fontWeight)
        font_.setWeight(QFont::Weight(*style.fontWeight));
    color_ = style.color.value_or(ThemeColor::text());
    align_ = element ? element->align : 0;
    const QFontMetricsF fm(font_);
    // Line height 1.0: the text is as high as its size.
    natural_ = QSizeF(fm.horizontalAdvance(text_), size);
    stretched_ = element && (element->width != 1 || element->height != 1);
    // A stretched text gets its size from the factors, not from the font: width 2, size 12 and a
    // getChineseLength() of 4 give 2 * 12 * 4 * 0.5 = 48.
    size_ = stretched_ ? QSizeF(element->width * size * getChineseLength(text_) * 0.5, element->height * size) : natural_;
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LabelText::paintEvent(QPaintEvent *) {
    if (text_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(color_);
    const QFontMetricsF fm(font_);
    // The glyphs sit in a line as high as the size, centred on the font's own line.
    const double baseline = (natural_.height() + fm.ascent() - fm.descent()) / 2;
    if (stretched_ && natural_.width() > 0) {
        // Maps the natural size onto the stretched one, so 40 drawn as 48 scales by 1.2. The
        // baseline is in natural units and scales along. Alignment plays no part here, as the text
        // fills size_.
        p.scale(size_.width() / natural_.width(), size_.height() / natural_.height());
        p.drawText(QPointF(0, baseline), text_);
        return;
    }
    double x = 0;
    // Alignment 0 is left, 1 is centred and anything else is right.
    if (align_ == 1)
        x = (width() - natural_.width()) / 2;
    else if (align_ != 0)
        x = width() - natural_.width();
    p.drawText(QPointF(x, baseline), text_);
}

void LabelText::showEvent(QShowEvent *) {
    // After the first frame: the width the text took, for the phone printing.
    QPointer<LabelText> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->width() > 0 && self->element_)
            self->element_->labelWidth = double(self->width());
    });
}

// ---- LabelPrtWidget

LabelPrtWidget::LabelPrtWidget(LabelTemplateDataFields *element, double scale, double fullWidth, bool selected,
                               QString text, QWidget *parent)
    : QWidget(parent), element_(*element), scale_(scale), selected_(selected), value_(std::move(text)) {
    const QString type = element_.type.value_or(QString());
    const bool across = element_.spaceBetween == 1;
    if (type == QLatin1String("text") || type == QLatin1String("field")) {
        text_ = new LabelText(value_, element, TextStyle{.fontSize = 2.5 * scale, .height = 1.0}, this);
        content_ = text_->boxSize();
        // With spaceBetween 1 the text is aligned within the full label width, less both borders;
        // otherwise its box is as wide as the text and alignment shifts nothing.
        const double w = across ? std::max(0.0, fullWidth - 2 * kBorder) : content_.width();
        double x = 0;
        if (element_.align == 1)
            x = (w - content_.width()) / 2;
        else if (element_.align != 0)
            x = w - content_.width();
        text_->setGeometry(QRectF(kBorder + x, kBorder, content_.width(), content_.height()).toAlignedRect());
        content_.setWidth(w);
    } else if (type == QLatin1String("qrcode")) {
        // An element width of 10 at scale 3 gives a side of 10 * 3 * 0.8 = 24.
        const double side = element_.width * scale * 0.8;
        content_ = QSizeF(side, side);
    } else if (type == QLatin1String("image")) {
        std::optional<QByteArray> bytes;
        if (element_.imageBytes.is_string())
            bytes = QByteArray::fromBase64(QByteArray::fromStdString(element_.imageBytes.get<std::string>()));
        auto *image = new PrtTemplateImage(element_.value, element_.width * scale, bytes, this);
        image->move(kBorder, kBorder);
        image->adjustSize();
        // The picture may not have loaded yet, so the content is at least the element's scaled
        // width and 1 high.
        content_ = QSizeF(image->sizeHint().expandedTo(QSize(int(element_.width * scale), 1)));
    } else if (type == QLatin1String("barcode")) {
        if (!value_.isEmpty()) {
            barFont_ = labelFontSize * scale / 3.3;
            // The width grows with the number of characters: 10 of them at scale 3.3 give 10 * 5.5
            // + 35 = 90. The height holds the bars plus one line for the value.
            content_ = QSizeF((value_.size() * 5.5 + 35) * scale / 3.3, element_.height * scale + barFont_);
        } else {
            auto *none = ::textView(QString::fromUtf8(kNoBarcode), {.fontSize = 12, .color = KitColor::missingCode()}, this);
            none->setObjectName(QStringLiteral("noBarcode"));
            const QSize hint = none->sizeHint();
            // The placeholder keeps the height the bars would have had, unless the text needs
            // more, and is centred in it.
            content_ = QSizeF(hint.width(), std::max<double>(element_.height * scale, hint.height()));
            none->setGeometry(kBorder, int(kBorder + (content_.height() - hint.height()) / 2), hint.width(), hint.height());
        }
    }
    if (across)
        content_.setWidth(std::max(0.0, fullWidth - 2 * kBorder));
    size_ = QSizeF(content_.width() + 2 * kBorder, content_.height() + 2 * kBorder).toSize();
    resize(size_);
}

QRectF LabelPrtWidget::contentRect() const { return QRectF(QPointF(kBorder, kBorder), content_); }

void LabelPrtWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (selected_) {
        p.setPen(QPen(KitColor::accent(), kBorder, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // A pen paints half its width on either side of the line, so the rectangle is inset by
        // half the border to keep the frame inside the widget.
        p.drawRect(QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0));
    }
    const QString type = element_.type.value_or(QString());
    const QRectF box = contentRect();
    if (type == QLatin1String("qrcode")) {
        // A value that gives no code leaves the box empty.
        if (const auto qr = LabelCodes::qr(value_))
            LabelCodes::drawQr(p, *qr, box, Qt::black);
    } else if (type == QLatin1String("barcode") && !value_.isEmpty()) {
        const QColor ink = ThemeColor::text();
        // Leaves 4 between the bars and the value. With an element height of 10 at scale 3 the
        // bars are 30 - 4 = 26 high and the text starts at 30.
        const double bars = std::max(0.0, box.height() - barFont_ - 4);
        if (const auto code = LabelCodes::code128(value_))
            LabelCodes::drawBars(p, *code, QRectF(box.topLeft(), QSizeF(box.width(), bars)), ink);
        QFont f;
        setFontPx(f, std::max(1.0, barFont_), false);
        p.setFont(f);
        p.setPen(ink);
        // The text box is three times as wide as the bars and has the same centre, so a value
        // wider than its bars stays centred under them.
        p.drawText(QRectF(box.left() - box.width(), box.top() + bars + 4, box.width() * 3, barFont_ * 1.5),
                   Qt::AlignHCenter | Qt::AlignTop, value_);
    }
}

// ---- PositionedLabelPrtWidget

PositionedLabelPrtWidget::PositionedLabelPrtWidget(LabelTemplateDataFields *element, double scale, QString text,
                                                   double labelWidth, QWidget *parent)
    : QWidget(parent) {
    view_ = new LabelPrtWidget(element, scale, labelWidth - 5, false, std::move(text), this);
    // An element that spans the label starts at its left edge and ignores x; otherwise x and y are
    // in template units, so x 10 at scale 3 lies at 30.
    const double left = element->spaceBetween == 1 ? 0 : element->x * scale;
    view_->move(QPointF(left, element->y * scale).toPoint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
