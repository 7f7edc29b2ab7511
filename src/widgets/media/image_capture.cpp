/*
 * Paints a widget's children into a transparent image and returns it as PNG bytes, or an empty
 * array for a null or empty widget or a ratio not above zero.
 */
#include "widgets/media/image_capture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QWidget>

QByteArray captureImageBytes(QWidget *element, double pixelRatio) {
    if (!element || element->size().isEmpty() || pixelRatio <= 0)
        return {};
    QImage image((QSizeF(element->size()) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painting stays in widget units: a 100 x 50 widget at ratio 2 fills 200 x
    // 100 pixels.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    element->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}
