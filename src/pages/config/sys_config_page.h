#pragma once

#include "entity/base/goods_class_entity.h"
#include "entity/base/price_level_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <optional>

class QTimer;
class QVBoxLayout;
class TextController;

// "系统设置": the firm's settings (kept on the server, sent in one request on
// save) and the device's text scale, theme mode and theme colour.
class SysConfigPage : public InfoPageState {
    Q_OBJECT
public:
    explicit SysConfigPage(QWidget *parent = nullptr);
    ~SysConfigPage() override;

    static constexpr const char *kTitle = "系统设置";

    // What the page edits; the firm's part reaches the server only on save.
    struct Values {
        double textScale = 1;
        int themeMode = 0;
        int themeColor = 0;
        int minusStock = 0;
        int batchRule = 0;
        double decimalQty = 0;
        double decimalTotal = 2;
        double decimalPrice = 2;
        QString supplierName;
        int supplierId = 0;
        QString warehouseName;
        int warehouseId = 0;
        QString unitName;
        int unitId = 0;
        std::optional<GoodsClassData> goodsClass;
        std::optional<PriceLevelData> priceLevel;
    };
    Values &values() { return values_; }
    TextController *specName() const { return spec_; }
    TextController *colorName() const { return color_; }
    TextController *sizeName() const { return size_; }

    // The request body of a save, in the service's key order.
    nlohmann::ordered_json saveBody() const;
    QCoro::Task<> save();
    // Takes a new text scale into the running program, keeping the user signed in.
    static QCoro::Task<bool> applyTextScale(double scale);

    void redraw();
    QCoro::Task<> pickSupplier();
    QCoro::Task<> pickWarehouse();
    QCoro::Task<> pickUnit();
    QCoro::Task<> pickClass();

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    void onSaveInfo() override;

private:
    QWidget *buildRows();

    Values values_;
    TextController *spec_;
    TextController *color_;
    TextController *size_;
    QVBoxLayout *rows_ = nullptr;
    QTimer *scaleShown_; // the preview follows the slider once it rests
    bool saving_ = false;
};
