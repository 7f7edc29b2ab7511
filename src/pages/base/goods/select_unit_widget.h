#pragma once

#include "widgets/grid/price_grid/price_grid_controller.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class ClickItem;
class CornerSlash;
class GoodsInfoModel;
class GridEditor;
class QVBoxLayout;

// The "单位规格" block of the goods editor: the chosen unit with its chooser,
// and the goods' price table (a row per spec, a column per price level) with
// its corner buttons that append a spec and add a price level.
class SelectUnitWidget : public QWidget {
    Q_OBJECT
public:
    SelectUnitWidget(GoodsInfoModel *model, PriceGridController *priceCtrl, double width, QWidget *parent = nullptr);

    ClickItem *unitItem() const { return unitItem_; }
    GridEditor *gridEditor() const { return grid_; }
    CornerSlash *corner() const { return corner_; }

    // The unit chooser (a tap on the row).
    QCoro::Task<> selectUnit();
    // The corner's bottom-left "+".
    QCoro::Task<> addSpec();
    // The corner's top-right "+".
    QCoro::Task<> addPriceLevel();
    // Rows and columns again from the chosen unit; the prices stay.
    void rebuildGrid();
    // Package prices follow what is typed in the base spec's row.
    void priceChanged(const QString &columnKey, int row, const QString &text, GridData &table,
                      const std::function<void()> &repaint);

private:
    void showUnit();

    GoodsInfoModel *model_;
    PriceGridController *priceCtrl_;
    double width_;
    QVBoxLayout *column_;
    ClickItem *unitItem_ = nullptr;
    GridEditor *grid_ = nullptr;
    CornerSlash *corner_ = nullptr;
};
