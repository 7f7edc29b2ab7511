// Every system and master-data record read from its realistic sandbox reply:
// written back unchanged, each member of the kind its record states, and no
// crash nor loss of untouched members when values arrive with wrong types.

#include "entity/base/sku_group_entity.h"
#include "entity/base/std_goods_class_entity.h"
#include "entity/base/stock_class_total_entity.h"
#include "entity/base/subject_entity.h"
#include "entity/base/subject_info_entity.h"
#include "entity/base/supplier_entity.h"
#include "entity/base/tp_entity.h"
#include "entity/base/unit_entity.h"
#include "entity/base/user_entity.h"
#include "entity/base/whse_entity.h"
#include "entity/other/all_help_entity.h"
#include "entity/other/analysis_address_entity.h"
#include "entity/other/backup_list_entity.h"
#include "entity/other/batch_print_bill_entity.h"
#include "entity/other/default_goods_entity.h"
#include "entity/other/firm_info_entity.h"
#include "entity/other/firm_license_entity.h"
#include "entity/other/help_entity.h"
#include "entity/other/label_field_entity.h"
#include "entity/other/label_template_entity.h"
#include "entity/other/logistics_entity.h"
#include "entity/other/prt_field_entity.h"
#include "entity/other/prt_template_entity.h"
#include "entity/other/search_code_entity.h"
#include "entity/other/sys_ad_entity.h"
#include "entity/other/sys_goods_class_entity.h"
#include "entity/other/sys_trade_entity.h"
#include "entity/other/template_list_entity.h"
#include "entity/other/version_entity.h"
#include "record_checks.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

// Declares no test slots itself: it only fills the two row hooks of RecordFamilyTest. Each reply
// kind in replyRows appears again in kindRows with an empty pointer, followed there, except for
// the backup list, by rows for records nested in the same file. A new reply therefore needs a row
// in both hooks, and one more for each nested record.
class TestSystemRecordShapes : public RecordFamilyTest {
    Q_OBJECT

    void replyRows() override {
        // Each row pairs a whole reply, envelope included, with the sandbox file it is read from;
        // nested records are not named here because they are reached through their reply.
        replyRow(recordKind<FirmInfoEntity>(), "other/firm_info.json");
        replyRow(recordKind<FirmLicenseEntity>(), "other/firm_license.json");
        replyRow(recordKind<UserEntity>(), "base/user.json");
        replyRow(recordKind<WhseEntity>(), "base/whse.json");
        replyRow(recordKind<UnitEntity>(), "base/unit.json");
        replyRow(recordKind<SkuGroupEntity>(), "base/sku_group.json");
        replyRow(recordKind<DefaultGoodsEntity>(), "other/default_goods.json");
        replyRow(recordKind<TpEntity>(), "base/tp.json");
        replyRow(recordKind<SupplierEntity>(), "base/supplier.json");
        replyRow(recordKind<SubjectEntity>(), "base/subject.json");
        replyRow(recordKind<SubjectInfoEntity>(), "base/subject_info.json");
        replyRow(recordKind<StockClassTotalEntity>(), "base/stock_class_total.json");
        replyRow(recordKind<BatchPrintBillEntity>(), "other/batch_print_bill.json");
        replyRow(recordKind<LogisticsEntity>(), "other/logistics.json");
        replyRow(recordKind<VersionEntity>(), "other/version.json");
        replyRow(recordKind<SysTradeEntity>(), "other/sys_trade.json");
        replyRow(recordKind<SysGoodsClassEntity>(), "other/sys_goods_class.json");
        replyRow(recordKind<StdGoodsClassEntity>(), "base/std_goods_class.json");
        replyRow(recordKind<SysAdEntity>(), "other/sys_ad.json");
        replyRow(recordKind<SearchCodeEntity>(), "other/search_code.json");
        replyRow(recordKind<HelpEntity>(), "other/help.json");
        replyRow(recordKind<AllHelpEntity>(), "other/all_help.json");
        replyRow(recordKind<BackupListEntity>(), "other/backup_list.json");
        replyRow(recordKind<AnalysisAddressEntity>(), "other/analysis_address.json");
        replyRow(recordKind<TemplateListEntity>(), "other/template_list.json");
        replyRow(recordKind<PrtTemplateEntity>(), "other/prt_template.json");
        replyRow(recordKind<PrtFieldEntity>(), "other/prt_field.json");
        replyRow(recordKind<LabelTemplateEntity>(), "other/label_template.json");
        replyRow(recordKind<LabelFieldEntity>(), "other/label_field.json");
    }

