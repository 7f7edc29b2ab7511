/*
 * Builds a signed-in phone app over its own sandbox, and gives the trend tests ways to drive it
 * and to work out the figures they expect. A test constructs TrendPhone, checks signedIn, puts
 * report blocks on the home tab with useBlocks, then finds one with block and taps it. What the
 * app sent is read back from the sandbox server. Expected sums are taken from the same sandbox's
 * stored bills and money moves, so they do not pass through the pages under test.
 */
#pragma once

#include "forms/home/block/block_customer.h"
#include "forms/home/block/block_owner_sale.h"
#include "forms/home/block/block_sale.h"
#include "forms/home/block/home_block_state.h"
#include "network/dio_utils.h"
#include "pages/home/page_view/home_page_views.h"
#include "phone/phone_fixture.h"
#include "sandbox_bills.h"
#include "sandbox_money.h"
#include "sandbox_world.h"
#include "support/toast_recorder.h"
#include "util/firm.h"
#include "widgets/list/tap_box.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>
#include <cmath>

// The phone run signed in on the garment shop, with the home tab's report blocks.
namespace phonetrendtest {

using namespace phonetest;
using Json = nlohmann::ordered_json;

// The default slack allows a difference of one cent plus floating-point error: 10.00 and 10.01 are
// near, 10.00 and 10.02 are not.
inline bool nearMoney(double a, double b, double slack = 0.011) { return std::abs(a - b) < slack; }

// A request's query in the order sent, without the signature.
inline QStringList itemsOf(const SandboxRequest &r) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != QLatin1String("sign") && k != QLatin1String("timestamp"))
            out << k + u'=' + v;
    return out;
}

// A null name matches any object name, so named(w, nullptr) gives the first W found below w. A
// null root gives null.
template <class W = SuperRichText>
W *named(QWidget *root, const char *name) {
    return root ? root->findChild<W *>(QString::fromUtf8(name)) : nullptr;
}
inline QString textOf(QWidget *root, const char *name) {
    auto *t = named(root, name);
    return t ? t->text() : QStringLiteral("<none>");
}

struct TrendPhone {
    std::unique_ptr<TestSandbox> sb;
    std::unique_ptr<PhoneApp> app;
    explicit TrendPhone(const QString &account = demo::admin, const QString &password = demo::adminPassword) {
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
        app = std::make_unique<PhoneApp>();
        signedIn = account == demo::staff ? signInTakingOver(account, password) : app->signIn(account, password) != nullptr;
        // After the program's own presenter.
        recorder = std::make_unique<ToastRecorder>();
    }
    ~TrendPhone() {
        // Undone in reverse: the recorder was put in after the app's presenter and goes first, and
        // the app goes before the server it talks to.
        recorder.reset();
        app.reset();
        sb.reset();
    }
    // To be checked before anything else is used: top() goes through app->home() without a null
    // check.
    bool signedIn = false;
    std::unique_ptr<ToastRecorder> recorder;
    ToastRecorder &toasts() { return *recorder; }

    // The staff account is signed in elsewhere: the sign-in takes the session over.
    bool signInTakingOver(const QString &account, const QString &password) {
        LoginPage *p = app->login();
        if (!p || !QTest::qWaitFor([p] { return p->started() == 1; }, kelvo::test::kPatienceMs))
            return false;
        clearEditor(p->accountEditor());
        typeInto(p->accountEditor(), account);
        // The password is typed only once the button reads "登录", that is, when the page is ready
        // for it.
        if (!QTest::qWaitFor([p] { return p->buttonText() == QStringLiteral("登录"); }, kelvo::test::kPatienceMs))
            return false;
        typeInto(p->passwordEditor(), password);
        drive::press(p->mainButton());
        answerConfirm(true);
        return QTest::qWaitFor([this] { return app->home() != nullptr; }, kelvo::test::kPatienceMs);
    }

    SandboxServer &server() { return sb->server(); }
    SandboxWorld &world() { return SandboxWorld::of(sb->server()); }
    QList<SandboxRequest> asked(const char *path) const { return requestsTo(*sb, QString::fromLatin1(path)); }
    TopPageView *top() const { return app->home()->homePage()->findChild<TopPageView *>(); }

    // The home tab showing these blocks, loaded.
    bool useBlocks(const QList<int> &ids) {
        if (!QCoro::waitFor(Firm::saveBlockList(ids)))
            return false;
        // The ids are saved first, as the reload shows the saved list. The wait after it covers
        // the requests the blocks send themselves.
        QCoro::waitFor(top()->loadHomeBlock());
        return QTest::qWaitFor([this] { return DioUtils::pendingCalls() == 0; }, kelvo::test::kPatienceMs);
    }
    template <class T>
    T *block() const {
        // The first block of type T in the order shown, or null when the home tab has none.
        for (const BlockItem &i : top()->items())
            if (auto *b = qobject_cast<T *>(i.view))
                return b;
        return nullptr;
    }
    // A click where the user taps: the widget scrolled into sight first.
    void tap(QWidget *w, std::optional<QPoint> at = std::nullopt) {
        QVERIFY2(w, "nothing to tap");
        top()->scrollArea()->ensureWidgetVisible(w, 0, 0);
        // Lets the events posted by the scroll run, so the press lands where the widget now is.
        QTest::qWait(0);
        drive::press(w, at);
    }
    // Every call answered, also those a test held back.
    static bool settled(int ms = kelvo::test::kPatienceMs) {
        return QTest::qWaitFor([] { return DioUtils::pendingCalls() == 0; }, ms);
    }

    // The world's posted sales (final totals) and the money brought in on the days from..to.
    double postedSales(const QDate &from, const QDate &to, int ownerId = 0) {
        double sum = 0;
        for (const Json &b : world().bills().stored()) {
            const auto date = b.find("date");
            if (date == b.end() || !date->is_string())
                continue;
            // Only the day part is read, so "2026-03-05 14:20:00" counts as 5 March and both end
            // days count whole. An ownerId of 0 takes every owner's bills.
            const QDate day = QDate::fromString(QString::fromStdString(date->get<std::string>()).left(10), Qt::ISODate);
            if (b.value("type_id", 0) == 4 && b.value("status", 0) >= 1 && day >= from && day <= to
                && (!ownerId || b.value("owner_id", 0) == ownerId))
                sum += b.value("final_total", 0.0);
        }
        return sum;
    }
    double moneyIn(const QDate &from, const QDate &to) {
        double sum = 0;
        // Dates are compared as text, which works because yyyy-MM-dd sorts in calendar order:
        // "2026-02-28" comes before "2026-03-01".
        for (const SandboxMoneyMove &m : world().money().moves())
            if ((m.typeId == 4 || m.typeId == 14) && m.date >= from.toString(Qt::ISODate) && m.date <= to.toString(Qt::ISODate))
                sum += m.money;
        return sum;
    }
};

} // namespace phonetrendtest
