#pragma once

#include "forms/bill/common/bill_form_state.h"
#include "widgets/grid/form_grid/form_grid.h"

// The tab of an expense bill (15) or an other-income bill (16): amounts booked
// to subjects, the accounts the money went through and, with a partner, the
// difference on the partner's account.
class ExpenseBillForm : public BillFormState {
    Q_OBJECT
public:
    explicit ExpenseBillForm(BillFormArgs args, QWidget *parent = nullptr);
    ~ExpenseBillForm() override;

    // "付款" or "收款"; "费用" or "收入".
    QString cashTypeName;
    QString expenseTypeName;
    double leftWidth = 460;

    // The checks and the question before any save; true to go on.
    QCoro::Task<bool> saveBillPrepare();
    QCoro::Task<> saveWithStatus(int status);
    QCoro::Task<> rollbackToDraft();
    // A typed subject amount (none when the cell was emptied).
    void takeExpense(const MosraRowPtr &row, std::optional<double> money);
    // "填充" of the account in this row.
    void fillAccount(const MosraRowPtr &row);
    QCoro::Task<> addSubject(bool account);
    void dragPanel(double dx);

    FormGrid *subjectGrid() const { return subjectGrid_; }
    FormGrid *accountGrid() const { return accountGrid_; }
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
    FormGridArgs subjectArgs();
    FormGridArgs accountArgs();

    FormGridColumns subjectCols_;
    FormGridColumns moneyCols_;
    QWidget *body_ = nullptr;
    QWidget *left_ = nullptr;
    FormGrid *subjectGrid_ = nullptr;
    FormGrid *accountGrid_ = nullptr;
    bool saving_ = false;
};
