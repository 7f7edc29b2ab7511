#pragma once

#include "util/pub_class.h"
#include "widgets/list/goods_class_panel.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;

// The class panel in a card with "放弃" and "确定" under it. Its choice is the
// class given at opening until a tap in the panel changes it.
class GoodsClassSheet : public QWidget {
    Q_OBJECT
public:
    GoodsClassSheet(std::optional<GoodsClassData> goodsClass, ClassSheetStyle style, QWidget *parent = nullptr);

    GoodsClassPanel *panel() const { return panel_; }
    ExIconButton *cancelButton() const { return cancel_; }
    ExIconButton *okButton() const { return ok_; }
    const std::optional<GoodsClassData> &choice() const { return choice_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    std::optional<GoodsClassData> choice_;
    GoodsClassPanel *panel_;
    ExIconButton *cancel_;
    ExIconButton *ok_;
};

struct ClassSheetArgs {
    double offsetHeight = 0; // phone layout: the strip kept clear at the sheet's open side
    SheetPosition position = SheetPosition::top;
};

// Lets the user choose a goods class; none when the sheet is closed without a
// choice. On the desktop a centred card; in the phone layout a sheet under
// (or above) a strip of `offsetHeight`, with a backdrop that closes it.
QCoro::Task<std::optional<GoodsClassData>> showClassSheet(std::optional<GoodsClassData> goodsClass,
                                                         ClassSheetStyle style, ClassSheetArgs args = {});
