#pragma once

#include "print/desktop/printing_service.h"

#include <QWidget>
#include <functional>
#include <optional>

class ExIconButton;

struct SelectDeskTopPrinterArgs {
    std::optional<QString> printerName;
    std::function<void(Printer)> onChosen;
};

// The printer of a print form: its name, and the picker behind it.
class SelectDeskTopPrinter : public QWidget {
    Q_OBJECT
public:
    explicit SelectDeskTopPrinter(SelectDeskTopPrinterArgs args, QWidget *parent = nullptr);
    void setPrinterName(std::optional<QString> name);
    ExIconButton *button() const { return button_; }

private:
    void rebuild();
    SelectDeskTopPrinterArgs args_;
    ExIconButton *button_ = nullptr;
};
