#pragma once

#include "util/media.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class LoadImage;
class QLabel;

// The full-window viewer of one or several pictures: the arrows (buttons or
// keys) page through them; a press beside the picture or Esc closes it.
class ImageViewer : public QWidget {
    Q_OBJECT
public:
    ImageViewer(QList<ImgData> images, int index, QWidget *parent = nullptr);

    int index() const { return index_; }
    int count() const { return int(images_.size()); }
    void setIndex(int index);
    LoadImage *image() const { return image_; }
    QWidget *previousButton() const { return prev_; }
    QWidget *nextButton() const { return next_; }
    QString pageText() const;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *) override;

private:
    void place();

    QList<ImgData> images_;
    int index_ = 0;
    LoadImage *image_;
    QWidget *prev_;
    QWidget *next_;
};

// Opens the viewer over the application window; resumes when it closes.
QCoro::Task<> showImageViewer(QList<ImgData> images, int index = 0);
