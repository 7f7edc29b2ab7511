#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>

class ExIconButton;
class LoadImage;

// One picture of the store over the whole window: the wheel zooms, a drag
// moves the zoomed picture, and Esc, the close button or a click beside the
// picture closes it.
class ImageViewer : public QWidget {
    Q_OBJECT
public:
    // Opens over the application's window; `url` is a whole address.
    static ImageViewer *open(const QString &url);

    const QString &url() const { return url_; }
    LoadImage *image() const { return image_; }
    ExIconButton *closeButton() const { return close_; }
    double scale() const { return scale_; }
    // Multiplies the zoom, kept between a fitting picture and eight times it.
    void zoomBy(double factor);
    void close();

    static constexpr double kMinScale = 1;
    static constexpr double kMaxScale = 8;

protected:
    explicit ImageViewer(const QString &url, QWidget *parent = nullptr);
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void relayout();

    QString url_;
    LoadImage *image_;
    ExIconButton *close_;
    double scale_ = 1;
    QPointF offset_;
    std::optional<QPointF> dragFrom_;
    bool dragged_ = false;
};
