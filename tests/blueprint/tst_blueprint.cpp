/*
 * Checks printing at two levels: the exact bytes PrinterDriver builds from receipt and label
 * lines, and how BluePrint restores, opens, switches and loses a Bluetooth link. The receipt and
 * label tests are tables of lines and expected bytes, compared as hex so that a mismatch can be
 * read. The service tests run over the fake backend and judge by its call counts, the linked
 * address, the service's flags and the recorded messages. BluePrint is one shared instance, so
 * each of them resets it at the start and at the end.
 */
#include "blueprint_fixture.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QStringEncoder>

namespace blueprint_test {
namespace {

using Json = nlohmann::ordered_json;

QByteArray gb(const QString &text) { return QStringEncoder("GB18030").encode(text); }

PrinterLine textLine(const QString &text, int align, int weight, int width, int height, int linefeed) {
    PrinterLine line;
    line.type = QStringLiteral("text");
    line.content = text;
    line.align = align;
    line.weight = weight;
    line.width = width;
    line.height = height;
    line.linefeed = linefeed;
    return line;
}

PrinterLine marker(const char *type) {
    PrinterLine line;
    line.type = QString::fromLatin1(type);
    return line;
}

// Without a type the line carries no text or style; it adds a single "\n" to the receipt.
PrinterLine feedLine() {
    PrinterLine line;
    line.linefeed = 1;
    return line;
}

// A null content leaves the field unset, as the "copy" lines need. Their size is the number of
// copies, while a QR code takes its cell size from width.
PrinterLine labelLine(const char *type, const QString &content, int x, int y, int width, int height, int size = 0) {
    PrinterLine line;
    line.type = QString::fromLatin1(type);
    if (!content.isNull())
        line.content = content;
    line.x = x;
    line.y = y;
    line.width = width;
    line.height = height;
    line.size = size;
    return line;
}

QString pngBase64(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

const QByteArray kStart("\x1b@\x1c&", 4);
// The literal is split after \x1b because "d" is a hex digit and would be read as part of the
// escape. The length is given because the last byte is a zero, which would otherwise be lost.
const QByteArray kTail("\x1b" "d\x03\x1dVB\x00", 7);

} // namespace

// The exact bytes the driver sends for receipt and label lines.
class TestPrinterBytes : public QObject {
    Q_OBJECT
private slots:
    void receipt_data() {
        QTest::addColumn<Json>("config");
        QTest::addColumn<QList<PrinterLine>>("lines");
        QTest::addColumn<QByteArray>("bytes");

        // The last style byte holds the width in its high half and the height in its low half:
        // width 0 and height 1 give 0x01. With no keys set, the receipt still ends with the feed
        // of 3 and the cut.
        QTest::newRow("empty configuration: feed 3 and cut")
            << Json::object() << QList<PrinterLine>{textLine(QStringLiteral("销售单"), 1, 1, 0, 1, 1)}
            << kStart + QByteArray("\x1b" "a\x01\x1b" "E\x01\x1d!\x01", 9) + gb(QStringLiteral("销售单")) + "\n" + kTail;
        QTest::newRow("batch configuration: nothing after the lines")
            << Json{{"iniFeedLines", 0}, {"endFeedLines", 0}, {"openTill", 0}, {"cutPaper", 0}}
            << QList<PrinterLine>{feedLine(), feedLine()} << kStart + "\n\n";
        // The order matters here: start bytes, then the feed of 2, then the till pulse, even with
        // no lines to print.
        QTest::newRow("start feed, till, no cut")
            << Json{{"iniFeedLines", 2}, {"endFeedLines", 0}, {"openTill", 1}, {"cutPaper", 0}} << QList<PrinterLine>{}
            << kStart + QByteArray("\x1b" "d\x02", 3) + QByteArray("\x1bp\x00\x19\xfa", 5);
        // Width 9 is cut to 7, so 9 by 1 becomes 0x71, and 1 by 8 becomes 0x17. The first text has
        // linefeed 0, so the second follows it on the same row with its own style bytes.
        QTest::newRow("sizes capped at 7, markers send nothing, no feed inside a line")
            << Json{{"endFeedLines", 0}, {"cutPaper", 0}}
            << QList<PrinterLine>{marker("startTableLine"), textLine(QStringLiteral("A\"1"), 2, 0, 9, 1, 0),
                                  textLine(QStringLiteral("件"), 0, 0, 1, 8, 1), marker("endTableLine")}
            << kStart + QByteArray("\x1b" "a\x02\x1b" "E\x00\x1d!\x71", 9) + "A\"1" +
                   QByteArray("\x1b" "a\x00\x1b" "E\x00\x1d!\x17", 9) + gb(QStringLiteral("件")) + "\n";
    }
    void receipt() {
        QFETCH(Json, config);
        QFETCH(QList<PrinterLine>, lines);
        QFETCH(QByteArray, bytes);
        // Pins the helper to known bytes first; a broken encoder could otherwise spoil the
        // expected and the actual bytes alike and still compare equal.
        QCOMPARE(gb(QStringLiteral("件")), QByteArray("\xbc\xfe"));
        QCOMPARE(PrinterDriver::receiptBytes(config, lines).toHex(' '), bytes.toHex(' '));
    }

