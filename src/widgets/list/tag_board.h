#pragma once

#include "widgets/button/pressable.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QScrollArea;

// One block of a tag board, top to bottom: a grey band caption, a pressable
// header line, the tags in a grid with an optional dashed add cell after them,
// and a dashed button line.
struct TagSection {
    QString band;   // "": none
    QString header; // "": none
    QStringList tags;
    QList<bool> selected; // one per tag
    bool addCell = false;
    QString button; // "": none
};

struct TagBoardArgs {
    double maxTileWidth = 120;
    double aspect = 3; // tile width : height
    double spacing = 8;
};

// Tags of many groups painted in one widget (no widget per tag), for pickers
// of up to thousands of values. A tap reports what it hit.
class TagBoard : public Pressable {
    Q_OBJECT
public:
    // A vertical scroll view around a board, on the ground of what holds it.
    static QScrollArea *inScrollArea(TagBoard *board);

    enum class Part { none, header, tag, add, button };
    struct Hit {
        Part part = Part::none;
        int section = -1;
        int index = -1;
        bool operator==(const Hit &) const = default;
    };

    explicit TagBoard(TagBoardArgs args = {}, QWidget *parent = nullptr);

    void setSections(QList<TagSection> sections);
    const QList<TagSection> &sections() const { return sections_; }
    std::function<void(Hit)> onTap;

    Hit hitAt(QPointF at) const;
    // Where a part of a section is drawn (for the pointer and for tests); empty when it is not.
    QRectF rectOf(Hit part) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool hasClick() const override { return true; }
    bool hasLongPress() const override { return false; }
    void click() override;
    void longPress() override {}
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    struct Placed {
        Hit hit;
        QRectF rect;
    };
    // Lays every part out for a width; the height it takes.
    double layout(double width, QList<Placed> *out) const;

    TagBoardArgs args_;
    QList<TagSection> sections_;
    QList<Placed> placed_;
    QPointF pressAt_;
};
