/*
 * Checks the calls of `CommonModel` and `StdModel` from both ends: the query and body the sandbox
 * received, and the value the caller gets back. The table-driven `calls()` picks a call by name,
 * waits for its coroutine, and flattens the reply into one short string to compare with the row.
 * The other tests cover refusals, backups and the barcode lookup, where toasts, loading boxes or
 * sounds are part of the outcome. Each test builds its `SignedIn` first, since the calls take firm
 * and user from it and the request log lives in its sandbox.
 */
#include "json/number_text.h"
#include "clock/clock.h"
#include "media_fixture.h"
#include "model/common_model.h"
#include "model/std_module.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/audio_util.h"
#include "util/image_utils.h"

#include <QDate>
#include <QRegularExpression>

using namespace mediatest;

namespace {

// The query of the last request to `path` as "k=v&k2" (key alone when absent).
QString queryOf(SignedIn &s, const QString &path) {
    const SandboxRequest *r = s.last(path);
    // The marker keeps "never asked" apart from "asked with an empty query", which several rows
    // expect.
    if (!r)
        return QStringLiteral("<none>");
    QStringList parts;
    // The timestamp and signature cannot be written into a row beforehand, so they are dropped.
    // The other keys keep the order in which they were sent, so a row pins that order too.
    for (const auto &[k, v] : r->query)
        if (k != QLatin1String("timestamp") && k != QLatin1String("sign"))
            parts.append(k + QLatin1Char('=') + v);
    return parts.join(QLatin1Char('&'));
}

QString bodyOf(SignedIn &s, const QString &path) {
    const SandboxRequest *r = s.last(path);
    return r ? QString::fromUtf8(r->body) : QStringLiteral("<none>");
}

// Replaces the application-wide player with one that only notes the file names. The player holds
// `this`, so it must be taken out again before the object goes, and the object must stay where it
// was built.
struct Sounds {
    QStringList heard;
    Sounds() {
        AudioUtil::setPlayer([this](const QString &n) { heard.append(n); });
    }
    ~Sounds() { AudioUtil::setPlayer({}); }
};

} // namespace

