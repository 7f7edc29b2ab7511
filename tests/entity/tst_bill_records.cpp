/*
 * Checks how bill records read loosely typed JSON, what they write back, and the captions, icons,
 * code previews and stock sums they derive. Most tests take a sample row, change a key or two,
 * read it into a record and compare the result. The table-driven ones get their rows from the slot
 * of the same name ending in _data. Written numbers are compared as text where the difference
 * between 3 and 3.0 matters. Two tests also pass a record through its own JSON, once back into the
 * same type and once from a rebuy line into a goods record.
 */
#include "entity/bill/bill_config_entity.h"
#include "entity/bill/bill_goods_entity.h"
#include "entity/bill/bill_info_entity.h"
#include "entity/bill/bill_list_entity.h"
#include "entity/bill/bill_rebuy_entity.h"
#include "record_shapes.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QDate>
#include <QTest>

using namespace kelvo::test;

namespace {

// Data rows hold plain integers, so a negative number stands for "no filter" and becomes an empty
// Opt. Zero stays a real id: the row with size 0 expects 0.0, not the 48.0 of all sizes.
Opt<int> idOrAny(int id) { return id < 0 ? Opt<int>() : Opt<int>(id); }

} // namespace

class TestBillRecords : public ShapedFamilyTest {
    Q_OBJECT

public:
    // The base class receives the bill shapes here, so the slots below only cover behaviour
    // specific to these records.
    TestBillRecords() : ShapedFamilyTest(billShapes()) {}

private Q_SLOTS:
    void numbersKeepTheirKind() {
        Json row = sampleOf("bill/bill_list.json", "/data/0");
        row["qty"] = "3";
        row["total"] = "12.50";
        // A whole real is accepted for an integer field: 4.0 is read as 4 and written as "4",
        // without the decimal part.
        row["type_id"] = 4.0;
        row["final_total"] = 716; // a whole amount sent as an integer is still a real
        const BillListData data = BillListData::fromJson(row);
        QCOMPARE(data.qty.value(), 3.0);
        QCOMPARE(data.total.value(), 12.5);
        QCOMPARE(data.typeId.value(), 4);
        const Json out = data.toJson();
        // Dumped text is compared because JSON numbers compare by value, so 3 and 3.0 would count
        // as equal and a change of kind would go unnoticed.
        QCOMPARE(QString::fromStdString(out["qty"].dump()), QString("3.0"));
        QCOMPARE(QString::fromStdString(out["final_total"].dump()), QString("716.0"));
        QCOMPARE(QString::fromStdString(out["type_id"].dump()), QString("4"));

        const BillListData bare = BillListData::fromJson(Json{{"settle", 0}, {"source", 1}, {"status", 2}});
        // Three keys go in and 31 come out, so fields that were never sent are still written.
        QCOMPARE(keysOf(bare.toJson()).size(), 31);
        QVERIFY(!bare.isSelected && !bare.code);
    }

    void listRepliesAndBadItems() {
        QuietLines quiet;
        Json reply = loadSandboxData("bill/bill_list.json");
        reply["data"].push_back("not a row");
        // One item that is not an object empties the whole list, including the good rows before
        // it. The list itself is still present, unlike below, where the erased key leaves data
        // unset.
        QCOMPARE(JsonConvert::fromJsonAsT<BillListEntity>(reply)->data->size(), 0);
        reply.erase("data");
        QVERIFY(!JsonConvert::fromJsonAsT<BillListEntity>(reply)->data);

        Json bill = loadSandboxData("bill/bill_info.json");
        bill["data"]["rows"].push_back(42);
        const BillInfoData info = *JsonConvert::fromJsonAsT<BillInfoEntity>(bill)->data;
        // The damage stays inside the list that holds the bad item: rows ends up empty, while
        // subject keeps its two entries and the bill code is still read.
        QCOMPARE(info.rows->size(), 0);
        QCOMPARE(info.subject->size(), 2);
        QCOMPARE(info.code.value(), QString("XS061500012"));
    }

