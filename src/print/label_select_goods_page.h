#pragma once

#include "model/print_label_model.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include "widgets/list/group_list_view.h"

class QtyEditor;
class SuperRichText;

// The copies of each label about to be printed, grouped by goods; changed in
// the caller's labels.
class LabelSelectGoodsWidget : public InfoPageState {
    Q_OBJECT
public:
    explicit LabelSelectGoodsWidget(QList<LabelGoodsPtr> labelList, QWidget *parent = nullptr);

    // Opens the picker over the window; true when the user saved. Closed any
    // other way, the labels get back the copies they came with.
    static QCoro::Task<bool> open(QList<LabelGoodsPtr> labelList);

    void initGoodsCount();
    void refreshGoodsCount();

    int goodsCount() const { return goodsCount_; }
    double labelCount() const { return labelCount_; }
    QList<QtyEditor *> labelEditors() const;
    QList<QtyEditor *> batchEditors() const;
    SuperRichText *summaryGoods() const { return summaryGoods_; }
    SuperRichText *summaryLabels() const { return summaryLabels_; }

protected:
    QString title() override { return QStringLiteral("标签货品列表"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override;

private:
    QWidget *header(const LabelGoodsPtr &label);
    QWidget *item(const LabelGoodsPtr &label, GroupPosition position);
    void setAll(qint64 goodsId, const std::function<qint64(qint64)> &change);
    void redraw();

    QList<LabelGoodsPtr> labelList_;
    int goodsCount_ = 0;
    double labelCount_ = 0;
    SuperRichText *summaryGoods_ = nullptr;
    SuperRichText *summaryLabels_ = nullptr;
    QList<QPair<LabelGoodsPtr, QtyEditor *>> labelEditors_;
    QList<QPair<qint64, QtyEditor *>> batchEditors_;
};
