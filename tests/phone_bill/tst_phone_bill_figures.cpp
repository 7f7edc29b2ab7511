/*
 * Signs in to the phone app, opens a new sale and looks for cut figures twice: in the goods search
 * panel full of hits, then on the page once a line is in. The second check builds on the first,
 * because the line comes from tapping a hit in that panel. The whole path runs once for each look,
 * with the theme set before the sale is opened. The theme belongs to a shared instance, so cleanup
 * puts it back to light before stopping the app.
 */
#include "network/dio_utils.h"
#include "phone_bill/phone_bill_fixture.h"
#include "phone/signed_in_phone.h"
#include "support/figures_whole.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/shell/theme_provider.h"

using namespace phonebill;

// The phone sale's goods search with many hits and its footer at 390 × 844:
// each hit's price and every total is shown whole, in both looks.
class TestPhoneBillFigures : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    void shot(const QString &name, bool dark) {
        const QImage img = app->app->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(gallery::dir(QStringLiteral("phone_bill")) + "/" + name + (dark ? "-dark" : "-light") + ".png"));
    }

private Q_SLOTS:
    void init() { QVERIFY(start({.billType = 4})); }
    void cleanup() {
        ThemeProvider::inst().setTheme(ThemeMode::light);
        stop();
    }

    void searchAndFooterWhole_data() { gallery::addLooks(); }
    void searchAndFooterWhole() {
        QFETCH(bool, dark);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        QVERIFY(pressModule(*app, 4, QStringLiteral("销售单")));
        BillInfoPage *page = waitForBillPage(*app);
        QVERIFY(page);
        QVERIFY(choosePartner(partnerOf(page), QStringLiteral("四季青"), QStringLiteral("杭州四季青服饰批发部")));
        QVERIFY(waitFor([&] { return page->bm().tp.id == kCustomer; }));

        // as many hits as the panel takes: the bar narrows the cards
        QLineEdit *field = page->goodsSearch()->field();
        field->setFocus();
        drive::typeText(field, QStringLiteral("1"));
        QVERIFY(waitFor([&] {
            return page->goodsResults().size() == BillInfoPage::kMaxResults && page->resultsPanel() &&
                   page->resultsPanel()->isVisible();
        }));
        QWidget *panel = page->resultsPanel();
        QTRY_VERIFY2_WITH_TIMEOUT(figures::cutFigures(panel).isEmpty(),
                                  qPrintable(figures::cutFigures(panel).join(QStringLiteral("\n"))), 20000);
        // An empty list of cut figures would also result if no figures were found. This second
        // call counts the figures examined, and the count must reach at least one for each hit.
        int checked = 0;
        (void)figures::cutFigures(panel, &checked);
        QVERIFY2(checked >= BillInfoPage::kMaxResults, qPrintable(QString::number(checked)));
        for (QWidget *card : page->goodsResults()) {
            auto *price = card->findChild<SuperRichText *>(QStringLiteral("resultPrice"));
            QVERIFY(price);
            QVERIFY(!price->shownText().isEmpty());
        }
        shot(QStringLiteral("goods-search-many"), dark);

        // a line in: the footer's totals and entries
        drive::press(page->goodsResults().first());
        // Tapping a hit may add the line directly or open another route above the page, so either
        // outcome ends the wait.
        QVERIFY(waitFor([&] { return !page->bm().cartGoodsList.isEmpty() || ModalRoute::top() != ModalRoute::of(page); }));
        if (CartSheetPage *cart = sheet())
            QVERIFY(closeSheet(cart));
        // The panel has to be gone and the calls finished, so that the next check reads the
        // settled page and its totals.
        QTRY_VERIFY_WITH_TIMEOUT(DioUtils::pendingCalls() == 0 && !page->resultsPanel(), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(figures::cutFigures(page).isEmpty(),
                                  qPrintable(figures::cutFigures(page).join(QStringLiteral("\n"))), 20000);
        shot(QStringLiteral("bill-footer"), dark);
    }
};

KELVO_TEST_CLASS(TestPhoneBillFigures);
#include "tst_phone_bill_figures.moc"
