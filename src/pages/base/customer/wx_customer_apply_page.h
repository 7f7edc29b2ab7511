#pragma once

#include "entity/base/customer_apply_entity.h"
#include "util/state_page/list_page_state.h"

class SuperRichText;
class TextTabBar;

// "商城访客管理": the mini-program shop's visitors asking to become customers,
// in three tabs (new, refused, passed); each is allowed, refused or bound to
// the existing customer with its telephone number.
class WxCustomerApplyPage : public ListPageState<CustomerApplyData> {
    Q_OBJECT
public:
    explicit WxCustomerApplyPage(QWidget *parent = nullptr);

    // The tab shown (0 new, 1 refused, 2 passed) and the `reply` it asks for.
    int tab() const { return tab_; }
    static int replyOfTab(int tab);
    void selectTab(int tab);
    TextTabBar *tabBar() const { return tabBar_; }
    SuperRichText *hintView() const { return hint_; }

    QCoro::Task<> refuse(CustomerApplyData row);
    QCoro::Task<> allow(CustomerApplyData row);
    QCoro::Task<> openCustomer(int tpId);

protected:
    QWidget *title() override;
    QWidget *buildListHead() override;
    QWidget *buildListFirstWidget() override;
    QCoro::Task<std::optional<QList<CustomerApplyData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const CustomerApplyData &row) override;

private:
    QCoro::Task<> answer(QString openId, int reply);
    QCoro::Task<> bind(QString openId, int tpId);
    void syncHint();

    int tab_ = 0;
    TextTabBar *tabBar_ = nullptr;
    SuperRichText *hint_ = nullptr;
};
