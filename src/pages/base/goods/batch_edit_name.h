#pragma once

#include "pages/base/goods/batch_edit_frame.h"

class CheckBoxList;
class TextController;
class SuperRichText;

// Adds text at the head and the tail of the code, the name or the comment of
// the chosen goods and replaces a part of it.
class BatchEditName : public BatchEditFrame {
    Q_OBJECT
public:
    explicit BatchEditName(GoodsListModel *model, QWidget *parent = nullptr);

    static inline const QStringList kTargets{QStringLiteral("货号"), QStringLiteral("名称"), QStringLiteral("备注")};
    int target() const { return target_; }
    void setTarget(int index);
    // The marked preview text of one goods ("┋head┋text┋tail┋").
    QString previewText(const GoodsListData &goods) const;
    nlohmann::ordered_json requestBody() const override;

protected:
    QString title() override;
    QWidget *buildContent() override;
    void refresh() override;

private:
    QString targetText() const { return kTargets.value(target_); }
    int target_ = 1;
    TextController *head_;
    TextController *tail_;
    TextController *src_;
    TextController *dst_;
    QList<SuperRichText *> labels_;
    QWidget *preview_ = nullptr;
};
