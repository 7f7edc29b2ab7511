#pragma once

#include "entity/report/acnt_total_entity.h"
#include "entity/report/statement_list_entity.h"

#include <QColor>
#include <QLayout>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

struct ItemEditorArgs;
struct RowBorder;
class ItemEditor;
class QVBoxLayout;
class TextController;

// What the customer and supplier record pages share: their rows, the account
// figures, the statement and the continuous entry.
namespace tp_pages {

// Fills the widget with one colour (a page body: the window under it must not show through).
inline void fillWith(QWidget *w, const QColor &colour) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

// Empties a layout that a page builds again.
inline void clearRows(QLayout *rows) {
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// A model's text and its field: typing writes the text; syncTexts shows the texts again.
void bindText(QObject *owner, TextController *ctrl, QString *text);
void syncTexts(std::initializer_list<std::pair<TextController *, QString *>> pairs);

// The rows of a record page: `rows` in a body of the page's background.
QWidget *rowsBody(QVBoxLayout **rows);
// A row named "row:" + name, so that row(name) finds it.
QWidget *addRow(QVBoxLayout *rows, QWidget *w, const QString &name = QString());
QWidget *findRow(QWidget *body, const QString &name);
// An editor row titled `title` on `ctrl`.
ItemEditor *editorRow(QVBoxLayout *rows, const QString &title, TextController *ctrl, ItemEditorArgs args);

// The grey band over a group of rows ("基本信息").
QWidget *band(const QString &text);
// The title of a row.
QWidget *titled(const QString &title);
RowBorder rowLine();
// The button after a telephone that calls it through the system.
QWidget *callButton(const QString &tel);
// "状态": an on/off row labelled "启用" / "停用" bound to `status`, which must outlive the row.
QWidget *statusRow(bool *status);

// A partner with at least one bill or payment: its opening debt is fixed.
bool trading(const std::optional<AcntTotalData> &total);
// "交易3单1200元"
QString tradeText(const std::optional<AcntTotalData> &total);
// word + "2笔500元" ("收款", "付款")
QString settleText(const std::optional<AcntTotalData> &total, const QString &word);

// "交易明细" of the partner (type 1 customer, 0 supplier) in a dialog 1000 wide.
QCoro::Task<> openStatement(std::optional<int> id, QString name, int type);

// After a new partner was saved on a page that adds one after another: true
// to clear the page for the next (asked once; `continued` once it was accepted).
QCoro::Task<bool> wantsNext(bool continued, QString question);
// Closes a record page with its result, in whatever window it stands.
void closePage(QWidget *page, std::any result);

} // namespace tp_pages
