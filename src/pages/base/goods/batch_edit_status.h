#pragma once

#include "pages/base/goods/batch_edit_frame.h"

// Enables, disables or deletes the chosen goods.
class BatchEditStatus : public BatchEditFrame {
    Q_OBJECT
public:
    explicit BatchEditStatus(GoodsListModel *model, QWidget *parent = nullptr);

    static inline const QStringList kOptions{QStringLiteral("不变"), QStringLiteral("启用"), QStringLiteral("停用"),
                                             QStringLiteral("删除")};
    int target() const { return target_; }
    void setTarget(int index);
    // "启用", "停用" or empty.
    static QString statusText(const GoodsListData &goods);
    nlohmann::ordered_json requestBody() const override;

protected:
    QString title() override { return QStringLiteral("批量修改货品状态"); }
    QWidget *buildContent() override;
    void refresh() override;

private:
    int target_ = 0; // the option shown ticked at start is the one sent
    QWidget *preview_ = nullptr;
};
