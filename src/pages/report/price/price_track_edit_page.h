#pragma once

#include "entity/base/tp_entity.h"
#include "entity/report/price_track_bill_entity.h"
#include "entity/report/price_track_detail_entity.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class TextEditor;

// The change dialog of tracked prices: a price and a discount field per spec
// over a copy of the spec rows, each change working out the final price.
// "保存" closes it with true; the rows it holds are then what to send.
class PriceTrackChangeDialog : public QWidget {
    Q_OBJECT
public:
    using Rows = QList<PriceTrackDetailDataDetail>;
    PriceTrackChangeDialog(std::shared_ptr<Rows> rows, QString levelName, QWidget *parent = nullptr);

    TextEditor *priceField(int row) const { return prices_.value(row); }
    TextEditor *discountField(int row) const { return discounts_.value(row); }
    QWidget *saveButton() const { return save_; }

    // The final price of a price and a discount under the firm's price places.
    static double finalPriceOf(double price, double discount);

private:
    void edited(int row, bool price, const QString &text);

    std::shared_ptr<Rows> rows_;
    QList<TextEditor *> prices_, discounts_;
    QWidget *save_ = nullptr;
};

// The tracked prices of one goods for one partner under one price level, the
// change dialog over them and the partner's earlier bills of the goods.
// After a save it emits saved(); it closes nothing itself.
class PriceTrackEditPage : public QWidget {
    Q_OBJECT
public:
    PriceTrackEditPage(PriceTrackDetailData trackData, TpData tp, int goodsId, QWidget *parent = nullptr);

    const PriceTrackDetailData &trackData() const { return trackData_; }
    const QList<PriceTrackBillData> &billList() const { return billList_; }
    bool historyLoaded() const { return historyLoaded_; }
    QWidget *changeButton() const { return change_; }
    QWidget *card() const { return card_; }
    // The rows of the history as shown, newest bill first.
    const QList<QWidget *> &historyRows() const { return historyRows_; }
    bool hasSaved() const { return saved_; }
    QSize sizeHint() const override;

    QCoro::Task<> loadBillList();
    // Opens the change dialog and, when it closes by "保存", sends the prices.
    QCoro::Task<> openChange();

Q_SIGNALS:
    // The tracked prices were saved.
    void savedPrices();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<bool> save(PriceTrackChangeDialog::Rows rows);
    void rebuildCard();
    void rebuildHistory();
    void openBill(const PriceTrackBillData &bill) const;

    PriceTrackDetailData trackData_;
    TpData tp_;
    int goodsId_;
    QList<PriceTrackBillData> billList_;
    bool historyLoaded_ = false;
    bool started_ = false;
    bool saved_ = false;
    // What a refused save left typed: the next dialog starts from it.
    std::optional<PriceTrackChangeDialog::Rows> refusedDraft_;
    QVBoxLayout *cardLayout_ = nullptr;
    QVBoxLayout *historyLayout_ = nullptr;
    QWidget *card_ = nullptr;
    QWidget *change_ = nullptr;
    QWidget *content_ = nullptr;
    QList<QWidget *> historyRows_;
};
