#pragma once

#include "support/gallery.h"

#include "customers/customer_fixture.h"
#include "navigation/nav_fixture.h"
#include "widgets/widget_helpers.h"

#include "pages/base/customer/customer_info_page.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"

#include <QDir>

namespace custscreen {

// A shown main window over a signed-in sandbox firm, toasts recorded.
struct Host {
    TestSandbox sb;
    navtest::MainHost main;
    ToastRecorder toasts;
    Host() { custtest::startFirm(sb); }
    bool toasted(const QString &text) const {
        for (const auto &t : toasts.shown)
            if (t.text == text)
                return true;
        return false;
    }
};

inline bool waitFor(const std::function<bool()> &done, int ms = kelvo::test::kPatienceMs) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done())
            return true;
        QTest::qWait(10);
    }
    return done();
}

// The field of a record page's editor row.
inline QWidget *field(QWidget *row) {
    auto *e = qobject_cast<ItemEditor *>(row);
    return e ? e->editor()->input() : nullptr;
}

inline void altS(QWidget *page) {
    QWidget *target = page->focusWidget() ? page->focusWidget() : page;
    QTest::keyClick(target, Qt::Key_S, Qt::AltModifier);
}

// Answers the yes/no dialog on top; false when none came.
inline bool answer(bool yes, QString *question = nullptr) {
    if (!waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<ConfirmDialog *>(); }, kelvo::test::kPatienceMs))
        return false;
    auto *d = ModalRoute::top()->findChild<ConfirmDialog *>();
    if (question)
        for (auto *t : d->findChildren<SuperRichText *>())
            *question += t->text() + QLatin1Char('|');
    clickButton(yes ? d->confirmButton() : d->cancelButton());
    return true;
}

// The two looks a screenshot test runs in (column "dark").
inline void looks() { gallery::addLooks(); }

inline void useLook(bool dark) {
    ENV::isDark = dark;
    RGB::apply(0, dark);
}

inline void shot(QWidget *w, const QString &name, const QString &dir = QStringLiteral("/tmp/shots/customers")) {
    QDir().mkpath(dir);
    QTest::qWait(400); // floating windows fade in
    const QImage img = w->window()->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(dir + "/" + name + ".png"));
}

} // namespace custscreen
