#include "model/print/print_model.h"
#include "clock/clock.h"
#include "model/print/table_layout_memo.h"

#include "json/json_convert.h"
#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/pub_function.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace print_model_detail {

Json text(const QString &s) { return s.toStdString(); }

// A text cell of a barred table stands between "┃"s; pictures and grid lines do not.
bool takesBar(const PrintCell &c) {
    return c.field->style != PrintStyle::gridLine
        && (c.field->type == QLatin1String("text") || c.field->type == QLatin1String("field"));
}

// The two example goods of the template editors.
Json exampleGoods();

// The cells' widths: their shares of the line by flex, in steps of the least
// width (2 in a bordered table: its rules are wide characters).
void shareWidth(QList<PrintCell> &cells, int lineWidth, int minWidth) {
    const int n = int(cells.size());
    // Shares of the line width. A flex below 1 counts 1, so no share is
    // negative or divided by nothing.
    const auto flexOf = [](const PrintCell &c) { return std::max<qint64>(1, c.field->flexValue.value_or(1)); };
    qint64 flexSum = 0;
    for (const auto &c : cells)
        flexSum += flexOf(c);
    int sum = 0;
    for (auto &c : cells) {
        const double share = double(lineWidth) * double(flexOf(c)) / double(flexSum);
        c.cellWidth = minWidth == 2 ? 2 * int(std::lround(share / 2)) : int(std::lround(share));
        c.cellWidth = std::max(minWidth, c.cellWidth);
        sum += c.cellWidth;
    }
    if (sum != lineWidth) {
        PrintCell &last = cells.last();
        last.cellWidth += lineWidth - sum;
        if (last.cellWidth < minWidth) {
            // Rounding overran the line: the last cell keeps its least width and
            // the widest cells give up the rest.
            int over = minWidth - last.cellWidth;
            last.cellWidth = minWidth;
            while (over > 0) {
                int widest = -1;
                for (int i = n - 1; i >= 0; --i)
                    if (cells[i].cellWidth > minWidth && (widest < 0 || cells[i].cellWidth > cells[widest].cellWidth))
                        widest = i;
                if (widest < 0)
                    break; // every cell at its least: the line cannot be narrower
                cells[widest].cellWidth -= minWidth;
                over -= minWidth;
            }
        }
    }
}

} // namespace print_model_detail

PrintModel &PrintModel::instance() {
    static PrintModel model;
    return model;
}

