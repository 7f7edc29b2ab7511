#pragma once

#include "entity/base/attr_package_entity.h"
#include "model/goods_total_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class ClickItem;
class DateRangeSelector;
class ExButton;
class ExIconButton;
class QScrollArea;
class ScopeEditor;
class TextController;

// The filter of the goods totals reports on its own copies: confirm writes
// them into the caller's filter, "清除筛选" empties that filter; both close
// with true, the close icon with nothing.
class GoodsReportFilter : public QWidget {
    Q_OBJECT
public:
    explicit GoodsReportFilter(GoodsReportDrawerData *drawerData, QWidget *parent = nullptr);

    static constexpr int kMaxAttrValues = 10;
    static constexpr const char *kTooManyAttrs = "属性筛选项最多选择10个";

    ExIconButton *closeButton() const { return close_; }
    ExIconButton *clearButton() const { return clear_; }
    ExIconButton *confirmButton() const { return confirm_; }
    ClickItem *item(const QString &title) const;
    ScopeEditor *range(const QString &title) const;
    DateRangeSelector *dates() const;
    // A value's button under its attribute type's name.
    ExButton *tag(const QString &typeName, const QString &value) const;
    bool isLoaded() const { return loaded_; }

    // The page's copies.
    TextController *minQty, *maxQty, *minTotal, *maxTotal;
    QList<int> attrIds;
    std::optional<QDateTime> startTime, endTime;
    std::optional<nlohmann::ordered_json> tp, whse, owner;
    QList<AttrPackageData> packages;

    void confirm();
    void clearFilter();
    void tapAttr(int valueId);
    QCoro::Task<> pickPartner();
    QCoro::Task<> pickOwner();
    QCoro::Task<> pickWarehouse();

private:
    void initFilter();
    QCoro::Task<> loadAttrList();
    QCoro::Task<std::optional<nlohmann::ordered_json>> pick(QString storageKey, QString title, QString url,
                                                            const char *lead);
    void rebuild();
    QWidget *buildBody();

    GoodsReportDrawerData *drawerData_;
    ExIconButton *close_ = nullptr;
    ExIconButton *clear_ = nullptr;
    ExIconButton *confirm_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    bool loaded_ = false;
};
