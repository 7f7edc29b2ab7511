#pragma once

#include "pages/base/goods/batch_edit_frame.h"

#include <memory>

class GoodsInfoModel;

// Sets the colours, sizes and attribute values of the chosen goods; what is
// left untouched is not sent. The choices live in a goods editing model of its
// own, so the goods editor's pickers serve here too.
class BatchEditAttr : public BatchEditFrame {
    Q_OBJECT
public:
    explicit BatchEditAttr(GoodsListModel *model, QWidget *parent = nullptr);
    ~BatchEditAttr() override;

    GoodsInfoModel *holder() const { return holder_.get(); }
    // The pickers of a row: colour or size (index into the kinds), attribute type (index into Firm::attrTypeList).
    QCoro::Task<> selectSku(int kindIndex);
    QCoro::Task<> selectAttr(int typeIndex);
    nlohmann::ordered_json requestBody() const override;

protected:
    QString title() override { return QStringLiteral("批量修改货品属性"); }
    QCoro::Task<> loadData() override;
    QWidget *buildContent() override;
    void refresh() override;
    bool failureAsTips() const override { return true; }

private:
    std::unique_ptr<GoodsInfoModel> holder_;
    QWidget *skuRows_ = nullptr;
    QWidget *attrRows_ = nullptr;
    QWidget *names_ = nullptr;
};
