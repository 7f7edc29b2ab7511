/*
 * Saves pictures of the cart sheet with its different editors, once for each look. A look gets a
 * new sandbox and app, and the bills are then opened one after another in that app, each sheet
 * closed before the next opens. The theme and the firm's trade are global, so they are set before
 * the widgets that depend on them are built and put back afterwards. Checks are light: they make
 * sure that the wanted state was reached and that the picture is not blank.
 */
#include "cart_fixture.h"

#include "support/gallery.h"
#include "widgets/shell/theme_provider.h"

using namespace carttest;

// The cart sheet with each editor at 390 × 844 in both looks, for people to look at.
class TestCartSheetShots : public QObject {
    Q_OBJECT

    void save(PhoneApp &app, const QString &name, bool dark) {
        QTest::qWait(400); // animations and pictures settle
        const QImage img = app.app->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        // The look becomes part of the file name, as in sheet-dress-dark.png, so the two looks do
        // not overwrite each other.
        QVERIFY(img.save(gallery::dir("phone_cart") + "/" + name + (dark ? "-dark" : "-light") + ".png"));
    }

private Q_SLOTS:
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void sheets_data() { gallery::addLooks(); }
    void sheets() {
        QFETCH(bool, dark);
        // Set before the app is built, so its widgets start out in this look.
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        // Declared before app, so it is destroyed after it and the app never outlives its sandbox.
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn());
        {
            // Colour × size: two specs, a colour open with quantities, one above its stock.
            auto bm = newBill(4, kCustomer);
            OpenLine o = openLine(*bm, kTee);
            CartDress *d = editorOf<CartDress>(o.page);
            QVERIFY(d);
            QVERIFY(stepperType(d->blocks()[0]->colorStepper(), QStringLiteral("2")));
            // Entering a quantity on the colour is what unfolds it, so the picture waits for that.
            QTRY_VERIFY(editorOf<CartDress>(o.page)->colorItems[0].expanded);
            save(app, "sheet-dress", dark);
            QVERIFY(drive::shows(o.page->kindButtons().value(0), QStringLiteral("销售")));
            QVERIFY(closeSheet(o.page));
        }
        {
            // Plain, in another trade: size rows under colour chips, with a remark and a discount.
            Firm::data.tradeId = 2;
            auto bm = newBill(4, kCustomer);
            OpenLine o = openLine(*bm, kJeans);
            CartNormal *n = editorOf<CartNormal>(o.page);
            QVERIFY(n);
            pressPlus(n->batchStepper());
            // One step on the batch stepper reaches every size row, so the line ends up with as
            // many skus as there are rows.
            QTRY_COMPARE(o.line->skuList.size(), n->vList.size());
            o.line->comment = QStringLiteral("客户要求加急发货");
            o.line->setGoodsDiscount(QStringLiteral("8.5"));
            // The line is changed directly, without the dialogs, so the total is refreshed by hand
            // and the signal sent for the sheet to take it up.
            o.line->refreshTotal();
            Q_EMIT o.line->changed();
            save(app, "sheet-normal", dark);
            QVERIFY(closeSheet(o.page));
            Firm::data.tradeId = 1;
        }
        {
            // Plain on a stock check: gains and losses.
            auto bm = newBill(10);
            OpenLine o = openLine(*bm, kSocks);
            QVERIFY(stepperType(editorOf<CartNormal>(o.page)->rowSteppers().first(), QStringLiteral("3")));
            QTRY_COMPARE(o.line->qty, 3.0);
            save(app, "sheet-check", dark);
            QVERIFY(closeSheet(o.page));
        }
        {
            // Serial numbers.
            auto bm = newBill(4, kCustomer);
            OpenLine o = openLine(*bm, kSteamer);
            QVERIFY(editorOf<CartNormal>(o.page));
            save(app, "sheet-serial", dark);
            QVERIFY(closeSheet(o.page));
        }
        // Type 1 is a purchase and type 4 a sale, the incoming and the outgoing batch editor for
        // the same goods.
        for (auto [type, name] : {std::pair{1, "sheet-batch-in"}, std::pair{4, "sheet-batch-out"}}) {
            auto bm = type == 4 ? newBill(4, kCustomer) : newBill(type);
            OpenLine o = openLine(*bm, 2180);
            QVERIFY(o.page);
            save(app, QString::fromLatin1(name), dark);
            QVERIFY(closeSheet(o.page));
        }
    }
};

KELVO_TEST_CLASS(TestCartSheetShots);
#include "tst_cart_sheet_shots.moc"
