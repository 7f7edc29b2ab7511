#pragma once

#include "entity/base/tp_entity.h"
#include "entity/bill/bill_goods_entity.h"
#include "forms/bill/common/bill_form_providers.h"
#include "model/bill/bill_actions.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class CartGoods;
class ExIconButton;
class LazyList;
class QTimer;
class ExCheckBox;
class RoundCheckBox;
class QVBoxLayout;
class SuperRichText;
class TextEditor;

// A line of the bill painted in one view: its name and amount over its SKUs
// and its quantity and price. A long bill builds a row of these at each scroll.
class BillLineCard : public QWidget {
public:
    struct Texts {
        QString name, amount, skus, qty;
        QColor nameColor;
    };
    explicit BillLineCard(Texts t, QWidget *parent = nullptr);
    const Texts &texts() const { return t_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Texts t_;
};

// The phone layout's bill screen. With a type alone it writes a new bill of
// that type (goods bills 1 to 12, payments, receipts, expense and income
// bills 13 to 16); with a bill id it opens that bill with the actions its
// state allows. It works on the phone's one bill (BM::inst()), which the bill
// list and the print page read after it: the head and footer entries of the
// bill forms, the goods search whose tap adds a line (a goods of several
// SKUs, batches or serial numbers opens the cart sheet), the lines, each
// opening the cart sheet, the money lines of money and expense bills, the
// totals and the action buttons.
class BillInfoPage : public QWidget {
    Q_OBJECT
public:
    BillInfoPage(int typeId, std::optional<int> billId = std::nullopt, QWidget *parent = nullptr);
    ~BillInfoPage() override;

    BM &bm() const;
    int typeId() const { return typeId_; }
    std::optional<int> billId() const { return billId_; }
    // What it was opened with: {"typeId"} or {"typeId", "billId"}.
    nlohmann::ordered_json arguments() const;
    // Loads ended so far, read or failed.
    int loadCount() const { return loadCount_; }

    BillHeadProvider headProvider;
    BillFooterProvider footerProvider;

    // The views, as the user sees them.
    ExIconButton *backButton() const { return back_; }
    SuperRichText *titleText() const { return title_; }
    SuperRichText *stateText() const { return state_; }
    QWidget *headCard() const { return headCard_; }
    TextEditor *goodsSearch() const { return search_; }
    // The goods the search found, one pressable card each (none while closed).
    QList<QWidget *> goodsResults() const { return results_; }
    QWidget *resultsPanel() const { return panel_; }
    LazyList *lineList() const { return list_; }
    // The built card of line `index`, none when out of sight.
    QWidget *lineView(int index) const;
    // The amount fields of the settlement accounts and of the subjects, in the items' order.
    QList<TextEditor *> cashFields() const { return cashFields_; }
    QList<TextEditor *> expenseFields() const { return expenseFields_; }
    // The partner's open bills of a payment or receipt: a check that writes
    // a bill off whole (none on a posted bill) and the amount written off, a
    // row each; over them the totals, 全选 and 自动分摊 (on a draft).
    QList<RoundCheckBox *> writeOffChecks() const { return writeOffChecks_; }
    QList<TextEditor *> writeOffFields() const { return writeOffFields_; }
    SuperRichText *writeOffSummary() const { return writeOffSummary_; }
    ExIconButton *autoWriteOffButton() const { return autoWriteOff_; }
    ExCheckBox *writeOffAllBox() const { return writeOffAllBox_; }
    SuperRichText *qtyTotal() const { return qtyTotal_; }
    SuperRichText *finalTotal() const { return finalTotal_; }
    QWidget *footerCard() const { return footerCard_; }
    QWidget *buttonBar() const { return buttons_; }
    ExIconButton *actionButton(BillActions::Action action) const;
    QList<BillActions::Action> actions() const { return actions_; }

    // What a line card shows under the name: its SKUs and quantities.
    static QString skuSummary(const CartGoods &line);

    // Everything drawn from the bill again (after its lines changed).
    void redraw();
    // True when the page may be left; asks when the bill holds unsaved changes.
    QCoro::Task<bool> isExit();

    static constexpr int kLineHeight = 66;
    static constexpr int kMaxResults = 20;
    static constexpr int kSettleMs = 200;
    static constexpr int kFooterValueWidth = 250;
    static constexpr int kResultsMargin = 6;
    static constexpr int kResultsPadding = 4;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> load(std::optional<int> billId);
    QWidget *buildTitleBar();
    QWidget *buildHeader();
    QWidget *buildFooter();
    QWidget *buildLine(int index);
    QWidget *buildMoneyLines();
    QWidget *buildWriteOff();
    void refreshWriteOff();
    void toggleWriteOff(int index, bool on);
    void takeWriteOff(int index, const QString &text);
    void selectAllWriteOff(bool on);
    void rebuildInfo();
    // The header measured again at once after a view in it changed its size.
    void refitHeader(QWidget *changed);
    void rebuildButtons();
    void refreshTotals();
    QWidget *resultCard(const BillGoodsData &goods);

    void searchChanged(const QString &text);
    QCoro::Task<> search(QString text);
    void closeResults();
    void placePanel();
    QCoro::Task<> addGoods(BillGoodsData goods);
    QCoro::Task<> editLine(int autoId);
    QCoro::Task<> removeLine(int autoId);
    QCoro::Task<> changePartner(TpData partner, bool ownGroup);
    void changeBillDiscount(double rate, double round);

    QCoro::Task<> save(int status);
    QCoro::Task<> afterNewSave();
    QCoro::Task<> rollback();
    QCoro::Task<> removeBill();
    QCoro::Task<> copyBill();
    void print();
    QCoro::Task<> leave();
    void closePage();

    int typeId_;
    std::optional<int> billId_;
    std::optional<int> openedId_;
    int loadCount_ = 0;
    bool saving_ = false;
    bool adding_ = false;
    bool writingOff_ = false;
    quint64 searchGeneration_ = 0;

    ExIconButton *back_ = nullptr;
    SuperRichText *title_ = nullptr;
    SuperRichText *state_ = nullptr;
    QWidget *searchRow_ = nullptr;
    TextEditor *search_ = nullptr;
    QTimer *settle_ = nullptr;
    QString settleText_;
    QPointer<QWidget> panel_;
    QList<QWidget *> results_;
    QList<BillGoodsData> found_;
    LazyList *list_ = nullptr;
    QWidget *info_ = nullptr;
    QVBoxLayout *infoColumn_ = nullptr;
    QWidget *headCard_ = nullptr;
    SuperRichText *linesTitle_ = nullptr;
    QWidget *moneyBox_ = nullptr;
    QVBoxLayout *moneyColumn_ = nullptr;
    QList<TextEditor *> cashFields_;
    QList<TextEditor *> expenseFields_;
    QList<RoundCheckBox *> writeOffChecks_;
    QList<TextEditor *> writeOffFields_;
    SuperRichText *writeOffSummary_ = nullptr;
    ExIconButton *autoWriteOff_ = nullptr;
    ExCheckBox *writeOffAllBox_ = nullptr;
    bool writeOffAll_ = false;
    SuperRichText *qtyTotal_ = nullptr;
    SuperRichText *finalTotal_ = nullptr;
    SuperRichText *discountTotal_ = nullptr;
    QWidget *footerCard_ = nullptr;
    QWidget *buttons_ = nullptr;
    QVBoxLayout *root_ = nullptr;
    QList<BillActions::Action> actions_;
    QList<ExIconButton *> actionButtons_;
};
