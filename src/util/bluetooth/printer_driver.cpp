/*
 * Turns print lines into printer command bytes and passes them, with scan and connection requests,
 * to the current Bluetooth backend. Calls reach it through backend(), which creates the system
 * backend when no other was set, and its signals are forwarded as the driver's own, so listeners
 * survive a change of backend. Receipt and label bytes are built by static functions that need no
 * connection; the print methods only write their result.
 */
#include "util/bluetooth/printer_driver.h"

#include "util/bluetooth/bluetooth_backend.h"
#include "util/bluetooth/qt_bluetooth_backend.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStringEncoder>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {

QByteArray gbBytes(const QString &text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Takes JSON numbers only and cuts off fractions: 3.7 gives 3, while the string "3" gives the
// `missing` value.
int configInt(const nlohmann::ordered_json &config, const char *key, int missing) {
    if (!config.is_object())
        return missing;
    const auto it = config.find(key);
    if (it == config.end() || !it->is_number())
        return missing;
    return static_cast<int>(it->get<double>());
}

// The picture on white, scaled into the box; empty when it does not decode.
QImage printerPicture(const QString &base64, int width, int height) {
    if (width <= 0)
        return {};
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    QImage picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes) || picture.isNull())
        return {};
    // A height of 0 leaves the height free, as receipts need. With a box the proportions are kept,
    // so the result can be narrower or lower than asked, and callers must use its real size.
    picture = height > 0 ? picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : picture.scaledToWidth(width, Qt::SmoothTransformation);
    // printedDot() looks at the colour and ignores alpha; without the white ground, transparent
    // black pixels would print as dots.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

bool printedDot(const QImage &picture, int x, int y) {
    // The last byte of a row can reach past the picture, and those columns count as white. The row
    // y is not checked and must lie inside.
    return x < picture.width() && qGray(picture.pixel(x, y)) < 128;
}

void appendLe16(QByteArray &out, int value) {
    // Low byte first: 300 is 0x012C and goes out as 2C 01.
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void appendReceiptImage(QByteArray &out, const PrinterLine &line) {
    // Integer division from left to right, ending on a multiple of 8 so that rows fill whole
    // bytes: width 100 gives 20300 / 72 = 281, then 35, then 280 dots, or 35 bytes a row.
    const int dots = line.width * 203 / 72 / 8 * 8;
    const QImage picture = printerPicture(line.content.value_or(QString()), dots, 0);
    if (picture.isNull())
        return;
    const int rowBytes = dots / 8;
    out.append("\x1b\x61", 2).append(char(line.align));
    // The length is given because the command ends in a zero byte, which a plain C string append
    // would drop. The printer then expects exactly bytes per row times rows of data.
    out.append("\x1d\x76\x30\x00", 4);
    appendLe16(out, rowBytes);
    appendLe16(out, picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        for (int b = 0; b < rowBytes; ++b) {
            // The leftmost dot is the highest bit, and a set bit prints: dots at columns 0 and 7
            // give 0x81.
            uchar byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (printedDot(picture, b * 8 + bit, y))
                    byte |= uchar(0x80 >> bit);
            out.append(char(byte));
        }
    }
    out.append('\n');
}

QByteArray labelText(const QString &text) {
    QString quoted = text;
    // A bare quote would end the TSPL string early, so a"b is sent as "a\["]b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\[\"]"));
    return '"' + gbBytes(quoted) + '"';
}

void appendLabelBitmap(QByteArray &out, const PrinterLine &line) {
    const QImage picture = printerPicture(line.content.value_or(QString()), line.width, line.height);
    if (picture.isNull())
        return;
    // Rounded up, unlike the receipt's width: 50 dots take 7 bytes, leaving 6 padding bits.
    const int rowBytes = (picture.width() + 7) / 8;
    out.append(QStringLiteral("BITMAP %1,%2,%3,%4,0,").arg(line.x).arg(line.y).arg(rowBytes).arg(picture.height()).toLatin1());
    for (int y = 0; y < picture.height(); ++y) {
        for (int b = 0; b < rowBytes; ++b) {
            // TSPL bitmaps have the opposite sense to the receipt raster: a cleared bit prints.
            // Starting from all ones keeps the padding bits white.
            uchar byte = 0xFF;
            for (int bit = 0; bit < 8; ++bit)
                if (printedDot(picture, b * 8 + bit, y))
                    byte &= uchar(~(0x80 >> bit));
            out.append(char(byte));
        }
    }
    out.append("\r\n");
}

} // namespace

