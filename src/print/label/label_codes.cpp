/*
 * Turns label text into barcode and QR shapes and paints them into a box. Both encoding functions
 * get the engine first and then go through keptLabelCode(), which looks the text up under its
 * store's lock and encodes it only on a miss. The results are shared and constant, so many labels
 * can draw the same one at different sizes.
 */
#include "print/label/label_codes.h"

#include "print/label/label_code_engine.h"
#include "util/lazy_module.h"

#include <QHash>
#include <QMutex>
#include <QPainter>

namespace label_codes {
namespace {
// Texts kept per kind; a run that prints many different goods starts afresh.
constexpr int kLabelCodesKept = 4096;

template <typename T>
struct LabelCodeStore {
    QMutex lock;
    QHash<QString, std::shared_ptr<const T>> byText;
};

// The encoders, loaded at the first code; without them no code is drawn and
// the user is told once.
LabelCodeEngine *labelCodeEngine() {
    return LazyModule::getOrTell<LabelCodeEngine>(QStringLiteral("codes"), KELVO_CODES_ENTRY);
}

template <typename T, typename Make>
std::shared_ptr<const T> keptLabelCode(LabelCodeStore<T> &store, const QString &text, Make make) {
    // The lock stays held while make() runs, so two threads asking for the same new text encode it
    // once. Bars and QR codes have separate stores and do not hold each other up here.
    QMutexLocker hold(&store.lock);
    const auto it = store.byText.constFind(text);
    if (it != store.byText.constEnd())
        return *it;
    // Clearing drops only the store's own references; codes already handed out stay alive through
    // their shared pointers.
    if (store.byText.size() >= kLabelCodesKept)
        store.byText.clear();
    std::shared_ptr<const T> made = make(text);
    // A null result is kept as well, so a text the engine refuses is not tried again until the
    // store is cleared.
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
    LabelCodeEngine *engine = labelCodeEngine();
    if (!engine)
        return nullptr;
    return keptLabelCode(store, text, [engine](const QString &t) { return engine->code128(t); });
}

std::shared_ptr<const QrModules> LabelCodes::qr(const QString &text) {
    static LabelCodeStore<QrModules> store;
    LabelCodeEngine *engine = labelCodeEngine();
    if (!engine)
        return nullptr;
    return keptLabelCode(store, text, [engine](const QString &t) { return engine->qr(t); });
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
    // From here one unit is one module: 25 modules in a box 50 wide make each module 2 wide.
    painter.scale(box.width() / qr.size, box.height() / qr.size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(qr.path);
    painter.restore();
}
