#pragma once

#include "support/drive.h"
#include "util/env.h"
#include "util/firm.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <memory>

// The firm's decimals (and, when given, the cost-price right) as a test needs them.
inline void useFirm(int qty, int price, int total, bool endZero, std::optional<bool> viewCost = std::nullopt) {
    FirmDataConfig config;
    config.decimalQty = qty;
    config.decimalPrice = price;
    config.decimalTotal = total;
    config.decimalEndZero = endZero;
    Firm::config = config;
    if (viewCost)
        Firm::data.viewCostPrice = *viewCost;
}

// A shown top-level window that dialogs open over.
class HostWindow {
public:
    HostWindow() : win(std::make_unique<QWidget>()) {
        ENV::isDesktopApp = true;
        win->resize(1000, 800);
        win->show();
        DialogHost::setWindow(win.get());
        (void)QTest::qWaitForWindowExposed(win.get(), kelvo::test::kPatienceMs);
    }
    ~HostWindow() { DialogHost::setWindow(nullptr); }
    QWidget *operator->() const { return win.get(); }
    std::unique_ptr<QWidget> win;
};

// The button under `root` whose label reads `text`.
inline ExIconButton *buttonWithText(QWidget *root, const QString &text) {
    for (auto *b : root->findChildren<ExIconButton *>()) {
        auto *t = qobject_cast<SuperRichText *>(b->textWidget());
        if (t && t->text() == text)
            return b;
    }
    return nullptr;
}

inline ExIconButton *buttonWithIcon(QWidget *root, int codePoint) {
    for (auto *b : root->findChildren<ExIconButton *>())
        if (b->args().icon == codePoint)
            return b;
    return nullptr;
}

inline void clickButton(QWidget *b) { drive::press(b); }

// Sends a key to whatever has the focus (the dialog takes it when shown).
inline void pressKey(Qt::Key key) {
    QTest::qWait(0);
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, key);
}

using drive::typeText;
