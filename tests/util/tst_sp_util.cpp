/*
 * Checks the settings store that SpUtil keeps in a file. Every test begins with the store closed
 * and the file gone, then opens it and goes through the static getters and putters. Closing and
 * opening again within a test drops what is in memory, which shows what really reached the file.
 * Damaged values must read as absent or as the default, and the two tokens must be sealed on disk
 * while reading back in clear.
 */
#include "support/test_registry.h"
#include "util/sp_util.h"
#include "util/token_seal.h"

#include <QFile>
#include <QSettings>
#include <QTest>

using Map = SpUtil::Map;

class TestSpUtil : public QObject {
    Q_OBJECT

    void open() { QCoro::waitFor(SpUtil::getInstance()); }

private Q_SLOTS:
    void init() {
        // Closing comes first, so that no open store still holds old values when its file is
        // removed.
        SpUtil::closeForTest();
        QFile::remove(SpUtil::filePath());
    }

    void defaultsBeforeOpening() {
        QVERIFY(!SpUtil::isOpen());
        QCOMPARE(SpUtil::getBool("rememberState"), false);
        // Asking with the opposite default shows that the value comes from the caller and not from
        // a fixed false.
        QCOMPARE(SpUtil::getBool("rememberState", true), true);
        QCOMPARE(SpUtil::getDouble("fontScaleFactor", 1), 1.0);
        QVERIFY(!SpUtil::getString("x").has_value());
        QVERIFY(!SpUtil::getInt("x").has_value());
        QVERIFY(SpUtil::getStringList().isEmpty());
        // writes before opening are dropped, not kept for later
        QVERIFY(!SpUtil::putString("early", "1"));
        open();
        QVERIFY(!SpUtil::getString("early").has_value());
    }

    void concurrentFirstCallersOpenOnce() {
        auto a = SpUtil::getInstance();
        // Started before the first task is awaited, so the second caller may arrive while the
        // opening is still under way and must share it.
        auto b = SpUtil::getInstance();
        SpUtil *first = QCoro::waitFor(a);
        SpUtil *second = QCoro::waitFor(b);
        QVERIFY(first);
        QCOMPARE(first, second);
        // Earlier tests open the store too, so closeForTest() has to start this count over for 1
        // to be right.
        QCOMPARE(SpUtil::timesOpened(), 1);
        QCOMPARE(QCoro::waitFor(SpUtil::getInstance()), first);
        QCOMPARE(SpUtil::timesOpened(), 1);
    }

    void typedValuesRoundTrip() {
        open();
        QVERIFY(SpUtil::putString("s", "中文 text"));
        QVERIFY(SpUtil::putBool("b", true));
        QVERIFY(SpUtil::putInt("i", -42));
        QVERIFY(SpUtil::putDouble("d", 1.15));
        QCOMPARE(SpUtil::getString("s").value(), QString("中文 text"));
        QCOMPARE(SpUtil::getBool("b"), true);
        QCOMPARE(SpUtil::getInt("i").value(), -42);
        QCOMPARE(SpUtil::getDouble("d", 0), 1.15);
        QVERIFY(SpUtil::putStringList({"one"}));
        // The string list is stored under a key of SpUtil's own; neither call names one.
        QCOMPARE(SpUtil::getStringList(), QStringList{"one"});
        // another process reading the file sees the same values
        SpUtil::closeForTest();
        // After the close nothing is left in memory, so the values below come from the file.
        open();
        QCOMPARE(SpUtil::getInt("i").value(), -42);
        QCOMPARE(SpUtil::getStringList(), QStringList{"one"});
    }

