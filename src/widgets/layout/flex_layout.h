#pragma once

#include <QLayout>
#include <QList>
#include <optional>

enum class FlexAxis { row, column };
enum class MainAxisAlignment { start, center, end, spaceBetween, spaceAround };
enum class MainAxisSize { max, min };
enum class CrossAxisAlignment { start, center, end };

// A row or column in which children without a flex factor take their natural
// size and the room left is divided among the flexed children exactly by their
// factors (4:1 gives 80 % and 20 % of what is left, whatever their contents).
// Spare room without flexed children is placed by the main-axis alignment.
class FlexLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlexLayout(FlexAxis axis, QWidget *parent = nullptr);
    ~FlexLayout() override;

    // flex 0: natural size.
    void addWidget(QWidget *w, int flex = 0, std::optional<CrossAxisAlignment> cross = std::nullopt);
    void addSpacing(int size);

    FlexAxis axis() const { return axis_; }
    void setMainAlignment(MainAxisAlignment a) { main_ = a; invalidate(); }
    void setCrossAlignment(CrossAxisAlignment a) { cross_ = a; invalidate(); }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

    int flexAt(int index) const { return items_.value(index).flex; }

private:
    struct Item {
        QLayoutItem *item = nullptr;
        int flex = 0;
        std::optional<CrossAxisAlignment> cross;
    };
    int mainOf(QSize s) const { return axis_ == FlexAxis::row ? s.width() : s.height(); }
    int crossOf(QSize s) const { return axis_ == FlexAxis::row ? s.height() : s.width(); }
    // Main-axis sizes of the items in a box `mainSpace` long.
    QList<int> mainSizes(int mainSpace, int crossSpace) const;
    // Cross size an item takes in a box `crossSpace` wide with the given main size.
    int crossSize(const Item &it, int mainSize, int crossSpace) const;

    FlexAxis axis_;
    MainAxisAlignment main_ = MainAxisAlignment::start;
    CrossAxisAlignment cross_ = CrossAxisAlignment::center;
    QList<Item> items_;
    // Nested flexes ask their children again and again: sizes are kept
    // until the layout is invalidated.
    mutable std::optional<QSize> hint_;
    mutable std::optional<QSize> min_;
    mutable int hfwWidth_ = -1;
    mutable int hfwHeight_ = 0;
};
