#pragma once

#include "util/media.h"
#include "widgets/media/load_image.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;

// One or several pictures over the whole window. The wheel zooms, a drag
// moves the zoomed picture; the arrows (buttons or keys) page; Esc, the close
// button or a click beside the picture closes it.
class ImageViewer : public QWidget {
    Q_OBJECT
public:
    ImageViewer(QList<LoadImageArgs> pictures, int index, QWidget *parent = nullptr);

    // Opens over the application's window; `url` is a whole address.
    static ImageViewer *open(const QString &url);
    static ImageViewer *open(QList<LoadImageArgs> pictures, int index = 0);

    int index() const { return index_; }
    int count() const { return int(pictures_.size()); }
    void setIndex(int index);
    QString pageText() const;
    // The address of the picture shown; empty for local files and bytes.
    QString url() const { return image_->url(); }
    LoadImage *image() const { return image_; }
    ExIconButton *closeButton() const { return close_; }
    QWidget *previousButton() const { return prev_; }
    QWidget *nextButton() const { return next_; }
    double scale() const { return scale_; }
    // Multiplies the zoom, kept between a fitting picture and eight times it.
    void zoomBy(double factor);
    void close();

    static constexpr double kMinScale = 1;
    static constexpr double kMaxScale = 8;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void relayout();

    QList<LoadImageArgs> pictures_;
    int index_ = 0;
    LoadImage *image_;
    ExIconButton *close_;
    QWidget *prev_;
    QWidget *next_;
    double scale_ = 1;
    QPointF offset_;
    std::optional<QPointF> dragFrom_;
    bool dragged_ = false;
};

// The viewer over pictures of records (stored, local or bytes); resumes when it closes.
QCoro::Task<> showImageViewer(QList<ImgData> images, int index = 0);
