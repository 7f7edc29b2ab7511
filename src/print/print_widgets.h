#pragma once

#include "entity/other/label_template_entity.h"
#include "model/print/print_row.h"
#include "util/text_style.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

// The colours of the print previews and editors.
namespace PrintColor {
inline QColor previewText() { return QColor::fromRgba(0xFF333333); }
inline QColor paperBand() { return QColor::fromRgba(0xFF747474); }    // the band the paper lies on
inline QColor imageAreaDark() { return QColor::fromRgba(0xFFDFDFDF); } // the image editor's ground in the dark look
inline QColor unsetTitle() { return QColor::fromRgba(0xFFCCCCCC); }    // a data field without its label
inline QColor idleStyle() { return QColor::fromRgba(0xFF999999); }     // a table style not chosen
} // namespace PrintColor

class LoadImage;
class PrtTemplateImage;
class QPainter;

// The print font of the previews: a half-width character 6 wide and a
// full-width one 12 at size 12, so the columns of consecutive lines meet.
QFont printFont(double px = 12, bool bold = false);

// A box-drawing character painted as lines of 0.6 across its box, so that
// neighbouring boxes join into rules and corners.
class TableChar {
public:
    static bool isBoxChar(QChar c);
    // Nothing for any other character.
    static void paint(QPainter &p, QChar c, const QRectF &box, const QColor &ink = Qt::black);
};

// The text of one laid-out cell: the box characters painted, the rest as
// text in the print font, 6 per half-width column.
class PreviewCellText {
public:
    struct Piece {
        QString text;
        bool box = false;
        double width = 0;
    };
    // Split at the box characters themselves, so any other character,
    // "§" included, stays text.
    static QList<Piece> pieces(const QString &value);
    static double width(const QString &value);
    // Unscaled, the text's top-left at `at`, 12 high.
    static void paint(QPainter &p, const PrintCell &cell, bool highlighted, QPointF at);
    static QColor textColor(bool highlighted);
};

// One laid-out line as it prints: the cells side by side, centred in the
// preview width, each scaled about its centre by its field's factors while
// keeping its unscaled width; an image row shows its picture. Selectable,
// a press on a cell selects its column and tells the print model.
class PrintRowWidget : public QWidget {
    Q_OBJECT
public:
    PrintRowWidget(PrintRowPtr row, bool selectable, QWidget *parent = nullptr);

    static bool isDoubleHeight(const PrintRow &row);
    // 12, 24 double height, 0 for a text row without cells.
    static double lineHeight(const PrintRow &row);
    // The unscaled place of each cell in a line `width` wide.
    static QList<QRectF> cellRects(const PrintRow &row, double width);
    // The text line of a row (not an image row), its top-left at the origin.
    static void paintLine(QPainter &p, const PrintRow &row, double width);

    const PrintRowPtr &row() const { return row_; }
    PrtTemplateImage *image() const { return image_; }
    // The row's cells changed in place: its height again, and a repaint.
    void refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;

private:
    PrintRowPtr row_;
    bool selectable_;
    double width_;
    PrtTemplateImage *image_ = nullptr;
};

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
