#pragma once

#include "network/net_fixture.h"
#include "support/drive.h"
#include "util/env.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/widget_helpers.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace pickers {

using Map = nlohmann::ordered_json;
using Query = QList<QPair<QString, QString>>;

// A window of a given size that dialogs and sheets open over; the screen size
// sheets are limited by follows it.
struct Screen {
    HostWindow host;
    explicit Screen(QSize size = QSize(1000, 800)) {
        host->resize(size);
        ENV::screenSize = QSizeF(size);
        QTest::qWait(0);
    }
    ~Screen() {
        for (ModalRoute *r : ModalRoute::stack())
            r->close();
        QTest::qWait(0);
        ENV::screenSize = QSizeF();
    }
    QWidget *window() const { return host.win.get(); }
};

// A sandbox started for one test, with a signed-in user.
inline std::unique_ptr<TestSandbox> signedInSandbox() {
    auto sb = std::make_unique<TestSandbox>();
    nettest::signIn(*sb);
    return sb;
}

// The requests of one path since the last clear, their queries without the signature.
inline QList<Query> queriesOf(TestSandbox &sb, const QString &path) {
    QList<Query> out;
    for (const auto &r : sb.server().requests()) {
        if (r.path != path)
            continue;
        Query q = r.query;
        q.removeIf([](const auto &p) { return p.first == "timestamp" || p.first == "sign"; });
        out.append(q);
    }
    return out;
}

// Scrolls a list to the end of its extent, as the wheel would.
inline void scrollToEnd(QAbstractScrollArea *list) {
    QScrollBar *bar = list->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
}

// A press with the left button where the user would (or at `at`).
using drive::press;

// A press on the dimmed page beside a sheet (its top-left corner).
inline void pressOutside() {
    ModalRoute *top = ModalRoute::top();
    QVERIFY(top);
    drive::click(top->page(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

} // namespace pickers
