#include "print/label/label_codes.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <cmath>
#include <qrencode.h>
#include <zint.h>

namespace label_codes {
namespace {
// Texts kept per kind; a run that prints many different goods starts afresh.
constexpr int kLabelCodesKept = 4096;

QImage blankMask(int width, int height) {
    QImage img(width, height, QImage::Format_Mono);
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
        const double from = r.x() * b.modules, to = r.right() * b.modules;
        if (std::abs(r.y()) > 1e-6 || std::abs(r.height() - 1) > 1e-6 || std::abs(from - std::round(from)) > 1e-3
            || std::abs(to - std::round(to)) > 1e-3 || std::round(to) > b.modules)
            return {};
        for (int x = int(std::round(from)); x < int(std::round(to)); ++x)
            img.setPixel(x, 0, 1);
    }
    return img;
}

template <typename T>
struct LabelCodeStore {
    QMutex lock;
    QHash<QString, std::shared_ptr<const T>> byText;
};

std::shared_ptr<const BarcodeBars> encodeLabelBars(const QString &text) {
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
    if (rc < ZINT_ERROR && symbol->vector && symbol->vector->width > 0 && symbol->vector->height > 0) {
        out = std::make_shared<BarcodeBars>();
        out->modules = symbol->width;
        const double w = symbol->vector->width, h = symbol->vector->height;
        for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
            out->bars.append(QRectF(r->x / w, r->y / h, r->width / w, r->height / h));
        out->mask = barsMask(*out);
    }
    ZBarcode_Delete(symbol);
    return out;
}

std::shared_ptr<const QrModules> encodeLabelQr(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return nullptr;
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
            if (!(code->data[y * code->width + x] & 1)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < code->width && (code->data[y * code->width + x] & 1))
                out->mask.setPixel(x++, y, 1);
            out->path.addRect(from, y, x - from, 1);
        }
    }
    QRcode_free(code);
    return out;
}

template <typename T, typename Make>
std::shared_ptr<const T> keptLabelCode(LabelCodeStore<T> &store, const QString &text, Make make) {
    QMutexLocker hold(&store.lock);
    const auto it = store.byText.constFind(text);
    if (it != store.byText.constEnd())
        return *it;
    if (store.byText.size() >= kLabelCodesKept)
        store.byText.clear();
    std::shared_ptr<const T> made = make(text);
    store.byText.insert(text, made);
    return made;
}
} // namespace
} // namespace label_codes
using namespace label_codes;

std::shared_ptr<const BarcodeBars> LabelCodes::code128(const QString &text) {
    if (text.isEmpty())
        return nullptr;
    // Code sets A, B and C hold ASCII only.
    for (const QChar c : text)
        if (c.unicode() > 127)
            return nullptr;
    static LabelCodeStore<BarcodeBars> store;
    return keptLabelCode(store, text, encodeLabelBars);
}

std::shared_ptr<const QrModules> LabelCodes::qr(const QString &text) {
    static LabelCodeStore<QrModules> store;
    return keptLabelCode(store, text, encodeLabelQr);
}

void LabelCodes::drawBars(QPainter &painter, const BarcodeBars &bars, const QRectF &box, const QColor &colour) {
    for (const QRectF &r : bars.bars)
        painter.fillRect(QRectF(box.x() + r.x() * box.width(), box.y() + r.y() * box.height(), r.width() * box.width(),
                                r.height() * box.height()),
                         colour);
}

void LabelCodes::drawMask(QPainter &painter, const QImage &mask, const QRectF &box) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setPen(Qt::black);
    painter.drawImage(box, mask);
    painter.restore();
}

void LabelCodes::drawQr(QPainter &painter, const QrModules &qr, const QRectF &box, const QColor &colour) {
    if (qr.size <= 0)
        return;
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / qr.size, box.height() / qr.size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(qr.path);
    painter.restore();
}
