#pragma once

#include "entity/base/shop_list_entity.h"
#include "entity/report/cash_account_entity.h"
#include "util/date_scope.h"

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

class DateScopePageSelector;
class MenuButton;
class PageController;
class PageView;
class SuperRichText;

// "账户收支统计" in the phone layout: one day at a time (the last seven on the
// strip, today first), the money accounts' receipts and payments as cards; a
// card opens its ledger. A swipe to another day queries that day.
class FinanceCashPage : public QWidget {
    Q_OBJECT
public:
    explicit FinanceCashPage(QWidget *parent = nullptr);
    ~FinanceCashPage() override;

    // The seven days ending today, oldest first: "15日" … "今日".
    static QList<DatePeriod> weekPeriods(const QDate &today);
    // receipt − pay summed exactly, as plain number text.
    static QString netOf(const QList<CashAccountData> &accounts);

    const QList<ShopListData> &shops() const { return shops_; }
    int shopId() const { return shopId_; }
    QDateTime start() const { return start_; }
    QDateTime end() const { return end_; }
    const QList<CashAccountData> &accounts() const { return accounts_; }
    QString net() const { return net_; }
    bool isLoading() const { return loading_; }

    MenuButton *shopMenu() const { return shopMenu_; }
    DateScopePageSelector *selector() const { return selector_; }
    PageView *pageView() const { return pages_; }
    SuperRichText *netText() const { return netText_; }
    // The cards of the page shown.
    QList<QWidget *> cards() const;

    QCoro::Task<> query();

private:
    QCoro::Task<> startUp();
    void choosePeriod(const QList<DatePeriod> &list, int index, TimeScopeType kind);
    void rebuildShopMenu();
    void rebuildCards();
    void openAccount(const CashAccountData &account);

    QList<ShopListData> shops_;
    int shopId_ = 0;
    int shopIndex_ = 0;
    QDateTime start_, end_;
    TimeScopeType kind_ = TimeScopeType::section;
    std::shared_ptr<QList<DatePeriod>> periods_;
    int periodIndex_ = 0;
    QList<CashAccountData> accounts_;
    QString net_ = QStringLiteral("0");
    bool loading_ = false;
    quint64 generation_ = 0;

    QWidget *shopSlot_ = nullptr;
    MenuButton *shopMenu_ = nullptr;
    DateScopePageSelector *selector_ = nullptr;
    SuperRichText *netText_ = nullptr;
    PageController *controller_ = nullptr;
    PageView *pages_ = nullptr;
    QList<QWidget *> pageBodies_;
};
