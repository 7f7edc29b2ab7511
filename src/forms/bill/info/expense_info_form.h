#pragma once

#include "model/bill/subject_model.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <functional>

class FormGrid;

// The other income and expenses of a goods bill: amounts on the income
// subjects ("6003") and the expense subjects ("6403"), typed in two grids and
// written into the subjects only on "保存". New subjects are created on the
// service at once, whatever the dialog ends with.
class ExpensesInfoForm : public QWidget {
    Q_OBJECT
public:
    using OnSave = std::function<void(const SubjectModel &expense, const SubjectModel &income)>;
    ExpensesInfoForm(const SubjectModel &expenseModel, const SubjectModel &incomeModel, OnSave onSave,
                     QWidget *parent = nullptr);

    // The working copies (same items as the models handed in).
    SubjectModel expenseModel;
    SubjectModel incomeModel;

    FormGridController *expenseGrid() const { return expCtrl_; }
    FormGridController *incomeGrid() const { return incCtrl_; }
    // A new subject in one panel, named in a dialog.
    QCoro::Task<> addSubject(bool income);
    // "清空" of a panel.
    void clearPanel(bool income);
    void save();
    void discard();

private:
    QWidget *panel(bool income);

    OnSave onSave_;
    FormGridController *expCtrl_;
    FormGridController *incCtrl_;
};
