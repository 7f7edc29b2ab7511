/*
 * Lets the user pick a printer, through the system's picker or through a modal card with one row
 * for each available printer. Pressing a row closes the card's route with that Printer as the
 * result, and the coroutine waiting on the route returns it.
 */
#include "print/desktop/printer_picker.h"

#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QColor kChosenBlue = QColor::fromRgba(0xFF2196F3);
}

QCoro::Task<std::optional<Printer>> showPrinterPicker(QString title, QString currentName) {
    PrintingService &service = PrintingService::inst();
    if (!service.canListPrinters())
        co_return co_await service.pickSystemPrinter();
    const QList<Printer> printers = sortedPrinters(service.listPrinters());
    if (title.isEmpty())
        title = QStringLiteral("请选择已安装的打印机...");

    auto *list = new QWidget;
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    for (const Printer &p : printers) {
        if (!p.available)
            continue;
        // Matched by the shown name, not the url, so printers sharing that name are all marked;
        // the default empty name marks no named printer.
        const bool current = p.name == currentName;
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addWidget(textView(p.name, current ? TextStyle{.fontSize = 15, .color = kChosenBlue} : TST::content()), 1);
        if (current)
            rl->addWidget(new ExIcon(59093, {.color = kChosenBlue, .size = 20}));
        auto *b = new ExIconButton({.text = row, .padding = Insets::symmetric(12, 6), .fillContent = true});
        b->setObjectName(QStringLiteral("printer:") + p.url);
        // Set after construction because the handler needs the button itself to find its route.
        // The printer is captured by copy, as the loop's reference is gone by the time of a press.
        b->setOnPressed([b, p] { ModalRoute::closeOwn(b, p); });
        ll->addWidget(b);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(400);
    // Needs the rows in place to measure them. A list 120 high gets a minimum of 120 and shows
    // whole; one 900 high gets 400, equal to the maximum, and scrolls.
    scroll->setMinimumHeight(std::min(400, list->sizeHint().height()));
    auto *heading = textView(title, TST::headline());
    heading->setObjectName(QStringLiteral("printerPickerTitle"));
    auto *card = new DialogCard({heading, scroll}, 10, Insets::all(15));
    card->setObjectName(QStringLiteral("printerPicker"));
    card->setFixedWidth(360);
    ModalRoute *route = ModalRoute::open(card);
    const std::any r = co_await route->result();
    // The pointer form of any_cast gives null instead of throwing when the result is empty or of
    // another type, so closing the card without a choice falls through to none.
    if (const auto *p = std::any_cast<Printer>(&r))
        co_return *p;
    co_return std::nullopt;
}