    void kindRows() override {
        // The arguments are the record kind, its sandbox file, a JSON pointer to the record inside
        // that file, the keys that must be present, and optionally a JSON text with the values
        // absent keys take. The data key is required here, whereas most replies below list no
        // required key.
        kindRow(recordKind<FirmInfoEntity>(), "other/firm_info.json", "", {"data"});
        // The eight listed keys, mostly rights and the shop's identity, must arrive, while the
        // seven texts fall back to an empty string. No key stands in both places, since a key with
        // a fallback is not required.
        kindRow(recordKind<FirmInfoData>(), "other/firm_info.json", "/data",
                {"admin", "login", "modify_bill", "modify_sale_price", "shop_id", "shop_name", "view_cost_price",
                 "view_other_bill"},
                "{\"firm_name\": \"\", \"logo\": \"\", \"user_name\": \"\", \"attr_list\": \"\", \"tp_label_list\": "
                "\"\", \"whse_list\": \"\", \"shop_list\": \"\"}");
        kindRow(recordKind<FirmLicenseEntity>(), "other/firm_license.json", "", {});
        // An empty list and no fifth argument state that the record has neither required keys nor
        // fallback values.
        kindRow(recordKind<FirmLicenseData>(), "other/firm_license.json", "/data", {});
        kindRow(recordKind<UserEntity>(), "base/user.json", "", {});
        // The pointer ends in a list index counted from zero, so /data/1 is the second user; a
        // sandbox list shortened below the index leaves the row without a record to test.
        kindRow(recordKind<UserData>(), "base/user.json", "/data/1", {});
        kindRow(recordKind<WhseEntity>(), "base/whse.json", "", {});
        kindRow(recordKind<WhseData>(), "base/whse.json", "/data/0", {});
        kindRow(recordKind<UnitEntity>(), "base/unit.json", "", {});
        // An absent spec_list is read as an empty list, but default_spec_id has no such fallback
        // and must arrive.
        kindRow(recordKind<UnitData>(), "base/unit.json", "/data/0", {"default_spec_id"}, "{\"spec_list\": []}");
        kindRow(recordKind<UnitDataSpecList>(), "base/unit.json", "/data/0/spec_list/1", {"id"}, "{\"name\": \"\"}");
        kindRow(recordKind<SkuGroupEntity>(), "base/sku_group.json", "", {});
        kindRow(recordKind<SkuGroupData>(), "base/sku_group.json", "/data/0", {}, "{\"sku_list\": []}");
        kindRow(recordKind<SkuGroupDataSkuList>(), "base/sku_group.json", "/data/0/sku_list/2", {},
                "{\"select\": false}");
        // the keys only carried along may be missing; the rest must arrive
        kindRow(recordKind<DefaultGoodsEntity>(), "other/default_goods.json", "", {"data", "msg", "retCode"});
        // Both nested records must be present, and each is checked by its own row below with a
        // pointer one level deeper.
        kindRow(recordKind<DefaultGoodsData>(), "other/default_goods.json", "/data", {"goods_class", "unit"});
        kindRow(recordKind<DefaultGoodsDataGoodsClass>(), "other/default_goods.json", "/data/goods_class",
                {"id", "name", "par_id"});
        // Unlike UnitData above, which only requires default_spec_id, this unit record requires
        // seven keys, spec_list among them, so a missing list is not read as an empty one.
        kindRow(recordKind<DefaultGoodsDataUnit>(), "other/default_goods.json", "/data/unit",
                {"default_spec_id", "id", "name", "spec_list", "spec_names", "sys", "unit_type"});
        // This record and UnitDataSpecList are separate types with separate rules: name falls back
        // to an empty text there and is required here.
        kindRow(recordKind<DefaultGoodsDataUnitSpecList>(), "other/default_goods.json", "/data/unit/spec_list/1",
                {"id", "name", "sort_id", "unit_rate"});
        kindRow(recordKind<TpEntity>(), "base/tp.json", "", {});
        kindRow(recordKind<TpData>(), "base/tp.json", "/data/0", {});
        kindRow(recordKind<SupplierEntity>(), "base/supplier.json", "", {});
        kindRow(recordKind<SupplierData>(), "base/supplier.json", "/data/0", {});
        kindRow(recordKind<SubjectEntity>(), "base/subject.json", "", {});
        kindRow(recordKind<SubjectData>(), "base/subject.json", "/data", {});
        kindRow(recordKind<SubjectDataLs>(), "base/subject.json", "/data/ls/1", {});
        kindRow(recordKind<SubjectInfoEntity>(), "base/subject_info.json", "", {});
        kindRow(recordKind<SubjectInfoData>(), "base/subject_info.json", "/data", {});
        kindRow(recordKind<StockClassTotalEntity>(), "base/stock_class_total.json", "", {});
        kindRow(recordKind<StockClassTotalData>(), "base/stock_class_total.json", "/data", {});
        kindRow(recordKind<BatchPrintBillEntity>(), "other/batch_print_bill.json", "", {});
        kindRow(recordKind<BatchPrintBillData>(), "other/batch_print_bill.json", "/data/2", {});
        kindRow(recordKind<LogisticsEntity>(), "other/logistics.json", "", {});
        // An absent list is read as an empty one; the entry row below still needs at least one
        // item in the file.
        kindRow(recordKind<LogisticsData>(), "other/logistics.json", "/data", {}, "{\"list\": []}");
        kindRow(recordKind<LogisticsDataList>(), "other/logistics.json", "/data/list/0", {});
        kindRow(recordKind<VersionEntity>(), "other/version.json", "", {});
        // A reply lacking these keys still yields a record: upgrade_type becomes the number 0 and
        // both texts become empty.
        kindRow(recordKind<VersionData>(), "other/version.json", "/data", {},
                "{\"download_url\": \"\", \"upgrade_type\": 0, \"ver\": \"\"}");
        kindRow(recordKind<SysTradeEntity>(), "other/sys_trade.json", "", {});
        kindRow(recordKind<SysTradeData>(), "other/sys_trade.json", "/data/0", {});
        kindRow(recordKind<SysGoodsClassEntity>(), "other/sys_goods_class.json", "", {});
        kindRow(recordKind<SysGoodsClassData>(), "other/sys_goods_class.json", "/data/1", {"id"});
        kindRow(recordKind<StdGoodsClassEntity>(), "base/std_goods_class.json", "", {});
        // name, expand, select and space may be absent, while has_son, id and par_id must arrive
        // because they have no fallback.
        kindRow(recordKind<StdGoodsClassData>(), "base/std_goods_class.json", "/data/1", {"has_son", "id", "par_id"},
                "{\"name\": \"\", \"expand\": false, \"select\": false, \"space\": \"\"}");
        kindRow(recordKind<SysAdEntity>(), "other/sys_ad.json", "", {});
        kindRow(recordKind<SysAdData>(), "other/sys_ad.json", "/data/0", {});
        kindRow(recordKind<SearchCodeEntity>(), "other/search_code.json", "", {});
        kindRow(recordKind<SearchCodeData>(), "other/search_code.json", "/data", {"set_password", "sys"});
        // its reader takes a missing list as an empty one
        kindRow(recordKind<HelpEntity>(), "other/help.json", "", {"msg", "retCode"});
        // The reply tolerates a missing data list, but once an entry is there its items list and
        // type_name must be present.
        kindRow(recordKind<HelpData>(), "other/help.json", "/data/0", {"items", "type_name"});
        kindRow(recordKind<HelpDataItems>(), "other/help.json", "/data/0/items/1",
                {"title", "content", "url", "video", "video_thumbnail"});
        kindRow(recordKind<AllHelpEntity>(), "other/all_help.json", "", {});
        kindRow(recordKind<AllHelpData>(), "other/all_help.json", "/data/0", {});
        // The one reply without a row for a nested record: just the envelope is tested.
        kindRow(recordKind<BackupListEntity>(), "other/backup_list.json", "", {});
        kindRow(recordKind<AnalysisAddressEntity>(), "other/analysis_address.json", "", {});
        kindRow(recordKind<AnalysisAddressData>(), "other/analysis_address.json", "/data", {});
        kindRow(recordKind<TemplateListEntity>(), "other/template_list.json", "", {});
        kindRow(recordKind<TemplateListData>(), "other/template_list.json", "/data/1", {});
        // Required means that using the missing value fails, not that reading does:
        // TestTemplateRecords reads this reply with null data and gets the exception only on
        // dereferencing it.
        kindRow(recordKind<PrtTemplateEntity>(), "other/prt_template.json", "", {"data"});
        kindRow(recordKind<PrtTemplateData>(), "other/prt_template.json", "/data", {},
                "{\"bill_type_id\": \"\", \"row\": []}");
        // first_row_height has no fallback, so writing a row that never received it throws; an
        // absent field list becomes empty and an absent border becomes 0.
        kindRow(recordKind<PrtTemplateDataRow>(), "other/prt_template.json", "/data/row/2", {"first_row_height"},
                "{\"field\": [], \"row_table_border\": 0}");
        kindRow(recordKind<PrtTemplateDataRowField>(), "other/prt_template.json", "/data/row/2/field/2", {"value"});
        kindRow(recordKind<PrtFieldEntity>(), "other/prt_field.json", "", {});
        kindRow(recordKind<PrtFieldData>(), "other/prt_field.json", "/data/1", {}, "{\"field_list\": []}");
        kindRow(recordKind<PrtFieldDataFieldList>(), "other/prt_field.json", "/data/1/field_list/1", {"pivot_key"});
        kindRow(recordKind<LabelTemplateEntity>(), "other/label_template.json", "", {});
        // The sizes fall back to the integer 0 here, whereas the element record in the next row
        // uses 0.0 for its height and width.
        kindRow(recordKind<LabelTemplateData>(), "other/label_template.json", "/data/0", {},
                "{\"fields\": [], \"gap\": 0, \"height\": 0, \"width\": 0, \"name\": \"\"}");
        // height and width are real numbers and x, y, align and space_between whole ones, which is
        // why the text writes 0.0 for the first two only: an integer 1 read as height is written
        // back as 1.0. The pointer takes the fifth element of the first template.
        kindRow(recordKind<LabelTemplateDataFields>(), "other/label_template.json", "/data/0/fields/4", {},
                "{\"field_title\": \"\", \"height\": 0.0, \"title\": \"\", \"value\": \"\", \"width\": 0.0, \"x\": 0, "
                "\"y\": 0, \"align\": 0, \"space_between\": 0}");
        kindRow(recordKind<LabelFieldEntity>(), "other/label_field.json", "", {});
        kindRow(recordKind<LabelFieldData>(), "other/label_field.json", "/data/1", {}, "{\"title\": \"\"}");
    }
};

KELVO_TEST_CLASS(TestSystemRecordShapes);
#include "tst_system_record_shapes.moc"
