#pragma once

#include "entity/base/shop_list_entity.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class FormGrid;
class AddBaseButton;

// "店铺资料": the firm's shops, added, renamed and deleted; names are typed in
// the input dialog.
class ShopListForm : public QWidget {
    Q_OBJECT
public:
    explicit ShopListForm(QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    AddBaseButton *addButton() const { return add_; }

    static constexpr int kNameMax = 20;

    // Asks for the shop's name and saves it; the saved shop, none when cancelled or refused.
    static QCoro::Task<std::optional<ShopListData>> postShopInfo(ShopListData shop);
    QCoro::Task<> addShop();
    QCoro::Task<> modifyShop(MosraRowPtr row);
    QCoro::Task<> deleteShop(MosraRowPtr row);

private:
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    AddBaseButton *add_ = nullptr;
};
