/*
 * Drives the goods grids of a bill form as a user would, with real mouse and key events, and reads
 * back what the grids hold. Cell helpers turn a field name into a column position, then into a
 * point to click; typing then goes to whatever widget took the focus, so a click has to come
 * before the text. Input helpers end by letting the event loop run briefly, but answers that take
 * longer, such as a goods search, need their own wait.
 */
#pragma once

#include "bill_form_fixture.h"
#include "forms/bill/goods_search_overlay.h"
#include "util/audio_util.h"
#include "widgets/editor/text_editor.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>

namespace gridentry {

using namespace billform;

// The sounds the form plays, in order.
struct SoundLog {
    SoundLog() {
        // The player captures this object, so the log must stay at the same address until its
        // destructor takes the player away again.
        AudioUtil::setPlayer([this](const QString &name) { played << name; });
    }
    ~SoundLog() { AudioUtil::setPlayer({}); }
    QStringList played;
};

inline FormGrid *gridOf(GoodsBillForm *f, bool expand = false) { return expand ? f->productGrid() : f->goodsGrid(); }
inline FormGridController *ctl(GoodsBillForm *f, bool expand = false) {
    return expand ? f->gridController2 : f->gridController;
}

inline int columnPos(GoodsBillForm *f, const QString &field, bool expand = false) {
    MosraGridStateManager *sm = ctl(f, expand)->stateManager();
    // Positions 0 to 127 are tried; one without a column is skipped and does not end the search.
    for (int i = 0; i < 128; ++i)
        if (auto c = sm->columnAtPosition(i); c && c->field == field)
            return i;
    return -1;
}

inline void settle() {
    QCoreApplication::processEvents();
    // The short wait lets timers that are due fire; the second pass handles what they posted.
    QTest::qWait(5);
    QCoreApplication::processEvents();
}

inline QPoint cellCenter(GoodsBillForm *f, const QString &field, int row, bool expand = false) {
    const auto r = gridOf(f, expand)->grid()->cellRect(columnPos(f, field, expand), row);
    // Without a cell rectangle the point is null, and QTest then clicks the middle of the grid, so
    // a wrong row or field can still hit some cell.
    return r ? r->center().toPoint() : QPoint();
}

inline void clickCell(GoodsBillForm *f, const QString &field, int row, bool expand = false) {
    QTest::mouseClick(gridOf(f, expand)->grid(), Qt::LeftButton, {}, cellCenter(f, field, row, expand));
    settle();
}
inline void doubleClickCell(GoodsBillForm *f, const QString &field, int row) {
    const QPoint at = cellCenter(f, field, row);
    QTest::mouseClick(f->goodsGrid()->grid(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f->goodsGrid()->grid(), Qt::LeftButton, {}, at);
    settle();
}

inline QWidget *focused() { return QApplication::focusWidget(); }
inline void key(int k, Qt::KeyboardModifiers m = {}) {
    QTest::keyClick(focused(), Qt::Key(k), m);
    settle();
}
// Types into the cell editor that has the focus, in one burst.
inline void typeText(const QString &text) {
    bool ascii = true;
    for (QChar ch : text)
        ascii = ascii && ch.unicode() < 128;
    // One character of 128 or above sends the whole text as a commit, without key events.
    if (ascii) {
        QTest::keyClicks(focused(), text);
        return;
    }
    // Chinese comes from an input method as one committed text.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(focused(), &commit);
}

// A cell's text replaced by typing, then submitted with Tab.
inline void editCell(GoodsBillForm *f, const QString &field, int row, const QString &text) {
    clickCell(f, field, row);
    // Selecting all makes the typed text replace the old value.
    if (auto *edit = qobject_cast<QLineEdit *>(focused()))
        edit->selectAll();
    typeText(text);
    settle();
    key(Qt::Key_Tab);
}

// The list under the cell with its entries, once the search has answered.
inline GoodsSearchOverlay *waitOverlay(GoodsBillForm *f, const QString &text) {
    waitUntil([&] { return f->overlay() && f->overlay()->text() == text; });
    // Checked again because the wait can also end by timeout; the caller then gets null.
    return f->overlay() && f->overlay()->text() == text ? f->overlay() : nullptr;
}

inline QList<const SandboxRequest *> goodsSearches(TestSandbox &sb) {
    QList<const SandboxRequest *> out;
    // The results point into the server's request list, so use them before that list changes.
    for (const auto &r : sb.server().requests())
        if (r.method == "GET" && r.path == "bill/goods/list")
            out << &r;
    return out;
}

inline Json goodsByCode(TestSandbox &sb, const char *code) {
    return goodsWhere(sb, [&](const Json &g) { return g["code"] == code; });
}

inline QVariant cell(FormGridController *c, int row, const char *field) {
    const QList<MosraRowPtr> rows = c->rows();
    // A row out of range reads as an invalid QVariant, just like a missing cell.
    if (row < 0 || row >= rows.size())
        return {};
    const MosraCell *x = rows[row]->cell(QString::fromLatin1(field));
    return x ? x->value() : QVariant();
}

// Types into a grid's barcode input and ends with Enter, as a scanner does.
inline void scan(GoodsBillForm *f, const QString &code, bool expand = false) {
    TextEditor *input = f->barcodeInput(expand);
    QTest::mouseClick(input->field(), Qt::LeftButton);
    settle();
    QTest::keyClicks(input->field(), code);
    QTest::keyClick(input->field(), Qt::Key_Return);
    settle();
}

} // namespace gridentry
