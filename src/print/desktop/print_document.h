#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

// A finished drawing of pages that any paged device can take: a PDF writer at
// 72 dpi for the preview and the file, a printer for paper. Each page has its
// own layout; `paintPage` draws page `index` in points with the origin at the
// top left of the printable area (inside the margins).
struct PrintDocument {
    QString title;
    QList<QPageLayout> pages;
    std::function<void(QPainter &painter, int index)> paintPage;

    bool isEmpty() const { return pages.isEmpty(); }
    // Draws every page onto the device; false when the painter cannot start.
    bool paint(QPagedPaintDevice &device) const;
    // The PDF of the drawing ("" when it cannot be drawn).
    QByteArray toPdf() const;
};
