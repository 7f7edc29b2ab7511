/*
 * Plays the page list onto a paged device, with toPdf using the same path on a PDF writer over a
 * memory buffer.
 */
#include "print/desktop/print_document.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

bool PrintDocument::paint(QPagedPaintDevice &device) const {
    if (pages.isEmpty())
        return false;
    // The first layout must be set before the painter begins, since begin opens page one; later
    // pages set theirs just before newPage for the same reason.
    device.setPageLayout(pages.first());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            device.setPageLayout(pages[i]);
            device.newPage();
        }
        painter.save();
        // Devices of other resolutions (a printer) draw the same points.
        const double k = device.logicalDpiX() / 72.0;
        // A 300 dpi printer scales by 300 / 72, about 4.17, and the 72 dpi PDF by 1. The save and
        // restore around it keep the factors from multiplying from page to page.
        painter.scale(k, device.logicalDpiY() / 72.0);
        if (paintPage)
            paintPage(painter, i);
        painter.restore();
    }
    return painter.end();
}

QByteArray PrintDocument::toPdf() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the bytes are returned, so nothing is still
        // writing to the buffer.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("kelvo"));
        if (!paint(writer))
            return {};
    }
    return bytes;
}
