// The sandbox's mall settings, documents, goods page and category page over HTTP: each firm its own, bad bodies refused.
#include "network/dio_utils.h"
#include "network/net_fixture.h"
#include "sandbox_mall.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// What a test needs from a reply. The data stays a null Json when the reply carries none, so
// is_object() can be asked without a check beforehand.
struct RouteAnswer {
    bool ok = false;
    Json data;
    QString msg;
};

// Sends the request through DioUtils, as a real HTTP call, and blocks until the answer is there.
// Without a body argument none is sent. The failure toast is turned off because refusals are
// expected here and the text is read from the answer.
RouteAnswer askSandbox(Method method, const QString &path, std::optional<Json> body = std::nullopt) {
    FetchArgs args{.method = method, .url = path, .postParam = std::move(body), .toastFailure = false};
    const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
    RouteAnswer a{.ok = reply.ok(), .msg = reply.failureText()};
    if (const Json *d = replyData(reply))
        a.data = *d;
    return a;
}

// A complete settings body in which only the freight varies. Both amounts are sent as text, so a
// test can see whether they come back as numbers.
Json settingsBody(const char *freight) {
    return Json{{"online_whse_id", 2},      {"online_bill_flow", 0},     {"online_bill_low_total", "50.5"},
                {"freight_type", 1},        {"freight", freight},        {"open", false},
                {"new_cust_in", 0},         {"new_cust_user_id", nullptr}, {"new_cust_price_level", 3},
                {"visitor_price_level", nullptr}, {"select_sku_style", 1}, {"bill_debt", 1},
                {"online_pay", 1}};
}

} // namespace

class TestMallSettingsRoutes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The settings are stored as sent, the amounts as numbers ("" none); an amount that is no number is refused.
    void settings() {
        TestSandbox sb;
        // The account signed in decides which firm answers; this one belongs to firm 10001.
        nettest::signIn(sb, QStringLiteral("13800138000"));
        const RouteAnswer refused = askSandbox(Method::POST, "other/config/mall", settingsBody("八元"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.msg, QStringLiteral("金额格式不正确"));
        // The body is otherwise valid, so the one missing key has to be the reason for the
        // refusal.
        Json missing = settingsBody("8");
        missing.erase("online_pay");
        QVERIFY(!askSandbox(Method::POST, "other/config/mall", missing).ok);
        QVERIFY(askSandbox(Method::POST, "other/config/mall", settingsBody("")).ok);
        const RouteAnswer read = askSandbox(Method::GET, "other/config/mall");
        // The amount was sent as the text "50.5" and must come back as the number 50.5; a text
        // would not compare equal. The empty freight comes back as null and not as 0.
        QVERIFY(read.data["online_bill_low_total"] == Json(50.5));
        QVERIFY(read.data["freight"].is_null());
        QVERIFY(read.data["open"] == Json(false));
        QVERIFY(read.data["new_cust_user_id"].is_null());
        // The body carries no firm id, so this one was added by the sandbox.
        QVERIFY(read.data["firm_id"] == Json(10001));
    }

    // Each firm answers its own: the garment shop's approved documents and pages; the food shop none.
    void perFirm_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("garment");
        QTest::newRow("garment") << "13800138000" << true;
        QTest::newRow("food") << "13800138100" << false;
    }
    void perFirm() {
        QFETCH(QString, account);
        QFETCH(bool, garment);
        TestSandbox sb;
        nettest::signIn(sb, account);
        const RouteAnswer license = askSandbox(Method::GET, "sys/firm/license");
        QVERIFY(license.ok);
        // Having no documents is not an error: the food shop's reply is ok as well, but its data
        // is no object.
        QCOMPARE(license.data.is_object(), garment);
        if (garment)
            QVERIFY(license.data["state"] == Json(1));
        const RouteAnswer page = askSandbox(Method::GET, "mall/widget/goods");
        QVERIFY(page.ok);
        QCOMPARE(page.data.is_object(), garment);
        if (garment) {
            QVERIFY(page.data["show_promote"].is_null());
            QVERIFY(page.data["show_stock"] == Json(false));
        }
        const RouteAnswer selection = askSandbox(Method::GET, "mall/selection/info");
        // The garment shop starts with four classes and the food shop with none.
        QCOMPARE(selection.data["ls"].size(), garment ? size_t(4) : size_t(0));
        // What one firm writes the other never reads.
        QVERIFY(askSandbox(Method::POST, "mall/selection/info",
                    Json::parse(R"({"style":2,"list":[{"list_id":9,"list_name":"新","list_type":0}]})"))
                    .ok);
        // The list is written under "list" and read back under "ls".
        QVERIFY(askSandbox(Method::GET, "mall/selection/info").data["ls"] ==
                Json::parse(R"([{"list_id":9,"list_name":"新","list_type":0}])"));
        // Picks the firm that is not signed in and reads its world directly on the same server,
        // without a second sign-in. Its style must not have become the 2 just written.
        const SandboxWorld &other =
            SandboxWorld::of(sb.server(), garment ? SandboxWorld::Firm::food : SandboxWorld::Firm::garment);
        QVERIFY(other.mall().selection["style"] != Json(2));
    }

    // Documents are kept under review; an incomplete record or a bad class list is refused.
    void refusals() {
        TestSandbox sb;
        nettest::signIn(sb, QStringLiteral("13800138000"));
        // Everything is filled in except the email. Setting it below is the only change between
        // the refused and the accepted record.
        Json doc{{"type", 1},           {"license_image", "license/10001/a.png"}, {"card_image1", "license/10001/b.png"},
                 {"card_image2", "license/10001/c.png"}, {"bank_code", "1"}, {"bank_name", "工行"},
                 {"branch_name", "文三路"}, {"link_name", "王"}, {"link_tel", "138"}, {"link_email", ""}};
        QVERIFY(!askSandbox(Method::POST, "sys/firm/license", doc).ok);
        doc["link_email"] = "w@k.cn";
        QVERIFY(askSandbox(Method::POST, "sys/firm/license", doc).ok);
        const RouteAnswer read = askSandbox(Method::GET, "sys/firm/license");
        // The garment shop's documents started as approved, state 1, so storing new ones puts them
        // back to state 0.
        QVERIFY(read.data["state"] == Json(0));
        QVERIFY(read.data["type"] == Json(1));
        // The entry has its id as text and lacks both name and type, so it is no valid class.
        QVERIFY(!askSandbox(Method::POST, "mall/selection/info", Json::parse(R"({"style":0,"list":[{"list_id":"1"}]})")).ok);
        // One switch on its own is not a complete goods page record.
        QVERIFY(!askSandbox(Method::POST, "mall/widget/goods", Json::parse(R"({"show_attr":false})")).ok);
    }
};

KELVO_TEST_CLASS(TestMallSettingsRoutes);
#include "tst_mall_settings_routes.moc"
