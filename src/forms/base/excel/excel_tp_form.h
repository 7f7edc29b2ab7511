#pragma once

#include <QString>
#include <QWidget>

class ExcelImportView;

// T + "Excel导入" for customers ("客户") or, under any other title, suppliers.
class ExcelTpForm : public QWidget {
    Q_OBJECT
public:
    explicit ExcelTpForm(QString title, QWidget *parent = nullptr);
    const QString &title() const { return title_; }
    ExcelImportView *view() const { return view_; }

private:
    QString title_;
    ExcelImportView *view_;
};