    void billListCaptions_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("settle");
        QTest::addColumn<QString>("source");
        // The same number means something different in each column: 0 is a draft as a status but
        // has no settle or source caption. Numbers outside the known range, here 3 and -1, give
        // blank text in all three.
        QTest::newRow("0") << 0 << "草稿" << "" << "";
        QTest::newRow("1") << 1 << "已下单" << "部分付款" << "线下";
        QTest::newRow("2") << 2 << "已发货" << "已结清" << "微商";
        QTest::newRow("3") << 3 << "" << "" << "";
        QTest::newRow("-1") << -1 << "" << "" << "";
    }
    void billListCaptions() {
        QFETCH(int, code);
        BillListData row;
        row.status = row.settle = row.source = code;
        // QTEST compares with the named column of the current data row, which is why only code is
        // fetched above.
        QTEST(row.statusText(), "status");
        QTEST(row.settleText(), "settle");
        QTEST(row.sourceText(), "source");
    }

    void billConfigCaptionsAndIcons_data() {
        // The column holds JSON source, not the bare text, so that one row can supply a real null.
        QTest::addColumn<QString>("statusName"); // JSON
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("caption");
        // The status is a zero-based index into the comma-separated names: 0 picks the first part,
        // 1 the second. An index of 2 or -1 and a null list all give blank text.
        QTest::newRow("first") << "\"存草稿,下单\"" << 0 << "存草稿";
        QTest::newRow("second") << "\"存草稿,下单\"" << 1 << "下单";
        QTest::newRow("beyond the list") << "\"存草稿,下单\"" << 2 << "";
        QTest::newRow("null") << "null" << 0 << "";
        QTest::newRow("negative") << "\"存草稿,下单\"" << -1 << "";
    }
    void billConfigCaptionsAndIcons() {
        QFETCH(QString, statusName);
        QFETCH(int, status);
        Json json = sampleOf("bill/bill_config.json", "/data/0");
        json["status_name"] = Json::parse(statusName.toStdString());
        QTEST(BillConfigData::fromJson(json).statusCaption(status), "caption");
    }

    void billConfigIcons() {
        QuietLines quiet;
        const BillConfigData sale = BillConfigData::fromJson(sampleOf("bill/bill_config.json", "/data/3"));
        // Icons are looked up by position as well: index 2 yields 59014, and index 3 yields no
        // value at all, not a zero.
        QCOMPARE(sale.statusIcon(2).value(), 59014);
        QVERIFY(!sale.statusIcon(3));
        Json bad = sampleOf("bill/bill_config.json", "/data/3");
        bad["icons"] = Json::array({59010, "x", 59014});
        const BillConfigData emptied = BillConfigData::fromJson(bad);
        // The single text entry empties the list, so even index 0 finds nothing although 59010 in
        // front of it was readable.
        QVERIFY(emptied.icons->isEmpty());
        QVERIFY(!emptied.statusIcon(0));
        // With the key gone icons is no longer an empty list, and statusIcon has to cope with that
        // case too.
        bad.erase("icons");
        QVERIFY(!BillConfigData::fromJson(bad).statusIcon(0));
    }

    void billConfigCodePreview_data() {
        QTest::addColumn<QString>("config"); // JSON
        QTest::addColumn<QString>("preview");
        // The preview is prefix, month and day, then the number padded to five digits: XS, 0304
        // and 00012 for 4 March. The number is used as it stands, without adding one.
        QTest::newRow("padded") << "{\"prefix\": \"XS\", \"max_number\": 12}" << "XS030400012";
        // Padding sets a minimum width only, so six digits are kept whole.
        QTest::newRow("six digits") << "{\"prefix\": \"XS\", \"max_number\": 123456}" << "XS0304123456";
        // Without a prefix or number the date is followed by five zeros.
        QTest::newRow("nothing set") << "{}" << "030400000";
    }
    void billConfigCodePreview() {
        QFETCH(QString, config);
        const BillConfigData data = BillConfigData::fromJson(Json::parse(config.toStdString()));
        QTEST(data.codePreview(QDate(2024, 3, 4)), "preview");
    }

    void billGoodsStock_data() {
        QTest::addColumn<int>("spec"); // -1: any
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("qty");
        QTest::newRow("one SKU") << 31 << 11 << 22 << 18.0;
        // An open filter sums over the matching entries: colour 11 in all sizes gives 48.0, of
        // which size 22 holds 18.0. With all three filters open the total is 148.0.
        QTest::newRow("all sizes of a colour") << 31 << 11 << -1 << 48.0;
        QTest::newRow("one size of every colour") << 31 << -1 << 22 << 88.0;
        QTest::newRow("every SKU") << -1 << -1 << -1 << 148.0;
        // A combination without an entry counts as 0.0 stock, not as an unknown amount.
        QTest::newRow("no entry") << 32 << 11 << 21 << 0.0;
        QTest::newRow("colour without stock") << 31 << 13 << 21 << 0.0;
        QTest::newRow("size 0 is not any size") << 31 << 11 << 0 << 0.0;
    }
    void billGoodsStock() {
        QFETCH(int, spec);
        QFETCH(int, color);
        QFETCH(int, size);
        const BillGoodsData goods = BillGoodsData::fromJson(sampleOf("bill/bill_goods.json", "/data/0"));
        QTEST(goods.stockOf(idOrAny(spec), idOrAny(color), idOrAny(size)), "qty");
    }

    void billGoodsSkuChoiceAndSavedForm() {
        const Json list = loadSandboxData("bill/bill_goods.json")["data"];
        QVERIFY(BillGoodsData::fromJson(list[0]).needsSkuChoice());
        BillGoodsData socks = BillGoodsData::fromJson(list[1]);
        QVERIFY(!socks.needsSkuChoice());
        // Changing the size count alone is enough to demand a choice for goods that needed none
        // before.
        socks.sizeCount = 1;
        QVERIFY(socks.needsSkuChoice());

        // a record made in code starts from the constructor's values and comes
        // back equal from its saved map (recently chosen goods)
        BillGoodsData made;
        QCOMPARE(made.discount, 1.0);
        QCOMPARE(made.specCount, 1);
        QCOMPARE(made.status, 1);
        // The counts and discount start at usable values, but id starts unset and must be
        // assigned.
        QVERIFY(!made.id.isSet());
        made.id = 9001;
        made.name = QStringLiteral("条纹POLO衫");
        made.price = made.defPrice = 89.0;
        made.spec.append(BillGoodsDataSpec::fromJson(Json{{"id", 31}, {"name", "件"}, {"price", 89.0}, {"discount", 1.0}}));
        const Json saved = made.toJson();
        QCOMPARE(QString::fromStdString(saved["discount"].dump()), QString("1.0"));
        // Going through dump and parse tests the stored text, not just the JSON object in memory.
        // Equality then covers the whole record, including the nested spec.
        QVERIFY(BillGoodsData::fromJson(Json::parse(saved.dump())) == made);
    }

    void rebuyLineAsGoods() {
        const BillRebuyData line = BillRebuyData::fromJson(sampleOf("bill/bill_rebuy.json", "/data/0"));
        // The rebuy line is never converted directly: its written keys must match those the goods
        // record reads. Renaming a key on one side would silently drop the value.
        const BillGoodsData goods = BillGoodsData::fromJson(line.toJson());
        QCOMPARE(*goods.id, 2051);
        QCOMPARE(goods.price, 38.0);
        QCOMPARE(goods.discount, 1.0);
        QCOMPARE(goods.stockQty, 148.0);
        QCOMPARE(goods.defaultSpecId.value(), 31);
        QCOMPARE(goods.specCount, 2);
        QCOMPARE(goods.colorCount, 3);
        QCOMPARE(goods.unitName.value(), QString("件"));
        // The four lists come out empty but usable, while levelId stays unset.
        QVERIFY(goods.spec.isEmpty() && goods.stock.isEmpty() && goods.color.isEmpty() && goods.size.isEmpty());
        QVERIFY(!goods.levelId);
    }

    void rebuyStatusAndSkuChoice_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("takesStockIn");
        QTest::addColumn<bool>("choice");
        QTest::newRow("plain") << "" << true << false;
        QTest::newRow("two specs") << "spec_count=2" << false << true;
        QTest::newRow("colours") << "color_count=1" << false << true;
        QTest::newRow("sizes") << "size_count=1" << false << true;
        QTest::newRow("serials") << "sn_state=1" << false << true;
        // Batch and expiry goods need a choice only when takesStockIn is true. Extra specs,
        // colours, sizes and serials need one even when it is false.
        QTest::newRow("batch, stock in") << "batch_state=1" << true << true;
        QTest::newRow("batch, stock out") << "batch_state=1" << false << false;
        QTest::newRow("expiry, stock in") << "exp_state=1" << true << true;
        QTest::newRow("expiry, stock out") << "exp_state=1" << false << false;
    }
    void rebuyStatusAndSkuChoice() {
        QFETCH(QString, change);
        QFETCH(bool, takesStockIn);
        Json json = sampleOf("bill/bill_rebuy.json", "/data/1"); // one spec, no colours or sizes
        // Batch tracking is switched off first so that only the change under test decides. It must
        // precede the change, which may set batch_state to 1 again.
        json["batch_state"] = false;
        // Splitting an empty text gives a single part, so kv[1] would be out of range for the
        // "plain" row. For "spec_count=2" the parts are the key and the integer 2.
        if (!change.isEmpty()) {
            const QStringList kv = change.split('=');
            json[kv[0].toStdString()] = kv[1].toInt();
        }
        QTEST(BillRebuyData::fromJson(json).needsSkuChoice(takesStockIn), "choice");
    }

    void rebuyStatusText() {
        BillRebuyData line = BillRebuyData::fromJson(sampleOf("bill/bill_rebuy.json", "/data/0"));
        // The leading blank in all captions but the draft one is part of the expected text. Status
        // 7 reads like 2, so higher numbers do not fall back to blank as they do in the bill list.
        const QList<QPair<int, QString>> cases{{0, "草稿"}, {1, " 已下单"}, {2, " 已发货"}, {7, " 已发货"}};
        for (const auto &[status, text] : cases) {
            line.status = status;
            QCOMPARE(line.statusText(), text);
        }
    }
};

KELVO_TEST_CLASS(TestBillRecords);
#include "tst_bill_records.moc"