    // A picture 40 points wide is 112 dots (40 × 203 ÷ 72, cut to 8): a black
    // square of 14 bytes a row; white dots and a picture that does not decode
    // print nothing.
    void receiptImage() {
        PrinterLine line = marker("image");
        line.align = 1;
        line.width = 40;
        line.linefeed = 1;
        line.content = pngBase64(20, 10, Qt::black);
        const Json bare{{"endFeedLines", 0}, {"cutPaper", 0}};
        const QByteArray bytes = PrinterDriver::receiptBytes(bare, {line});
        // 112 dots are 14 bytes (0x0e) a row, and the 20 by 10 picture keeps its shape, so 112
        // wide makes 56 rows (0x38). Both numbers go low byte first. An image line sends its
        // alignment but no weight or size.
        const QByteArray head = kStart + QByteArray("\x1b" "a\x01\x1dv0\x00\x0e\x00\x38\x00", 11);
        QCOMPARE(bytes.left(head.size()).toHex(' '), head.toHex(' '));
        QCOMPARE(bytes.size(), head.size() + 14 * 56 + 1);
        QCOMPARE(bytes.mid(head.size(), 14 * 56), QByteArray(14 * 56, char(0xFF)));
        QCOMPARE(bytes.back(), '\n');

        // The white picture still sends all 14 × 56 data bytes, as zeros.
        line.content = pngBase64(20, 10, Qt::white);
        QCOMPARE(PrinterDriver::receiptBytes(bare, {line}).mid(head.size(), 14 * 56), QByteArray(14 * 56, '\0'));
        // linefeed is still 1, yet not even the line end is sent: only the four start bytes
        // remain.
        line.content = QString();
        QCOMPARE(PrinterDriver::receiptBytes(bare, {line}), kStart);
    }

    void label_data() {
        QTest::addColumn<QList<PrinterLine>>("lines");
        QTest::addColumn<QByteArray>("bytes");
        // Follows from the configuration in label(): width 40, height 30, gap 3. It is sent once,
        // ahead of all the labels.
        const QByteArray head("SIZE 40 mm,30 mm\r\nGAP 3 mm,0 mm\r\n");

        // The "copy" line closes a label and turns its size into PRINT 2. The text's height of 0
        // goes out as a scale of 1.
        QTest::newRow("one label of each element, two copies")
            << QList<PrinterLine>{labelLine("text", QStringLiteral("T恤"), 16, 8, 1, 0),
                                  labelLine("barcode", QStringLiteral("6901234567892"), 0, 40, 0, 50),
                                  labelLine("qrcode", QStringLiteral("abc"), 200, 40, 5, 0),
                                  labelLine("copy", QString(), 0, 0, 0, 0, 2)}
            << head + "CLS\r\nTEXT 16,8,\"TSS24.BF2\",0,1,1,\"" + gb(QStringLiteral("T恤")) +
                   "\"\r\nBARCODE 0,40,\"128\",50,1,0,2,2,\"6901234567892\"\r\n"
                   "QRCODE 200,40,L,5,A,0,\"abc\"\r\nPRINT 2\r\n";
        // A quote inside a text becomes \["], as a bare one would end the string. The label with 0
        // copies gets no PRINT, and the CLS that opens the next one wipes its text, so the second
        // label prints empty.
        QTest::newRow("quotes escaped, no copies print nothing, each label cleared")
            << QList<PrinterLine>{labelLine("text", QStringLiteral("5\"屏"), 0, 0, 2, 3),
                                  labelLine("copy", QString(), 0, 0, 0, 0, 0),
                                  labelLine("copy", QString(), 0, 0, 0, 0, 1)}
            << head + "CLS\r\nTEXT 0,0,\"TSS24.BF2\",0,2,3,\"5\\[\"]" + gb(QStringLiteral("屏")) +
                   "\"\r\nCLS\r\nPRINT 1\r\n";
        // Ten dots need 2 bytes a row: ten 0 bits, then six 1 bits of padding, which is 00 3f,
        // twice for two rows. Black is 0 here but 1 on a receipt, so the two encodings cannot be
        // swapped.
        QTest::newRow("a bitmap: printed dots are 0 bits, rows padded with 1")
            << QList<PrinterLine>{labelLine("image", pngBase64(10, 2, Qt::black), 8, 16, 10, 2),
                                  labelLine("copy", QString(), 0, 0, 0, 0, 1)}
            << head + "CLS\r\nBITMAP 8,16,2,2,0," + QByteArray("\x00\x3f\x00\x3f", 4) + "\r\nPRINT 1\r\n";
    }
    void label() {
        QFETCH(QList<PrinterLine>, lines);
        QFETCH(QByteArray, bytes);
        const Json config{{"width", 40}, {"height", 30}, {"gap", 3}};
        QCOMPARE(QString::fromLatin1(PrinterDriver::labelBytes(config, lines).toHex(' ')),
                 QString::fromLatin1(bytes.toHex(' ')));
    }

