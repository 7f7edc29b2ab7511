/*
 * Converts bills and report records into worksheet rows, and reads a workbook back into bill
 * lines. The exports are two-step: a function without side effects lays out the rows, then a
 * coroutine names the file and passes them to exportExcelFile. The import runs the other way, one
 * row at a time: checks on the text come first, then the goods lookups, then the change to the
 * bill and its grid. A row that fails is noted and skipped, so the rows after it are still tried.
 * The bill can disappear while the import waits, which is why its pointer is tested after the
 * waits.
 */
#include "model/excel/excel_model.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "model/excel/xlsx_reader.h"
#include "model/goods_list_model.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <QPointer>
#include <array>

namespace excel_bill {

// Keeps the JSON kind, so numbers stay numbers in the sheet. Null, arrays and objects give an
// invalid QVariant, which the writer leaves as an empty cell.
QVariant cellOf(const nlohmann::ordered_json &v) {
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>();
    // Tested before is_number, which is true for integers as well; the other way round they would
    // all become doubles.
    if (v.is_number_integer())
        return qlonglong(v.get<qint64>());
    if (v.is_number())
        return v.get<double>();
    return {};
}

bool masksCost(int typeId) {
    static constexpr std::array types{1, 2, 8, 9, 10, 12, 7, 11};
    // A permission that is not set counts as refused, so costs are masked for the listed types
    // until it is explicitly true.
    const bool mayView = Firm::data.viewCostPrice.isSet() && *Firm::data.viewCostPrice;
    return !mayView && std::find(types.begin(), types.end(), typeId) != types.end();
}

bool isCostField(const QString &field) {
    return field == u"sku_price" || field == u"sku_cart_price" || field == u"sku_total" || field == u"sku_cart_total";
}

QString typeNameOf(int typeId) { return Firm::billConfigList.value(typeId).typeName.value_or(QString()); }

// The firm's places for a report code; -1 for a column without one.
int placesOf(const QString &code) {
    if (!Firm::config)
        return 0;
    if (code == u"q")
        return *Firm::config->decimalQty;
    if (code == u"t")
        return *Firm::config->decimalTotal;
    if (code == u"p")
        return *Firm::config->decimalPrice;
    if (code == u"d")
        return *Firm::config->decimalDiscount;
    return -1;
}

// Only JSON numbers count: a missing key, a null or a number held as text such as "12" gives
// nullopt, which reportRows adds as 0.
std::optional<Number> numberOf(const nlohmann::ordered_json &record, const QString &key) {
    const auto it = record.find(key.toStdString());
    if (it == record.end() || !it->is_number())
        return std::nullopt;
    if (it->is_number_integer())
        return Number(it->get<qint64>());
    return Number(it->get<double>());
}

// value() returns an empty text past the end of the row, so a short row reads as if its last cells
// were blank.
QString cellText(const QStringList &row, int col) { return row.value(col); }

// The first item of this name into the SKU key; false when none has it.
template <class Item>
bool takeItem(const QList<Item> &items, const QString &name, int dimension, SkuIds &key, SkuNames &names) {
    const auto it = std::find_if(items.begin(), items.end(), [&name](const Item &x) { return x.name == name; });
    // On a miss key and names are left as they were, and the import drops the row.
    if (it == items.end())
        return false;
    key[dimension] = *it->id;
    names[dimension] = it->name;
    return true;
}

} // namespace excel_bill

