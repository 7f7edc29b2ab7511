#pragma once

#include <QWidget>

class ExcelImportView;

// "货品Excel导入": download the goods template, fill it in, upload it.
class ExcelGoodsForm : public QWidget {
    Q_OBJECT
public:
    explicit ExcelGoodsForm(QWidget *parent = nullptr);
    ExcelImportView *view() const { return view_; }

private:
    ExcelImportView *view_;
};
