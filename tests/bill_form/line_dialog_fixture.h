#pragma once

#include "forms/bill/common/bill_goods_stock_bar.h"
#include "forms/bill/info/bill_select_batch_form.h"
#include "forms/bill/info/bill_select_head.h"
#include "forms/bill/info/bill_select_sku_form.h"
#include "forms/bill/info/bill_select_spec_form.h"
#include "grid_entry_fixture.h"
#include "pages/bill/cart/cart_sn_input_page.h"
#include "sandbox_stock.h"
#include "support/drive.h"
#include "util/provider/window_provider.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/editor/item_editor.h"
#include "widgets/overlay/overlay_entry_sheet.h"

namespace linedialogs {

using namespace gridentry;

// The dialog of this kind on top, once it opens.
template <class T>
T *waitDialog(int ms = kelvo::test::kPatienceMs) {
    T *found = nullptr;
    waitUntil(
        [&] {
            ModalRoute *top = ModalRoute::top();
            found = top ? top->findChild<T *>() : nullptr;
            return found != nullptr;
        },
        ms);
    return found;
}
// No dialog open any more, and its opener has taken its result.
inline bool noDialog() {
    const bool closed = waitUntil([] { return ModalRoute::top() == nullptr; });
    QTest::qWait(30);
    return closed;
}
// The floating window a dialog stands in.
inline WindowProvider *windowOf(QWidget *dialog) { return MouseMovedTitle::providerOf(dialog); }

// A key to whatever has the focus.
inline void keyTo(QWidget *w, int k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(w, Qt::Key(k), m);
    settle();
}
inline void altS() {
    QTest::keyClick(focused(), Qt::Key_S, Qt::AltModifier);
    settle();
}

// A goods of the demo firm by its code, and a line of it on the form's bill.
inline std::shared_ptr<CartGoods> lineOf(GoodsBillForm *f, TestSandbox &sb, const char *code, bool expand = false) {
    return addLine(f->bm, idOf(goodsByCode(sb, code)), expand);
}

// Picks a goods in the entry row's search list, as the user does.
inline void pickInEntry(GoodsBillForm *f, const QString &code) {
    clickCell(f, "code", int(rowsOf(ctl(f)).size()) - 1);
    typeText(code);
    QVERIFY(waitOverlay(f, code));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
}

// The row of the first SKU of a line in a grid.
inline int rowOfLine(FormGridController *c, int autoId) {
    const QList<Json> rows = rowsOf(c);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i]["auto_id"] == autoId)
            return i;
    return -1;
}

// Cells of a dialog's form grid.
inline int gridColumnPos(FormGridController *c, const QString &field) {
    MosraGridStateManager *sm = c->stateManager();
    for (int i = 0; i < 128; ++i)
        if (auto col = sm->columnAtPosition(i); col && col->field == field)
            return i;
    return -1;
}
inline QPoint gridCellCenter(FormGrid *g, const QString &field, int row) {
    const auto r = g->grid()->cellRect(gridColumnPos(g->controller(), field), row);
    return r ? r->center().toPoint() : QPoint();
}
inline void clickGridCell(FormGrid *g, const QString &field, int row, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(g->grid(), b, {}, gridCellCenter(g, field, row));
    settle();
}
// Types into a cell of a dialog's grid and ends with Tab.
inline void typeGridCell(FormGrid *g, const QString &field, int row, const QString &text) {
    clickGridCell(g, field, row);
    QTest::keyClicks(focused(), text);
    settle();
    key(Qt::Key_Tab);
}
inline double gridNum(FormGridController *c, int row, const QString &field) {
    const QList<MosraRowPtr> rows = c->rows();
    const MosraCell *x = row < rows.size() ? rows[row]->cell(field) : nullptr;
    return x ? x->value().toDouble() : 0;
}

// The texts of the row menu's entries.
inline QStringList menuCaptions(FormGridController *c) {
    QStringList out;
    if (QWidget *card = c->menuSheet()->card())
        for (auto *b : card->findChildren<ExIconButton *>())
            if (auto *l = qobject_cast<QLabel *>(b->textWidget()))
                out << l->text();
    return out;
}
inline void pressMenu(FormGridController *c, const QString &text) {
    QWidget *card = c->menuSheet()->card();
    QVERIFY(card);
    auto *b = card->findChild<ExIconButton *>(text);
    QVERIFY(b);
    drive::press(b);
    settle();
}
inline void rightClick(GoodsBillForm *f, const QString &field, int row) {
    QTest::mouseClick(f->goodsGrid()->grid(), Qt::RightButton, {}, cellCenter(f, field, row));
    settle();
}

} // namespace linedialogs