ExcelModel::Rows ExcelModel::billRows(const BM &bm, const QList<ExcelGridColumn> &columns) {
    using namespace excel_bill;
    // Filtered once and used for both titles and cells, so the two can't drift out of step.
    QList<ExcelGridColumn> shown;
    for (const ExcelGridColumn &c : columns)
        if (!c.hide && !c.sys)
            shown.append(c);
    // Spacer rows hold one empty text instead of no value, because workbookBytes drops a row with
    // no values and the layout would move up.
    Rows rows{{typeNameOf(bm.typeId)},
              {bm.code},
              {QString()},
              {QStringLiteral("业务日期"), QStringLiteral("往来单位"), QStringLiteral("仓库"), QStringLiteral("业务员"),
               QStringLiteral("店铺"), QStringLiteral("备注")},
              {bm.date.toString(QStringLiteral("yyyy-MM-dd")), bm.tp.name.value_or(QString()),
               bm.warehouse.name.value_or(QString()), bm.owner.name.value_or(QString()), bm.shopName, bm.comment},
              {QString()}};
    QVariantList titles;
    for (const ExcelGridColumn &c : shown)
        titles.append(c.title);
    rows.append(titles);
    const bool mask = masksCost(bm.typeId);
    for (const auto &line : bm.cartGoodsList)
        for (const auto &sku : line->skuList) {
            // One sheet row per SKU: a line with three SKUs gives three rows, each built from the
            // line and that SKU together.
            const nlohmann::ordered_json data = line->buildRowData(*sku);
            QVariantList row;
            for (const ExcelGridColumn &c : shown) {
                // Masked before the value is looked up, so the column keeps its place and title
                // while the figure never enters the sheet.
                if (mask && isCostField(c.field)) {
                    row.append(QStringLiteral("***"));
                    continue;
                }
                const auto it = data.find(c.field.toStdString());
                row.append(it == data.end() ? QVariant() : cellOf(*it));
            }
            // a row of empty cells still stands for its SKU
            if (std::all_of(row.begin(), row.end(), [](const QVariant &v) { return !v.isValid(); }))
                row = {QString()};
            rows.append(row);
        }
    rows.append({QString()});
    return rows;
}

QCoro::Task<> ExcelModel::exportExcelBill(const BM &bm, QList<ExcelGridColumn> columns) {
    const QString name = excel_bill::typeNameOf(bm.typeId) + bm.code + QStringLiteral(".xlsx");
    // billRows has read all it needs from bm before the co_await. bm is only a reference, so code
    // added after the wait could use it only if the caller keeps the bill alive.
    auto writing = exportExcelFile(name, billRows(bm, columns));
    co_await writing;
}

// fields and columns are matched by position: the nth field fills the nth title and follows its
// code. A field beyond the last column gets an empty code.
ExcelModel::Rows ExcelModel::reportRows(const QList<nlohmann::ordered_json> &records, const QString &period,
                                        const QStringList &fields, const QStringList &columns) {
    using namespace excel_bill;
    Rows rows{{QStringLiteral("货品销售统计")}, {period}, {QString()}};
    QVariantList titles, totals;
    QStringList codes;
    for (const QString &c : columns) {
        // The title is the part before the first comma and the code the part after the last, so
        // "数量,q" gives 数量 and q; without a comma the code is empty.
        titles.append(c.section(QLatin1Char(','), 0, 0));
        const QString code = c.contains(QLatin1Char(',')) ? c.section(QLatin1Char(','), -1).trimmed() : QString();
        codes.append(code);
        // Only q and t columns are summed, starting from 0; the others start with an empty text
        // and keep it in the totals row.
        totals.append(code == u"q" || code == u"t" ? QVariant(0.0) : QVariant(QString()));
    }
    rows.append(titles);
    for (const nlohmann::ordered_json &record : records) {
        QVariantList row;
        for (int i = 0; i < fields.size(); ++i) {
            const QString code = codes.value(i);
            const int places = placesOf(code);
            // Columns without a code are copied in their own kind, neither rounded nor summed.
            if (places < 0) {
                const auto it = record.find(fields[i].trimmed().toStdString());
                row.append(it == record.end() ? QVariant() : cellOf(*it));
                continue;
            }
            double value = 0;
            // Only under q and t does a plus sign separate keys; under other codes the whole field
            // is one key.
            const QStringList keys = code == u"q" || code == u"t" ? fields[i].split(QLatin1Char('+'))
                                                                  : QStringList{fields[i]};
            // Each part is rounded before it is added, so the result can differ from rounding the
            // sum: with two places, 1.004 + 1.004 gives 1.00 + 1.00 = 2.00, not 2.01.
            for (const QString &key : keys)
                value += roundTo(numberOf(record, key.trimmed()).value_or(Number(qint64(0))), places);
            row.append(value);
            // The total adds the rounded values, so it agrees with the figures shown in the
            // column.
            if (code == u"q" || code == u"t")
                totals[i] = totals[i].toDouble() + value;
        }
        rows.append(row);
    }
    rows.append({QString()});
    // The label takes the first column's cell and replaces whatever total stood there; without
    // columns it becomes the only cell of the row.
    if (!totals.isEmpty())
        totals[0] = QStringLiteral("合计：");
    else
        totals.append(QStringLiteral("合计："));
    rows.append(totals);
    return rows;
}

