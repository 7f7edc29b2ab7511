#pragma once

#include "entity/mall/raw_goods_entity.h"
#include "util/state_page/list_page_state.h"
#include "widgets/text/super_rich_text.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <optional>

class ExIconButton;

// The goods list of a promotion's scope (1 the listed goods take part, 2 they
// are left out): ids only, shown 20 at a time; goods are added through the mall
// goods picker, removed one by one or cleared; "保存" hands the list back.
// Every change stays in the page's own copy until then.
class PromoteGoodsPage : public ListPageState<RawGoodsData> {
    Q_OBJECT
public:
    PromoteGoodsPage(QList<int> goodsIdList, int selectGoodsType, QWidget *parent = nullptr);

    static constexpr int kMaxGoods = 999;

    const QList<int> &goodsIdList() const { return ids_; }
    int selectGoodsType() const { return type_; }
    QString titleText() const;
    SuperRichText *countText() const { return count_.data(); }
    QWidget *clearButton() const { return clear_; }
    QWidget *addMoreButton() const { return addMore_; }
    QWidget *addButton() const { return add_; }
    QWidget *saveButton() const { return save_; }

    // The rows of a slice in its order, whatever order the reply has; an id it lacks gives none.
    static QList<RawGoodsData> inSliceOrder(const QList<int> &slice, const QList<RawGoodsData> &reply);
    // New goods first, then the list, each id once at its first place.
    static QList<int> appendGoodsList(const QList<int> &picked, const QList<int> &list);

    QCoro::Task<> addGoods();
    void removeGoods(int goodsId);
    QCoro::Task<> clearGoods();
    void save();

protected:
    QWidget *title() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *buildListHead() override;
    QWidget *buildListFirstWidget() override;
    QWidget *listContainer(QWidget *list) override;
    QCoro::Task<std::optional<QList<RawGoodsData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const RawGoodsData &row) override;
    int endingPageSize() const override;
    void clearRows() override;

private:
    void refreshHead();
    void _appendGoodsList(const QList<int> &picked);

    QList<int> ids_;
    int type_;
    QSet<int> asked_;    // ids asked for since the last refresh
    bool atEnd_ = false; // the last slice reached the end of the list
    // The head bar is made again when the list's state changes.
    QPointer<SuperRichText> count_;
    QPointer<QWidget> clear_;
    QPointer<QWidget> addMore_;
    QPointer<QWidget> add_;
    QPointer<QWidget> save_;
};
