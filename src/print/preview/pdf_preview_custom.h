#pragma once

#include "model/print/print_page_type.h"
#include "print/preview/pdf_engine.h"
#include "widgets/paint/box_decoration.h"

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QTimer;
class ExIconButton;
class PdfPreviewCustom;

// What the print forms hand the preview on each redraw.
struct PdfPreviewArgs {
    double scale = 0.6;
    PageFormat pageFormat;
    QByteArray pdfBytes;
    std::optional<QColor> decoration; // ground of the page column
    std::optional<Insets> pageMargin;
    std::optional<Insets> pagePadding;
    double previewPageRadius = 0;
    std::function<void()> onEditTemplate;
    std::function<void()> onClose; // none: the topmost floating window closes
};

// One page of the document on its white card. Its picture is made in tiles
// as high as the screen, those in sight first and one beyond, so that a long
// roll is never drawn whole.
class PdfPreviewPage : public QWidget {
    Q_OBJECT
public:
    PdfPreviewPage(PdfPreviewCustom *preview, int index, QSizeF pointSize, QWidget *parent = nullptr);
    void setPage(QSizeF pointSize);
    int index() const { return index_; }
    QSizeF pointSize() const { return pointSize_; }
    // The card inside the margin and the picture inside the padding, at a width.
    QRectF cardRect() const;
    QRectF pictureRect() const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    void dropTiles();
    int tilesMade() const { return int(tiles_.size()); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QImage tile(int n, int widthPx, int heightPx, int tileHeight);
    PdfPreviewCustom *preview_;
    int index_;
    QSizeF pointSize_;
    QHash<int, QImage> tiles_;
    int tilesWidth_ = 0;
};

// The finished document as page pictures on a dark ground, with buttons to
// close, zoom and edit the template. `raster` makes the pictures again.
class PdfPreviewCustom : public QWidget {
    Q_OBJECT
public:
    explicit PdfPreviewCustom(PdfPreviewArgs args, QWidget *parent = nullptr);
    ~PdfPreviewCustom() override;

    // The parent's redraw: new bytes or format; a scale other than the zoom
    // becomes the zoom.
    void setArgs(PdfPreviewArgs args);
    const PdfPreviewArgs &args() const { return args_; }
    // Asks for new pictures: 300 ms after the last call.
    void raster();

    double zoom() const { return zoom_; }
    double dpi() const { return dpi_; }
    static double dpiFor(double windowWidth, double devicePixelRatio, double pageWidth);
    int rasterCount() const { return rasterCount_; }
    bool isRastering() const { return rastering_; }
    QString errorText() const { return error_; }
    QList<PdfPreviewPage *> pages() const { return pages_; }
    QScrollArea *scrollArea() const { return scroll_; }
    QWidget *column() const { return column_; }
    ExIconButton *closeButton() const { return close_; }
    ExIconButton *zoomInButton() const { return zoomIn_; }
    ExIconButton *zoomOutButton() const { return zoomOut_; }
    ExIconButton *editButton() const { return edit_; }

    void zoomIn();
    void zoomOut();
    // The double tap on a page.
    void toggleZoom();

    // The pages' drawing (PdfPreviewPage).
    PdfEngine::Document *document() const { return doc_.get(); }
    double renderRatio() const;
    Insets pageMargin() const;
    Insets pagePadding() const;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _raster();
    void relayout();
    PdfPreviewArgs args_;
    double zoom_;
    double dpi_ = 72;
    bool rastering_ = false;
    bool pending_ = false;
    int rasterCount_ = 0;
    QString error_;
    QTimer *timer_;
    std::unique_ptr<PdfEngine::Document> doc_;
    QByteArray docBytes_;
    QList<PdfPreviewPage *> pages_;
    QScrollArea *scroll_;
    QWidget *keys_ = nullptr;
    QWidget *column_;
    QWidget *message_ = nullptr;
    ExIconButton *close_;
    ExIconButton *zoomIn_;
    ExIconButton *zoomOut_;
    ExIconButton *edit_;
};
