/*
 * Builds the example sheets that users fill in to import goods or trading partners, and hands them
 * to exportExcelFile as xlsx files. Each sheet is a list of rows (title, notes, header, samples)
 * plus a style map keyed by row index, so rows and style have to change together. For goods, the
 * trade in Firm::data picks one of three column layouts, and price and attribute columns are added
 * behind the fixed ones. Headers and sample values meet by column position alone.
 */
#include "model/excel/excel_model.h"

#include "entity/base/attr_package_entity.h"
#include "model/attr_model.h"
#include "util/firm.h"

#include <QRandomGenerator>
#include <cmath>

namespace excel_templates {

const QString kNoteColor = QStringLiteral("FF1094E2");

// A braced list cannot be the right operand of <<, so this gives it a type and turns each value
// into a QVariant cell.
QVariantList cells(std::initializer_list<QVariant> values) { return QVariantList(values); }

void appendAll(QVariantList &row, const QList<int> &values) {
    for (int v : values)
        row.append(v);
}

// Adds one cell per string; row.append(values) would wrap the whole list in a single QVariant.
void appendAll(QVariantList &row, const QStringList &values) {
    for (const QString &v : values)
        row.append(v);
}

QVariantList blanks(int n) {
    QVariantList row;
    for (int i = 0; i < n; ++i)
        row.append(QString());
    return row;
}

// A continuation row: empty texts up to the spec (or colour) column, then its values.
QVariantList continuation(int blankCount, std::initializer_list<QVariant> values, int seed = -1) {
    QVariantList row = blanks(blankCount);
    for (const QVariant &v : values)
        row.append(v);
    // The default seed of -1 leaves the price cells off; from 0 up, one cell per price level
    // follows the values.
    if (seed >= 0)
        appendAll(row, ExcelModel::getPriceCols(seed));
    return row;
}

// The fixed values must fill every column ahead of the prices, ten in layout 2 and eight in the
// others, or prices and attributes slide under the wrong headers.
QVariantList first(std::initializer_list<QVariant> fixed, int seed, const QList<AttrPackageData> &packages) {
    QVariantList row(fixed);
    appendAll(row, ExcelModel::getPriceCols(seed));
    appendAll(row, ExcelModel::getAttrCols(packages));
    return row;
}

// Layout 2 with trade 5 gives "2-5". The trade id is dereferenced without a fallback, so it must
// be set before a goods template is built.
QString tradeMarker(int variant) { return QString::number(variant) + QLatin1Char('-') + QString::number(*Firm::data.tradeId); }

} // namespace excel_templates

// Layout 2 has batch and shelf-life columns, layout 1 colour and size, layout 0 spec and
// conversion ratio. A trade that is not listed gets layout 0.
int ExcelModel::goodsTemplateVariant(int tradeId) {
    switch (tradeId) {
    case 4:
    case 5:
    case 8:
    case 0: return 2;
    case 1: return 1;
    default: return 0;
    }
}

// Level k gets seed / k, rounded to the nearest integer with halves away from zero: seed 200 over
// three levels gives 200, 100 and 67.
QList<int> ExcelModel::getPriceCols(int seed) {
    QList<int> out;
    for (int k = 1; k <= Firm::priceLevelList.size(); ++k)
        out.append(int(std::lround(double(seed) / k)));
    return out;
}

// Gives exactly one cell per package, in package order, which is what keeps the cells under the
// attribute headers.
QStringList ExcelModel::getAttrCols(const QList<AttrPackageData> &packages) {
    QStringList out;
    for (const AttrPackageData &p : packages) {
        const int n = int(p.attrList.size());
        // A package without attributes still takes an empty cell; skipping it would move the later
        // ones a column to the left.
        if (n == 0) {
            out.append(QString());
            continue;
        }
        // bounded(n + 1) yields 0 to n and qMax lifts 0 to 1, so with three attributes c is 1, 2
        // or 3. The first c names are taken in order and joined with commas, the form note 6 of
        // the sheet asks for.
        const int c = qMax(1, int(QRandomGenerator::global()->bounded(n + 1)));
        QStringList names;
        for (int i = 0; i < c; ++i)
            names.append(p.attrList[i].name.value_or(QString()));
        out.append(names.join(QLatin1Char(',')));
    }
    return out;
}

