/*
 * Turns print lines into positioned bands on pages, measuring and placing but drawing nothing.
 * Each line gives one band, holding either text and border pieces or a picture, and its height is
 * settled before the page is chosen. A running height then decides whether the band still fits or
 * a new page starts. A paper height that is not finite means a roll: one page that grows with its
 * bands.
 */
#include "print/pdf/pdf_band_layout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPictureMargin = 4; // above and below a picture

const QString &boxChars() {
    static const QString chars = QStringLiteral("┃┏━┳┓┣╋┫┗┻┛");
    return chars;
}

// One tall cell makes the whole line two font sizes high, so its neighbours share the same box
// height.
bool doubleHeight(const PrintRow &line) {
    if (line.rowHeight == 1)
        return true;
    return std::any_of(line.cells.begin(), line.cells.end(),
                       [](const PrintCell &c) { return c.field && c.field->height.value_or(0) > 0; });
}

// The cells of a line side by side from the left; returns the line's width.
double placeCells(const PrintRow &line, double fontSize, double lineHeight, PdfBand &band) {
    // Cell widths count in half font sizes: at size 11 a width of 10 is 55 points. A border
    // character takes a full 11, and each text run between borders takes the whole cell width. An
    // empty value adds nothing and leaves x unchanged.
    double x = 0;
    for (const PrintCell &cell : line.cells) {
        const PrtTemplateDataRowField *f = cell.field.get();
        const double cellWidth = cell.cellWidth * fontSize / 2;
        const QString &text = cell.value;
        // Split at the box characters themselves, so no text mark is lost.
        qsizetype i = 0;
        while (i < text.size()) {
            if (isBoxChar(text[i])) {
                // Centres the character in a tall line: size 11 in a height of 22 starts at 5.5.
                const double top = (lineHeight - fontSize) / 2;
                band.boxes.append({QRectF(x, top, fontSize, fontSize), text[i]});
                x += fontSize;
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < text.size() && !isBoxChar(text[j]))
                ++j;
            PdfTextItem item;
            item.box = QRectF(x, 0, cellWidth, lineHeight);
            item.text = cell.wholeText.isEmpty() ? text.mid(i, j - i) : cell.wholeText;
            if (f) {
                item.align = int(f->align.value_or(0));
                item.bold = f->weight.value_or(0) == 1;
                item.cut = f->wrap.value_or(0) == 1;
                item.repeat = f->style.value_or(QString()) == PrintStyle::repeat;
                item.hScale = double(f->width.value_or(0) + 1);
                item.vScale = double(f->height.value_or(0) + 1);
            }
            item.fontSize = item.repeat ? fontSize : fontSize - 1.6;
            band.texts.append(item);
            x += cellWidth;
            i = j;
        }
    }
    return x;
}
} // namespace

bool isBoxChar(QChar c) { return boxChars().contains(c); }

PdfBandLayout layoutPdfBands(const PdfBandLayoutArgs &args) {
    PdfBandLayout out;
    out.format = args.format;
    out.strokeWidth = args.templatePageWidth <= 110 ? 0.8 : 0.3;
    const PageFormat &fmt = args.format;
    const double H = fmt.height;
    const bool roll = !std::isfinite(H);
    const double room = roll ? H : H - fmt.marginTop - fmt.marginBottom;

    PdfPage page;
    double used = 0;
    // Band positions exclude the margins, so a roll's height adds them here. Both the page and the
    // running height must restart together.
    auto closePage = [&] {
        page.height = roll ? used + fmt.marginTop + fmt.marginBottom : H;
        out.pages.append(std::move(page));
        page = PdfPage();
        used = 0;
    };
    for (const PrintRowPtr &linePtr : args.lines) {
        const PrintRow &line = *linePtr;
        const double lineHeight = doubleHeight(line) ? args.fontSize * 2 : args.fontSize;
        PdfBand band;
        band.scaleY = line.rowHeight + 1;
        double taken = lineHeight;
        const bool image = line.templateRow && line.templateRow->rowType() == QLatin1String("image");
        if (image) {
            const QString path = line.templateRow->data.rowImage.value_or(QString());
            const QSize px = path.isEmpty() || !args.pictureSize ? QSize() : args.pictureSize(path);
            if (px.width() > 0 && px.height() > 0) {
                // With a width of 200, a 400 × 200 picture gets height 90, width 180 and left edge
                // 10, and takes 98 with its margins.
                double h = (args.maxImageWidth - 20) / px.width() * px.height();
                // A picture taller than the page's room is fitted to it, never put off to an empty page.
                if (!roll)
                    h = std::min(h, room - 2 * kPictureMargin);
                h = std::max(h, 1.0);
                band.height = h;
                band.picture = path;
                // Width is worked out again from the final height, so a picture shortened to fit
                // the sheet keeps its proportions.
                const double w = std::min(args.maxImageWidth, h / px.height() * px.width());
                band.pictureBox = QRectF((args.maxImageWidth - w) / 2, kPictureMargin, w, h);
                taken = h + 2 * kPictureMargin;
            } else if (!path.isEmpty()) {
                // A picture that could not be had: its room stays blank and the print goes on.
                const double w = std::max(1.0, args.maxImageWidth - 20);
                band.height = w / 3;
                band.pictureBox = QRectF((args.maxImageWidth - w) / 2, kPictureMargin, w, band.height);
                taken = band.height + 2 * kPictureMargin;
            } else {
                band.height = lineHeight;
                taken = 0; // an empty band takes no room
            }
        } else {
            band.height = lineHeight;
            const double width = placeCells(line, args.fontSize, lineHeight, band);
            // The small tolerance absorbs rounding. A line that is too wide is only flagged; its
            // cells stay as placed.
            if (width > fmt.width - fmt.marginLeft - fmt.marginRight + 0.01)
                out.overflows = true;
        }
        // A band too tall for any sheet still goes on an empty page, which avoids a blank page
        // before it.
        if (!roll && !page.bands.isEmpty() && used + taken + fmt.marginTop + fmt.marginBottom > H)
            closePage();
        // Must follow the page break, which sets the running height back to 0.
        band.y = used;
        // A picture that failed to load also has no path here, but its room taken is above 0, so
        // it keeps its height.
        if (image && band.picture.isEmpty() && taken == 0)
            band.height = 0;
        page.bands.append(std::move(band));
        used += taken;
    }
    // Closes the last page unconditionally, so even no lines at all give one page.
    closePage();
    return out;
}
