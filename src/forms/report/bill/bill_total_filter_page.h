#pragma once

#include "entity/base/attr_package_entity.h"
#include "model/report_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class ClickItem;
class ExButton;
class ExIconButton;
class QScrollArea;

// Edits the filter of a report-centre form on a working copy: confirm writes
// it back, "清除筛选" clears the form's filter itself; both close with true,
// the close icon with nothing.
class BillTotalFilterPage : public QWidget {
    Q_OBJECT
public:
    explicit BillTotalFilterPage(BillTotalDrawerData *filter, QWidget *parent = nullptr);

    static constexpr int kMaxAttrValues = 10;

    ExIconButton *closeButton() const { return close_; }
    ExIconButton *clearButton() const { return clear_; }
    ExIconButton *confirmButton() const { return confirm_; }
    // The button of a section ("状态", "结算", "来源", "单据类型" or an attribute type's name).
    ExButton *tag(const QString &section, const QString &text) const;
    ClickItem *item(const QString &title) const;
    bool isLoaded() const { return loaded_; }

    // The working copy (the attribute choices in `working.attrDict`).
    BillTotalDrawerData working;
    QList<AttrPackageData> packages;

    void confirm();
    void clearFilter();
    void tapAttr(int typeId, int valueId);
    QCoro::Task<> pickGoods();
    QCoro::Task<> pickPartner();
    QCoro::Task<> pickOwner();
    QCoro::Task<> pickWarehouse();
    QCoro::Task<> pickShop();

private:
    QCoro::Task<> loadAttrList();
    void rebuild();
    QWidget *buildBody();
    void close(bool withResult);

    BillTotalDrawerData *filter_;
    ExIconButton *close_ = nullptr;
    ExIconButton *clear_ = nullptr;
    ExIconButton *confirm_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    bool loaded_ = false;
};
