#pragma once

#include "entity/report/statement_list_entity.h"
#include "model/statement_list_model.h"
#include "util/state_page/list_page_state.h"
#include "widgets/button/ex_icon_button.h"

#include <utility>

class ExIconButton;

namespace statement_pages {
struct SortLineLook {
    QColor title; // the chosen line's title
    QColor mark;  // the chosen line's "点击反序" and arrow
    QColor idle;  // the other lines' marks
};
// One line of a statement sort sheet: title over tips, and "点击反序" with the
// ascending arrow on the chosen line in ascending order, else the descending one.
QWidget *sortLine(const QString &title, const QString &tips, bool current, bool ascending, const SortLineLook &look);

struct SortSheetArgs {
    QList<std::pair<QString, QString>> options; // title and tips of each line
    int current = 0;
    bool ascending = false;
    double offset = 0; // from the window's top
    QColor backColor;
    SortLineLook look;
};
// The sort sheet dropping from `offset`: the index picked, none when left.
QCoro::Task<std::optional<int>> showSortSheet(SortSheetArgs args);
// The sort button: `open` runs once the press has ended.
ExIconButton *sortButton(QObject *owner, int icon, QWidget *text, ButtonInfoStyle style, std::function<void()> open);
} // namespace statement_pages

// "客户对账" in the phone layout: the customers with their debts and trade, a
// card each, sorted from the sheet below the head row and filtered in a side
// drawer; a card or a customer found by the search opens its statement.
class StatementListPage : public ListPageState<StatementListData> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit StatementListPage(QWidget *parent = nullptr);

    StatementListModel model;

    QWidget *headRow() const { return head_; }
    ExIconButton *searchButton() const { return search_; }
    ExIconButton *sortButton() const { return sort_; }
    ExIconButton *filterButton() const { return filter_; }
    // The sort button's text: the chosen entry's title and " 排序".
    QString sortText() const;

    // The lines of a card as shown: name, trade, last trade (empty when none).
    static QString tradeText(const StatementListData &row);
    static QString recentText(const StatementListData &row);

protected:
    QWidget *title() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *buildListHead() override;
    QWidget *buildItem(int index) override;
    QCoro::Task<std::optional<QList<StatementListData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const StatementListData &row) override;
    void onPressedItem(const StatementListData &row) override;

private:
    QCoro::Task<> openSort();
    QCoro::Task<> openFilter();
    QCoro::Task<> openSearch();
    void syncSortButton();

    QWidget *head_ = nullptr;
    ExIconButton *search_ = nullptr;
    ExIconButton *sort_ = nullptr;
    ExIconButton *filter_ = nullptr;
};
