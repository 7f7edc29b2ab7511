/*
 * Drives batch entry in desktop mode over a hand-built purchase line with one spec and expiry
 * tracking. The editor's button opens the entry page; a saved batch comes back as a row and counts
 * into the line's quantity, while leaving by the barrier adds nothing. The desktop flag and the
 * dialog host's window are global, so the test sets both before the editor opens a page and puts
 * them back at the end.
 */
#include "bill/bill_fixture.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "pages/bill/cart/cart_batch_in.h"
#include "pages/bill/cart/cart_batch_input.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/env.h"
#include "util/firm.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/floating_window.h"
#include "widgets/routes/form_routes.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// The batch entry page on the desktop: a floating window over the editor.
class TestCartBatchDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entryPageFloats() {
        const bool desktop = ENV::isDesktopApp;
        ENV::isDesktopApp = true;
        billtest::setFirmDecimals();
        billtest::setUser();
        QWidget win;
        win.resize(1000, 800);
        DialogHost::setWindow(&win);
        auto *l = new QVBoxLayout(&win);
        BM bm;
        bm.typeId = 1;
        auto line = std::make_shared<CartGoods>(&bm);
        line->id = 2180;
        line->expState = true;
        line->expDays = 730;
        BillGoodsDataSpec spec;
        spec.id = 51;
        spec.name = QStringLiteral("瓶");
        spec.price = 12.5;
        line->specList = {spec};
        // The bill shares ownership of the line; the editor gets only a raw pointer to it.
        bm.cartGoodsList.append(line);
        auto *editor = new CartBatchIn(line.get());
        l->addWidget(editor);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win, kelvo::test::kPatienceMs));

        drive::press(editor->moreButton());
        CartBatchInput *page = nullptr;
        QTRY_VERIFY((page = win.findChild<CartBatchInput *>()) && page->isVisible());
        QVERIFY(qobject_cast<FloatingWindow *>(page->parentWidget()));
        QVERIFY(!page->upperArea()); // the window's barrier stands for the free areas
        QCOMPARE(page->parentWidget()->width(), page->sizeHint().width());
        QLineEdit *code = page->codeEditor()->field();
        QTRY_VERIFY(code->hasFocus());
        // The date field stays untouched although the line tracks expiry: code and quantity are
        // enough to save here.
        drive::typeText(code, "D1");
        QLineEdit *qty = page->qtyEditor()->field();
        QTest::mouseClick(qty, Qt::LeftButton, {}, qty->rect().center());
        QTRY_VERIFY(qty->hasFocus());
        // A new page starts with 0 in this field, so the typed 4 has to replace it.
        qty->selectAll();
        drive::typeText(qty, "4");
        drive::press(page->saveButton());
        QTRY_COMPARE(editor->batchRows().size(), 1);
        QCOMPARE(line->skuList.first()->batchs.first()->code, QString("D1"));
        QCOMPARE(line->qty, 4.0);

        // A press on the barrier leaves without a result.
        drive::press(editor->moreButton());
        QTRY_VERIFY((page = win.findChild<CartBatchInput *>()) && page->isVisible());
        // Turns null once the page is destroyed, so the check below proves more than hiding.
        QPointer<CartBatchInput> gone(page);
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!gone);
        QCOMPARE(editor->batchRows().size(), 1);

        // Locals die in reverse order, line and bill before the window, so as the window's child
        // the editor would otherwise outlive the line it points to.
        delete editor;
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        DialogHost::setWindow(nullptr);
        ENV::isDesktopApp = desktop;
    }
};

KELVO_TEST_CLASS(TestCartBatchDesktop);
#include "tst_cart_batch_desktop.moc"
