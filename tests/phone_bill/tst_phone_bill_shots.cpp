/*
 * Walks one signed-in app through a series of bill pages and saves a picture of each stop: a new
 * sale, its goods search and footer, an opened posted sale, a new receipt, a new expense and a
 * receipt with a write-off. Before a picture is kept, save waits until no text is cut and the
 * widget has painted, and checkFits then looks for views reaching past the page's sides. Each bill
 * page is closed and awaited gone before the next is opened, and the whole walk runs once for each
 * look.
 */
#include "phone_bill/phone_bill_fixture.h"

#include "support/gallery.h"
#include "widgets/shell/theme_provider.h"

#include <QDir>

using namespace phonebill;

// Pictures of the phone bill screen at 390 × 844 in both looks, under /tmp/shots-billpage.
class TestPhoneBillShots : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

    static void save(QWidget *w, const QString &name) {
        QDir().mkpath(QStringLiteral("/tmp/shots-billpage"));
        // Texts may be cut while the layout is still settling, so this polls for up to 20 seconds.
        // On failure the message names the picture and the texts still cut.
        QTRY_VERIFY2_WITH_TIMEOUT(cutTexts(w).isEmpty(), qPrintable(name + ": " + cutTexts(w).join(QStringLiteral(", "))), 20000);
        QTRY_VERIFY(gallery::notBlank(w->grab().toImage())); // painted
        const QImage img = w->grab().toImage();
        QVERIFY2(gallery::notBlank(img), qPrintable(name));
        QVERIFY(img.save(QStringLiteral("/tmp/shots-billpage/") + name + ".png"));
        // A grabbed image is measured in device pixels, so this expects both a window 390 wide and
        // a pixel ratio of 1.
        QCOMPARE(img.width(), 390);
    }

    // Every view of the page lies inside its width: nothing is cut at the right.
    static void checkFits(BillInfoPage *page) {
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->width() == 0)
                continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            // QRect::right() is left plus width minus 1, so a view filling a page 390 wide ends at
            // 389. The test accepts up to 390, which leaves one pixel of tolerance.
            QVERIFY2(r.left() >= 0 && r.right() < page->width() + 1,
                     qPrintable(w->objectName() + QStringLiteral(" ") + QString::fromLatin1(w->metaObject()->className())));
        }
    }

