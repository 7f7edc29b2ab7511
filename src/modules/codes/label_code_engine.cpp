// The codes module: Zint and libqrencode behind LabelCodeEngine, loaded at the first label.
#include "print/label/label_code_engine.h"

#include <cmath>
#include <qrencode.h>
#include <zint.h>

namespace {

// Encodes a text as Code 128 bars through Zint or as a QR code through libqrencode. Both roads
// pass UTF-8 bytes to the C library, copy its result into a shared object and free the library's
// own; null means that nothing was encoded. Bars are kept as fractions of the symbol's size, the
// QR path in modules. Each result also has a mask of one pixel per module, which for bars is null
// when they do not fit the grid.
QImage blankMask(int width, int height) {
    QImage img(width, height, QImage::Format_Mono);
    // Index 0 is transparent and 1 opaque black; setPixel on this format takes the index, not a
    // colour.
    img.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255)});
    img.fill(0);
    return img;
}

// The bars on their module grid, when every bar is full height and starts and
// ends on a module.
QImage barsMask(const BarcodeBars &b) {
    if (b.modules <= 0)
        return {};
    QImage img = blankMask(b.modules, 1);
    for (const QRectF &r : b.bars) {
        // With 80 modules, a bar at 0.25 of width 0.025 runs from 20 to 22 and sets pixels 20 and
        // 21.
        const double from = r.x() * b.modules, to = r.right() * b.modules;
        // The tolerances absorb rounding from the division into fractions. A single bar that does
        // not fit voids the whole mask, while the bars themselves stay usable.
        if (std::abs(r.y()) > 1e-6 || std::abs(r.height() - 1) > 1e-6 || std::abs(from - std::round(from)) > 1e-3
            || std::abs(to - std::round(to)) > 1e-3 || std::round(to) > b.modules)
            return {};
        for (int x = int(std::round(from)); x < int(std::round(to)); ++x)
            img.setPixel(x, 0, 1);
    }
    return img;
}

std::shared_ptr<const BarcodeBars> encodeBars(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol)
        return nullptr;
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->input_mode = DATA_MODE;
    symbol->height = 50;
    std::shared_ptr<BarcodeBars> out;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                      int(bytes.size()), 0);
    // Codes below ZINT_ERROR are warnings that still leave a symbol. The size checks also guard
    // the divisions below.
    if (rc < ZINT_ERROR && symbol->vector && symbol->vector->width > 0 && symbol->vector->height > 0) {
        out = std::make_shared<BarcodeBars>();
        // The module count differs from the vector's width, which is in drawing units: at a vector
        // width of 160, a bar at 40 becomes 0.25.
        out->modules = symbol->width;
        const double w = symbol->vector->width, h = symbol->vector->height;
        for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
            out->bars.append(QRectF(r->x / w, r->y / h, r->width / w, r->height / h));
        out->mask = barsMask(*out);
    }
    // Reached on success and failure alike; it frees the vector too, so the bars must be copied
    // before.
    ZBarcode_Delete(symbol);
    return out;
}

std::shared_ptr<const QrModules> encodeQr(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return nullptr;
    // Version 0 lets the library pick the smallest size that holds the bytes, and level L leaves
    // the most room for data. A text too long gives null.
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     QR_ECLEVEL_L);
    if (!code)
        return nullptr;
    auto out = std::make_shared<QrModules>();
    out->size = code->width;
    out->mask = blankMask(code->width, code->width);
    // One rectangle per run of dark modules in a row.
    for (int y = 0; y < code->width; ++y) {
        int x = 0;
        while (x < code->width) {
            // Only the lowest bit says dark or light; the other bits of the byte are flags.
            if (!(code->data[y * code->width + x] & 1)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < code->width && (code->data[y * code->width + x] & 1))
                out->mask.setPixel(x++, y, 1);
            // A row of 1110100 gives two rectangles: x 0 with width 3, and x 4 with width 1.
            out->path.addRect(from, y, x - from, 1);
        }
    }
    QRcode_free(code);
    return out;
}

class ZintLabelCodeEngine : public LabelCodeEngine {
public:
    std::shared_ptr<const BarcodeBars> code128(const QString &text) override { return encodeBars(text); }
    std::shared_ptr<const QrModules> qr(const QString &text) override { return encodeQr(text); }
};

} // namespace

// The caller must cast the result back to LabelCodeEngine, the type it had before becoming void*,
// and must not delete it.
extern "C" Q_DECL_EXPORT void *kelvoLabelCodeEngine() {
    static ZintLabelCodeEngine engine;
    return static_cast<LabelCodeEngine *>(&engine);
}