QString PrintModel::valueText(const Json &value) {
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QString();
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return doubleToStr(qint64(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned:
        return doubleToStr(qint64(value.get<std::uint64_t>()));
    case Json::value_t::number_float:
        return doubleToStr(value.get<double>());
    default:
        return QString::fromStdString(kelvo::detail::textForm(value));
    }
}

QString PrintModel::valueText(const LineValue &value) {
    switch (value.kind) {
    case LineValue::integer:
        return doubleToStr(value.whole);
    case LineValue::real:
        return doubleToStr(value.figure);
    case LineValue::text:
        return value.str;
    case LineValue::none:
        break;
    }
    return QString();
}

// ---- Template and paper

void PrintModel::initTemplate(const std::optional<PrtTemplateData> &record) {
    clearBillPrintData();
    if (!record)
        return;
    printTemplate = PrintTemplate::fromRecord(*record);
    PrtTemplateData &t = printTemplate.data;
    if (!t.pageType || *t.pageType < 0 || *t.pageType >= PAGE_TYPES.size()) {
        const qint64 width = t.pageWidth.value_or(0);
        t.pageType = width == 80 ? 1 : width == 110 ? 2 : 0;
    }
    setPrintPage(int(*t.pageType));
}

void PrintModel::setPrintPage(int index) {
    const PrintPageType &page = PAGE_TYPES.at(index);
    PrtTemplateData &t = printTemplate.data;
    t.pageType = index;
    t.pageDiv = page.pageDiv;
    t.printType = page.printType;
    t.pageWidth = page.pageWidth;
    maxCharLength = page.charCount;
    maxImageWidth = page.width - (page.marginLeft + page.marginRight);
    if (ENV::isDesktopApp)
        maxCharLength = int(std::floor(maxImageWidth / printFontSize)) * 2;
    previewWidth = maxCharLength * 6 + 10;
}

void PrintModel::clearBillPrintData() {
    printRowList.clear();
    tableRowList.clear();
    templateRowList.clear();
    appendRowList.clear();
    billPrintRows.clear();
}

// ---- Bill print data

void PrintModel::buildPrintData(const BM &bill) {
    // The last layout and data go before the new ones are made, so these reuse
    // their memory while it is warm (a copy handed out keeps its lines).
    billPrintRows.remove(bill.id);
    printRowList.clear();
    tableRowList.clear();
    _getPrtModuleData(bill, false);
    templateMode = false;
    buildPrintRowList();
    billPrintRows.insert(bill.id, printRowList);
}

bool PrintModel::costMasked(const BM &bill) {
    const bool mayViewCost = Firm::data.viewCostPrice.isSet() && Firm::data.viewCostPrice.get();
    return !mayViewCost && BillGroup::costMasked.contains(bill.typeId);
}

Json PrintModel::goodsMap(const CartGoods &line, bool costMasked) {
    Json map = line.toJson();
    if (costMasked) {
        const Json mask = "**";
        for (const char *key : kCostKeys)
            map[key] = mask;
        if (auto items = map.find("item_list"); items != map.end() && items->is_array())
            for (Json &sku : *items)
                for (const char *key : kCostKeys)
                    sku[key] = mask;
    }
    return map;
}

bool PrintModel::readsBillLines(const PrintTemplateRow &row) {
    if (row.rowType() != QLatin1String("table") || row.fields.isEmpty()
        || row.fields.first()->entity != QLatin1String("goods") || row.tableStyle() != TableStyle::DETAIL)
        return false;
    // As buildTableData finds them: the SKUs under the last sub-list named, a
    // pivot by the last pivot column.
    QString subKey, pivotKey;
    for (const PrintFieldPtr &f : row.fields) {
        if (!f->subEntity.value_or(QString()).isEmpty())
            subKey = *f->subEntity;
        if (f->style.value_or(QString()) == PrintStyle::pivot)
            pivotKey = f->pivotKey.value_or(QString());
    }
    return subKey == QLatin1String("item_list") && pivotKey.isEmpty();
}

void PrintModel::_getPrtModuleData(const BM &bill, bool goodsMaps) {
    using print_model_detail::text;
    for (const char *module : {"goods", "bill", "customer"})
        if (auto it = moduleData.find(module); it != moduleData.end())
            *it = Json();
    Json head = bill.toJson();
    head["print_time"] = text(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    Json firm = Json::object();
    firm["name"] = text(Firm::data.firmName);
    firm["tel"] = text(Firm::data.tel.value_or(QString()));

    Json customer = bill.tp.toJson();
    const CustomerAddressData &a = bill.custAddress;
    customer["address"] = text(a.linkman.value_or(QString()) + a.tel.value_or(QString()) + a.address.value_or(QString()));

    Json expensesList = Json::array();
    for (const auto &item : bill.expenses.items)
        expensesList.push_back(item->toJson());
    Json cashList = Json::array();
    for (const auto &item : bill.cash.items)
        if (item->money.value_or(0) != 0)
            cashList.push_back(item->toJson());

    // Cost prices stay hidden from users without the right, in the lines and
    // in the head's sums they could be read back from.
    const bool masked = costMasked(bill);
    Json goods = Json::array();
    if (goodsMaps)
        for (const auto &line : bill.cartGoodsList)
            goods.push_back(goodsMap(*line, masked));
    linesBill_ = goodsMaps ? nullptr : &bill;
    if (masked) {
        const Json mask = "**";
        if (!head.empty())
            for (const char *key : {"sum_total", "discount_total", "sum_final_total", "bill_debt", "total_debt"})
                head[key] = mask;
    }

    moduleData["bill"] = std::move(head);
    moduleData["firm"] = std::move(firm);
    moduleData["customer"] = std::move(customer);
    moduleData["warehouse"] = bill.warehouse.toJson();
    moduleData["warehouse_ex"] = bill.warehouseEx().id ? bill.warehouseEx().toJson() : Json::object();
    moduleData["expenses"] = bill.expenses.toJson();
    moduleData["expenses_list"] = std::move(expensesList);
    moduleData["cash"] = bill.cash.toJson();
    moduleData["cash_list"] = std::move(cashList);
    moduleData["goods"] = std::move(goods);
    moduleData["example"] = initExampleData();
}

// ---- Row layout

void PrintModel::buildPrintRowList() {
    printRowList.clear();
    billLayout_ = true;
    const auto done = qScopeGuard([this] { billLayout_ = false; });
    for (const PrintTemplateRowPtr &row : printTemplate.rows) {
        auto line = std::make_shared<PrintRow>();
        line->templateRow = row;
        const QString type = row->rowType();
        if (type == QLatin1String("table")) {
            QList<PrintCell> cells;
            for (const auto &f : row->fields)
                cells.append(PrintCell(fieldValue(*f), f));
            line->cells = cells;
            if (row->fields.isEmpty())
                continue;
            const std::string entity = row->fields.first()->entity.value_or(QString()).toStdString();
            auto it = moduleData.find(entity);
            if (it == moduleData.end() || !it->is_array())
                continue; // no list to print: the table prints nothing
            // The goods' maps not made: the bill's lines, read as they are or
            // made into maps for a table that needs them.
            const BM *lines = entity == "goods" && it->empty() ? linesBill_.get() : nullptr;
            if (lines && !readsBillLines(*row)) {
                const bool masked = costMasked(*lines);
                for (const auto &goods : lines->cartGoodsList)
                    it->push_back(goodsMap(*goods, masked));
                linesBill_ = nullptr;
                lines = nullptr;
            }
            printRowList.append(buildTableData(line, *it, lines));
            continue;
        }
        QList<PrintCell> cells;
        const bool picture = type == QLatin1String("image") && !row->data.rowImage.value_or(QString()).isEmpty();
        for (const auto &f : row->fields) {
            if (!picture && f->type == QLatin1String("field")) {
                QString value;
                const auto module = moduleData.find(f->entity.value_or(QString()).toStdString());
                if (module != moduleData.end() && module->is_object()) {
                    const auto v = module->find(f->key.value_or(QString()).toStdString());
                    if (v != module->end())
                        value = valueText(*v);
                }
                f->value = value;
            }
            cells.append(PrintCell(fieldValue(*f), f));
        }
        line->rowHeight = 0;
        appendRowList.clear();
        line->cells = buildRowData(std::move(cells), *line);
        printRowList.append(line);
        // A text row that wrapped goes on in lines of its own right under it.
        for (const AppendRow &more : std::as_const(appendRowList)) {
            auto next = std::make_shared<PrintRow>();
            next->templateRow = row;
            next->rowIndex = -1;
            next->cells = more.cells;
            printRowList.append(next);
        }
        appendRowList.clear();
    }
    billLayout_ = false; // before anyone told lays out lines of their own
    Q_EMIT changed();
}

PrintRowPtr PrintModel::_buildPrintRow(QList<PrintCell> cells, PrintRowPtr line, int rowHeight) {
    line->rowHeight = rowHeight;
    line->cells = buildRowData(std::move(cells), *line);
    return line;
}

QList<PrintCell> PrintModel::buildRowData(QList<PrintCell> cells, const PrintRow &line) {
    if (cells.isEmpty())
        return cells;
    PrintCell &first = cells.first();
    const std::optional<QString> &firstStyle = first.field->style;
    if (firstStyle == PrintStyle::repeat) {
        const QString ch = fieldValue(*first.field);
        first.value = repeatChar(ch == QLatin1String("-") ? maxCharLength : maxCharLength / 2, ch);
        first.cellWidth = maxCharLength;
        return cells;
    }
    if (firstStyle == PrintStyle::gridLine) {
        first.value = fieldValue(*first.field);
        first.cellWidth = maxCharLength;
        return cells;
    }

    const bool isTable = line.templateRow->data.rowType == QLatin1String("table");
    const TableBorderStyle border = isTable ? line.templateRow->border() : TableBorderStyle::NONE;
    const bool bars = border == TableBorderStyle::HEAD || border == TableBorderStyle::FULL;
    const int n = int(cells.size());
    const int lineWidth = bars ? maxCharLength - (2 * n + 2) : maxCharLength;

    // A table's lines mostly have the columns of the line before, and so their widths.
    TableLayoutMemo *memo = tableMemo_;
    if (memo && memo->sameColumns(cells)) {
        memo->giveWidths(cells);
    } else {
        print_model_detail::shareWidth(cells, lineWidth, border != TableBorderStyle::NONE ? 2 : 1);
        if (memo)
            memo->keepColumns(cells);
    }

    // A cell laid out before in this table with the same value comes from the
    // memo; only the others are measured and padded.
    QVarLengthArray<bool, 16> known(n, false);
    QVarLengthArray<QString, 16> given(memo ? n : 0);
    int knownCount = 0;
    PrintCell *const laid = cells.data(); // one check that the list is its own, not one a cell
    for (int k = 0; k < n; ++k) {
        PrintCell &c = laid[k];
        if (memo) {
            if (const auto *it = memo->findCell({c.field.get(), c.cellWidth, k == n - 1, c.value.constData(), c.value.size()})) {
                c.value = it->value;
                c.wholeText = it->wholeText;
                c.restValue = QString();
                c.restLength = 0;
                known[k] = true;
                ++knownCount;
                continue;
            }
            given[k] = c.value;
        }
        const PrtTemplateDataRowField &f = *c.field;
        QString textValue;
        if (f.type == QLatin1String("field")) {
            if (f.style == PrintStyle::plain)
                textValue = f.exValue.value_or(QString()) + (templateMode ? QStringLiteral("------") : c.value);
            else
                textValue = c.value;
        } else {
            textValue = fieldValue(f);
        }
        if (f.wrap.value_or(0) == qint64(WrapType::cut)) {
            // One line: a character printer prints what fits, paper the whole
            // text narrowed to the cell.
            const QString fits = c.subStrValue(textValue);
            c.wholeText = fits.size() < textValue.size() ? textValue : QString();
            textValue = fits;
        }
        c.restValue = textValue;
        c.restLength = c.getValueLength(textValue);
    }

    if (knownCount == n)
        return cells; // every cell fitted its line before

    // A text wider than its cell goes on in continuation lines, broken between
    // words; on paper a single word wider than its cell stays whole (the
    // drawing narrows it to the cell).
    const bool paper = ENV::isDesktopApp;
    for (int i = 1;; ++i) {
        QList<PrintCell> more;
        bool rest = false;
        for (int k = 0; k < n; ++k) {
            PrintCell &c = cells[k];
            if (i == 1 && known[k])
                continue;
            QString piece;
            bool whole = false;
            if (c.restLength <= c.cellWidth || c.cellWidth <= 0) {
                piece = c.restValue;
                c.restValue.clear();
                c.restLength = 0;
                whole = true;
            } else {
                piece = c.wrapPiece(c.restValue, paper);
                // Not one character fits (a picture field, a wide character in
                // one column): the cell stays blank.
                c.restValue = piece.isEmpty() ? QString() : c.restValue.mid(piece.size());
                c.restLength = c.getValueLength(c.restValue);
            }
            rest = rest || c.restLength > 0;
            if (i == 1) {
                const bool bar = bars && print_model_detail::takesBar(c);
                c.value = c.fillSpaceChar(piece, bar ? u"┃" : u"", bar && k == n - 1 ? u"┃" : u"");
                if (memo && whole)
                    memo->keepCell({c.field.get(), c.cellWidth, k == n - 1, given[k].constData(), given[k].size()},
                                   {given[k], c.value, c.wholeText});
            } else {
                PrintCell next(QString(), c.field);
                next.cellWidth = c.cellWidth;
                next.value = next.fillSpaceChar(piece);
                more.append(next);
            }
        }
        if (i > 1)
            appendRowList.append({int(tableRowList.size()), more});
        if (!rest)
            break;
    }

    return cells;
}

int PrintModel::rowColumns(const PrintRow &line) {
    const bool bars = line.templateRow->rowType() == QLatin1String("table")
                   && (line.templateRow->border() == TableBorderStyle::HEAD || line.templateRow->border() == TableBorderStyle::FULL);
    int columns = 0;
    for (qsizetype i = 0; i < line.cells.size(); ++i) {
        const PrintCell &c = line.cells[i];
        columns += c.cellWidth;
        if (bars && print_model_detail::takesBar(c))
            columns += i == line.cells.size() - 1 ? 4 : 2; // "┃" is a wide character
    }
    return columns;
}

int PrintModel::templateRowPastPaper() const {
    for (qsizetype i = 0; i < templateRowList.size(); ++i)
        if (rowColumns(*templateRowList[i]) > maxCharLength)
            return int(i);
    return -1;
}

// ---- Example goods of the template editors

Json PrintModel::initExampleData() {
    // Made once; each call copies it, which costs a small part of making it.
    static const Json example = print_model_detail::exampleGoods();
    return example;
}

Json print_model_detail::exampleGoods() {
    using print_model_detail::text;
    const auto sku = [&](int spec, int size, int color, const char *specName, const char *sizeName,
                         const char *colorName, qint64 qty, double discount, double total, double cartTotal,
                         qint64 diffQty, double round, QStringList sn) {
        Json s = Json::object();
        s["spec_id"] = spec;
        s["size_id"] = size;
        s["color_id"] = color;
        s["spec_name"] = specName;
        s["size_name"] = sizeName;
        s["color_name"] = colorName;
        s["qty"] = qty;
        s["price"] = 10.0;
        s["discount"] = discount;
        s["total"] = total;
        s["cart_total"] = cartTotal;
        s["round"] = round;
        s["diff_qty"] = diffQty;
        s["cart_state"] = 0;
        Json list = Json::array();
        for (const QString &n : sn)
            list.push_back(text(n));
        s["sn_list"] = sn.isEmpty() ? Json() : list;
        return s;
    };
    Json a = Json::object();
    a["id"] = 1;
    a["name"] = "货品名称（打印示例）特别长的测试123";
    a["code"] = "0101";
    a["desc"] = "A";
    a["barcode"] = "112233";
    a["qty"] = 5;
    a["diff_qty"] = -7;
    a["price"] = 10.0;
    a["discount"] = 1;
    a["round"] = 0.0;
    a["total"] = 50.0;
    a["cart_total"] = 50.0;
    a["comment"] = "备注1";
    a["batch_code"] = "SL207895112";
    a["prod_date"] = "20210909";
    // The counts of its specs, sizes and colours, as a bill line has them.
    a["spec_count"] = 1;
    a["size_count"] = 3;
    a["color_count"] = 2;
    a["item_list"] = Json::array({
        sku(1, 1, 1, "件", "大", "红色", 1, 1.0, 10.0, 10.0, 1, 0.0, {"12345", "443433313", "10413411", "ad11233"}),
        sku(1, 2, 1, "件", "中", "红色", 1, 1.0, 10.0, 10.0, 1, 0.0, {"11111"}),
        sku(1, 3, 1, "件", "小", "红色", 1, 1.0, 10.0, 10.0, 1, 0.0, {}),
        sku(1, 3, 2, "件", "小", "白色", 2, 1.0, 20.0, 20.0, -10, 0.0, {}),
    });
    Json b = Json::object();
    b["id"] = 2;
    b["name"] = "B货品";
    b["code"] = "0102";
    b["desc"] = "B";
    b["barcode"] = "112233";
    b["qty"] = 3;
    b["diff_qty"] = 1;
    b["price"] = 10.0;
    b["discount"] = 0.8;
    b["round"] = 1.0;
    b["total"] = 30.0;
    b["cart_total"] = 27.0;
    b["comment"] = "备注2";
    b["batch_code"] = "SL207894212";
    b["prod_date"] = "20210707";
    b["spec_count"] = 2;
    b["size_count"] = 0;
    b["color_count"] = 0;
    b["item_list"] = Json::array({
        sku(4, 0, 0, "包", "", "", 1, 0.8, 10.0, 7.0, -2, 1.0, {}),
        sku(5, 0, 0, "箱", "", "", 2, 0.0, 20.0, 20.0, 3, 1.0, {}),
    });
    return Json::array({std::move(a), std::move(b)});
}
