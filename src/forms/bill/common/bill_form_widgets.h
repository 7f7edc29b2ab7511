#pragma once

#include "entity/base/tp_entity.h"
#include "entity/base/whse_entity.h"
#include "entity/report/acnt_total_entity.h"
#include "model/cust_list_model.h"
#include "model/supplier_list_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class BillNotifier;
class ComboSelector;
class ExIconButton;
class SuperRichText;
class TapBox;
class TextController;
class TextEditor;

// The head entries of the bill forms: the partner, warehouse, salesman and
// shop pickers and the remark. Each redraws when the head notifier it is
// given is refreshed, and takes no input while the bill is not editable.

// The width of a head field (the picker's box after its caption).
inline constexpr int kBillHeadFieldWidth = 230;
// The width of the partner's history line.
inline constexpr int kBillHistoryWidth = 280;

// The three partner pickers share their frame: the searchable drop-down, and
// for customers and suppliers the history line that opens the statement.
class PartnerPicker : public QWidget {
    Q_OBJECT
public:
    enum class Kind { customer, supplier, any };
    using Map = nlohmann::ordered_json;

    ComboSelector *selector() const { return selector_; }
    // The history line: a press opens the statement (skipped by the Tab key).
    TapBox *historyButton() const { return history_; }
    SuperRichText *historyText() const { return historyText_; }
    // The re-buy button of the customer picker; none on the other two.
    ExIconButton *rebuyButton() const { return rebuy_; }
    // Redraws from the bill.
    void refresh();
    // The history line and the re-buy button under the field, for a narrow head.
    void stackHistory();

    // The history's two lines for the partner's totals (none: not loaded).
    static QString historyLine(Kind kind, const std::optional<AcntTotalData> &account);
    // The re-buy button shows on a sale for a customer with earlier bills at a sale price level.
    static bool showsRebuy(const BM &bm);

protected:
    PartnerPicker(Kind kind, int typeId, BM &bm, BillNotifier &head, std::function<void(TpData)> onChanged,
                  QWidget *parent);

    virtual QCoro::Task<std::optional<QList<Map>>> loadPage(int page, int pageSize, QString text) = 0;
    virtual QCoro::Task<> chosen(TpData partner);
    virtual QCoro::Task<> addNew(QString text) = 0;
    void build(bool withAdd);
    void openStatement();
    void cleared();

    Kind kind_;
    int typeId_;
    BM &bm_;
    std::function<void(TpData)> onChanged_;
    std::function<void()> onRebuy_;
    ComboSelector *selector_ = nullptr;
    TapBox *history_ = nullptr;
    SuperRichText *historyText_ = nullptr;
    ExIconButton *rebuy_ = nullptr;

private:
    QCoro::Task<> openRebuy();
};

// "客户：" on sale bills and receipts, with the customer's history and, on
// sale bills, "补货" / "按单退货".
class ComboCustomer : public PartnerPicker {
    Q_OBJECT
public:
    ComboCustomer(int typeId, BM &bm, BillNotifier &head, std::function<void(TpData)> onChanged,
                  std::function<void()> onRebuy = {}, QWidget *parent = nullptr);
    CustListModel model;

protected:
    QCoro::Task<std::optional<QList<Map>>> loadPage(int page, int pageSize, QString text) override;
    QCoro::Task<> addNew(QString text) override;
};

// "供应商：" on purchase bills and payments.
class ComboSupplier : public PartnerPicker {
    Q_OBJECT
public:
    ComboSupplier(int typeId, BM &bm, BillNotifier &head, std::function<void(TpData)> onChanged, QWidget *parent = nullptr);
    SupplierListModel model;

protected:
    QCoro::Task<std::optional<QList<Map>>> loadPage(int page, int pageSize, QString text) override;
    QCoro::Task<> addNew(QString text) override;
};

// "往来单位：" on expense and income bills: customers and suppliers alike.
class ComboTp : public PartnerPicker {
    Q_OBJECT
public:
    ComboTp(int typeId, BM &bm, BillNotifier &head, std::function<void(TpData)> onChanged, QWidget *parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<Map>>> loadPage(int page, int pageSize, QString text) override;
    QCoro::Task<> chosen(TpData partner) override;
    QCoro::Task<> addNew(QString) override { co_return; }
};

// A picker of a whole list (warehouses, staff, shops): page 1 answers every
// row, later pages none, so a long list never repeats itself.
class WholeListPicker : public QWidget {
    Q_OBJECT
public:
    using Map = nlohmann::ordered_json;
    ComboSelector *selector() const { return selector_; }
    void refresh();

protected:
    WholeListPicker(BM &bm, BillNotifier &head, QWidget *parent);
    void build(const QString &title, const QString &subField);
    virtual QString shownValue() const = 0;
    virtual QCoro::Task<QList<Map>> loadAll() = 0;
    virtual QCoro::Task<> chosen(Map row) = 0;
    virtual QCoro::Task<> addNew(QString text) = 0;

    BM &bm_;
    BillNotifier &head_;
    ComboSelector *selector_ = nullptr;
};

// The bill's warehouse: choosing one (even the same) refreshes every line's stock.
class ComboWarehouse : public WholeListPicker {
    Q_OBJECT
public:
    ComboWarehouse(int typeId, BM &bm, BillNotifier &head, std::function<void()> onStockChanged = {},
                   QWidget *parent = nullptr);
    // "出货仓：", "调出仓：", "入货仓：" or "仓库" by bill type.
    static QString titleFor(int typeId);

protected:
    QString shownValue() const override;
    QCoro::Task<QList<Map>> loadAll() override;
    QCoro::Task<> chosen(Map row) override;
    QCoro::Task<> addNew(QString text) override;

private:
    QCoro::Task<> takeWarehouse(WhseData whse);
    std::function<void()> onStockChanged_;
};

// The in-warehouse of a transfer: every line's second warehouse follows.
class ComboWarehouseEx : public WholeListPicker {
    Q_OBJECT
public:
    ComboWarehouseEx(BM &bm, BillNotifier &head, QWidget *parent = nullptr);

protected:
    QString shownValue() const override;
    QCoro::Task<QList<Map>> loadAll() override;
    QCoro::Task<> chosen(Map row) override;
    QCoro::Task<> addNew(QString text) override;
};

// "业务员：".
class ComboOwner : public WholeListPicker {
    Q_OBJECT
public:
    ComboOwner(BM &bm, BillNotifier &head, QWidget *parent = nullptr);

protected:
    QString shownValue() const override;
    QCoro::Task<QList<Map>> loadAll() override;
    QCoro::Task<> chosen(Map row) override;
    QCoro::Task<> addNew(QString text) override;
};

// "店铺：": a new shop is named in a dialog and created at once.
class ComboShop : public WholeListPicker {
    Q_OBJECT
public:
    ComboShop(BM &bm, BillNotifier &head, QWidget *parent = nullptr);

protected:
    QString shownValue() const override;
    QCoro::Task<QList<Map>> loadAll() override;
    QCoro::Task<> chosen(Map row) override;
    QCoro::Task<> addNew(QString text) override;
};

// "备注：": every change goes into the bill at once.
class BillCommentEditor : public QWidget {
    Q_OBJECT
public:
    BillCommentEditor(BM &bm, BillNotifier &head, QWidget *parent = nullptr);
    TextEditor *editor() const { return editor_; }
    void refresh();

private:
    BM &bm_;
    TextController *controller_;
    TextEditor *editor_;
};