    // Without a Bluetooth adapter the system backend is off and a scan ends at
    // once, empty.
    void systemBackendWithoutAdapter() {
        PrinterDriver &driver = PrinterDriver::inst();
        driver.setBackend(nullptr);
        if (driver.isOn())
            QSKIP("this machine has Bluetooth switched on");
        // A time-out far beyond any busy machine's delay: an end before half of
        // it is the end of a scan that did not wait for it.
        constexpr int kScanMs = 120000;
        QElapsedTimer clock;
        clock.start();
        const QList<PrinterDevice> found = QCoro::waitFor(driver.startScan(kScanMs));
        QVERIFY(found.isEmpty());
        QVERIFY(!driver.isScanning());
        QVERIFY2(clock.elapsed() < kScanMs / 2, "the scan waited for its time-out");
    }
};

// The printer service over the fake: restoring, connecting, reconnecting.
class TestBluePrint : public QObject {
    Q_OBJECT
private slots:
    // The store has to be ready before the first bench, whose constructor already removes keys
    // from it.
    void initTestCase() { QCoro::waitFor(SpUtil::getInstance()); }

    // Both printers are stored, the label printer first, and the receipt printer is still the one
    // connected.
    void initConnectsAStoredPrinterInRange() {
        PrinterBench bench;
        storePrinter(QStringLiteral("LabelPrinter"), labelPrinter());
        storePrinter(QStringLiteral("receiptPrinter"), receiptPrinter());
        QCoro::waitFor(BluePrint::inst().init());
        QTRY_VERIFY(BluePrint::inst().isConnected);
        QCOMPARE(BluePrint::inst().device, receiptPrinter());
        QCOMPARE(bench.fake.linked(), *receiptPrinter().address);
    }

    // Only the label printer is in range. One scan finds that out, no connection is tried, and the
    // stored printer stays as the device.
    void initLeavesAPrinterOutOfRange() {
        PrinterBench bench({FakeBluetoothBackend::twoPrinters().at(1)});
        storePrinter(QStringLiteral("receiptPrinter"), receiptPrinter());
        QCoro::waitFor(BluePrint::inst().init());
        QCOMPARE(bench.fake.scanCalls, 1);
        QVERIFY(bench.fake.connectCalls.isEmpty());
        QVERIFY(!BluePrint::inst().isConnecting);
        QCOMPARE(BluePrint::inst().device, receiptPrinter());
    }

    void initWithNothingStoredOnlyListens() {
        PrinterBench bench({}, false);
        QCoro::waitFor(BluePrint::inst().init());
        QCOMPARE(bench.fake.disconnectCalls, 1);
        QCOMPARE(bench.fake.scanCalls, 0);
        QVERIFY(!BluePrint::inst().device);
    }

    // Connected, any device connects at once; the same address keeps the link,
    // another one is let go first. Each flag change publishes once.
    void connectAndSwitch() {
        // The counter is made after listen(), so the changes of the first scan are not counted.
        PrinterBench bench;
        QVERIFY(bench.listen());
        RefreshCounter refresh;
        QVERIFY(bench.connect(receiptPrinter()));
        QCOMPARE(refresh.count, 3); // connecting, polling, connected
        QCOMPARE(bench.fake.connectCalls, QStringList{*receiptPrinter().address});

        // connectDevice returns true on any open link without comparing addresses; switching
        // printers is the work of connectPrint.
        QVERIFY(QCoro::waitFor(BluePrint::inst().connectDevice(labelPrinter())));
        QCOMPARE(bench.fake.connectCalls.size(), 1);
        QVERIFY(QCoro::waitFor(BluePrint::inst().connectPrint(receiptPrinter())));
        QCOMPARE(bench.fake.disconnectCalls, 0);
        QCOMPARE(bench.fake.connectCalls.size(), 1);

        refresh.count = 0;
        QVERIFY(bench.connect(labelPrinter()));
        QCOMPARE(bench.fake.disconnectCalls, 1);
        QCOMPARE(bench.fake.linked(), *labelPrinter().address);
        QCOMPARE(BluePrint::inst().device, labelPrinter());
        QCOMPARE(refresh.count, 4); // connecting, let go, polling, connected
    }

