/*
 * Shows a printer's name as a button and opens the printer picker when it is pressed. The picked
 * printer goes to onChosen and is not stored here, so the owner calls setPrinterName to make the
 * new name appear.
 */
#include "print/desktop/select_desktop_printer.h"

#include "print/desktop/print_panel_parts.h"
#include "print/desktop/printer_picker.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/ex_icon.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

SelectDeskTopPrinter::SelectDeskTopPrinter(SelectDeskTopPrinterArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(print_panel::headBar(QStringLiteral("打印机选择")));
    rebuild();
}

void SelectDeskTopPrinter::setPrinterName(std::optional<QString> name) {
    args_.printerName = std::move(name);
    rebuild();
}

void SelectDeskTopPrinter::rebuild() {
    // Hidden first so that the old and new buttons don't show together; deleteLater keeps the old
    // one alive until control is back in the event loop.
    if (button_) {
        button_->hide();
        button_->deleteLater();
    }
    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *name = new SuperRichText({}, args_.printerName.value_or(QString()),
                                   {.style = TST::smallPrimaryBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("printerName"));
    rl->addWidget(name, 1);
    rl->addWidget(new ExIcon(59148, {.size = 20}));
    button_ = new ExIconButton({.text = row, .padding = Insets::symmetric(10, 5), .fillContent = true});
    button_->setObjectName(QStringLiteral("printerButton"));
    QPointer<SelectDeskTopPrinter> self(this);
    button_->setOnPressed([self] {
        // The pointer is a parameter because parameters are copied into the coroutine frame, while
        // a capture would die with the lambda once the picker suspends it.
        auto run = [](QPointer<SelectDeskTopPrinter> self) -> QCoro::Task<> {
            const QString current = self->args_.printerName.value_or(QString());
            const std::optional<Printer> p = co_await showPrinterPicker(QStringLiteral("请选择打印机..."), current);
            // The widget may have been destroyed while the picker was open.
            if (self && p && self->args_.onChosen)
                self->args_.onChosen(*p);
        };
        run(self);
    });
    layout()->addWidget(button_);
}
