/*
 * Exercises the desktop print panels through real widgets: paper choice, font settings, the print
 * button and the printer picker. Each panel is added to a shown Host window, driven with simulated
 * mouse input, and judged by its callbacks, by the toasts, dialogs and print jobs the recorders
 * caught, and by the PAGE_TYPES entries it edits in place. Those entries are shared by the whole
 * program, so resetEngine() runs before and after each test. A recorder has to exist before the
 * press it should observe, and Host before the first panel, because dialogs need its window.
 */
#include "print/desktop/desktop_other_print_set.h"
#include "print/desktop/desktop_print_button.h"
#include "print/desktop/printer_picker.h"
#include "print/desktop/select_print_paper.h"
#include "print_fixture.h"
#include "print_service_recorder.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/sp_util.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/slider_bar.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

using namespace printtest;

namespace {

// Lets computed page sizes be compared with two-decimal literals: a quarter of an A4 height of
// 841.89 is 210.4725 and compares as 210.47.
double round2(double v) { return std::round(v * 100) / 100; }

// Drags a slider's thumb to a value and lets go, as the user does.
void dragTo(SliderBarVert *bar, double value) {
    // The mouse events go to the inner slider, not to the bar around it, so the points below are
    // in the slider's own coordinates.
    KitSlider *s = bar->slider();
    // The press must land where the thumb is now, so its x comes from the current value; the
    // target x comes from the same mapping.
    const QPoint from(int(std::lround(s->xOf(s->value()))), s->height() / 2);
    const QPoint to(int(std::lround(s->xOf(value))), s->height() / 2);
    QTest::mousePress(s, Qt::LeftButton, {}, from);
    QTest::mouseMove(s, to);
    drive::release(s, Qt::LeftButton, {}, to);
}

// A shown window that dialogs open over.
struct Host {
    // The window is registered with DialogHost and exposed before the constructor returns, so a
    // test may open a dialog straight away.
    Host() : win(std::make_unique<gallery::Screen>()) {
        win->resize(900, 700);
        layout = new QVBoxLayout(win.get());
        DialogHost::setWindow(win.get());
        win->show();
        (void)QTest::qWaitForWindowExposed(win.get(), kelvo::test::kPatienceMs);
    }
    // Routes a failed or finished test left open are deleted first, while the window they opened
    // over still exists.
    ~Host() {
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        // Members are destroyed after this body, so DialogHost lets go of the window before win
        // deletes it.
        DialogHost::setWindow(nullptr);
    }
    template <class W>
    W *add(W *w) {
        // Adding to the layout makes the window the widget's parent. The returned pointer owns
        // nothing and is valid until the Host is gone.
        layout->addWidget(w);
        // Qt shows a child added to a visible parent through a queued call, so one round of events
        // is needed before the widget is visible and laid out for mouse input.
        QTest::qWait(0);
        return w;
    }
    // Owns the layout and, through the parent chain, each widget passed to add().
    std::unique_ptr<gallery::Screen> win;
    QVBoxLayout *layout;
};

} // namespace