    void getObjectOfEmptyOrDamagedTextIsAbsent_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "";
        QTest::newRow("not json") << "{oops";
        // This row and the next are valid JSON, but not an object, and must be refused just like
        // broken text.
        QTest::newRow("array") << "[1,2]";
        QTest::newRow("number") << "5";
    }
    void getObjectOfEmptyOrDamagedTextIsAbsent() {
        QFETCH(QString, stored);
        open();
        SpUtil::putString("device", stored);
        QVERIFY(!SpUtil::getObject("device").has_value());
    }

    void damagedValuesReadAsAbsentAndLeaveTheRest() {
        open();
        SpUtil::putString("keep", "still here");
        // putString() is used to plant text of the wrong kind under keys that the typed getters
        // read below.
        SpUtil::putString("searchHomeItem", "not a list");
        SpUtil::putString("fontScaleFactor", "big");
        SpUtil::putString("rememberState", "maybe");
        SpUtil::putString("searchHomeName", "[1,2]");
        QVERIFY(!SpUtil::getObjectList("searchHomeItem").has_value());
        QCOMPARE(SpUtil::getDouble("fontScaleFactor", 1), 1.0);
        QCOMPARE(SpUtil::getBool("rememberState", true), true);
        // The stored "[1,2]" is a proper JSON list, but its entries are numbers instead of
        // strings, so the whole list reads as empty.
        QVERIFY(SpUtil::getStringList().isEmpty());
        QCOMPARE(SpUtil::getString("keep").value(), QString("still here"));
        // a list with one damaged entry is absent as a whole
        SpUtil::putString("searchHomeItem", "[\"{\\\"id\\\":1}\",\"{bad\"]");
        // A stored list is an array of strings, each holding one object's JSON. The first entry
        // here is sound, yet it is not returned alone.
        QVERIFY(!SpUtil::getObjectList("searchHomeItem").has_value());
    }

    void objectsAndListsKeepOrderAndNumberKinds() {
        open();
        Map m = Map::parse(R"({"z":1,"a":2.0,"name":"甲"})");
        SpUtil::putObject("o", m);
        auto back = SpUtil::getObject("o");
        QVERIFY(back.has_value());
        // Comparing the text catches what an object comparison could miss: "z" must stay before
        // "a", and 2.0 must not come back as 2.
        QCOMPARE(QString::fromStdString(back->dump()), QString::fromUtf8(R"({"z":1,"a":2.0,"name":"甲"})"));
        SpUtil::putObjectList("l", {Map{{"id", 1}}, Map{{"id", 2}}});
        auto ids = SpUtil::getObjList<int>("l", std::function<int(const Map &)>([](const Map &x) { return x["id"].get<int>(); }));
        QCOMPARE(ids.value(), (QList<int>{1, 2}));
        // A missing key gives no value at all, not an empty list, so callers can tell the two
        // apart.
        QVERIFY(!SpUtil::getObjList<int>("missing", std::function<int(const Map &)>([](const Map &) { return 0; })).has_value());
    }

    void saveRecentMapMovesToFrontAndKeepsTwenty() {
        open();
        // saveRecentMap() changes the caller's list and stores it as well. After ids 0 to 19 the
        // newest, 19, is first and 0 is last.
        QList<Map> list;
        for (int i = 0; i < 20; ++i)
            SpUtil::saveRecentMap(Map{{"id", i}}, list);
        QCOMPARE(list.size(), 20);
        QCOMPARE(list.first()["id"].get<int>(), 19);
        SpUtil::saveRecentMap(Map{{"id", 5}, {"name", "again"}}, list);
        // Id 5 was already present, so its old entry is removed and the new one put in front: the
        // size stays 20 and nothing drops off the end.
        QCOMPARE(list.size(), 20);
        QCOMPARE(list.first()["name"].get<std::string>(), std::string("again"));
        QCOMPARE(std::count_if(list.begin(), list.end(), [](const Map &m) { return m["id"] == 5; }), 1);
        SpUtil::saveRecentMap(Map{{"id", 100}}, list);
        QCOMPARE(list.size(), 20);
        // Id 100 is new and would make 21 entries, so the last one is cut.
        QCOMPARE(list.last()["id"].get<int>(), 1); // 0 was the oldest and went
        QCOMPARE(SpUtil::getObjectList("searchHomeItem")->size(), 20);
        // two items both without an id count as the same item
        QList<Map> noIds;
        SpUtil::saveRecentMap(Map{{"name", "a"}}, noIds);
        SpUtil::saveRecentMap(Map{{"name", "b"}}, noIds);
        // A missing id reads as null on both sides and null equals null, so the second save
        // replaces the first.
        QCOMPARE(noIds.size(), 1);
        // the same id in another group is another record; the same group and id is the same one
        QList<Map> groups;
        SpUtil::saveRecentMap(Map{{"key", "货品"}, {"id", 5}}, groups);
        SpUtil::saveRecentMap(Map{{"key", "单据"}, {"id", 5}}, groups);
        QCOMPARE(groups.size(), 2);
        SpUtil::saveRecentMap(Map{{"key", "货品"}, {"id", 5}, {"name", "again"}}, groups);
        // Group and id both match the older entry, which is replaced and moved to the front,
        // leaving the other group's record last.
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.first().value("name", std::string()), std::string("again"));
        QCOMPARE(groups.last().value("key", std::string()), std::string("单据"));
        QVERIFY(SpUtil::clearRecentObject());
        // Clearing leaves an empty list stored, not a missing key; the dereference relies on a
        // value being there.
        QCOMPARE(SpUtil::getObjectList("searchHomeItem")->size(), 0);
    }

    void tokensNeverStandInClearInTheFile() {
        open();
        const QString access = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.access-token-value");
        const QString refresh = QStringLiteral("refresh-token-value-7f3a");
        QVERIFY(SpUtil::putString("accessToken", access));
        QVERIFY(SpUtil::putString("refreshToken", refresh));
        QCOMPARE(SpUtil::getString("accessToken").value(), access);
        QCOMPARE(SpUtil::getString("refreshToken").value(), refresh);

        QFile file(SpUtil::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Key names stay readable. Finding one also proves that the file was written, without
        // which the checks below would pass on empty data.
        QVERIFY(bytes.contains("accessToken"));
        QVERIFY(!bytes.contains(access.toUtf8()));
        QVERIFY(!bytes.contains(refresh.toUtf8()));
        // Plain Base64 would pass the two checks above, although anyone can reverse it.
        QVERIFY(!bytes.contains(access.toUtf8().toBase64()));

        // the key file is readable by the user alone
        QFile key(TokenSeal::keyFilePath());
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        // after a restart the tokens still read back
        SpUtil::closeForTest();
        open();
        // Reading back after closing needs the key that sealed the token, so the key has to
        // outlive the open store.
        QCOMPARE(SpUtil::getString("accessToken").value(), access);
    }

    void tamperedTokenReadsAsAbsent() {
        open();
        SpUtil::putString("accessToken", "abc");
        // The store is closed first so that the edits below are made to the file alone and the
        // next open has to read them.
        SpUtil::closeForTest();
        {
            // The inner block matters: QSettings writes pending changes in its destructor, which
            // has to run before open().
            QSettings raw(SpUtil::filePath(), QSettings::IniFormat);
            QString v = raw.value("accessToken").toString();
            const qsizetype at = v.indexOf(':') + 12; // inside the cipher text, not the base64 padding
            // Picks a letter other than the present one, so the text changes whatever it held
            // while remaining valid Base64.
            v[at] = v[at] == 'A' ? 'B' : 'A';
            raw.setValue("accessToken", v);
            raw.setValue("refreshToken", "plain-text-not-sealed");
        }
        open();
        QVERIFY(!SpUtil::getString("accessToken").has_value());
        // Text that was never sealed is refused too, not handed out as it stands.
        QVERIFY(!SpUtil::getString("refreshToken").has_value());
    }
};

KELVO_TEST_CLASS(TestSpUtil);
#include "tst_sp_util.moc"
