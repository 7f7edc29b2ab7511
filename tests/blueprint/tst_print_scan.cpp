#include "blueprint_fixture.h"
#include "phone/phone_fixture.h"
#include "print/print_scan_page.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <any>

namespace blueprint_test {
namespace {

using Result = std::shared_ptr<std::optional<std::any>>;

// Opens the page as the print pages do and keeps what it closes with.
Result openScanPage(PrintScanPage *page) {
    auto out = std::make_shared<std::optional<std::any>>();
    [](PrintScanPage *p, Result into) -> QCoro::Task<> { *into = co_await Routes::inst().to(p); }(page, out);
    return out;
}

QList<TapBox *> scanRows(PrintScanPage *page) { return page->findChildren<TapBox *>(QStringLiteral("scanRow")); }

QStringList rowTexts(PrintScanPage *page) {
    QStringList out;
    for (TapBox *row : scanRows(page)) {
        QStringList parts;
        for (SuperRichText *t : row->findChildren<SuperRichText *>())
            parts << t->text();
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// Empty until the page is built, when it is first shown.
QString bandText(PrintScanPage *page) {
    auto *band = page->findChild<SuperRichText *>(QStringLiteral("scanBand"));
    return band ? band->text() : QString();
}
bool hintShown(PrintScanPage *page) {
    auto *hint = page->findChild<SuperRichText *>(QStringLiteral("scanHint"));
    return hint && hint->isVisible();
}

} // namespace

// The printer scan page in the phone layout, over the fake Bluetooth.
class TestPrintScanPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoro::waitFor(SpUtil::getInstance()); }

    // The scan lists the fake's printers in order; a tap during the scan only
    // toasts; a tap after it connects, ignores further taps and closes this
    // page only, with the printer, 4 s later.
    void scanTapAndClose() {
        phonetest::PhoneApp app;
        PrinterBench bench;
        QVERIFY(bench.listen());
        BluePrint::setTimeScale(0.05);
        auto *page = new PrintScanPage;
        QPointer<PrintScanPage> alive(page);
        Result result = openScanPage(page);
        QTRY_COMPARE(bandText(page), QStringLiteral("正在搜索打印机..."));
        QVERIFY(!hintShown(page));
        QTRY_COMPARE(scanRows(page).size(), 2);
        QCOMPARE(rowTexts(page), (QStringList{QStringLiteral("小票机-58|00:11:22:33:44:55|正在搜索..."),
                                              QStringLiteral("标签机-40|66:77:88:99:AA:BB|正在搜索...")}));
        drive::click(scanRows(page).at(0));
        QCOMPARE(bench.toasts.texts().count(QStringLiteral("正在搜索, 请稍等...")), 1);
        QVERIFY(!page->selectDevice);

        QTRY_COMPARE(bandText(page), QStringLiteral("请选择打印机"));
        QCOMPARE(rowTexts(page).at(0), QStringLiteral("小票机-58|00:11:22:33:44:55|点击连接"));
        QVERIFY(!hintShown(page));
        drive::click(scanRows(page).at(0));
        // Connecting scans again, so the rows come anew.
        QTRY_COMPARE(rowTexts(page).value(0), QStringLiteral("小票机-58|00:11:22:33:44:55|正在连接..."));
        QTRY_COMPARE(scanRows(page).size(), 2);
        drive::click(scanRows(page).at(1));
        QCOMPARE(page->selectDevice, receiptPrinter());
        // Something opened over the page stays when the page closes.
        auto *over = new PreparingPage(QStringLiteral("Over"));
        QPointer<PreparingPage> overAlive(over);
        (void)Routes::inst().to(over);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(std::any_cast<PrinterDevice>(**result), receiptPrinter());
        QVERIFY(overAlive && ModalRoute::of(overAlive) && !ModalRoute::of(overAlive)->isClosed());
        QTRY_VERIFY(BluePrint::inst().isConnected);
        QCOMPARE(bench.fake.connectCalls, QStringList{*receiptPrinter().address});
        QTRY_COMPARE(BluePrint::inst().device, receiptPrinter());
    }

    // Bluetooth off: asked to switch on, no printers and the hint; "保存"
    // without a tap closes with nothing.
    void bluetoothOffAndSave() {
        phonetest::PhoneApp app;
        PrinterBench bench({}, false);
        QVERIFY(bench.listen());
        bench.fake.turnOnMs = 1000000;
        auto *page = new PrintScanPage;
        Result result = openScanPage(page);
        QTRY_VERIFY(hintShown(page));
        QCOMPARE(bench.fake.turnOnCalls, 1);
        QCOMPARE(bandText(page), QStringLiteral("请选择打印机"));
        QVERIFY(scanRows(page).isEmpty());
        drive::press(page->findChild<QWidget *>(QStringLiteral("infoSave")));
        QTRY_VERIFY(result->has_value());
        QVERIFY(!(*result)->has_value());
    }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        phonetest::PhoneApp app;
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PrinterBench bench;
        QVERIFY(bench.listen());
        auto *page = new PrintScanPage;
        openScanPage(page);
        QTRY_COMPARE(scanRows(page).size(), 2);
        QTRY_COMPARE(bandText(page), QStringLiteral("请选择打印机"));
        drive::click(scanRows(page).at(1));
        QTRY_VERIFY(rowTexts(page).value(1).endsWith(QStringLiteral("正在连接...")));
        const QImage shot = app.app->grab().toImage();
        QVERIFY(gallery::notBlank(shot));
        QVERIFY(shot.save(gallery::dir(QStringLiteral("blueprint")) + QStringLiteral("/scan_page_%1.png").arg(dark ? "dark" : "light")));
        QTRY_VERIFY(BluePrint::inst().isConnected);
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }
};

} // namespace blueprint_test

using namespace blueprint_test;
KELVO_TEST_CLASS(TestPrintScanPage);
#include "tst_print_scan.moc"