QCoro::Task<> ExcelModel::exportReportExcel(QList<nlohmann::ordered_json> records, QString period, QStringList fields,
                                            QStringList columns, bool loadAll) {
    // Partly loaded records need the user's consent; declining ends here, before any row is laid
    // out.
    if (!loadAll) {
        auto asking = UiService::confirm(
            QStringLiteral("统计数据没有加载完全，可向下滑动全部数据后再试。\n确认生成不完整数据的excel吗？"));
        if (!co_await asking)
            co_return;
    }
    auto writing = exportExcelFile(QStringLiteral("货品销售统计") + period + QStringLiteral(".xlsx"),
                                   reportRows(records, period, fields, columns));
    co_await writing;
}

QCoro::Task<bool> ExcelModel::importExcelBill(BM *bm, ExcelLineGrid *grid) {
    using namespace excel_bill;
    // Becomes null when the bill is destroyed during a wait. grid is a plain pointer used after
    // the waits too, so it must outlive the import.
    QPointer<BM> guard(bm);
    QList<QStringList> rows;
    // Given to the dialog to try a chosen file. On success the sheet lands in rows, by reference,
    // so rows must live until the dialog has been awaited.
    auto accept = [&rows](const QString &path) {
        auto sheet = XlsxReader::readFirstSheetFile(path);
        if (!sheet) {
            Toast::show(QStringLiteral("excel文件读取失败！"));
            return false;
        }
        rows = std::move(*sheet);
        return true;
    };
    auto asking = UiService::showBillImportDialog(accept);
    const std::optional<QString> path = co_await asking;
    // No path means nothing was chosen; the import ends before the progress display opens.
    if (!path || !guard)
        co_return false;
    const int total = int(rows.size());
    QStringList failures;
    UiService::showProgress(QStringLiteral("开始导入..."), total);
    for (int i = 0; i < total && guard; ++i) {
        // Counted from 1 for the progress and failure texts. No row is skipped as a heading, so
        // the first one is treated as data.
        const int n = i + 1;
        const QString no = QString::number(n);
        UiService::setLoadingProgress(n, total, QStringLiteral("正在导入第 ") + no + QStringLiteral(" 行数据..."));
        const QStringList &row = rows[i];
        // Cells are read by position: item number, name, specification, colour, size, quantity,
        // price.
        const QString a = cellText(row, 0), b = cellText(row, 1), c = cellText(row, 2), d = cellText(row, 3),
                      e = cellText(row, 4), f = cellText(row, 5), g = cellText(row, 6);
        // Either the item number or the name is enough to search by; only a row with neither is
        // refused here.
        if (a.isEmpty() && b.isEmpty()) {
            failures << QStringLiteral("第") + no + QStringLiteral("行 货号和名称为空，不能导入");
            continue;
        }
        // Read the figures before anything is added: a bad one refuses the row alone.
        double qty = 0;
        // Stays unset when the price cell is empty; setCartPrice is then not called and the SKU
        // keeps the price it has.
        std::optional<double> price;
        try {
            qty = strToDouble(NumOrText(f));
            if (!g.isEmpty())
                price = strToDouble(NumOrText(g));
        } catch (...) {
            failures << QStringLiteral("第") + no + QStringLiteral("行 数量或价格不是数字，不能导入");
            continue;
        }
        const QString notFound = QStringLiteral("第") + no + QStringLiteral("行 货号:") + a + QStringLiteral("，名称:") + b
                                 + QStringLiteral(", 在货品资料中不存在，不能导入");
        auto finding = GoodsListModel::getCodeNameGoods(a, b);
        const std::optional<int> goodsId = co_await finding;
        // The lookup gave other code time to run, so bm is tested before its next use; the two
        // later waits in this loop are followed by the same test.
        if (!guard)
            co_return false;
        if (!goodsId) {
            failures << notFound;
            continue;
        }
        auto loading = bm->loadGoodsInfo(*goodsId);
        const std::optional<BillGoodsData> goods = co_await loading;
        if (!guard)
            co_return false;
        if (!goods) {
            failures << notFound;
            continue;
        }
        // The three dimensions start at 0 with empty names, and goods without colours or sizes
        // keep those values in the key.
        SkuIds key{{0, 0}, {1, 0}, {2, 0}};
        SkuNames names{{0, QString()}, {1, QString()}, {2, QString()}};
        // A named specification must match exactly or the row fails. A blank cell takes the first
        // of the goods' specifications, or the default one when the list is empty.
        if (!c.isEmpty()) {
            const auto spec = std::find_if(goods->spec.begin(), goods->spec.end(),
                                           [&c](const BillGoodsDataSpec &s) { return s.name == c; });
            if (spec == goods->spec.end()) {
                failures << QStringLiteral("第") + no + QStringLiteral("行 商品没有规格“") + c
                                + QStringLiteral("”，导入失败");
                continue;
            }
            key[0] = *spec->id;
            names[0] = spec->name;
        } else if (!goods->spec.isEmpty()) {
            key[0] = *goods->spec.first().id;
            names[0] = goods->spec.first().name;
        } else {
            key[0] = goods->defaultSpecId.value_or(0);
            names[0] = goods->defaultSpecName;
        }
        // A colour and a size are read only for goods that have them; then they must match.
        if (goods->colorCount > 0 && !takeItem(goods->color, d, SkuKey::color, key, names)) {
            failures << QStringLiteral("第") + no + QStringLiteral("行 商品没有填写颜色名称，导入失败");
            continue;
        }
        if (goods->sizeCount > 0 && !takeItem(goods->size, e, SkuKey::size, key, names)) {
            failures << QStringLiteral("第") + no + QStringLiteral("行 商品没有填写尺码名称，导入失败");
            continue;
        }
        // Done only after specification, colour and size are settled, so a row refused by those
        // checks doesn't reveal a column.
        if (goods->colorCount > 0)
            grid->showColumn(QStringLiteral("color_name"));
        if (goods->sizeCount > 0)
            grid->showColumn(QStringLiteral("size_name"));
        // Called after the figures and attributes have passed, so a row refused by those checks
        // never asks the bill for a line.
        auto adding = bm->findAddGoods(false, 0, *goodsId);
        const std::shared_ptr<CartGoods> line = co_await adding;
        if (!guard)
            co_return false;
        if (!line) {
            failures << notFound;
            continue;
        }
        // A SKU already on the line under this key is reused; addSku runs only when there is none.
        GoodsSku *sku = line->findSku(key);
        if (!sku)
            sku = line->addSku(key, names);
        if (!sku) {
            failures << notFound;
            continue;
        }
        sku->setQty(qty);
        if (price)
            sku->setCartPrice(*price);
        // Runs after quantity and price are set and before buildRowData, so the grid row is built
        // from the refreshed line.
        line->refreshTotal();
        const int count = grid->rowCount();
        // The new row goes in at the last row's index: with 5 rows in the grid that is 4, and an
        // empty grid gets 0.
        grid->insertRow(line->buildRowData(*sku), count > 0 ? count - 1 : 0);
    }
    UiService::closeLoading();
    if (!guard)
        co_return false;
    // A refused row adds exactly one message, so this is also the number of failed rows: 10 rows
    // with 3 messages report 7 imported.
    const int failed = int(failures.size());
    ImportSummaryArgs summary{.title = QStringLiteral("单据货品excel导入"),
                              .text = QStringLiteral("导入完成，一共 %1 行，导入成功 ┋%2┋ 行，失败 ┋%3┋ 行。")
                                          .arg(total)
                                          .arg(total - failed)
                                          .arg(failed),
                              .failures = failures};
    // Started but not awaited, so the import returns true without waiting for the summary to
    // finish.
    auto showing = UiService::showImportSummary(std::move(summary));
    Q_UNUSED(showing);
    co_return true;
}
