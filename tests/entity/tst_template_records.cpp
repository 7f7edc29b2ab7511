/*
 * Checks print and label template records with single values picked from their sandbox replies and
 * with small inline texts. One slot covers rows, cells and the failures on values never set, one
 * copies label elements through JSON, and the last compares toSaveJson with toJson. Comparisons
 * made through text also catch differences in key order and number form.
 */
#include "entity/other/label_template_entity.h"
#include "entity/other/prt_template_entity.h"
#include "entity/other/template_list_entity.h"
#include "record_checks.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using kelvo::test::parse;
using kelvo::test::loadSandboxData;

namespace {
QString dumped(const Json &j) { return QString::fromStdString(j.dump()); }
} // namespace

class TestTemplateRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printTemplateRows() {
        const auto e = JsonConvert::fromJsonAsT<PrtTemplateEntity>(loadSandboxData("other/prt_template.json"));
        QVERIFY(e.has_value());
        const PrtTemplateData &t = *e->data;
        QCOMPARE(t.billTypeId, QString("4,5"));
        const PrtTemplateDataRow &table = t.row[2];
        QCOMPARE(*table.firstRowHeight, qint64(1));
        // the selected cell is its own record, equal to the cell it came from
        QVERIFY(table.selectField.has_value());
        QVERIFY(*table.selectField == table.field[1]);
        QVERIFY(t.row[0].toJson()["selectField"].is_null());

        // The id lies above 2147483647, the largest signed 32-bit value, so it needs a 64-bit
        // member. first_row_height is given because writing the row without it throws.
        const PrtTemplateDataRow bare = PrtTemplateDataRow::fromJson(parse("{\"first_row_height\": 0, \"id\": 5000000000}"));
        QCOMPARE(bare.id, Opt<qint64>(5000000000LL));
        QVERIFY(bare.toJson()["field"] == Json::array());
        QVERIFY(bare.toJson()["row_table_border"] == 0);
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, PrtTemplateDataRow::fromJson(Json::object()).toJson());

        const auto detail = JsonConvert::fromJsonAsT<PrtTemplateEntity>(parse("{\"data\": null, \"retCode\": 0}"));
        QVERIFY(detail.has_value());
        // Null data is accepted while reading; the exception comes only when the value is used.
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, (void)*detail->data);

        const auto list = JsonConvert::fromJsonAsT<TemplateListEntity>(parse("{\"msg\": \"\", \"retCode\": 0}"));
        QVERIFY(list->toJson()["data"].is_null());
    }

    void labelElementCopies() {
        const auto e = JsonConvert::fromJsonAsT<LabelTemplateEntity>(loadSandboxData("other/label_template.json"));
        const LabelTemplateData &t = e->data->at(0);
        for (const LabelTemplateDataFields &el : t.fields) {
            const LabelTemplateDataFields copy = LabelTemplateDataFields::fromJson(el.toJson());
            QVERIFY(copy == el); // labelWidth and imageBytes included
        }
        QVERIFY(t.fields[4].toJson()["imageBytes"] == parse("[137, 80, 78, 71]"));
        QVERIFY(t.fields[0].toJson()["imageBytes"].is_null());

        const LabelTemplateDataFields scaled = LabelTemplateDataFields::fromJson(parse("{\"height\": 1, \"width\": \"2\"}"));
        // Compared as text because the JSON numbers 1 and 1.0 are equal by value.
        QCOMPARE(dumped(scaled.toJson()["height"]), QString("1.0"));
        QCOMPARE(scaled.width, 2.0);
    }

    void labelSaveBodyLeavesPictureBytesOut() {
        const auto e = JsonConvert::fromJsonAsT<LabelTemplateEntity>(loadSandboxData("other/label_template.json"));
        const LabelTemplateData &t = e->data->at(0);
        const Json body = t.toSaveJson();
        Json expected = t.toJson();
        // The picture bytes are removed from each element of the full form, after checking that
        // the key was written; it is there even for an element whose bytes are null.
        for (Json &el : expected["fields"]) {
            QVERIFY(el.contains("imageBytes"));
            el.erase("imageBytes");
        }
        QCOMPARE(dumped(body), dumped(expected));

        LabelTemplateData fresh; // the chooser's new template: no elements, no id
        fresh.width = 40;
        fresh.height = 30;
        fresh.gap = 3;
        // The exact text fixes the key order and shows an unset id written as null and no elements
        // as an empty list.
        QCOMPARE(dumped(fresh.toSaveJson()),
                 QString("{\"fields\":[],\"gap\":3,\"height\":30,\"width\":40,\"id\":null,\"name\":\"\"}"));
    }
};

KELVO_TEST_CLASS(TestTemplateRecords);
#include "tst_template_records.moc"
