#pragma once

#include "forms/bill/common/bill_form_state.h"
#include "clock/clock.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QDateTime>

class DateRangeSelector;
class ExIconButton;
class SuperRichText;
struct DateRange;

// Tells the write-off header to redraw.
class WriteTotalProvider : public BillNotifier {
    Q_OBJECT
public:
    using BillNotifier::BillNotifier;
};

// The tab of a payment (13) or a receipt (14): the money over the firm's
// settlement accounts, and the partner's open bills it settles (the write-off).
class MoneyBillForm : public BillFormState {
    Q_OBJECT
public:
    explicit MoneyBillForm(BillFormArgs args, QWidget *parent = nullptr);
    ~MoneyBillForm() override;

    QCoro::Task<bool> loadBillData(std::optional<int> billId, int typeId, std::optional<int> tpId = {}) override;

    // "收款" or "付款".
    QString cashTypeName;
    QDateTime defaultStartDate = Clock::now().addDays(-365);
    QDateTime defaultEndDate = Clock::now();
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    double needTotal = 0;
    double writeTotal = 0;
    int writeCount = 0;
    bool selectAll = false;
    WriteTotalProvider writeTotalProvider;
    double leftWidth = 360;

    // The open total, the write-off total and count, and the default range, from the rows.
    void calcWriteTotal();
    // Spreads x over the rows in the service's order, each reset first.
    void allocWriteTotal(double x);

    // "自动分摊".
    void autoAllocate();
    // A range chosen in the write-off header.
    QCoro::Task<> chooseRange(DateRange range);
    // A partner chosen in the head.
    QCoro::Task<> changePartner(TpData partner);
    // "填充" of the account in this row.
    void fillAccount(const MosraRowPtr &row);
    // The select-all title of the write-off grid.
    void toggleSelectAll();
    void showSelectAll(bool on);
    // The "select" cell of a write-off row.
    void toggleWriteOff(const MosraRowPtr &row);
    // A typed write-off amount.
    void takeWriteMoney(const MosraRowPtr &row, double money);
    // A drag of the handle between the panels by dx.
    void dragPanel(double dx);
    // The write-off grid from the records again.
    QCoro::Task<> rebuildWriteOffGrid();
    QCoro::Task<> saveWithStatus(int status);
    QCoro::Task<> addAccount();

    FormGrid *moneyGrid() const { return moneyGrid_; }
    FormGrid *billGrid() const { return billGrid_; }
    QWidget *writeHeader() const { return header_; }
    DateRangeSelector *rangeSelector() const { return range_; }
    SuperRichText *needText() const { return needText_; }
    SuperRichText *writeText() const { return writeText_; }
    ExIconButton *autoButton() const { return autoButton_; }
    QWidget *leftPanel() const { return left_; }
    bool isSaving() const { return saving_; }

protected:
    void initData() override;
    QList<QWidget *> billHeaders() override;
    QWidget *billBody() override;
    QList<QWidget *> billFooter() override;
    QList<QWidget *> billButton() override;
    void redraw() override;

private:
    FormGridArgs moneyArgs();
    FormGridArgs billArgs();
    void refreshHeader();
    TpAcntBillData *recordOf(const MosraRow &row);
    void rewriteRow(const MosraRowPtr &row, const TpAcntBillData &record);

    FormGridColumns moneyCols_;
    FormGridColumns billCols_;
    QWidget *body_ = nullptr;
    QWidget *left_ = nullptr;
    QWidget *header_ = nullptr;
    FormGrid *moneyGrid_ = nullptr;
    FormGrid *billGrid_ = nullptr;
    DateRangeSelector *range_ = nullptr;
    SuperRichText *needText_ = nullptr;
    SuperRichText *writeText_ = nullptr;
    ExIconButton *autoButton_ = nullptr;
    QPointer<QWidget> empty_;
    bool saving_ = false;
};
