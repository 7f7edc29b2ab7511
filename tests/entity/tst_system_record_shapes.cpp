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
#include "support/record_checks.h"
#include "support/test_registry.h"

#include <QTest>

using namespace kelvo::test;

namespace {

const QHash<QString, RecordIo> &records() {
    static const auto table = recordIoTable<FirmInfoEntity, FirmInfoData, FirmLicenseEntity, FirmLicenseData,
                                            UserEntity, UserData, WhseEntity, WhseData, UnitEntity, UnitData,
                                            UnitDataSpecList, SkuGroupEntity, SkuGroupData, SkuGroupDataSkuList,
                                            DefaultGoodsEntity, DefaultGoodsData, DefaultGoodsDataGoodsClass,
                                            DefaultGoodsDataUnit, DefaultGoodsDataUnitSpecList, TpEntity, TpData,
                                            SupplierEntity, SupplierData, SubjectEntity, SubjectData, SubjectDataLs,
                                            SubjectInfoEntity, SubjectInfoData, StockClassTotalEntity,
                                            StockClassTotalData, BatchPrintBillEntity, BatchPrintBillData,
                                            LogisticsEntity, LogisticsData, LogisticsDataList, VersionEntity,
                                            VersionData, SysTradeEntity, SysTradeData, SysGoodsClassEntity,
                                            SysGoodsClassData, StdGoodsClassEntity, StdGoodsClassData, SysAdEntity,
                                            SysAdData, SearchCodeEntity, SearchCodeData, HelpEntity, HelpData,
                                            HelpDataItems, AllHelpEntity, AllHelpData, BackupListEntity,
                                            AnalysisAddressEntity, AnalysisAddressData, TemplateListEntity,
                                            TemplateListData, PrtTemplateEntity, PrtTemplateData, PrtTemplateDataRow,
                                            PrtTemplateDataRowField, PrtFieldEntity, PrtFieldData,
                                            PrtFieldDataFieldList, LabelTemplateEntity, LabelTemplateData,
                                            LabelTemplateDataFields, LabelFieldEntity, LabelFieldData>();
    return table;
}

} // namespace

