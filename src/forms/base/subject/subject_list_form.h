#pragma once

#include "model/bill/subject_model.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

// One group of account subjects under a parent code ("10" settlement
// accounts, "6003" income, "6403" expense items): listed whole, added,
// renamed and deleted.
class SubjectListForm : public QWidget {
    Q_OBJECT
public:
    SubjectListForm(QString parCode, QString title, QWidget *parent = nullptr);

    const QString parCode;
    const QString title;
    SubjectModel model;
    // The kind the grey text names, chosen by the parent code.
    QString word() const { return word_; }
    static QString wordFor(const QString &parCode);

    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *formGrid() const { return grid_; }
    QWidget *addButton() const { return add_; }

    QCoro::Task<> addSubject();
    QCoro::Task<> renameSubject(MosraRowPtr row);
    QCoro::Task<> removeSubject(MosraRowPtr row);

private:
    // An item as its grid row: its map with the service's system flag.
    static FormRecord rowOf(const SubjectItem &item);

    QString word_ = QStringLiteral("各类科目");
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    QWidget *add_ = nullptr;
};