PrinterDriver &PrinterDriver::inst() {
    static PrinterDriver driver;
    return driver;
}

void PrinterDriver::setBackend(BluetoothBackend *backend) {
    // Dropping the old connections first prevents signals from two backends, or doubled ones when
    // the same backend is set again. backend_ is a plain pointer, so a backend must be taken out
    // here before it is deleted.
    if (backend_)
        QObject::disconnect(backend_, nullptr, this, nullptr);
    backend_ = nullptr;
    if (backend)
        attach(backend);
}

BluetoothBackend *PrinterDriver::backend() {
    if (!backend_) {
        // The system backend is made once, owned through its QObject parent, and reused after a
        // replacement is removed.
        if (!own_)
            own_ = new QtBluetoothBackend(this);
        attach(own_);
    }
    return backend_;
}

void PrinterDriver::attach(BluetoothBackend *backend) {
    backend_ = backend;
    QObject::connect(backend, &BluetoothBackend::stateChanged, this, &PrinterDriver::state);
    QObject::connect(backend, &BluetoothBackend::devicesChanged, this, &PrinterDriver::scanResultsChanged);
}

bool PrinterDriver::isOn() { return backend()->isOn(); }

void PrinterDriver::listenState(QObject *context, std::function<void(int)> callback) {
    QPointer<BluetoothBackend> link = backend();
    QObject::connect(this, &PrinterDriver::state, context, callback);
    // Tied to `context`, so the first call is dropped if that object dies before the next turn. A
    // link outranks power: a linked printer reports 1 and not 12.
    QTimer::singleShot(0, context, [link, callback]() {
        if (link)
            callback(link->isLinked() ? 1 : link->isOn() ? 12 : 10);
    });
}

QCoro::Task<QList<PrinterDevice>> PrinterDriver::startScan(int timeoutMs) {
    QPointer<BluetoothBackend> link = backend();
    // A scan already under way is joined, not restarted.
    if (!link->isScanning())
        link->startScan(3);
    // startScan() may have ended at once, in which case no scanEnded would follow and the wait is
    // skipped.
    if (link->isScanning()) {
        // A timer of this frame ends the wait, so it always ends: at the scan's
        // end, when the backend goes away (and its signals with it), else at
        // the time-out. Waiting on the backend's signal alone hangs for ever
        // once the backend is deleted mid-scan.
        QTimer ended;
        ended.setSingleShot(true);
        // Restarting with 0 cuts the time-out short, yet resumes the coroutine from the event loop
        // and not inside the backend's signal or destructor.
        QObject::connect(link.data(), &BluetoothBackend::scanEnded, &ended, [&ended] { ended.start(0); });
        QObject::connect(link.data(), &QObject::destroyed, &ended, [&ended] { ended.start(0); });
        ended.start(qMax(0, qRound(timeoutMs * BluePrint::timeScale())));
        co_await ended;
        // Still scanning here means that the time-out ended the wait.
        if (link && link->isScanning())
            link->stopScan();
    }
    co_return link ? link->found() : QList<PrinterDevice>();
}

QList<PrinterDevice> PrinterDriver::scanResults() { return backend()->found(); }
bool PrinterDriver::isScanning() { return backend()->isScanning(); }
void PrinterDriver::stopScan() { backend()->stopScan(); }
void PrinterDriver::connect(const PrinterDevice &device) { backend()->connectTo(device); }
void PrinterDriver::disconnect() { backend()->disconnectFrom(); }

QCoro::Task<> PrinterDriver::turnOn() {
    backend()->turnOn();
    co_return;
}

QCoro::Task<> PrinterDriver::printReceipt(Map config, QList<PrinterLine> lines) {
    // There is no suspension point: QCoro starts a task at the call, so the bytes are handed to
    // the backend before the caller gets the task back.
    backend()->write(receiptBytes(config, lines));
    co_return;
}

QCoro::Task<> PrinterDriver::printLabel(Map config, QList<PrinterLine> lines) {
    backend()->write(labelBytes(config, lines));
    co_return;
}

