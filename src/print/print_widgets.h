#pragma once

#include "entity/other/label_template_entity.h"
#include "util/text_style.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <optional>

class LoadImage;

// The picture of an image row or label element at a width: the bytes when
// given, else the "none" picture for no path, the store's thumbnail for a
// template picture, or a local file (a note when it is gone).
class PrtTemplateImage : public QWidget {
    Q_OBJECT
public:
    PrtTemplateImage(QString path, double width, std::optional<QByteArray> bytes = std::nullopt, QWidget *parent = nullptr);
    static constexpr const char *kLostText = "原本地图片已丢失，要更换图片，请点左下角先删除，再新增";
    LoadImage *image() const { return image_; }

private:
    LoadImage *image_ = nullptr;
};

// The text of a text or field element, stretched by the element's factors
// into a box of factor × size × display width ÷ 2 by factor × size.
class LabelText : public QWidget {
    Q_OBJECT
public:
    // `element` gets the width the text takes once it is shown (its "labelWidth").
    LabelText(QString text, LabelTemplateDataFields *element, TextStyle style, QWidget *parent = nullptr);

    bool stretched() const { return stretched_; }
    QSize sizeHint() const override { return size_.toSize(); }
    QSizeF boxSize() const { return size_; }
    const QString &text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    QString text_;
    LabelTemplateDataFields *element_;
    QFont font_;
    QColor color_;
    qint64 align_;
    bool stretched_ = false;
    QSizeF natural_;
    QSizeF size_;
};

// One element of a label template at a scale (logical pixels per millimetre)
// (the element gets the width its text took on screen),
// in a 3-pixel border that is orange while selected and clear otherwise, so
// selecting moves nothing.
class LabelPrtWidget : public QWidget {
    Q_OBJECT
public:
    LabelPrtWidget(LabelTemplateDataFields *element, double scale, double fullWidth, bool selected, QString text,
                   QWidget *parent = nullptr);

    static constexpr int kBorder = 3;
    static constexpr const char *kNoBarcode = "货品无条码";
    QSize sizeHint() const override { return size_; }
    bool selected() const { return selected_; }
    // The content inside the border.
    QRectF contentRect() const;
    LabelText *textView() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    LabelTemplateDataFields element_;
    double scale_;
    bool selected_;
    QString value_;
    QSize size_;
    QSizeF content_;
    double barFont_ = 0;
    LabelText *text_ = nullptr;
};

// An element placed on a label by its position; an element across the label
// starts at its left edge and ends 5 pixels before its right.
class PositionedLabelPrtWidget : public QWidget {
    Q_OBJECT
public:
    PositionedLabelPrtWidget(LabelTemplateDataFields *element, double scale, QString text, double labelWidth,
                             QWidget *parent = nullptr);
    LabelPrtWidget *element() const { return view_; }

private:
    LabelPrtWidget *view_;
};
