/*
 * Searches for Bluetooth printers, lists them and closes its route with the one chosen. The rows
 * come from the driver's scanResultsChanged signal, while scanPrintList() sets the searching state
 * and the device count around the scan. Both end in refresh(), which rebuilds the rows and texts
 * from the current state. A tap starts connecting, waits, then closes the page with the device;
 * saving closes it at once with whatever is selected.
 */
#include "print/print_scan_page.h"

#include "util/bluetooth/printer_driver.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/tap_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kScanSearchIcon = 0xE77C;
const QString kScanHint = QStringLiteral("没有找到打印机？\n请确认【手机蓝牙】或【打印机电源】是否打开？");
} // namespace

PrintScanPage::PrintScanPage(QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("PrintScanPage"));
    // Results can arrive while a scan is still running, so the list fills up before
    // scanPrintList() finishes. Each signal replaces the whole list.
    connect(&PrinterDriver::inst(), &PrinterDriver::scanResultsChanged, this, [this](const QList<PrinterDevice> &found) {
        devices_ = found;
        refresh();
    });
}

QWidget *PrintScanPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *band = new GreyDivider(QStringLiteral("请选择打印机"), Insets::symmetric(15, 8));
    band_ = band->findChild<SuperRichText *>();
    band_->setObjectName(QStringLiteral("scanBand"));
    l->addWidget(band);

    auto *rows = new QWidget;
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    l->addWidget(rows);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    fillBackground(line, ThemeColor::divider());
    l->addWidget(line);
    hint_ = new SuperRichText({}, kScanHint, {.style = TST::hint(), .textAlign = Qt::AlignCenter});
    hint_->setObjectName(QStringLiteral("scanHint"));
    hint_->setContentsMargins(0, 20, 0, 20);
    l->addWidget(hint_);
    l->addStretch(1);

    auto *search = new ExIconButton({.icon = kScanSearchIcon,
                                     .text = textView(QStringLiteral("搜索打印机"), TST::body()),
                                     .onPressed = [this] { (void)scanPrintList(); },
                                     .infoStyle = ButtonInfoStyle::RIT,
                                     .color = KitColor::secondaryText(),
                                     .height = 64,
                                     .backgroundColor = ThemeColor::card()});
    search->setObjectName(QStringLiteral("scanSearch"));
    search->setFixedHeight(70);
    l->addWidget(search);
    // The signal may have come before the body existed, when refresh() returns early; this call
    // shows what devices_ already holds.
    refresh();
    return body;
}

void PrintScanPage::showEvent(QShowEvent *e) {
    InfoPageState::showEvent(e);
    // Only the first showing starts a scan by itself; showing the page again keeps the list, and
    // the search button starts further scans.
    if (started_)
        return;
    started_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { (void)scanPrintList(); });
}

void PrintScanPage::refresh() {
    if (!rows_)
        return;
    band_->setText(isSearching ? QStringLiteral("正在搜索打印机...") : QStringLiteral("请选择打印机"));
    // The layout does not own the widgets it places, so each row is deleted along with its layout
    // item.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const PrinterDevice &device : devices_) {
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(15, 10, 15, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(textView(device.name.value_or(QString()), TST::contentBold()));
        texts->addWidget(textView(device.address.value_or(QString()), TST::tip()));
        rl->addLayout(texts, 1);
        // Rows are matched by address, not by name, so two printers with the same name stay apart.
        const bool chosen = selectDevice && selectDevice->address == device.address;
        // A selected row shows as connecting even if a search is running; the other rows then show
        // the search, and otherwise invite a tap.
        QString state = chosen ? QStringLiteral("正在连接...")
                               : isSearching ? QStringLiteral("正在搜索...") : QStringLiteral("点击连接");
        const TextStyle style = chosen ? TST::primaryBold() : isSearching ? TST::hint() : TST::bodyBold();
        auto *stateText = textView(state, style);
        stateText->setObjectName(QStringLiteral("scanRowState"));
        rl->addWidget(stateText);
        auto *box = new TapBox(row, {.onPressed = [this, device] { (void)onTapDevice(device); },
                                     .color = ThemeColor::card(),
                                     .radius = Radii::all(0)});
        box->setObjectName(QStringLiteral("scanRow"));
        rows_->addWidget(box);
    }
    // The hint depends on the count of the last finished scan, not on the rows, so it also shows
    // before the first scan begins.
    hint_->setVisible(deviceCount == 0 && !isSearching);
}

// Drops the current connection, then scans. The page can be closed during either wait, so self is
// checked after each one before members are used.
QCoro::Task<> PrintScanPage::scanPrintList() {
    QPointer<PrintScanPage> self(this);
    if (isVisible()) {
        isSearching = true;
        refresh();
    }
    BluePrint &bp = BluePrint::inst();
    co_await bp.disconnectDevice();
    if (!self)
        co_return;
    if (bp.driver->isOn()) {
        const QList<PrinterDevice> found = co_await bp.scanPrint(true);
        if (!self)
            co_return;
        // Only the count is taken from the result; the rows are filled through the signal
        // connected in the constructor.
        deviceCount = int(found.size());
    } else {
        // With Bluetooth off this run only asks for it to be turned on and ends with a count of 0;
        // finding printers takes another search.
        bp.driver->turnOn();
        deviceCount = 0;
        bp.driver->stopScan();
    }
    if (self->isVisible()) {
        isSearching = false;
        refresh();
    }
}

// The device is taken by value, so the coroutine keeps its own copy across the wait, while
// refresh() deletes the row whose lambda held the original.
QCoro::Task<> PrintScanPage::onTapDevice(PrinterDevice device) {
    if (isSearching) {
        Toast::show(QStringLiteral("正在搜索, 请稍等..."));
        co_return;
    }
    if (connecting_)
        co_return;
    // Selected before the address check, so a device without an address is marked and can be
    // saved, but no connection is started.
    selectDevice = device;
    refresh();
    if (!device.address)
        co_return;
    connecting_ = true;
    QPointer<PrintScanPage> self(this);
    (void)BluePrint::inst().connectPrint(device);
    // The connection is not awaited; the page stays open for this fixed delay and then closes with
    // the device, whatever connectPrint() has come to.
    co_await BluePrint::delay(4000);
    // Only this page closes, and only while it is still open.
    if (!self)
        co_return;
    ModalRoute *route = ModalRoute::of(self);
    if (route && !route->isClosed())
        route->close(std::any(device));
}

void PrintScanPage::onSaveInfo() {
    ModalRoute *route = ModalRoute::of(this);
    if (!route || route->isClosed())
        return;
    // An empty std::any tells the opener that nothing was selected.
    route->close(selectDevice ? std::any(*selectDevice) : std::any());
}
