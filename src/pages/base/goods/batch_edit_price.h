#pragma once

#include "entity/base/price_list_entity.h"
#include "pages/base/goods/batch_edit_frame.h"

#include <optional>

class TextEditor;
class SuperRichText;

// Changes the chosen goods' prices per price level: add, subtract, multiply,
// divide or set, each level with its own value; previews up to 20 goods.
class BatchEditPrice : public BatchEditFrame {
    Q_OBJECT
public:
    explicit BatchEditPrice(GoodsListModel *model, QWidget *parent = nullptr);

    static inline const QStringList kOperations{QStringLiteral("加"), QStringLiteral("减"), QStringLiteral("乘"),
                                                QStringLiteral("除"), QStringLiteral("等于")};
    const QList<int> &calcTypeList() const { return calcTypeList_; }
    // The typed value of each level; none while its field holds no number.
    QList<std::optional<double>> calcValueList() const;
    std::optional<int> previewLevel() const { return previewLevel_; }
    const QList<PriceListData> &previewPrices() const { return prices_; }
    void setPreviewLevel(int index);
    void setCalcType(int level, int type);
    TextEditor *valueField(int level) const { return nodeList_.value(level); }
    // Current and new price of a goods at the previewed level.
    std::pair<double, double> previewOf(const PriceListData &goods) const;
    nlohmann::ordered_json requestBody() const override;

protected:
    QString title() override { return QStringLiteral("批量修改货品价格"); }
    QCoro::Task<> loadData() override;
    QWidget *buildContent() override;
    void refresh() override;
    bool checkBeforeAsk() override;

private:
    std::optional<int> previewLevel_;
    QList<int> calcTypeList_;
    QStringList calcTexts_;
    QList<TextEditor *> nodeList_;
    QList<PriceListData> prices_;
    QWidget *preview_ = nullptr;
    SuperRichText *wasTitle_ = nullptr;
    SuperRichText *willTitle_ = nullptr;
};