// Each shared call against the sandbox: what it sends and what it makes of the reply.
class TestCommonModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void calls_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("result");
        QTest::newRow("help, no search") << "help" << "other/help/list" << "" << "" << "3:商品,销售,电脑端";
        // Both filters appear in the query only when given; the row above passes empty ones and
        // expects no query at all.
        QTest::newRow("help, search and type") << "helpSearch" << "other/help/list" << "q=导入&type_name=商品" << ""
                                               << "1:商品";
        // User 7 and trade 2 come from `SignedIn`, not from the caller.
        QTest::newRow("blocks") << "blocks" << "home/block/list" << "user_id=7&trade_id=2" << "" << "101,102,105";
        QTest::newRow("ads") << "ads" << "home/block/ad" << "" << "" << "微信商城上线啦|服装行业录单技巧";
        QTest::newRow("page code with owner") << "pageCode" << "mina/share/page" << ""
                                              << R"({"page_path":"pages/shop/index","owner_id":31})" << "mina/share/10001/";
        // Without an owner the key is left out of the body, not sent as null.
        QTest::newRow("page code without owner") << "pageCodeNoOwner" << "mina/share/page" << ""
                                                 << R"({"page_path":"pages/shop/index"})" << "mina/share/10001/";
        QTest::newRow("one goods") << "goodsCode1" << "mina/share/goods" << "owner_id=31&scene_id=s1&share_type=1&goods_id=12"
                                   << "" << "s1";
        // One goods goes as share_type 1 with goods_id, several as share_type 2 with the ids
        // joined by commas in goods_id_list. The scene id is the caller's and comes back as the
        // reply's id.
        QTest::newRow("three goods") << "goodsCode3" << "mina/share/goods"
                                     << "owner_id=31&scene_id=s3&share_type=2&goods_id_list=12,15,20" << "" << "s3";
        // The date is worked out when the table is built, because the newest backup in a fresh
        // sandbox is dated the day before `Clock::today()`.
        QTest::newRow("backups") << "backups" << "sys/firm/get_backup" << "" << ""
                                 << Clock::today().addDays(-1).toString("yyyyMMdd") + "_023000_8000.bak";
        QTest::newRow("logistics") << "logistics" << "base/cloud/logistics" << "code=75312345678901" << ""
                                   << "中通快递|75312345678901|4";
        QTest::newRow("cloud goods") << "cloud" << "base/cloud/goods" << "barcode=6901234567892" << ""
                                     << "纯棉圆领短袖T恤 白色|59.0|sys/cloud/6901234567892.jpg|unset";
        QTest::newRow("std attrs, page 1") << "attr" << "base/std/attr" << "type_id=32&page=1&page_size=50&trade_id=2"
                                           << "" << "4:纯棉"; // a type of the firm: its own values
        // With one value per page, page 2 holds just the second match, so the count is 1 even
        // though more values match.
        QTest::newRow("std attrs, paged search") << "attrSearch" << "base/std/attr"
                                                 << "type_id=34&page=2&page_size=1&trade_id=2&q=型" << "" << "1:O型";
        // An empty search text is left out of the query, and a page size of 1000 brings all 8
        // values at once.
        QTest::newRow("std attrs, empty search") << "attrEmptyQ" << "base/std/attr"
                                                 << "type_id=34&page=1&page_size=1000&trade_id=2" << "" << "8:修身";
        QTest::newRow("colour groups") << "colours" << "base/std/sku_group" << "type_id=2&trade_id=2" << ""
                                       << "基础色:10|流行色:8";
    }
    void calls() {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, body);
        QFETCH(QString, result);
        SignedIn s;
        Sounds sounds;
        QString got;
        // Runs the event loop until the coroutine is done and hands back its value, so each branch
        // below reads like an ordinary call.
        const auto run = [](auto task) { return QCoro::waitFor(std::move(task)); };
        if (call == QLatin1String("help") || call == QLatin1String("helpSearch")) {
            CommonModel::HelpQuery q;
            if (call == QLatin1String("helpSearch"))
                q = {.searchStr = QStringLiteral("导入"), .typeName = QStringLiteral("商品")};
            else
                q = {.searchStr = QString(), .typeName = QString()};
            const auto list = run(CommonModel::getHelpList(q));
            QStringList types;
            for (const auto &h : list)
                types.append(*h.typeName);
            got = QString::number(list.size()) + QLatin1Char(':') + types.join(QLatin1Char(','));
        } else if (call == QLatin1String("blocks")) {
            QStringList ids;
            // Blocks whose `sortId` tests false are skipped. Only the first three ids are
            // compared, so the row does not depend on the rest of the list.
            for (const auto &b : run(CommonModel::loadBlockList()))
                if (b.sortId)
                    ids.append(QString::number(*b.id));
            got = ids.mid(0, 3).join(QLatin1Char(','));
        } else if (call == QLatin1String("ads")) {
            QStringList titles;
            for (const auto &a : run(CommonModel::loadAdList()))
                titles.append(*a.title);
            got = titles.join(QLatin1Char('|'));
        } else if (call.startsWith(QLatin1String("pageCode"))) {
            const auto owner = call == QLatin1String("pageCode") ? std::optional<int>(31) : std::nullopt;
            const auto name = run(CommonModel::buildPageAcCode(QStringLiteral("pages/shop/index"), owner));
            QVERIFY(name);
            // The code picture is in the store, shown through the delivery host.
            QCOMPARE(fetch(ImageUtils::imageUrl(*name)).status, 200);
            // "mina/share/10001/" is 17 characters long. What follows differs from code to code,
            // so only the folder is compared.
            got = name->left(17);
        } else if (call.startsWith(QLatin1String("goodsCode"))) {
            const bool one = call.endsWith(QLatin1Char('1'));
            const auto data = run(CommonModel::buildGoodsAcCode(one ? QList<int>{12} : QList<int>{12, 15, 20},
                                                                one ? QStringLiteral("s1") : QStringLiteral("s3")));
            QVERIFY(data);
            // The picture arrives as base64 text; the check asks only that it decodes to
            // something.
            QVERIFY(!QByteArray::fromBase64(QByteArray::fromStdString((*data)["stream"].get<std::string>())).isEmpty());
            got = QString::fromStdString((*data)["id"].get<std::string>());
        } else if (call == QLatin1String("backups")) {
            // On an empty list `value(0)` gives an empty string, so the row fails on the
            // comparison instead of on an out-of-range access.
            got = run(CommonModel::getBackupList()).value(0);
        } else if (call == QLatin1String("logistics")) {
            const auto l = run(CommonModel::loadLogistics(QStringLiteral("75312345678901")));
            QVERIFY(l);
            got = *l->expName + QLatin1Char('|') + *l->number + QLatin1Char('|') + QString::number(l->list.size());
        } else if (call == QLatin1String("cloud")) {
            const auto g = run(CommonModel::getCloudGoods(QStringLiteral("6901234567892")));
            QVERIFY(g);
            QCOMPARE(*g->barcode, QStringLiteral("6901234567892"));
            QCOMPARE(*g->comment, QStringLiteral("男女同款，180g精梳棉"));
            got = *g->name + QLatin1Char('|') + kelvo::realQText(*g->defPrice) + QLatin1Char('|') + g->photo
                + QLatin1Char('|') + (g->id.isSet() ? QStringLiteral("set") : QStringLiteral("unset"));
            // A lookup that finds the goods and is not silent plays exactly one sound.
            QCOMPARE(sounds.heard, QStringList{"ok.wav"});
        } else if (call.startsWith(QLatin1String("attr"))) {
            QList<AttrData> list;
            if (call == QLatin1String("attr"))
                list = run(StdModel::loadAttrList(1, 32));
            else if (call == QLatin1String("attrSearch"))
                list = run(StdModel::loadAttrList(2, 34, {.pageSize = 1, .q = QStringLiteral("型")}));
            else
                list = run(StdModel::loadAttrList(1, 34, {.pageSize = 1000, .q = QString()}));
            // `first()` must not be called on an empty list, hence the test; such a reply would
            // read "0:".
            got = QString::number(list.size()) + QLatin1Char(':') + (list.isEmpty() ? QString() : *list.first().name);
        } else if (call == QLatin1String("colours")) {
            QStringList groups;
            for (const auto &g : run(StdModel::loadColorGroupList(2)))
                groups.append(*g.groupName + QLatin1Char(':') + QString::number(g.skuList.size()));
            got = groups.join(QLatin1Char('|'));
        }
        QCOMPARE(queryOf(s, path), query);
        // An empty body column means the body is not checked, not that it must be empty.
        if (!body.isEmpty())
            QCOMPARE(bodyOf(s, path), body);
        QCOMPARE(got, result);
    }

    // A refused call: the server's message for five seconds and the empty result.
    void refusalsGiveEmptyResults() {
        SignedIn s;
        ToastRecorder toasts;
        // The sandbox refuses this number by itself; the refusals further down are queued with
        // `answerNext`, each for a single request.
        QVERIFY(!QCoro::waitFor(CommonModel::loadLogistics(QStringLiteral("x"))));
        QCOMPARE(toasts.texts(), QStringList{"没有查询到物流信息"});
        QCOMPARE(toasts.shown.first().durationMs, 5000);
        s.sandbox.server().answerNext(QStringLiteral("POST"), QStringLiteral("mina/share/page"),
                                      SandboxReply::refusal(QStringLiteral("小程序未发布")));
        QCOMPARE(QCoro::waitFor(CommonModel::buildPageAcCode(QStringLiteral("pages/a"))), std::nullopt);
        s.sandbox.server().answerNext(QStringLiteral("POST"), QStringLiteral("mina/share/page"), SandboxReply::ok());
        // A success without data is not a refusal: the caller gets a set optional holding an empty
        // string, where the refusal above gave nullopt. Code that tests only the optional will
        // take this for a name.
        QCOMPARE(QCoro::waitFor(CommonModel::buildPageAcCode(QStringLiteral("pages/a"))),
                 std::optional<QString>(QString()));
        s.sandbox.server().answerNext(QStringLiteral("GET"), QStringLiteral("base/std/sku_group"),
                                      SandboxReply::refusal(QStringLiteral("行业不存在")));
        QVERIFY(QCoro::waitFor(StdModel::loadColorGroupList(1)).isEmpty());
    }

    // Backups and restores: the loading box, no time-out, the box gone however they end.
    void backupAndRestore() {
        SignedIn s;
        UiRecorder ui{false};
        ToastRecorder toasts;
        // The limit is 200 ms and the reply takes 600 ms, so the backup can succeed only if it
        // does not obey the limit.
        DioUtils::setLimitTimeOutForTest(200);
        s.sandbox.server().delayNext(QStringLiteral("POST"), QStringLiteral("sys/firm/backup"), 600);
        QVERIFY(QCoro::waitFor(CommonModel::backupDb()));
        // The suffix is the end of the firm code that `SignedIn` sets.
        QCOMPARE(bodyOf(s, QStringLiteral("sys/firm/backup")), QStringLiteral(R"({"suffix":"5678"})"));
        QCOMPARE(ui.loading, QStringList{"正在备份数据，请稍后..."});
        QCOMPARE(ui.closedLoading, 1);
        // The list runs from newest to oldest. The suffix 5678 tells the backup just made from the
        // one the sandbox starts with, which ends in 8000.
        const QString newest = QCoro::waitFor(CommonModel::getBackupList()).value(0);
        QVERIFY2(QRegularExpression("^\\d{8}_\\d{6}_5678\\.bak$").match(newest).hasMatch(), qPrintable(newest));

        // Only an administrator restores.
        QVERIFY(!QCoro::waitFor(CommonModel::RestoreDb(newest)));
        QCOMPARE(toasts.texts().last(), QStringLiteral("只有管理员才能还原账套"));
        // Signs in as an administrator on the same sandbox, so the backup made above is still
        // there to restore.
        nettest::signIn(s.sandbox, QStringLiteral("13800138000"));
        QVERIFY(QCoro::waitFor(CommonModel::RestoreDb(newest)));
        QCOMPARE(bodyOf(s, QStringLiteral("sys/firm/restore")), QStringLiteral(R"({"file_name":")") + newest + "\"}");
        // A refusal: the box goes, the server's message stays up.
        toasts.shown.clear();
        QVERIFY(!QCoro::waitFor(CommonModel::RestoreDb(QStringLiteral("nope.bak"))));
        QCOMPARE(ui.loading.last(), QStringLiteral("正在还原数据，请稍后..."));
        // One backup and three restores make four. The two refused restores count as well, which
        // shows that the box is closed on failure too.
        QCOMPARE(ui.closedLoading, 4);
        QCOMPARE(toasts.texts(), QStringList{"备份文件不存在：nope.bak"});
        // The limit does not belong to the fixture and would stay at 200 ms for the tests that
        // follow, so it is put back by hand.
        DioUtils::setLimitTimeOutForTest(30000);
    }

    // The barcode lookup: only 13-digit "69…" codes are asked; the sounds say how it went.
    void cloudGoods_data() {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("sounds");
        // Begins with 69 but is one digit short, so it is turned down without a request.
        QTest::newRow("12 digits") << "690123456789" << false << false << false << QStringList{"error.wav"};
        QTest::newRow("begins 68") << "6801234567892" << false << false << false << QStringList{"error.wav"};
        // The same code as above, now silent: still not asked, and no error sound either.
        QTest::newRow("silent") << "6801234567892" << true << false << false << QStringList{};
        QTest::newRow("unknown code") << "6999999999999" << false << true << false << QStringList{"error.wav"};
        // The server is asked, but goods without a picture count as not found and sound like an
        // unknown code.
        QTest::newRow("no picture") << "6934567890125" << false << true << false << QStringList{"error.wav"};
        // Silence covers success as well: the goods come back without "ok.wav".
        QTest::newRow("found, silent") << "6923456789017" << true << true << true << QStringList{};
    }
    void cloudGoods() {
        QFETCH(QString, barcode);
        QFETCH(bool, silent);
        QFETCH(bool, asked);
        QFETCH(bool, found);
        QFETCH(QStringList, sounds);
        SignedIn s;
        Sounds heard;
        ToastRecorder toasts;
        const auto g = QCoro::waitFor(CommonModel::getCloudGoods(barcode, silent));
        QCOMPARE(g.has_value(), found);
        // Separates a code turned down locally from one the server did not know; the return value
        // and the sound are the same for both.
        QCOMPARE(s.requests(QStringLiteral("base/cloud/goods")), asked ? 1 : 0);
        QCOMPARE(heard.heard, sounds);
        // The outcome is told by sound alone: even an unknown code must not bring up a message.
        QVERIFY(toasts.texts().isEmpty());
    }
};
KELVO_TEST_CLASS(TestCommonModel);

#include "tst_common_model.moc"
