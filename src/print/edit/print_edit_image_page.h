#pragma once

#include "model/print/print_row.h"

#include <QImage>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QHBoxLayout;

// One cell of an image row as drawn: a picture or a QR code within the
// height the paper allows, its caption below, framed orange while selected.
class PrintImageCell : public QWidget {
    Q_OBJECT
public:
    PrintImageCell(PrintFieldPtr field, bool selected, double maxHeight, std::function<void()> onTap,
                   std::function<void()> onCaption, QWidget *parent = nullptr);
    const PrintFieldPtr &field() const { return field_; }
    QWidget *caption() const { return caption_; }
    QRectF contentRect() const { return content_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void place();
    PrintFieldPtr field_;
    bool selected_;
    QSizeF contentSize_;
    QRectF content_;
    QWidget *picture_ = nullptr;
    QWidget *caption_ = nullptr;
    std::shared_ptr<QImage> cached_;
    std::function<void()> onTap_;
};

// "打印图片编辑": an image row made of picture and QR code cells side by
// side with captions; confirmed after a change, the cells as drawn become one
// grey PNG whose path the row keeps in "row_image". Confirmed, it closes with
// the row.
class PrintEditImagePage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 800;
    PrintEditImagePage(PrintRowPtr row, int rowOrder, QWidget *parent = nullptr);

    // The tallest a cell's content may be on the template's paper.
    static double maxContentHeight();

    const PrintRowPtr &row() const { return row_; }
    ExIconButton *confirmButton() const { return confirm_; }
    ExIconButton *addButton() const { return add_; }
    QWidget *composedArea() const { return composed_; }
    QWidget *imageArea() const { return area_; }
    QList<PrintImageCell *> cells() const { return cells_; }
    // The tool bar (delete, before, after, left, centre, right, narrower, wider)
    // and the caption buttons (smaller, larger, edit).
    QList<ExIconButton *> toolButtons() const { return tools_; }
    QList<ExIconButton *> captionButtons() const { return captionTools_; }
    // How many pictures confirming has composed.
    int composeCount() const { return composeCount_; }

    QCoro::Task<> _getImage();
    QCoro::Task<> _pickImage();
    void confirm();
    void captureImage();
    // The composed area rendered at ratio 2, greyed and written as PNG into
    // the temporary picture folder under the row's new picture name; its path,
    // or none (after a toast when the picture would not decode).
    std::optional<QString> composePicture();
    void updateRow();

private:
    void redraw();
    QCoro::Task<> _inputText(PrintFieldPtr field);
    QCoro::Task<> deleteCell();
    void stepCaption(int by);

    PrintRowPtr row_;
    bool isNew_;
    QString address_;
    ExIconButton *confirm_ = nullptr;
    ExIconButton *add_ = nullptr;
    QWidget *area_ = nullptr;
    QWidget *composed_ = nullptr;
    QHBoxLayout *composedLayout_ = nullptr;
    QWidget *placeholder_ = nullptr;
    QList<PrintImageCell *> cells_;
    QList<ExIconButton *> tools_;
    QList<ExIconButton *> captionTools_;
    int composeCount_ = 0;
    bool composing_ = false;
};
