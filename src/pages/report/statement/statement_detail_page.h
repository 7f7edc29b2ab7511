#pragma once

#include "entity/report/statement_list_entity.h"
#include "model/statement_class.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class DateSelector;
class ExButton;
class ExCheckBox;
class ExIconButton;
class LazyList;
class ListFooter;
class PullRefresh;
class SuperRichText;

// One customer's or supplier's statement of account in the phone layout: the
// debts around the period, the period, search, sorting or grouping by period,
// goods lines, and the bills page after page; a bill opens its bill (or, from
// the partner's own page, turns the goods lines on). The bottom row writes the
// workbook or shares a mini-program card.
class StatementDetailPage : public QWidget {
    Q_OBJECT
public:

    explicit StatementDetailPage(const StatementListData &partner, bool fromTpInfo = false, QWidget *parent = nullptr);

    StatementClass *statement() const { return stm_; }
    bool fromTpInfo() const { return fromTpInfo_; }
    QString searchText() const { return searchText_; }

    // The views, as the user sees them.
    SuperRichText *titleText() const { return title_; }
    ExIconButton *sortButton() const { return sort_; }
    DateSelector *startSelector() const { return start_; }
    DateSelector *endSelector() const { return end_; }
    ExIconButton *searchButton() const { return search_; }
    ExCheckBox *goodsBox() const { return goods_; }
    QWidget *summaryCard() const { return summary_; }
    LazyList *listView() const { return list_; }
    ListFooter *footer() const { return footer_; }
    ExButton *exportButton() const { return export_; }
    ExIconButton *shareButton() const { return share_; }
    // The row of bill `index` (its header and card), none when out of sight.
    QWidget *billRow(int index) const;

    // The texts of a group header: "金额：┋…┋  收款：┋…┋" and "欠款：┋+…┋".
    static QString groupMoneyText(const StatementDetailDataBillList &bill, const QString &payLabel);
    static QString groupDebtText(const StatementDetailDataBillList &bill);
    // A bill's debt, final_total − cash_money exactly.
    static double billDebt(const StatementDetailDataBillList &bill);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *buildAppBar();
    QWidget *buildFilterRow();
    QWidget *buildSummary();
    QWidget *buildBottom();
    QWidget *buildRow(int index);
    QWidget *buildHeader(const StatementDetailDataBillList &bill);
    QWidget *buildCard(int index, bool first, bool last);
    QWidget *buildGoodsLine(const StatementDetailDataBillList &bill, const StatementDetailDataBillListDetail &line);
    bool startsRun(int index) const;
    bool endsRun(int index) const;
    void syncHead();
    void syncList();
    void syncSortButton();
    void listenScroll();
    void pressBill(int index);

    QCoro::Task<> reload(StatementLoadArgs args);
    QCoro::Task<> loadMore();
    QCoro::Task<> openSort();
    QCoro::Task<> openSearch();

    StatementClass *stm_;
    int type_ = 1;
    bool fromTpInfo_ = false;
    QString searchText_;
    bool started_ = false;
    int shownResets_ = -1;
    int shownCount_ = 0;

    SuperRichText *title_ = nullptr;
    QWidget *bar_ = nullptr;
    ExIconButton *sort_ = nullptr;
    DateSelector *start_ = nullptr;
    DateSelector *end_ = nullptr;
    ExIconButton *search_ = nullptr;
    ExCheckBox *goods_ = nullptr;
    QWidget *summary_ = nullptr;
    QList<SuperRichText *> summaryValues_;
    QList<SuperRichText *> summaryLabels_;
    LazyList *list_ = nullptr;
    PullRefresh *pull_ = nullptr;
    ListFooter *footer_ = nullptr;
    ExButton *export_ = nullptr;
    ExIconButton *share_ = nullptr;
};
