#pragma once

#include "entity/home/money_account_entity.h"
#include "forms/home/block/home_block_state.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

class QScrollArea;
class QWidget;

// "今日收支": today's money in and out of each settlement account, as a strip
// of cards three to the width.
class BlockMoneyAccount : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockMoneyAccount(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    QCoro::Task<> loadAcntList();
    const QList<MoneyAccountData> &rows() const { return rows_; }
    QDateTime dayStart() const { return start_; }
    QDateTime dayEnd() const { return end_; }
    QScrollArea *strip() const { return strip_; }
    // The card's icon and colours by subject code: cash, bank, WeChat, any other.
    static int getSubjectIcon(const QString &subjectCode);
    // A card with money in or out opens that account's ledger of the day; one without does nothing.
    void tapCard(int index);
    void tapMore();

protected:
    QWidget *buildBody() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fitCards();
    QList<MoneyAccountData> rows_;
    QDateTime start_;
    QDateTime end_;
    QScrollArea *strip_ = nullptr;
    // Watched for its resizes; compared by address only, since it may be
    // half destroyed (its scroll area going) when an event reaches the filter.
    QPointer<QWidget> stripView_;
    QList<QWidget *> cards_;
    int generation_ = 0;
};