ExcelModel::Rows ExcelModel::goodsTemplateRows(const QList<AttrPackageData> &packages) {
    using namespace excel_templates;
    const int variant = goodsTemplateVariant(*Firm::data.tradeId);
    // Title is row 0, notes are rows 1 to 7, the trade marker is row 8, the blank is row 9 and the
    // header becomes row 10. goodsTemplateStyle relies on these indexes.
    Rows rows{
        {QStringLiteral("货品导入模板")},
        {QStringLiteral("说明：")},
        {QStringLiteral("1、模板中的数据列不能删除，不能调整位置，模板中会存在几个示例货品，你可以在这个基础上参照修改，或追加更多货品")},
        {QStringLiteral("2、编号或名称至少要填写一项，不能都为空，其他列可以选填，导入时如果系统中已经存在同名的（编号+名称）货品，则跳过，不会导入")},
        {QStringLiteral("3、零售价、批发价等列是根据系统中报价类型自动生成，品牌、产地等属性列是根据系统中辅助属性资料自动生成")},
        {QStringLiteral("4、货品所属分类如果存在多级分类（最多三级），按照\\进行排列，导入时会判断系统中是否已经存在同名的记录，存在则使用，不存在则新增")},
        {QStringLiteral("5、单位规格列默认第一行即为基本单位，如果存在多单位，则复制多行货品，并填写相对第一行基本单位的换算倍数，如果没有换算关系，则换算列为空，单位列为空，将使用系统配置中的默认单位")},
        {QStringLiteral("6、输入库存数，导入商品后将自动生成盘点单添加库存，品牌等辅助属性支持多属性，用逗号拼接填入，保存时系统判断新增")},
        {QStringLiteral("行业"), tradeMarker(variant)},
        {QString()},
    };
    QVariantList header;
    if (variant == 2)
        header = cells({"编号", "名称", "条码", "所属分类", "启用批次", "保质期天数", "提前预警天数", "基本单位", "规格", "库存数"});
    else if (variant == 1)
        header = cells({"编号", "名称", "条码", "所属分类", "基本单位", "颜色", "尺码", "库存数"});
    else
        header = cells({"编号", "名称", "条码", "所属分类", "基本单位", "规格", "换算比", "库存数"});
    // Price headers come before attribute headers, the same order in which first() appends the
    // cells.
    for (const PriceLevelData &level : Firm::priceLevelList)
        header.append(*level.name);
    for (const AttrTypeData &type : Firm::attrTypeList)
        header.append(type.name.value_or(QString()));
    rows.append(header);

    // Continuation rows carry their prices right under the level titles: the
    // stray value some layouts put before them would shift every price a column.
    const QVariant none;
    if (variant == 2) {
        // Eight blanks put "200g" under column 8 (规格) and the 1 under column 9 (库存数), so the
        // prices start at column 10.
        rows << first({"1001", "肉松紫菜鸡蛋卷", "690000001", "食品\\糕点", "否", 30, 5, "盒", "100g", 1}, 30, packages)
             << continuation(8, {"200g", 1}, 50) << continuation(8, {"500g", 1}, 80)
             << first({"1002", "风油精", "690000002", "医药\\皮肤用药", "是", none, none, "瓶", "3ml", 0}, 12, packages)
             << continuation(8, {"6ml", 1}, 15) << continuation(8, {"9ml", 1}, 20)
             << first({"1003", "进口防晒乳", "690000003", "化妆品\\护肤\\防晒", "是", 365, 30, "瓶", "60ml", 0}, 200,
                      packages)
             << continuation(8, {"100g", 1}, 500);
    } else if (variant == 1) {
        // Colour and size rows pass no seed, so only the first row of each item carries prices.
        rows << first({"1001", "法式复古连衣裙", "690000001", "女装\\裙装\\连衣裙", "件", "白色", "S", 1}, 200, packages)
             << continuation(5, {"白色", "M", 1}) << continuation(5, {"白色", "L", 1})
             << continuation(5, {"红色", "S", 1})
             << first({"1002", "超软透气镂空牛皮男鞋", "690000002", "男鞋\\休闲鞋", "件", "黑色", "36", 1}, 100, packages);
        for (const char *size : {"37", "38", "39", "40", "41", "42", "43", "44"})
            rows << continuation(5, {"黑色", QString::fromLatin1(size), 1});
        rows << first({"1003", "真皮斜挎单肩小包", "690000003", "箱包", "个", "", "", 1}, 300, packages);
    } else {
        // The first number after the spec is the ratio to the base unit: a full box of 8 tiles has
        // ratio 8 and its own price seed of 1000.
        rows << first({"1001", "多功能切菜器", "690000001", "生活用品\\餐饮用具\\小工具", "个", "个", 1, 1}, 200, packages)
             << first({"1002", "学生考试文具套装", "690000002", "文具\\书写工具", "套", "4件套", 1, 1}, 100, packages)
             << continuation(5, {"6件套", 1, 1}, 180) << continuation(5, {"12件套", 1, 1}, 200)
             << first({"1003", "装修墙砖瓷片", "690000003", "家装\\瓷砖", "张", "单片", 1, 1}, 300, packages)
             << continuation(5, {"整箱8片", 8, 1}, 1000);
    }
    return rows;
}