QByteArray PrinterDriver::receiptBytes(const Map &config, const QList<PrinterLine> &lines) {
    QByteArray out;
    // Initialises the printer and selects multi-byte characters, so settings of an earlier job do
    // not carry over and the GB18030 text is read as such.
    out.append("\x1b\x40\x1c\x26", 4);
    // The feed count is a single byte, hence the cap at 255.
    if (const int feed = configInt(config, "iniFeedLines", 0); feed > 0)
        out.append("\x1b\x64", 2).append(char(qMin(feed, 255)));
    for (const PrinterLine &line : lines) {
        if (!line.type) {
            out.append('\n');
        } else if (*line.type == QLatin1String("text")) {
            // Both enlargements share one byte, width in the high half: width 1 and height 2 give
            // 0x12. Without the clamp a larger value would spill into the other half.
            const int width = std::clamp(line.width, 0, 7);
            const int height = std::clamp(line.height, 0, 7);
            out.append("\x1b\x61", 2).append(char(line.align));
            out.append("\x1b\x45", 2).append(char(line.weight));
            out.append("\x1d\x21", 2).append(char((width << 4) | height));
            out.append(gbBytes(line.content.value_or(QString())));
            // Without the line feed the next text continues on the same printed line.
            if (line.linefeed == 1)
                out.append('\n');
        } else if (*line.type == QLatin1String("image")) {
            appendReceiptImage(out, line);
        }
    }
    // The order matters: the paper is fed out before the cut. With an empty config three lines are
    // fed and the paper is cut, but the till stays shut.
    if (const int feed = configInt(config, "endFeedLines", 3); feed > 0)
        out.append("\x1b\x64", 2).append(char(qMin(feed, 255)));
    if (configInt(config, "openTill", 0) == 1)
        out.append("\x1b\x70\x00\x19\xfa", 5);
    if (configInt(config, "cutPaper", 1) == 1)
        out.append("\x1d\x56\x42\x00", 4);
    return out;
}

QByteArray PrinterDriver::labelBytes(const Map &config, const QList<PrinterLine> &lines) {
    QByteArray out;
    auto command = [&out](const QString &text) { out.append(text.toLatin1()).append("\r\n"); };
    command(QStringLiteral("SIZE %1 mm,%2 mm").arg(configInt(config, "width", 0)).arg(configInt(config, "height", 0)));
    command(QStringLiteral("GAP %1 mm,0 mm").arg(configInt(config, "gap", 0)));
    // Tracks whether the image buffer was cleared for the current label. Lines text, copy, text,
    // copy produce CLS, TEXT, PRINT, CLS, TEXT, PRINT; without the second CLS the first label's
    // content would show on the second.
    bool open = false;
    for (const PrinterLine &line : lines) {
        if (!line.type)
            continue;
        if (!open) {
            command(QStringLiteral("CLS"));
            open = true;
        }
        const QString &type = *line.type;
        const QByteArray content = labelText(line.content.value_or(QString()));
        if (type == QLatin1String("text")) {
            // The enlargement factors start at 1 here, so an unset 0 is raised, whereas the
            // receipt's start at 0.
            out.append(QStringLiteral("TEXT %1,%2,\"TSS24.BF2\",0,%3,%4,")
                           .arg(line.x).arg(line.y).arg(qMax(1, line.width)).arg(qMax(1, line.height)).toLatin1());
            out.append(content).append("\r\n");
        } else if (type == QLatin1String("barcode")) {
            out.append(QStringLiteral("BARCODE %1,%2,\"128\",%3,1,0,2,2,").arg(line.x).arg(line.y).arg(line.height).toLatin1());
            out.append(content).append("\r\n");
        } else if (type == QLatin1String("qrcode")) {
            out.append(QStringLiteral("QRCODE %1,%2,L,%3,A,0,").arg(line.x).arg(line.y).arg(line.width).toLatin1());
            out.append(content).append("\r\n");
        } else if (type == QLatin1String("image")) {
            appendLabelBitmap(out, line);
        } else if (type == QLatin1String("copy")) {
            // Only a copy line prints. A size of 0 prints nothing but still closes the label, so
            // the next line clears what was drawn.
            if (line.size > 0)
                command(QStringLiteral("PRINT %1").arg(line.size));
            open = false;
        }
    }
    return out;
}
