#pragma once

#include "phone_stock/phone_stock_fixture.h"

#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "pages/bill/cart/cart_batch_editor.h"
#include "pages/bill/cart/cart_batch_in.h"
#include "pages/bill/cart/cart_batch_input.h"
#include "pages/bill/cart/cart_batch_out.h"
#include "support/gallery.h"
#include "widgets/editor/number_editor.h"
#include "widgets/vanto/cart_batch_head.h"

#include <QLineEdit>
#include <QVBoxLayout>

// The batch editors over a line of the garment shop's care spray on a bill of
// the phone run: specs 瓶 (51) and 箱 (52); in 总仓 HL240315 36 and HL240820 48
// of 瓶, HL241105 3 of 箱; 730 days of shelf life, warned 60 days ahead.
namespace cartbatch {

using namespace phonetest;
using namespace phonestock;

inline constexpr int kSpray = 2180;
inline constexpr int kBottle = 51;
inline constexpr int kBox = 52;

inline SkuIds specOf(int specId) { return {{SkuKey::spec, specId}}; }

struct ForgetDevice {
    ForgetDevice() { forgetDevice(); }
};

// A bill of one type with the spray on it, signed in as the owner or the
// staff account without the cost and sale-price rights; the editor stands on
// a screen over the home frame, as the cart sheet holds it.
class SprayBill {
public:
    explicit SprayBill(int type, bool staff = false) {
        ok = staff ? signInStaff(app) : app.signIn() != nullptr;
        app.app->resize(390, 844); // the phone width, which the sign-in widened
        if (!ok)
            return;
        Firm::config->decimalQty = 2; // the cases count halves
        QCoro::waitFor(bm.newBillData(type));
        bm.warehouse.id = 1; // 总仓
        bm.warehouse.name = QStringLiteral("总仓");
        const std::shared_ptr<CartGoods> made = QCoro::waitFor(bm.findAddGoods(false, 0, kSpray));
        line = made.get();
        ok = line && line->specList.size() == 2;
    }
    ~SprayBill() { delete host; }

    // A SKU of the spec with these batches (code, date, quantity) before the editor opens.
    GoodsSku *withBatches(int specId, const QList<std::tuple<QString, QString, double>> &batches) {
        const QString name = specId == kBottle ? QStringLiteral("瓶") : QStringLiteral("箱");
        GoodsSku *sku = line->findAddSku(specOf(specId), {{SkuKey::spec, name}});
        for (const auto &[code, date, qty] : batches)
            sku->findAddBatch(code, date)->setQty(qty);
        sku->setQty(sku->sumBatchQty());
        line->refreshTotal();
        return sku;
    }

    template <class Editor>
    Editor *open() {
        host = new gallery::Screen(app.app.get());
        host->setGeometry(app.app->rect());
        auto *l = new QVBoxLayout(host);
        l->setContentsMargins(0, 0, 0, 0);
        auto *editor = new Editor(line);
        l->addWidget(editor);
        host->show();
        host->raise();
        QTest::qWait(0);
        QTest::qWaitFor([editor] { return editor->loaded(); }, kelvo::test::kPatienceMs);
        return editor;
    }

    GoodsSku *sku(int specId = kBottle) const { return line ? line->findSku(specOf(specId)) : nullptr; }
    bool onBill() const {
        for (const auto &l : bm.cartGoodsList)
            if (l.get() == line)
                return true;
        return false;
    }

    TestSandbox sb;
    ForgetDevice forget;
    PhoneApp app;
    BM bm;
    QPointer<CartGoods> line;
    QWidget *host = nullptr;
    bool ok = false;
};

// The quantities of a SKU's batches, in order, as "code:qty".
inline QStringList batchQtys(const GoodsSku *sku) {
    QStringList out;
    if (sku)
        for (const auto &b : sku->batchs)
            out << b->code + u':' + roundToQty(b->qty());
    return out;
}

inline QtyEditor *qtyIn(QWidget *row, const char *name = "batchQty") { return row->findChild<QtyEditor *>(name); }

// Taps a stepper's number and types a quantity in its dialog.
inline bool typeQty(QtyEditor *editor, const QString &text) {
    if (!editor)
        return false;
    drive::press(editor->qtyButton());
    return enterInDialog(text);
}

// A press held until the question shows, then let go.
inline bool holdUntilAsked(QWidget *w, const QString &question) {
    QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
    const bool asked = QTest::qWaitFor([&] { return drive::dialogShows(question); }, kelvo::test::kPatienceMs);
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center());
    drive::settle();
    return asked;
}

// Types into a field of the entry page as the user does: a tap, then the keys.
inline void typeField(TextEditor *editor, const QString &text) {
    QLineEdit *field = editor->field();
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    drive::typeText(field, text);
}

} // namespace cartbatch