    // A printer that never answers times out once and leaves nothing under way.
    void neverAnswers() {
        auto printers = FakeBluetoothBackend::twoPrinters();
        // A negative delay makes the fake never answer.
        printers[0].connectAfterMs = -1;
        PrinterBench bench(printers);
        QVERIFY(bench.listen());
        RefreshCounter refresh;
        QVERIFY(!QCoro::waitFor(BluePrint::inst().connectDevice(receiptPrinter())));
        QCOMPARE(bench.toasts.texts(), QStringList{QStringLiteral("连接打印机超时，请检查打印机是否打开")});
        QVERIFY(!BluePrint::inst().isConnecting);
        QCOMPARE(refresh.count, 2);
    }

    // The Bluetooth link deleted while a connect scans: the connect ends at
    // once, unconnected, without the time-out toast, and nothing is under way.
    // (It used to wait for the deleted link's signal for ever.)
    void linkGoneDuringTheScan() {
        // No bench here, since the test has to delete the backend itself in the middle of a
        // connect.
        ToastRecorder toasts;
        BluePrint::inst().resetForTest();
        auto fake = std::make_unique<FakeBluetoothBackend>(FakeBluetoothBackend::twoPrinters(), true);
        // With the time-out this far off, the QTRY below can pass in its few seconds only if the
        // deletion itself ends the connect.
        BluePrint::setTimeScale(100); // the scan's time-out is far away: 100 s
        auto connecting = BluePrint::inst().connectDevice(receiptPrinter());
        QTRY_VERIFY(fake->isScanning());
        QVERIFY(BluePrint::inst().isConnecting);
        fake.reset();
        QTRY_VERIFY(connecting.isReady());
        BluePrint::setTimeScale(1.0);
        // The task is already finished, so this only takes its result; a task can be moved but not
        // copied.
        QVERIFY(!QCoro::waitFor(std::move(connecting)));
        QVERIFY(!BluePrint::inst().isConnecting);
        QVERIFY(toasts.texts().isEmpty());
        BluePrint::inst().resetForTest();
    }

    // A printer that does not let go: the tips, and no new connection.
    void disconnectTimesOut() {
        auto printers = FakeBluetoothBackend::twoPrinters();
        printers[0].disconnectAfterMs = -1;
        PrinterBench bench(printers);
        QVERIFY(bench.listen());
        QVERIFY(bench.connect(receiptPrinter()));
        QVERIFY(!QCoro::waitFor(BluePrint::inst().connectPrint(labelPrinter())));
        // The text is the same as for a connect that times out, but it arrives as a notice and not
        // as a toast.
        QCOMPARE(bench.ui.notices, QStringList{QStringLiteral("连接打印机超时，请检查打印机是否打开")});
        QCOMPARE(bench.fake.connectCalls.size(), 1);
    }

    // Bluetooth off: it is asked to switch on, the printer is kept and
    // connected once Bluetooth is on (code 12).
    void bluetoothOff() {
        PrinterBench bench(FakeBluetoothBackend::twoPrinters(), false);
        QVERIFY(bench.listen());
        // False means only that there is no link yet: the device is kept, and the connection
        // follows without another call.
        QVERIFY(!QCoro::waitFor(BluePrint::inst().connectPrint(receiptPrinter())));
        QCOMPARE(bench.fake.turnOnCalls, 1);
        QCOMPARE(BluePrint::inst().device, receiptPrinter());
        QTRY_VERIFY(BluePrint::inst().isConnected);
        QTRY_VERIFY(!BluePrint::inst().isConnecting);
        QCOMPARE(bench.fake.linked(), *receiptPrinter().address);

        bench.fake.setPower(false);
        // Checked without waiting, so the flag has to drop within the setPower call.
        QVERIFY(!BluePrint::inst().isConnected);
        QVERIFY(QCoro::waitFor(BluePrint::inst().scanPrint(true)).isEmpty());
        QCOMPARE(bench.toasts.texts().last(), QStringLiteral("蓝牙没有打开"));
    }
};

} // namespace blueprint_test

using namespace blueprint_test;
// The macros take the bare class names, which the using directive above makes visible at file
// scope.
KELVO_TEST_CLASS(TestPrinterBytes);
KELVO_TEST_CLASS(TestBluePrint);
#include "tst_blueprint.moc"
