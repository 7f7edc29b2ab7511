#pragma once

#include "entity/bill/bill_goods_entity.h"
#include "widgets/paint/decorated_box.h"

#include <QList>
#include <QRect>
#include <functional>

class SuperRichText;

struct GoodsSearchOverlayArgs {
    QList<BillGoodsData> goods;
    QString text;          // the typed text, marked in codes and names
    bool maskPrice = false; // "***" for a cost price the user may not see
    QRect place;           // in the window's coordinates
    std::function<void(const BillGoodsData &)> onPick;
    std::function<void()> onClose; // Esc, or a press outside the list
};

// Where the list stands under (or, on a pad, above) a cell whose bottom-left
// corner is `offset` in a window `windowHeight` logical pixels tall.
QRect goodsSearchOverlayPlace(QPointF offset, int count, int windowHeight, bool pad);

// The list of goods matching the text typed in a grid's entry row, floating
// under the cell as a child of the window. It takes no focus until the grid
// hands it over (↓); a press anywhere outside it closes it and goes on to
// whatever was pressed. The widget is the panel with room for its shadow
// around it; `panelRect` is the panel itself, where `place` put it.
class GoodsSearchOverlay : public DecoratedBox {
    Q_OBJECT
public:
    GoodsSearchOverlay(QWidget *window, GoodsSearchOverlayArgs args);
    ~GoodsSearchOverlay() override;

    // The keyboard focus onto the first entry.
    void focusFirst();
    QList<QWidget *> entries() const { return entries_; }
    const QList<BillGoodsData> &goods() const { return args_.goods; }
    const QString &text() const { return args_.text; }
    // The key hint under the entries.
    SuperRichText *hint() const { return hint_; }
    // The goods text of each entry with its markers ("‡" around the matches).
    QStringList entryTexts() const;
    // The panel in the window's coordinates.
    QRect panelRect() const;
    // Room around the panel for its shadow.
    static const Insets kShadowRoom;

    static const QString kMarker;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void close();

    GoodsSearchOverlayArgs args_;
    QList<QWidget *> entries_;
    SuperRichText *hint_ = nullptr;
    bool closing_ = false;
};
