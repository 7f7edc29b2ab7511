/*
 * Checks how firm information, licence and user replies are read when values come in mixed types
 * or are absent. The three treat missing data differently: firm information throws on access, the
 * others leave an optional field unset. Callers therefore need a different check for each reply.
 */
#include "entity/base/user_entity.h"
#include "entity/other/firm_info_entity.h"
#include "entity/other/firm_license_entity.h"
#include "record_checks.h"
#include "support/test_registry.h"

#include <QTest>

using kelvo::test::parse;

class TestFirmInfoRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firmInfoCoercesAndKeepsIdTexts() {
        const auto e = JsonConvert::fromJsonAsT<FirmInfoEntity>(parse(
            "{\"data\": {\"admin\": 1, \"login\": \"true\", \"modify_bill\": 0, \"modify_sale_price\": false,"
            " \"shop_id\": \"2\", \"shop_name\": \"中山路店\", \"view_cost_price\": true, \"view_other_bill\": \"0\","
            " \"whse_list\": \"3,5\", \"trade_id\": 1.0}, \"retCode\": 0}"));
        QVERIFY(e.has_value());
        const FirmInfoData &d = *e->data;
        // Flags arrive as numbers, texts and booleans. The text "0" must read as false even though
        // it is not empty.
        QVERIFY(*d.admin && *d.login && !*d.modifyBill && !*d.viewOtherBill);
        QCOMPARE(*d.shopId, 2);
        QCOMPARE(d.tradeId, Opt<int>(1));
        QCOMPARE(d.whseList, QString("3,5")); // split by the firm store, held as sent
        // An absent tel is unset, whereas an absent attrList reads as blank text.
        QVERIFY(!d.tel.has_value());
        QCOMPARE(d.attrList, QString());
    }

    void firmInfoWithoutDataCannotBeRead() {
        const auto e = JsonConvert::fromJsonAsT<FirmInfoEntity>(parse("{\"data\": null, \"msg\": \"\", \"retCode\": 0}"));
        // Parsing a null data succeeds, so this check alone does not prove the data usable.
        // Touching or writing it is what throws.
        QVERIFY(e.has_value());
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, (void)*e->data);
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, e->toJson());
    }

    void licenceWithoutState() {
        const auto e = JsonConvert::fromJsonAsT<FirmLicenseEntity>(parse("{\"data\": {\"bank_name\": \"中国银行\"}}"));
        QVERIFY(e->data.has_value());
        QVERIFY(!e->data->state.has_value()); // the firm store takes this as nothing submitted
        QVERIFY(e->data->toJson()["state"].is_null());
    }

    void userListNullAndBadItem() {
        const auto none = JsonConvert::fromJsonAsT<UserEntity>(parse("{\"data\": null, \"retCode\": 0}"));
        QVERIFY(!none->data.has_value());
        QVERIFY(none->toJson()["data"].is_null());

        const auto bad = JsonConvert::fromJsonAsT<UserEntity>(parse("{\"data\": [{\"id\": 1}, 7], \"retCode\": 0}"));
        QVERIFY(bad->data.has_value());
        // The list is present but empty, so has_value() cannot tell this from a firm without
        // users; retCode is still read.
        QVERIFY(bad->data->isEmpty()); // one unreadable user empties the list
        QCOMPARE(bad->retCode, Opt<int>(0));
    }
};

KELVO_TEST_CLASS(TestFirmInfoRecords);
#include "tst_firm_info_records.moc"