ExcelModel::RowStyle ExcelModel::goodsTemplateStyle() {
    RowStyle style{{0, {.bold = true, .fontSize = 12}}, {10, {.bold = true}}};
    for (int i = 1; i <= 8; ++i)
        style.insert(i, {.fontColor = excel_templates::kNoteColor});
    return style;
}

ExcelModel::Rows ExcelModel::tpTemplateRows(const QString &title) {
    using namespace excel_templates;
    // Only the exact title 客户 selects the customer columns; any other title gets the supplier
    // ones.
    const bool customers = title == QStringLiteral("客户");
    Rows rows{
        {title + QStringLiteral("导入模板")},
        {QStringLiteral("说明：")},
        {QStringLiteral("1、模板中的数据列不能删除，不能调整位置，模板中会存在几个示例") + title
         + QStringLiteral("，你可以在这个基础上参照修改，或追加更多货品")},
        {QStringLiteral("2、编号或名称至少要填写一项，不能都为空，其他列可以选填，导入有名的（编号+名称）货品，则跳过，不会导入")},
        {customers ? QStringLiteral("3、报价类型主要用于给客户分类，设置不同报价类型，例如零售，批发，老客，新客，1级批发商，2级批发商等，输入名称即可")
                   : QStringLiteral("3、期初应付指当前你欠供货商的钱")},
        {QString()},
    };
    if (customers) {
        rows << cells({"名称(必填)", "电话", "期初欠款", "报价类型", "享受折扣", "收货地址", "联系人", "备注"})
             << cells({"示例客户", "13888888888", 0, "零售价", "", "四川成都人民南路", "张三", ""})
             << cells({"某分销商", "13888888881", 0, "批发价", "", "", "", ""});
    } else {
        rows << cells({"名称(必填)", "电话", "期初应付", "备注"}) << cells({"成都供货商", "13888888888", 0, ""});
    }
    return rows;
}

ExcelModel::RowStyle ExcelModel::tpTemplateStyle() {
    // Row 6 is the header in both variants, because each has the same number of note rows above
    // it.
    RowStyle style{{0, {.bold = true, .fontSize = 12}}, {6, {.bold = true}}};
    for (int i = 1; i <= 5; ++i)
        style.insert(i, {.fontColor = excel_templates::kNoteColor});
    return style;
}

QCoro::Task<> ExcelModel::shareExcelGoods() {
    auto loading = AttrModel::getAttrPackage();
    // The attribute cells are built from the packages, so the rows cannot be made until this load
    // is done.
    const QList<AttrPackageData> packages = co_await loading;
    auto writing = exportExcelFile(Firm::data.tradeName.value_or(QString()) + QStringLiteral("行业货品导入模板.xlsx"),
                                   goodsTemplateRows(packages), goodsTemplateStyle());
    co_await writing;
}

QCoro::Task<> ExcelModel::shareExcelTp(QString title) {
    auto writing = exportExcelFile(title + QStringLiteral("导入模板.xlsx"), tpTemplateRows(title), tpTemplateStyle());
    co_await writing;
}