class TestSystemRecordShapes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shape_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("kinds");

        QTest::newRow("FirmInfoEntity") << "other/firm_info.json" << "" << "data! msg retCode";
        QTest::newRow("FirmInfoData")
            << "other/firm_info.json" << "/data"
            << "admin! avatar create_time firm_id firm_name=\"\" login! logo=\"\" modify_bill! modify_sale_price! "
               "nick_name open_id owner_id profile reg_type shop_id! shop_name! tel trade_id trade_name "
               "user_name=\"\" view_cost_price! view_other_bill! attr_list=\"\" tp_label_list=\"\" "
               "whse_list=\"\" shop_list=\"\"";
        QTest::newRow("FirmLicenseEntity") << "other/firm_license.json" << "" << "data msg retCode";
        QTest::newRow("FirmLicenseData")
            << "other/firm_license.json" << "/data"
            << "bank_code bank_name branch_name card_image1 card_image2 firm_id license_image link_email "
               "link_name link_tel type state";
        QTest::newRow("UserEntity") << "base/user.json" << "" << "data msg retCode";
        QTest::newRow("UserData") << "base/user.json" << "/data/1"
                                  << "action_list admin avatar block_list code email name id login modify_bill "
                                     "modify_sale_price module_list nick_name open_id view_cost_price "
                                     "view_other_bill";
        QTest::newRow("WhseEntity") << "base/whse.json" << "" << "data msg retCode";
        QTest::newRow("WhseData") << "base/whse.json" << "/data/0" << "address create_time firm_id id name status sys tel";
        QTest::newRow("UnitEntity") << "base/unit.json" << "" << "data msg retCode";
        QTest::newRow("UnitData") << "base/unit.json" << "/data/0"
                                  << "default_spec_id! id name spec_list=[] spec_names sys unit_type";
        QTest::newRow("UnitDataSpecList") << "base/unit.json" << "/data/0/spec_list/1"
                                          << "id! name=\"\" sort_id unit_rate";
        QTest::newRow("SkuGroupEntity") << "base/sku_group.json" << "" << "data msg retCode";
        QTest::newRow("SkuGroupData") << "base/sku_group.json" << "/data/0" << "group_id group_name sku_list=[] sku_str";
        QTest::newRow("SkuGroupDataSkuList") << "base/sku_group.json" << "/data/0/sku_list/2"
                                             << "id std_id name select=false";
        // the keys only carried along may be missing; the rest must arrive
        QTest::newRow("DefaultGoodsEntity") << "other/default_goods.json" << "" << "data! msg! retCode!";
        QTest::newRow("DefaultGoodsData") << "other/default_goods.json" << "/data" << "goods_class! unit!";
        QTest::newRow("DefaultGoodsDataGoodsClass") << "other/default_goods.json" << "/data/goods_class"
                                                    << "id! name! par_id! top_id";
        QTest::newRow("DefaultGoodsDataUnit")
            << "other/default_goods.json" << "/data/unit"
            << "default_spec_id! firm_id id! name! spec_list! spec_names! sys! unit_type!";
        QTest::newRow("DefaultGoodsDataUnitSpecList") << "other/default_goods.json" << "/data/unit/spec_list/1"
                                                      << "firm_id id! name! sort_id! unit_id unit_rate!";
        QTest::newRow("TpEntity") << "base/tp.json" << "" << "data msg retCode";
        QTest::newRow("TpData") << "base/tp.json" << "/data/0"
                                << "birthday comment create_time debt discount id img level_id name owner_id status "
                                   "sys tel type";
        QTest::newRow("SupplierEntity") << "base/supplier.json" << "" << "data msg retCode";
        QTest::newRow("SupplierData") << "base/supplier.json" << "/data/0"
                                      << "comment debt id name select sort_data status sys tel type create_time "
                                         "ini_debt level_id";
        QTest::newRow("SubjectEntity") << "base/subject.json" << "" << "data msg retCode";
        QTest::newRow("SubjectData") << "base/subject.json" << "/data" << "ls par_code";
        QTest::newRow("SubjectDataLs") << "base/subject.json" << "/data/ls/1"
                                       << "code firm_id name sort_id sys type_id link_id";
        QTest::newRow("SubjectInfoEntity") << "base/subject_info.json" << "" << "data msg retCode";
        QTest::newRow("SubjectInfoData") << "base/subject_info.json" << "/data" << "code firm_id name sort_id sys type_id";
        QTest::newRow("StockClassTotalEntity") << "base/stock_class_total.json" << "" << "data msg retCode";
        QTest::newRow("StockClassTotalData") << "base/stock_class_total.json" << "/data"
                                             << "stock_qty stock_count stock_total";
        QTest::newRow("BatchPrintBillEntity") << "other/batch_print_bill.json" << "" << "data msg retCode";
        QTest::newRow("BatchPrintBillData") << "other/batch_print_bill.json" << "/data/2" << "id type_id";
        QTest::newRow("LogisticsEntity") << "other/logistics.json" << "" << "data msg retCode";
        QTest::newRow("LogisticsData") << "other/logistics.json" << "/data"
                                       << "courier courierPhone deliverystatus expName expPhone expSite issign "
                                          "list=[] logo number takeTime type updateTime";
        QTest::newRow("LogisticsDataList") << "other/logistics.json" << "/data/list/0" << "status time";
        QTest::newRow("VersionEntity") << "other/version.json" << "" << "data msg retCode";
        QTest::newRow("VersionData") << "other/version.json" << "/data"
                                     << "download_url=\"\" upgrade_tips upgrade_type=0 ver=\"\"";
        QTest::newRow("SysTradeEntity") << "other/sys_trade.json" << "" << "data msg retCode";
        QTest::newRow("SysTradeData") << "other/sys_trade.json" << "/data/0" << "id name";
        QTest::newRow("SysGoodsClassEntity") << "other/sys_goods_class.json" << "" << "data msg retCode";
        QTest::newRow("SysGoodsClassData") << "other/sys_goods_class.json" << "/data/1" << "id! name tips";
        QTest::newRow("StdGoodsClassEntity") << "base/std_goods_class.json" << "" << "data msg retCode";
        QTest::newRow("StdGoodsClassData")
            << "base/std_goods_class.json" << "/data/1"
            << "has_son! id! name=\"\" par_id! expand=false select=false space=\"\"";
        QTest::newRow("SysAdEntity") << "other/sys_ad.json" << "" << "data msg retCode";
        QTest::newRow("SysAdData") << "other/sys_ad.json" << "/data/0"
                                   << "content count id img_url open_url title type dark_url";
        QTest::newRow("SearchCodeEntity") << "other/search_code.json" << "" << "data msg retCode";
        QTest::newRow("SearchCodeData") << "other/search_code.json" << "/data" << "firm_id id set_password! sys!";
        // its reader takes a missing list as an empty one
        QTest::newRow("HelpEntity") << "other/help.json" << "" << "data msg! retCode!";
        QTest::newRow("HelpData") << "other/help.json" << "/data/0" << "items! type_name!";
        QTest::newRow("HelpDataItems") << "other/help.json" << "/data/0/items/1"
                                       << "title! content! url! video! video_thumbnail!";
        QTest::newRow("AllHelpEntity") << "other/all_help.json" << "" << "data msg retCode";
        QTest::newRow("AllHelpData") << "other/all_help.json" << "/data/0"
                                     << "content title type_name url video video_thumbnail";
        QTest::newRow("BackupListEntity") << "other/backup_list.json" << "" << "data msg retCode";
        QTest::newRow("AnalysisAddressEntity") << "other/analysis_address.json" << "" << "data msg retCode";
        QTest::newRow("AnalysisAddressData") << "other/analysis_address.json" << "/data" << "address names tels";
        QTest::newRow("TemplateListEntity") << "other/template_list.json" << "" << "data msg retCode";
        QTest::newRow("TemplateListData")
            << "other/template_list.json" << "/data/1"
            << "bill_type_id comment id name page_div page_width print_type page_type sort_id";
        QTest::newRow("PrtTemplateEntity") << "other/prt_template.json" << "" << "data! msg retCode";
        QTest::newRow("PrtTemplateData")
            << "other/prt_template.json" << "/data"
            << "bill_type_id=\"\" comment firm_id id name page_div page_width print_type row=[] sort_id page_type";
        QTest::newRow("PrtTemplateDataRow")
            << "other/prt_template.json" << "/data/row/2"
            << "field=[] firm_id first_row_height! id row_image row_order row_table_hide_title row_table_style "
               "row_type template_id row_table_border=0 selectField";
        QTest::newRow("PrtTemplateDataRowField")
            << "other/prt_template.json" << "/data/row/2/field/2"
            << "align col_order count entity ex_value field_id firm_id flex_value height id key pivot_key row_order "
               "style sub_entity tab_field template_id title type type_name value! weight width wrap";
        QTest::newRow("PrtFieldEntity") << "other/prt_field.json" << "" << "data msg retCode";
        QTest::newRow("PrtFieldData") << "other/prt_field.json" << "/data/1" << "field_list=[] tab_field type_name";
        QTest::newRow("PrtFieldDataFieldList")
            << "other/prt_field.json" << "/data/1/field_list/1"
            << "entity id key pivot_key! style sub_entity tab_field title type_name";
        QTest::newRow("LabelTemplateEntity") << "other/label_template.json" << "" << "data msg retCode";
        QTest::newRow("LabelTemplateData") << "other/label_template.json" << "/data/0"
                                           << "fields=[] gap=0 height=0 width=0 id name=\"\"";
        QTest::newRow("LabelTemplateDataFields")
            << "other/label_template.json" << "/data/0/fields/4"
            << "entity ex_value field_title=\"\" height=0.0 id template_id title=\"\" type value=\"\" width=0.0 "
               "x=0 y=0 align=0 space_between=0 labelWidth imageBytes";
        QTest::newRow("LabelFieldEntity") << "other/label_field.json" << "" << "data msg retCode";
        QTest::newRow("LabelFieldData") << "other/label_field.json" << "/data/1" << "entity ex_value firm_id title=\"\"";
    }
    void shape() {
        QFETCH(QString, file);
        QFETCH(QString, pointer);
        QFETCH(QString, kinds);
        checkRecordShape(records().value(QTest::currentDataTag()), file, pointer, kinds);
    }

    void wrongTypes_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("FirmInfoEntity") << "other/firm_info.json";
        QTest::newRow("FirmLicenseEntity") << "other/firm_license.json";
        QTest::newRow("UserEntity") << "base/user.json";
        QTest::newRow("WhseEntity") << "base/whse.json";
        QTest::newRow("UnitEntity") << "base/unit.json";
        QTest::newRow("SkuGroupEntity") << "base/sku_group.json";
        QTest::newRow("DefaultGoodsEntity") << "other/default_goods.json";
        QTest::newRow("TpEntity") << "base/tp.json";
        QTest::newRow("SupplierEntity") << "base/supplier.json";
        QTest::newRow("SubjectEntity") << "base/subject.json";
        QTest::newRow("SubjectInfoEntity") << "base/subject_info.json";
        QTest::newRow("StockClassTotalEntity") << "base/stock_class_total.json";
        QTest::newRow("BatchPrintBillEntity") << "other/batch_print_bill.json";
        QTest::newRow("LogisticsEntity") << "other/logistics.json";
        QTest::newRow("VersionEntity") << "other/version.json";
        QTest::newRow("SysTradeEntity") << "other/sys_trade.json";
        QTest::newRow("SysGoodsClassEntity") << "other/sys_goods_class.json";
        QTest::newRow("StdGoodsClassEntity") << "base/std_goods_class.json";
        QTest::newRow("SysAdEntity") << "other/sys_ad.json";
        QTest::newRow("SearchCodeEntity") << "other/search_code.json";
        QTest::newRow("HelpEntity") << "other/help.json";
        QTest::newRow("AllHelpEntity") << "other/all_help.json";
        QTest::newRow("BackupListEntity") << "other/backup_list.json";
        QTest::newRow("AnalysisAddressEntity") << "other/analysis_address.json";
        QTest::newRow("TemplateListEntity") << "other/template_list.json";
        QTest::newRow("PrtTemplateEntity") << "other/prt_template.json";
        QTest::newRow("PrtFieldEntity") << "other/prt_field.json";
        QTest::newRow("LabelTemplateEntity") << "other/label_template.json";
        QTest::newRow("LabelFieldEntity") << "other/label_field.json";
    }
    void wrongTypes() {
        QFETCH(QString, file);
        checkWrongTypes(records().value(QTest::currentDataTag()), file);
    }
};

KELVO_TEST_CLASS(TestSystemRecordShapes);
#include "tst_system_record_shapes.moc"