private Q_SLOTS:
    void init() {
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
    }
    void cleanup() {
        // The app is a local of the test function and is already destroyed here, so the sandbox
        // outlives it.
        sb.reset();
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }

    void billPages_data() { gallery::addLooks(); }
    void billPages() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PhoneApp app;
        QVERIFY(app.signIn());
        // The settings for bill type 4 arrive after sign-in, and the sale is opened only once they
        // are there.
        QVERIFY(waitFor([] { return Firm::billConfigList.contains(4); }));
        // The home frame widens the window past the phone's width; the bill screen keeps to it.
        app.app->resize(390, 844);
        QTRY_COMPARE(app.app->width(), 390);

        // A new sale: the customer, socks, and the goods search open.
        QVERIFY(pressModule(app, 4, QStringLiteral("销售单")));
        BillInfoPage *page = waitForBillPage(app);
        QVERIFY(page);
        QVERIFY(choosePartner(partnerOf(page), QStringLiteral("四季青"), QStringLiteral("杭州四季青服饰批发部")));
        QVERIFY(waitFor([&] { return page->bm().tp.id == kCustomer; }));
        QVERIFY(addGoods(page, codeOf(*sb, kSocks)));
        QVERIFY(waitFor([&] { return page->lineView(0) != nullptr; }));
        save(app.app.get(), "bill_new_sale_" + look);
        checkFits(page);
        QLineEdit *field = page->goodsSearch()->field();
        field->setFocus();
        drive::typeText(field, QStringLiteral("J"));
        QVERIFY(waitFor([&] { return !page->goodsResults().isEmpty() && page->resultsPanel()->isVisible(); }));
        save(app.app.get(), "bill_new_search_" + look);
        // The search must be cleared and its panel gone first, or it would still cover the page in
        // the footer's picture.
        drive::press(page->goodsSearch()->clearButton());
        QTRY_VERIFY(!page->resultsPanel());
        page->lineList()->verticalScrollBar()->setValue(page->lineList()->verticalScrollBar()->maximum());
        save(app.app.get(), "bill_new_footer_" + look);
        checkFits(page);
        app.page<BillInfoPage>()->bm().saved = true; // leaves without the question
        ModalRoute::closeOwn(page);
        // Waits for the old page to go, so that the next lookup finds the newly opened one.
        QTRY_VERIFY(!app.page<BillInfoPage>());

        // A posted sale opened from its id.
        const int id = postBill(*sb, 4);
        QVERIFY(id > 0);
        auto opening = Routes::inst().toNamed(QStringLiteral("BillInfoPage"), Json{{"typeId", 4}, {"billId", id}});
        page = waitForBillPage(app);
        QVERIFY(page);
        QVERIFY(waitFor([&] { return page->lineView(1) != nullptr; }));
        save(app.app.get(), "bill_opened_sale_" + look);
        checkFits(page);
        ModalRoute::closeOwn(page);
        QTRY_VERIFY(!app.page<BillInfoPage>());

        // A new receipt and a new expense bill.
        for (const auto &[type, view, icon, name] :
             {std::tuple{14, 4, QStringLiteral("收款单"), QStringLiteral("receipt")},
              std::tuple{15, 5, QStringLiteral("费用单"), QStringLiteral("expense")}}) {
            QVERIFY(pressModule(app, view, icon));
            page = waitForBillPage(app);
            QVERIFY(page);
            QCOMPARE(page->typeId(), type);
            // A visible cash field and a head card taller than 150 pixels show that the page has
            // been filled and laid out, not merely created.
            QVERIFY(waitFor([&] {
                return !page->cashFields().isEmpty() && page->cashFields().first()->isVisible() &&
                       page->headCard()->height() > 150;
            }));
            save(app.app.get(), "bill_new_" + name + "_" + look);
            checkFits(page);
            ModalRoute::closeOwn(page);
            QTRY_VERIFY(!app.page<BillInfoPage>());
        }

        // A receipt writing off the customer's first open bill, its amount typed.
        QVERIFY(pressModule(app, 4, QStringLiteral("收款单")));
        page = waitForBillPage(app);
        QVERIFY(page);
        QVERIFY(choosePartner(partnerOf(page), QStringLiteral("四季青"), QStringLiteral("杭州四季青服饰批发部")));
        QVERIFY(waitFor([&] { return page->bm().tp.id == kCustomer && !page->writeOffChecks().isEmpty(); }));
        QWidget *card = page->findChild<QWidget *>(QStringLiteral("writeOffCard"));
        QVERIFY(card);
        // Scrolls to 200 pixels short of the card, leaving some of the head in view above it: a
        // card at 700 gives a scroll value of 500. The scroll bar keeps the value within its own
        // range.
        page->lineList()->verticalScrollBar()->setValue(card->mapTo(page->lineList()->header(), QPoint(0, 0)).y() - 200);
        // The check can be pressed only once part of it is really in sight, which its visible
        // region tells.
        QTRY_VERIFY(page->writeOffChecks().first()->visibleRegion().boundingRect().height() > 0);
        drive::press(page->writeOffChecks().first());
        // Ticking the check fills in the amount beside it, and the picture waits for that text.
        QTRY_VERIFY(!page->writeOffFields().first()->controller()->text().isEmpty());
        save(app.app.get(), "bill_receipt_write_off_" + look);
        checkFits(page);
        page->bm().saved = true;
        ModalRoute::closeOwn(page);
        QTRY_VERIFY(!app.page<BillInfoPage>());
    }
};

KELVO_TEST_CLASS(TestPhoneBillShots);
#include "tst_phone_bill_shots.moc"
