/*
 * Declares a bulk-edit page built around one optional class, which setTarget stores, refresh
 * previews, checkBeforeAsk demands and requestBody sends.
 */
#pragma once

#include "entity/base/goods_class_entity.h"
#include "pages/base/goods/batch_edit_frame.h"

#include <optional>

class GoodsClassPanel;

// Moves the chosen goods into one goods class.
class BatchEditClass : public BatchEditFrame {
    Q_OBJECT
public:
    explicit BatchEditClass(GoodsListModel *model, QWidget *parent = nullptr);

    const std::optional<GoodsClassData> &target() const { return target_; }
    void setTarget(const GoodsClassData &cls);
    GoodsClassPanel *panel() const { return panel_; }
    nlohmann::ordered_json requestBody() const override;

protected:
    QString title() override { return QStringLiteral("批量修改货品分类"); }
    QWidget *buildContent() override;
    void refresh() override;
    bool checkBeforeAsk() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void fitPanel();
    // Empty until the first pick; a later pick replaces it, and nothing here empties it again.
    std::optional<GoodsClassData> target_;
    GoodsClassPanel *panel_ = nullptr;
    // Null until buildContent has run, which is why fitPanel tests it.
    QWidget *panelBox_ = nullptr;
    QWidget *preview_ = nullptr;
};
