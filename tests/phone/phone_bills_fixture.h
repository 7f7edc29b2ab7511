#pragma once

#include "model/bill/bill_model.h"
#include "pages/bill/bill_list_page.h"
#include "phone/phone_fixture.h"
#include "sandbox_bills.h"
#include "util/toast.h"
#include "widgets/button/pressable.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/layout/page_view.h"
#include "widgets/list/list_accessories.h"
#include "widgets/shell/toast_host.h"

#include <QApplication>
#include <QChildEvent>
#include <QScrollBar>

// The phone bill list in the home frame's "单据" tab over the sandbox.
namespace phonebills {

using Json = nlohmann::ordered_json;
using namespace phonetest;

// Records the toasts and still shows them, so the loading notice is on screen as the user sees it.
class ToastTap : public ToastPresenter {
public:
    struct Shown {
        QString text;
        int durationMs;
        ToastPosition position;
    };
    ToastTap() : previous_(Toast::presenter()) { Toast::setPresenter(this); }
    ~ToastTap() override { Toast::setPresenter(previous_); }
    void showToast(const QString &text, int durationMs, ToastPosition position) override {
        shown.append({text, durationMs, position});
        if (previous_)
            previous_->showToast(text, durationMs, position);
    }
    void cancelAll() override {
        if (previous_)
            previous_->cancelAll();
    }
    QStringList texts() const {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }
    QList<Shown> shown;

private:
    ToastPresenter *previous_;
};

// Counts the loading notices with a title that the toast layer takes, however briefly they stay.
class NoticeWatch : public QObject {
public:
    explicit NoticeWatch(QString title) : title_(std::move(title)) { qApp->installEventFilter(this); }
    ~NoticeWatch() override { qApp->removeEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::ChildAdded && ToastHost::instance()
            && (watched == ToastHost::instance() || ToastHost::instance()->isAncestorOf(qobject_cast<QWidget *>(watched))))
            if (auto *d = qobject_cast<LoadingDialog *>(static_cast<QChildEvent *>(e)->child()); d && d->title() == title_)
                ++seen;
        return false;
    }

private:
    QString title_;
};

// A bill kept by the sandbox as bill/info keeps it, with the given keys over
// a draft sale of today; its id.
inline int putBill(TestSandbox &sb, const Json &over = Json::object()) {
    SandboxBills &store = SandboxBills::of(sb.server());
    const int id = store.newBillId();
    Json bill{{"id", id},
              {"type_id", 4},
              {"status", 0},
              {"settle", 0},
              {"source", 1},
              {"code", QStringLiteral("PB%1").arg(id).toStdString()},
              {"date", "2026-03-16"},
              {"maker_id", 1},
              {"maker_name", "王老板"},
              {"create_time", "2026-03-15 09:00:00"},
              {"account_time", ""},
              {"tp_id", 2},
              {"tp_name", "杭州四季青服饰批发部"},
              {"whse_id", 1},
              {"whse_name", "总仓"},
              {"owner_id", 1},
              {"owner_name", "王老板"},
              {"qty", 2.0},
              {"total", 100.0},
              {"cart_total", 100.0},
              {"final_total", 100.0},
              {"cash_money", 0.0},
              {"summary", "测试单据"},
              {"comment", ""},
              {"rows", Json::array()}};
    for (auto it = over.begin(); it != over.end(); ++it)
        bill[it.key()] = it.value();
    store.store(std::move(bill));
    return id;
}

// A long press where the user presses.
inline void longPress(QWidget *w) { drive::longPress(w); }

inline ModalRoute *topRoute() {
    return ModalRoute::top() && !ModalRoute::top()->isClosed() ? ModalRoute::top() : nullptr;
}

template <class T = QWidget>
T *onTop(const QString &name = QString()) {
    ModalRoute *r = topRoute();
    return r ? r->findChild<T *>(name) : nullptr;
}

// The signed-in garment shop in its phone layout, on the bill tab.
struct BillTab {
    TestSandbox sb;
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<PhoneApp> app;
    std::unique_ptr<ToastTap> toasts;
    BillListPage *page = nullptr;

    // `ownBills`: the world's year of bills is forgotten first; `hasBill` as the preference holds it.
    explicit BillTab(bool ownBills = true, bool hasBill = true) {
        forgetDevice();
        clock = std::make_unique<TestClock>();
        if (ownBills)
            SandboxBills::of(sb.server()).forgetAll();
        app = std::make_unique<PhoneApp>();
        SpUtil::putBool(QStringLiteral("hasBill"), hasBill);
        if (!app->signIn())
            return;
        toasts = std::make_unique<ToastTap>();
        drive::press(app->home()->tabButton(1));
        page = app->home()->tabView()->findChild<BillListPage *>();
        if (page)
            (void)QTest::qWaitFor([this] { return !page->model()->loading && page->isVisible(); }, kelvo::test::kPatienceMs);
        QTest::qWait(50); // the rows of the first page are drawn
    }
    ~BillTab() {
        BM::inst().saved = BM::inst().rolledBack = BM::inst().deleted = false;
        BM::inst().effectBill = EffectBillData{};
        toasts.reset();
        app.reset();
        clock.reset();
    }

    QList<SandboxRequest> lists() { return requestsTo(sb, QStringLiteral("bill/list")); }
    // Page 1 again as the user's pull asks for it, and waits for its rows.
    bool reload() {
        const qsizetype before = lists().size();
        QCoro::waitFor(page->loadData());
        return QTest::qWaitFor([&] { return lists().size() > before && !page->model()->loading; }, kelvo::test::kPatienceMs) && settle();
    }
    // The rows drawn again after a change of the model.
    bool settle() {
        QTest::qWait(30);
        return true;
    }
    QWidget *row(int i) const { return page->rowView(i); }
    int rows() const { return int(page->model()->bills().size()); }
    int indexOf(int billId) const {
        for (int i = 0; i < rows(); ++i)
            if (page->model()->bills()[i].id.value_or(0) == billId)
                return i;
        return -1;
    }
    // The long-press sheet's entry once the sheet shows.
    QWidget *sheetEntry(const QString &text) const {
        QWidget *e = nullptr;
        QTest::qWaitFor([&] { return (e = onTop(QStringLiteral("sheetEntry:") + text)) && e->isVisible(); }, kelvo::test::kPatienceMs);
        return e;
    }
    bool loadingShown() const {
        if (!ToastHost::instance())
            return false;
        for (QWidget *t : ToastHost::instance()->toasts())
            if (auto *d = t->findChild<LoadingDialog *>(); (d && d->title() == QStringLiteral("正在加载单据信息..."))
                                                           || (qobject_cast<LoadingDialog *>(t)
                                                               && qobject_cast<LoadingDialog *>(t)->title()
                                                                      == QStringLiteral("正在加载单据信息...")))
                return true;
        return false;
    }
};

} // namespace phonebills