// Qt Test runs each private slot as a test, once per data row where a matching _data slot exists;
// init() and cleanup() surround every such run.
class TestPrintPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        billtest::setGarmentShop();
        // The preferences are opened asynchronously, so the test waits for them before it touches
        // a key.
        QCoro::waitFor(SpUtil::getInstance());
        // printButton() saves its chosen printer under this key; without the removal a later run
        // would start with that choice already stored.
        SpUtil::remove(QStringLiteral("desktopBillPrinter"));
    }
    void cleanup() { resetEngine(); }

    // The sliders' ranges follow the paper: a quarter of its width and height,
    // 40 on a roll; the division only on the forms that can be split.
    void sliderRanges_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("division");
        QTest::addColumn<double>("lrMax");
        QTest::addColumn<int>("lrSteps");
        QTest::addColumn<double>("tbMax");
        QTest::addColumn<bool>("divides");
        // The step count is the maximum with its fraction dropped: 148.82 gives 148 steps here,
        // 56.69 gives 56 on the roll.
        QTest::newRow("A4") << 4 << 1 << 148.82 << 148 << 210.47 << false;
        QTest::newRow("80 mm roll") << 1 << 1 << 56.69 << 56 << 40.0 << false;
        // The vertical limit follows one part, not the whole form: a part is 263.62 high, and a
        // quarter of that is 65.91.
        QTest::newRow("241 mm in three") << 5 << 3 << 148.82 << 148 << 65.91 << true;
    }
    void sliderRanges() {
        QFETCH(int, page);
        QFETCH(int, division);
        QFETCH(double, lrMax);
        QFETCH(double, tbMax);
        // A reference, so the writes below change the shared entry that the panel reads.
        PrintPageType &p = PAGE_TYPES[page];
        p.divCount = division;
        // Height has to be set along with divCount, since the vertical range is taken from the
        // height of one part. It is derived from the undivided pageHeight, so repeated divisions
        // do not add up.
        p.height = p.pageHeight / division;
        Host host;
        auto *panel = host.add(new SelectPrintPaper({.pageIndex = page}));
        QCOMPARE(round2(panel->marginSlider()->slider()->max()), lrMax);
        QTEST(panel->marginSlider()->slider()->divisions(), "lrSteps");
        QCOMPARE(round2(panel->topSlider()->slider()->max()), tbMax);
        QTEST(panel->divisionSlider()->slider()->isEnabled(), "divides");
        // Paper that cannot be split has its division slider disabled and reading 1.
        if (!panel->divisionSlider()->slider()->isEnabled())
            QCOMPARE(panel->divisionSlider()->valueText(), QStringLiteral("1"));
    }

    // Moving a slider sets both margins of its pair, dividing sets the page
    // height; the changes stay on the shared paper entry.
    void slidersChangeThePaper() {
        Host host;
        QList<int> reports;
        auto *panel = host.add(new SelectPrintPaper({.pageIndex = 5, .onChanged = [&](int i) { reports << i; }}));
        // The margin slider's 148 steps over 148.82 are not whole points.
        dragTo(panel->marginSlider(), 30);
        const double lr = PAGE_TYPES[5].marginLeft;
        // One step is 148.82 / 148, about 1.0055, so the stops around 30 are roughly 29.16 and
        // 30.17. The tolerance accepts either, whichever way the pixel rounding falls.
        QVERIFY(std::abs(lr - 30) < 1.01);
        QCOMPARE(PAGE_TYPES[5].marginRight, lr);
        dragTo(panel->topSlider(), 12);
        const double tb = PAGE_TYPES[5].marginTop;
        QVERIFY(std::abs(tb - 12) < 1.01);
        QCOMPARE(PAGE_TYPES[5].marginBottom, tb);
        dragTo(panel->divisionSlider(), 3);
        QCOMPARE(PAGE_TYPES[5].divCount, 3);
        // A third of the form's full height; the quarter of it is the 65.91 checked on the
        // reopened panel.
        QCOMPARE(round2(PAGE_TYPES[5].height), 263.62);
        // Exactly one report per drag, carrying the paper's index; the move and the release at the
        // same point do not report twice.
        QCOMPARE(reports, (QList<int>{5, 5, 5}));
        // Opened again, the panel shows what was set.
        auto *again = host.add(new SelectPrintPaper({.pageIndex = 5}));
        // The second panel is given nothing but the index, so this value can only have come from
        // the shared entry. It is compared with the margin as stored, not with the 30 aimed at.
        QCOMPARE(again->marginSlider()->sliderValue(), lr);
        QCOMPARE(round2(again->topSlider()->slider()->max()), 65.91);
    }

    // Sheets turn; a roll refuses with a toast and stays upright.
    void orientation() {
        Host host;
        ToastRecorder toasts;
        QList<int> reports;
        auto *roll = host.add(new SelectPrintPaper({.pageIndex = 1, .onChanged = [&](int i) { reports << i; }}));
        drive::press(roll->landscapeButton());
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("连续打印类纸张不支持页面横向展示")});
        QVERIFY(!PAGE_TYPES[1].landscape);
        // Both panels report into the same list, so the final {4, 4} also shows that the refused
        // roll reported nothing.
        auto *a4 = host.add(new SelectPrintPaper({.pageIndex = 4, .onChanged = [&](int i) { reports << i; }}));
        drive::press(a4->landscapeButton());
        QVERIFY(PAGE_TYPES[4].landscape);
        drive::press(a4->landscapeButton()); // already landscape: nothing to tell
        drive::press(a4->portraitButton());
        QVERIFY(!PAGE_TYPES[4].landscape);
        // Three presses on the sheet, two reports: one for turning to landscape, one for turning
        // back.
        QCOMPARE(reports, (QList<int>{4, 4}));
    }

    // The paper button lists every paper kind; a row chosen becomes the paper.
    void choosePaper() {
        Host host;
        QList<int> reports;
        auto *panel = host.add(new SelectPrintPaper({.pageIndex = 1, .onChanged = [&](int i) { reports << i; }}));
        drive::press(panel->paperButton());
        // The dialog opens from the event loop, so its route is polled for rather than expected
        // right after the press.
        QTRY_VERIFY(ModalRoute::top());
        QVERIFY(drive::dialogShows(PAGE_TYPES[4].title));
        // Rows are found by object name, "paperRow" followed by the index in PAGE_TYPES.
        auto *row = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("paperRow4"));
        QVERIFY(row);
        drive::press(row);
        QTRY_COMPARE(reports, QList<int>{4});
        // The panel keeps the new index itself; the test does not have to feed it back.
        QCOMPARE(panel->pageIndex(), 4);
    }

    // The font size steps by 0.5 between 5 and 16.
    void fontSizeSteps_data() {
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QList<double>>("reported");
        QTest::newRow("11 up") << 11.0 << true << QList<double>{11.5};
        // At a limit the callback stays silent instead of repeating the old size, hence the empty
        // list: 16 + 0.5 would pass 16, and 5 - 0.5 would fall below 5.
        QTest::newRow("16 up stops") << 16.0 << true << QList<double>{};
        QTest::newRow("5.5 down") << 5.5 << false << QList<double>{5.0};
        QTest::newRow("5 down stops") << 5.0 << false << QList<double>{};
    }
    void fontSizeSteps() {
        QFETCH(double, size);
        QFETCH(bool, up);
        Host host;
        QList<double> reported;
        auto *panel = host.add(new DesktopOtherPrintSet({.fontSize = size, .onFontSizeChanged = [&](double v) { reported << v; }}));
        drive::press(up ? panel->stepper()->increaseButton() : panel->stepper()->decreaseButton());
        QTEST(reported, "reported");
    }

    // The font rows: none without a path, the picker alone with "", the
    // name and its reset with a file; a file that is no font is refused.
    void fontFileRows() {
        Host host;
        ToastRecorder toasts;
        UiRecorder dialogs;
        QList<QString> paths;
        auto changed = [&](std::optional<QByteArray>, QString path) { paths << path; };
        // The path is an optional with three cases: nullopt hides the font rows, an empty string
        // shows the picker without a reset button, and a file path shows both the name and the
        // reset.
        auto *none = host.add(new DesktopOtherPrintSet({.fontPath = std::nullopt, .onFontChanged = changed}));
        QVERIFY(!drive::shows(none, QStringLiteral("加载外部字体")));
        auto *empty = host.add(new DesktopOtherPrintSet({.fontPath = QString(), .onFontChanged = changed}));
        QVERIFY(drive::shows(empty, QStringLiteral("加载外部字体")));
        QVERIFY(!empty->resetButton());

        QTemporaryDir dir;
        // The extension is that of a font while the content is plain text, so the refusal has to
        // come from reading the file.
        const QString bad = dir.filePath(QStringLiteral("notes.ttf"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a font");
        // Closing flushes the buffered text to disk before the panel reads the file.
        f.close();
        // The recorder answers the file chooser with this list, so it must be filled before the
        // button is pressed.
        dialogs.chosen = {bad};
        drive::press(empty->fontButton());
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("字体文件无效：notes.ttf")});
        QVERIFY(paths.isEmpty());
        QCOMPARE(dialogs.asked.last().kind, FileKind::font);

        // Just the part after the last backslash is displayed, so the folder name must not appear.
        auto *file = host.add(new DesktopOtherPrintSet({.fontPath = QStringLiteral("C:\\Fonts\\kai.ttf"), .onFontChanged = changed}));
        QVERIFY(drive::shows(file, QStringLiteral("kai.ttf")));
        QVERIFY(!drive::shows(file, QStringLiteral("Fonts")));
        drive::press(file->resetButton());
        // Reset reports an empty path. It is the sole entry, which confirms again that the refused
        // file was never passed on.
        QCOMPARE(paths, QList<QString>{QString()});
    }

    // A stored printer prints at once; without one the picker asks (default
    // first); closing it prints nothing; the PDF is offered under the title.
    void printButton() {
        Host host;
        ToastRecorder toasts;
        PrintingRecorder printing;
        // Deliberately out of order, with the default last, so the order expected below can only
        // come from sorting: the default Z-desk, then A-hall and B-office by name.
        printing.printers = {PrintingRecorder::printer("ipp://b", "B-office"), PrintingRecorder::printer("ipp://a", "A-hall"),
                             PrintingRecorder::printer("ipp://z", "Z-desk", true)};
        // Counts builder runs, to show that closing the picker ends the action before a document
        // is built.
        int built = 0;
        QList<QString> changed;
        DesktopPrintButtonArgs args{.builder = [&]() -> QCoro::Task<std::optional<PrintDocument>> {
                                        ++built;
                                        PrintDocument d;
                                        d.pages = {pageLayoutOf(PAGE_TYPES[4].getFormat())};
                                        d.paintPage = [](QPainter &, int) {};
                                        co_return d;
                                    },
                                    .pageFormat = PAGE_TYPES[4].originalFormat(),
                                    .title = QStringLiteral("销售单打印"),
                                    .preferenceKey = QStringLiteral("desktopBillPrinter"),
                                    .onPrinterChanged = [&](Printer p) { changed << p.url; }};
        auto *none = host.add(new DesktopPrintButton(args));
        drive::press(none->printButton());
        QTRY_VERIFY(ModalRoute::top());
        QVERIFY(drive::dialogShows(QStringLiteral("请选择已安装的打印机...")));
        auto *card = ModalRoute::top()->page();
        const auto options = card->findChildren<ExIconButton *>();
        QStringList order;
        // The card holds other icon buttons too. Printer entries carry the prefix "printer:",
        // whose 8 characters mid(8) cuts off to leave the url.
        for (auto *o : options)
            if (o->objectName().startsWith(QStringLiteral("printer:")))
                order << o->objectName().mid(8);
        QCOMPARE(order, (QStringList{"ipp://z", "ipp://a", "ipp://b"}));
        ModalRoute::top()->dismiss();
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("请选择打印机")});
        QVERIFY(printing.jobs.isEmpty());
        QCOMPARE(built, 0);

        // The cancelled attempt stored nothing, so the same button asks again.
        drive::press(none->printButton());
        QTRY_VERIFY(ModalRoute::top());
        drive::press(ModalRoute::top()->findChild<ExIconButton *>(QStringLiteral("printer:ipp://a")));
        QTRY_COMPARE(printing.jobs.size(), 1);
        QCOMPARE(changed, QList<QString>{QStringLiteral("ipp://a")});
        // The choice is saved as a record under the preference key, and its "url" identifies the
        // printer.
        QCOMPARE(QString::fromStdString(SpUtil::getObject(QStringLiteral("desktopBillPrinter"))->at("url")), QStringLiteral("ipp://a"));

        // Printer a is now saved under the key while b is passed in; the job below goes to b, so
        // the passed printer decides.
        args.printer = PrintingRecorder::printer("ipp://b", "B-office");
        auto *stored = host.add(new DesktopPrintButton(args));
        drive::press(stored->printButton());
        QTRY_COMPARE(printing.jobs.size(), 2);
        QVERIFY(!ModalRoute::top());
        // A reference into the recorder's list. It must be read before the next press appends a
        // job, which may move the elements.
        const PrintingRecorder::Job &job = printing.jobs.last();
        QCOMPARE(job.kind, QStringLiteral("direct"));
        QCOMPARE(job.url, QStringLiteral("ipp://b"));
        QCOMPARE(job.args.jobName, QStringLiteral("销售单打印"));
        QCOMPARE(job.args.format, PAGE_TYPES[4].originalFormat());
        QCOMPARE(job.pages, 1);

        drive::press(stored->dialogButton());
        QTRY_COMPARE(printing.jobs.size(), 3);
        QCOMPARE(printing.jobs.last().kind, QStringLiteral("dialog"));
        drive::press(stored->pdfButton());
        QTRY_COMPARE(printing.shared, QStringList{QStringLiteral("销售单打印.pdf")});
        // A PDF file starts with this signature, so real PDF bytes were shared and not just a
        // name.
        QVERIFY(printing.sharedBytes.first().startsWith("%PDF"));
    }

    // A builder without a document stops every action there.
    void noDocumentDoesNothing() {
        Host host;
        PrintingRecorder printing;
        // With a printer given no picker opens, so the empty result can be put down to the builder
        // alone.
        auto *b = host.add(new DesktopPrintButton(
            {.printer = PrintingRecorder::printer("ipp://b", "B"),
             .builder = []() -> QCoro::Task<std::optional<PrintDocument>> { co_return std::nullopt; },
             .title = QStringLiteral("x")}));
        drive::press(b->printButton());
        drive::press(b->dialogButton());
        drive::press(b->pdfButton());
        // An absence cannot be polled for: the check below passes at its first look. This wait is
        // what gives a wrongly started job time to appear.
        QTest::qWait(20);
        QTRY_VERIFY(printing.jobs.isEmpty());
        QVERIFY(printing.shared.isEmpty());
    }

    // Without a printer list the system's own picker is shown.
    void systemPicker() {
        Host host;
        PrintingRecorder printing;
        printing.listable = false;
        printing.systemChoice = PrintingRecorder::printer("sys://1", "System");
        // waitFor() runs the event loop until the picker's task ends. The recorder supplies the
        // system's choice, so nothing has to be pressed.
        const auto chosen = QCoro::waitFor(showPrinterPicker());
        QCOMPARE(printing.systemPicks, 1);
        QCOMPARE(chosen->url, QStringLiteral("sys://1"));
    }

    // A stored record reads back; "name" falls back on the url.
    void printerRecord() {
        const auto p = Printer::fromJson(nlohmann::ordered_json{{"url", "ipp://x"}});
        QVERIFY(p);
        QCOMPARE(p->name, QStringLiteral("ipp://x"));
        // A record with just a url counts as available and not as the default.
        QVERIFY(p->available);
        QVERIFY(!p->isDefault);
        QCOMPARE(Printer::fromJson(p->toJson()), p);
        // The url is the one required entry; without it there is no printer at all.
        QVERIFY(!Printer::fromJson(nlohmann::ordered_json::object()));
    }
};

KELVO_TEST_CLASS(TestPrintPanels);
#include "tst_print_panels.moc"
