/*
 * Turns a list of goods, given as JSON items or as the lines of a bill, into the printed lines of
 * one table. buildTableData sorts the template row's fields into columns, lays out each goods by
 * the table's style, then has the borders inserted and puts continuation lines behind the lines
 * they belong to. Lines are made through _addTableRow and _buildPrintRow, which work on lists held
 * by the model and reset at the start, so one run must end before the next begins. A
 * TableLayoutMemo lives for one run and keeps value texts and laid-out cells for reuse, with small
 * front tables before its maps.
 */
#include "model/print/print_model.h"
#include "model/print/table_layout_memo.h"

#include "json/json_convert.h"
#include "model/bill/bill_model.h"
#include "model/print/print_line_values.h"
#include "util/format_exception.h"
#include "util/num_util.h"
#include "util/pub_function.h"

#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cstring>

using Json = nlohmann::ordered_json;

namespace print_table_detail {

std::string s(const QString &text) { return text.toStdString(); }
std::string keyOf(const PrtTemplateDataRowField &f) { return s(f.key.value_or(QString())); }
QString styleOf(const PrtTemplateDataRowField &f) { return f.style.value_or(QString()); }
qint64 wrapOf(const PrtTemplateDataRowField &f) { return f.wrap.value_or(0); }

// One lasting null, so that lookups can return a reference even when there is nothing to refer to.
const Json &nullJson() {
    static const Json null;
    return null;
}
// A missing key and a map that is no object both give null, which lets callers chain lookups
// without checking each step.
const Json &at(const Json &map, const std::string &key) {
    if (!map.is_object())
        return nullJson();
    const auto it = map.find(key);
    return it == map.end() ? nullJson() : *it;
}
QString textAt(const Json &map, const std::string &key) { return PrintModel::valueText(at(map, key)); }

// The lines of one list are made alike, so a key mostly stands where it stood
// in the line before: `hint` keeps that place.
const Json &at(const Json &map, const std::string &key, std::size_t &hint) {
    if (!map.is_object())
        return nullJson();
    // An ordered_json object is a vector of key and value pairs, so a member can be reached by its
    // position.
    const Json::object_t &fields = map.get_ref<const Json::object_t &>();
    const auto first = fields.begin();
    // The hint is only a guess. It is checked against this line's size and the key found there, so
    // a line made differently costs a search but cannot give a wrong value.
    if (hint < fields.size() && first[std::ptrdiff_t(hint)].first == key)
        return first[std::ptrdiff_t(hint)].second;
    for (auto it = first; it != fields.end(); ++it)
        if (it->first == key) {
            hint = std::size_t(it - first);
            return it->second;
        }
    // The hint stays as it was when the key is missing, since the next line may well have it at
    // the old place.
    return nullJson();
}

// A missing id or state counts 0.
qint64 idOf(const Json &v) {
    // Fractions are cut off, so 3.9 counts 3. Anything that is not a number counts 0, including a
    // number written as text.
    if (v.is_number_integer() || v.is_number_unsigned())
        return v.get<qint64>();
    if (v.is_number_float())
        return qint64(v.get<double>());
    return 0;
}
qint64 idOf(const Json &line, const char *key) { return idOf(at(line, key)); }

// The item's sub-list under the key; null when it has none.
Json *subListOf(Json &item, const std::string &key) {
    // The pointer leads into the item itself, so callers can sort the list in place. Adding a key
    // to the item may move its members and leave the pointer dangling.
    if (key.empty() || !item.is_object())
        return nullptr;
    const auto it = item.find(key);
    return it != item.end() && it->is_array() ? &*it : nullptr;
}

bool hasSubList(const PrtTemplateDataRowField &column, const Json &item) {
    const Json &v = at(item, s(column.subEntity.value_or(QString())));
    return v.is_array() && !v.empty();
}

QString joined(const Json &list) {
    QStringList parts;
    if (list.is_array())
        for (const Json &v : list)
            parts << PrintModel::valueText(v);
    return parts.join(u',');
}

// The ids that decide which SKU lines of a pivoted table share one printed line.
struct Group {
    qint64 color = 0, size = 0, spec = 0, cartState = 0;
    static Group of(const Json &line) {
        return {idOf(line, "color_id"), idOf(line, "size_id"), idOf(line, "spec_id"), idOf(line, "cart_state")};
    }
    // Compares every id except the one spread over columns. With size_id as the pivot, colour 1
    // size 2 and colour 1 size 3 belong together, while colour 2 starts a new line. Lines of
    // different cart_state never mix, and for any other pivot key that is the only thing that
    // separates them.
    bool continues(const Group &g, const std::string &pivotKey) const {
        if (cartState != g.cartState)
            return false;
        if (pivotKey == "size_id")
            return color == g.color && spec == g.spec;
        if (pivotKey == "color_id")
            return size == g.size && spec == g.spec;
        if (pivotKey == "spec_id")
            return color == g.color && size == g.size;
        return true;
    }
};

const char *const kMask = "**";

// What a goods line reads of a column, read once a table rather than once a cell.
struct Column {
    PrintFieldPtr field;
    std::string key;
    std::size_t hint = 0; // where the key stood in the last line read
    qint64 wrap = 0;
    // These flags choose the branch in detailLines. An itemLevel column belongs to the goods and
    // not to a SKU: it has the item style and no subEntity.
    bool rowNo = false, itemLevel = false, pattern = false, joined = false;
    // Of a table over a bill's lines: the key's value of a line and of a SKU, if they have it.
    GoodsRead goodsRead = nullptr;
    SkuRead skuRead = nullptr;
    // The values stand in the order the members are declared. Both readers stay null here;
    // buildTableData fills them in when it works on a bill.
    static Column of(const PrintFieldPtr &f) {
        const QString st = styleOf(*f);
        return {f, keyOf(*f), 0, wrapOf(*f), f->key == QLatin1String("row_no"),
                f->subEntity.value_or(QString()).isEmpty() && st == PrintStyle::item, st == PrintStyle::pattern,
                f->pivotKey == QLatin1String("join")};
    }
};

// One goods of a table's list: its map, or a bill's line whose map is made
// only once a column reads what the line's values lack.
struct TableItem {
    // One of map and goods must be set from the start, as itemMap dereferences goods when there is
    // no map.
    Json *map = nullptr;
    const CartGoods *goods = nullptr;
    bool masked = false;
    const std::string &subKey;
    // Holds the map made for a bill's line, and map then points here. A TableItem must therefore
    // not be copied once itemMap has run, or the copy would point into the original.
    Json made = Json();

    Json &itemMap() {
        if (!map) {
            made = PrintModel::goodsMap(*goods, masked);
            map = &made;
        }
        return *map;
    }
    // An index past the sub-list, or goods without one, gives null and not an error.
    const Json &subMap(size_t i) {
        const Json *sub = subListOf(itemMap(), subKey);
        return sub && i < sub->size() ? (*sub)[i] : nullJson();
    }
};

// The maps of a bill's lines are made just before they are laid out, and lie
// apart in memory, read cold: what the next lines read is fetched while one is
// laid out, in steps, as each step's address is known only once the step
// before has arrived. Of the SKUs: the map of the third from here, the keys
// read of the second, the texts among them of the next.
void prefetchKeys(const Json *third, const Json *second, const Json *next, const QList<Column> &columns,
                  std::size_t more) {
    // A null pointer means there is no such line, as near the end of the list. Prefetching is just
    // a hint to the processor and has no effect on the result.
    if (const auto *o = third ? third->get_ptr<const Json::object_t *>() : nullptr)
        __builtin_prefetch(o);
    const auto read = [&](const Json *line, const auto &fetch) {
        const auto *o = line ? line->get_ptr<const Json::object_t *>() : nullptr;
        if (!o)
            return;
        // Goods-level columns and row numbers are not read from a SKU's map, so their places are
        // left out. The rest use the same hint as the lookup that follows.
        for (const Column &c : columns)
            if (!c.itemLevel && !c.rowNo && c.hint < o->size())
                fetch(o->data()[c.hint]);
        // One more place that is read but belongs to no column: detailLines passes the position of
        // cart_state.
        if (more < o->size())
            fetch(o->data()[more]);
    };
    read(second, [](const auto &field) { __builtin_prefetch(&field); });
    read(next, [](const auto &field) {
        if (const auto *text = field.second.template get_ptr<const std::string *>())
            __builtin_prefetch(text);
    });
}

// Of the goods: the map of the one after next, and all keys of the next (a
// line is searched for keys it lacks, through all of them).
void prefetchGoods(const Json *afterNext, const Json *next) {
    if (const auto *o = afterNext ? afterNext->get_ptr<const Json::object_t *>() : nullptr)
        __builtin_prefetch(o);
    const auto *o = next ? next->get_ptr<const Json::object_t *>() : nullptr;
    if (!o || o->empty())
        return;
    // The members lie in one block, so walking it in strides of 64 bytes reaches all keys and
    // value slots without looking at any of them.
    const char *end = reinterpret_cast<const char *>(o->data() + o->size());
    for (const char *p = reinterpret_cast<const char *>(o->data()); p < end; p += 64)
        __builtin_prefetch(p);
}

} // namespace print_table_detail

namespace ptd = print_table_detail;

// A table's lines ask for a few dozen cells again and again: a small table in
// front of the hash, by the cell's field and text address, mostly has them.
std::size_t TableLayoutMemo::frontSlot(const CellKey &key) {
    // The lowest bits of such addresses are mostly alike because of alignment, so they are shifted
    // out before mixing. Two keys may still share a slot; findCell compares the whole key, so that
    // costs a hash lookup and nothing more.
    const auto text = reinterpret_cast<std::uintptr_t>(key.text), field = reinterpret_cast<std::uintptr_t>(key.field);
    return std::size_t((text >> 3) ^ (field >> 4) ^ std::uintptr_t(key.width) * 0x9e37u) % kFront;
}

const TableLayoutMemo::Cell *TableLayoutMemo::findCell(const CellKey &key) {
    Front &front = front_[frontSlot(key)];
    if (front.cell && front.key == key)
        return front.cell;
    const auto it = cells_.find(key);
    if (it == cells_.end())
        return nullptr;
    // The slot's former cell is displaced here but stays in cells_. Front slots hold plain
    // pointers, so cells_ must keep its entries at fixed addresses while it grows.
    front = {key, &it->second};
    return &it->second;
}

void TableLayoutMemo::keepCell(const CellKey &key, const Cell &cell) {
    const auto [it, added] = cells_.emplace(key, cell);
    // A cell already kept under this key is overwritten in place, so pointers to it see the new
    // layout.
    if (!added)
        it->second = cell;
    front_[frontSlot(key)] = {key, &it->second};
}

// A few dozen values come again and again: a small table by the value's bits
// (or a text's length and first bytes) in front of the maps mostly has them.
namespace print_table_detail {
// Multiplicative hashing: the shift by 58 leaves the top 6 bits of the product, a slot from 0 to
// 63, so values_ needs at least 64 entries.
std::size_t valueSlot(std::uint64_t bits) { return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> 58); }
} // namespace print_table_detail

QString TableLayoutMemo::numberText(std::uint64_t bits, bool real, double figure, qint64 whole) {
    // The kind is part of both the slot and the comparison because a whole number and a double can
    // have the same bits: 4607182418800017408 has those of 1.0.
    ValueFront &front = values_[ptd::valueSlot(bits ^ real)];
    if (front.number && front.bits == bits && front.real == real)
        return front.text;
    // Doubles are looked up by their bits, not their value. A NaN, which never equals itself, is
    // found again that way, and each number is formatted once a run.
    const auto text = [&](auto &map, auto key) {
        auto it = map.find(key);
        if (it == map.end())
            it = map.emplace(key, real ? doubleToStr(figure) : doubleToStr(whole)).first;
        return it->second;
    };
    // The null key keeps this entry from being taken for a text's. The QString handed out shares
    // its buffer with the kept one, so equal numbers get the same text address, which is what the
    // cell lookup goes by.
    front = {nullptr, bits, real, true, real ? text(reals_, bits) : text(ints_, whole)};
    return front.text;
}

QString TableLayoutMemo::valueText(const Json &value) {
    switch (value.type()) {
    case Json::value_t::string: {
        const std::string &s = value.get_ref<const std::string &>();
        // Up to eight bytes are copied and shorter texts are padded with zeros. This only picks
        // the slot: texts of equal length and beginning share it, and the full comparison below
        // tells them apart.
        std::uint64_t head = 0;
        std::memcpy(&head, s.data(), std::min<std::size_t>(s.size(), sizeof head));
        ValueFront &front = values_[ptd::valueSlot(head ^ (std::uint64_t(s.size()) << 56) ^ 1)];
        if (front.key && *front.key == s)
            return front.text;
        auto it = strings_.find(s);
        if (it == strings_.end())
            it = strings_.emplace(s, PrintModel::valueText(value)).first;
        // The slot points at the key inside strings_, so that map must not move its keys when it
        // grows.
        front = {&it->first, 0, false, false, it->second};
        return it->second;
    }
    case Json::value_t::number_integer: {
        const std::int64_t v = value.get<std::int64_t>();
        return numberText(std::uint64_t(v), false, 0, v);
    }
    case Json::value_t::number_float: {
        const double v = value.get<double>();
        return numberText(std::bit_cast<std::uint64_t>(v), true, v, 0);
    }
    default:
        // Kinds without a case of their own, such as null, booleans and unsigned numbers, are
        // formatted anew each time.
        return PrintModel::valueText(value);
    }
}

QString TableLayoutMemo::valueText(const LineValue &value) {
    // Numbers go through the same caches as those from JSON, so a figure gets the same kept text
    // whichever way it was read.
    switch (value.kind) {
    case LineValue::integer:
        return numberText(std::uint64_t(value.whole), false, 0, value.whole);
    case LineValue::real:
        return numberText(std::bit_cast<std::uint64_t>(value.figure), true, value.figure, 0);
    case LineValue::text: {
        // The lines' texts are copies of their own: one kept text each, so the
        // cells made of them are found again.
        auto it = texts_.find(value.str);
        if (it == texts_.end())
            it = texts_.emplace(value.str, value.str).first;
        return it->second;
    }
    case LineValue::none:
        break;
    }
    return QString();
}

PrintRowPtr PrintModel::_addTableRow(QList<PrintCell> cells, const PrintRowPtr &tableLine, const TableRowArgs &args) {
    auto line = std::make_shared<PrintRow>(tableLine->templateRow);
    // The default is the place the line will take once addLine has appended it, so this has to run
    // before the append. The number stays with the line when later steps shift its position, and
    // continuation lines are matched by it.
    line->rowIndex = args.rowIndex.value_or(int(tableRowList.size()));
    line->levelHeadRow = args.levelHeadRow;
    line->levelDetailRow = args.levelDetailRow;
    line->startTableLine = args.startTableLine;
    line->endTableLine = args.endTableLine;
    return _buildPrintRow(std::move(cells), line, args.rowHeight);
}

// Adds one key of one SKU line to the values of its group. Quantities and totals are summed, price
// and discount become a range, and any other key takes the value of the latest line.
void PrintModel::_groupByData(Json &groups, const std::string &groupId, const Json &subLine, const std::string &key) {
    Json &group = groups[groupId];
    if (!group.is_object())
        group = Json::object();
    const Json &value = ptd::at(subLine, key);
    const auto kept = group.find(key);
    // Values that are not all numbers (the "**" of hidden cost prices) cannot
    // be added or ranged: the group shows the mask.
    if (kept != group.end() && *kept == Json(ptd::kMask))
        return;
    const bool sum = key == "qty" || key == "total" || key == "cart_total" || key == "round";
    const bool range = key == "price" || key == "discount";
    // One text among the figures masks the key for the whole group: the check above then returns
    // early for every later line.
    if ((sum || range) && !value.is_number() && !value.is_null()) {
        group[key] = ptd::kMask;
        return;
    }
    if (sum) {
        // A missing figure adds nothing and does not create the key, so a group without any figure
        // has no sum, and not a sum of 0.
        if (value.is_null())
            return;
        // The first value is kept exactly as it came; from the second on they are added as
        // doubles, so 3 and then 2 give 5.
        if (kept == group.end())
            group[key] = value;
        else
            group[key] = NumUtil::add(kept->get<double>(), value.get<double>());
    } else if (range) {
        if (value.is_null())
            return;
        if (kept == group.end()) {
            group[key] = ptd::s(valueText(value));
            return;
        }
        // The range is kept as text and read back each time. A lone "5" yields 5 for both ends, 8
        // makes it "5~8", then 3 makes it "3~8". Equal ends are written as one number.
        const QString text = QString::fromStdString(kept->get<std::string>());
        double low = strToDouble(text.section(u'~', 0, 0));
        double high = strToDouble(text.section(u'~', -1));
        const double v = value.get<double>();
        low = std::min(low, v);
        high = std::max(high, v);
        group[key] = ptd::s(low == high ? doubleToStr(high) : doubleToStr(low) + u'~' + doubleToStr(high));
    } else {
        group[key] = value;
    }
}

// Fills the pattern in pivotKey from the comma-separated keys, by position. The pattern "{0}/{1}"
// with the keys color_name,size_name gives "Red/L".
QString PrintModel::_packageFieldStr(const PrtTemplateDataRowField &column, const Json &item, const Json *groupValues) {
    QString out = column.pivotKey.value_or(QString());
    const QStringList keys = column.key.value_or(QString()).split(u',');
    // The group's values are used only for a column with a subEntity and only when there are some;
    // otherwise the keys are read from the goods.
    const bool fromGroup = !column.subEntity.value_or(QString()).isEmpty() && groupValues && groupValues->is_object()
                        && !groupValues->empty();
    const Json &source = fromGroup ? *groupValues : item;
    for (int i = 0; i < keys.size(); ++i)
        out.replace(u'{' + QString::number(i) + u'}', ptd::textAt(source, ptd::s(keys[i])));
    return out;
}

QList<PrintRowPtr> PrintModel::buildTableData(const PrintRowPtr &line, Json &list) {
    return buildTableData(line, list, nullptr);
}

QList<PrintRowPtr> PrintModel::buildTableData(const PrintRowPtr &line, Json &list, const BM *bill) {
    // The memo lives in this frame and other methods reach it through tableMemo_. The guard resets
    // that pointer on every way out, exceptions included, so it cannot outlast the memo.
    TableLayoutMemo memo;
    tableMemo_ = &memo;
    const auto done = qScopeGuard([this] { tableMemo_ = nullptr; });
    const auto textAt = [&memo](const Json &map, const std::string &key) { return memo.valueText(ptd::at(map, key)); };
    // Has to be empty before the first line is added, because _addTableRow derives row numbers
    // from its size.
    tableRowList.clear();
    appendRowList.clear();
    tableFields.clear();
    levelFields.clear();
    const PrintTemplateRow &row = *line->templateRow;
    const TableStyle style = row.tableStyle();

    std::string subKey, pivotKey, pivotValueKey;
    PrintFieldPtr pivotColumn;
    // If several fields name a subEntity or have the pivot style, the last one wins. In a LEVEL
    // table the spec, colour and size names are no columns: they go to levelFields and describe
    // how the goods is broken down.
    for (const PrintFieldPtr &f : row.fields) {
        if (!f->subEntity.value_or(QString()).isEmpty())
            subKey = ptd::s(*f->subEntity);
        if (ptd::styleOf(*f) == PrintStyle::pivot) {
            pivotKey = ptd::s(f->pivotKey.value_or(QString()));
            pivotValueKey = ptd::keyOf(*f);
            pivotColumn = f;
        }
        const QString key = f->key.value_or(QString());
        if (style == TableStyle::LEVEL
            && (key == QLatin1String("spec_name") || key == QLatin1String("color_name") || key == QLatin1String("size_name")))
            levelFields.append(f);
        else
            tableFields.append(f);
        // The field is shared with the template, so the replaced title remains after this run.
        if (!f->exValue.value_or(QString()).isEmpty())
            f->title = f->exValue;
    }
    // Only DETAIL spreads a pivot over several columns. In a TOTAL table the pivot column lists
    // its values in one cell, like a sub column.
    const bool pivoted = style == TableStyle::DETAIL && !pivotKey.empty();
    const bool masked = bill && costMasked(*bill);
    QList<ptd::Column> columns;
    columns.reserve(tableFields.size());
    for (const PrintFieldPtr &f : tableFields) {
        columns.append(ptd::Column::of(f));
        if (bill) {
            // A null reader means the bill's line does not offer this key directly; valueOf then
            // falls back to the goods' map.
            columns.last().goodsRead = goodsValueOf(columns.last().key, masked);
            columns.last().skuRead = skuValueOf(columns.last().key, masked);
        }
    }
    if (!list.is_array())
        list = Json::array();
    // A value of a line or a SKU: from the bill's line when its values have the
    // key, else from the line's map.
    const auto valueOf = [&](ptd::TableItem &item, ptd::Column &c, const size_t *sku) {
        // A null sku asks for the goods' own value. A column is read either from goods or from
        // SKUs, never both, so its single hint always refers to one kind of map.
        if (item.goods) {
            if (sku && c.skuRead)
                return memo.valueText(c.skuRead(*item.goods->skuList[qsizetype(*sku)]));
            if (!sku && c.goodsRead)
                return memo.valueText(c.goodsRead(*item.goods));
        }
        return memo.valueText(ptd::at(sku ? item.subMap(*sku) : item.itemMap(), c.key, c.hint));
    };

    // The widest goods decides: with two sizes in one and three in another, every goods gets three
    // pivot cells and the first one leaves its last cell empty. It stays at least 1, so the pivot
    // column never vanishes.
    int pivotCount = 1;
    if (pivoted) {
        for (Json &item : list) {
            Json *sub = ptd::subListOf(item, subKey);
            Json horz = Json::array();
            if (sub) {
                // A missing value counts 0, so every two lines compare both ways alike.
                std::stable_sort(sub->begin(), sub->end(), [](const Json &a, const Json &b) {
                    for (const char *k : {"cart_state", "spec_id", "color_id", "size_id"}) {
                        const qint64 x = ptd::idOf(a, k), y = ptd::idOf(b, k);
                        if (x != y)
                            return x < y;
                    }
                    return false;
                });
                QList<Json> seen;
                // Collects the pivot values in order of first appearance; each becomes one column
                // of this goods.
                for (const Json &l : *sub) {
                    const Json &k = ptd::at(l, pivotKey);
                    if (seen.contains(k))
                        continue;
                    seen << k;
                    const Json &v = ptd::at(l, pivotValueKey);
                    // A value whose name is empty gets no column, but it is already noted as seen
                    // and is not looked at again.
                    if (v.is_string() && v.get_ref<const std::string &>().empty())
                        continue;
                    horz.push_back(Json{{"key", k}, {"value", v}});
                }
            }
            // Written after the last use of sub: a new key may make the item's members move, and
            // sub would then point to freed memory.
            if (item.is_object())
                item["horzList"] = horz;
            pivotCount = std::max(pivotCount, int(horz.size()));
        }
    }

    const auto cellOf = [](const QString &text, const PrintFieldPtr &f) { return PrintCell(text, f); };
    const auto addLine = [&](QList<PrintCell> cells, TableRowArgs args = {}) {
        tableRowList.append(_addTableRow(std::move(cells), line, args));
    };
    const auto addFullLine = [&](const QString &text, const PrintFieldPtr &f, TableRowArgs args = {}) {
        addLine({cellOf(text, f)}, args);
    };

    // Titles are hidden unless the template says otherwise. Pivoted goods each print a head line
    // of their own, so a common title line appears for them only when the list is empty.
    const bool hideTitle = row.data.rowTableHideTitle.value_or(true);
    if (!hideTitle && (list.empty() || style == TableStyle::TOTAL || (style == TableStyle::DETAIL && !pivoted))) {
        QList<PrintCell> cells;
        // A column wrapped to the bottom keeps its cell but no title here, as bottomLines prints
        // the title next to the value.
        for (const PrintFieldPtr &f : tableFields)
            cells << cellOf(ptd::wrapOf(*f) == qint64(WrapType::bottom) ? QString() : f->title.value_or(QString()), f);
        addLine(std::move(cells));
    }

    // Captured by reference and never reset, so numbering runs on through all goods of the table.
    int rowNo = 0;
    const auto bottomLines = [&](const QList<PrintFieldPtr> &bottoms, const Json &item) {
        for (const PrintFieldPtr &f : bottoms)
            addFullLine(f->title.value_or(QString()) + QStringLiteral("：")
                            + QString::fromStdString(kelvo::detail::textForm(ptd::at(item, ptd::keyOf(*f)))),
                        f);
    };
    const auto keepBottom = [](QList<PrintFieldPtr> &bottoms, const PrintFieldPtr &f, const Json &item) {
        // Called again for each SKU of a goods, hence the check that keeps a field from being
        // printed twice. Empty values earn no bottom line.
        if (!PrintModel::valueText(ptd::at(item, ptd::keyOf(*f))).isEmpty() && !bottoms.contains(f))
            bottoms << f;
    };

    // The detail lines of one goods: a line a SKU.
    const auto detailLines = [&](ptd::TableItem &item) {
        QList<PrintFieldPtr> bottoms;
        Json *sub = item.goods ? nullptr : ptd::subListOf(*item.map, subKey);
        // JSON goods without a sub-list print no detail line at all; an empty list likewise adds
        // none.
        if (!item.goods && !sub)
            return;
        static const std::string cartState = "cart_state";
        std::size_t cartStateAt = 0;
        const size_t count = item.goods ? size_t(item.goods->skuList.size()) : sub->size();
        for (size_t i = 0; i < count; ++i) {
            if (sub) {
                // Null past the end of the list, which prefetchKeys takes as nothing to fetch.
                const auto ahead = [&](size_t k) { return i + k < count ? &(*sub)[i + k] : nullptr; };
                ptd::prefetchKeys(ahead(3), ahead(2), ahead(1), columns, cartStateAt);
            }
            // The first line of a goods is never marked, since its goods-level cells hold the
            // goods' own values.
            const bool gift = i > 0
                           && (item.goods ? item.goods->skuList[qsizetype(i)]->cartState
                                          : ptd::idOf(ptd::at((*sub)[i], cartState, cartStateAt)))
                                  == 1;
            bool giftShown = false;
            QList<PrintCell> cells;
            cells.reserve(tableFields.size());
            QList<std::pair<QString, PrintFieldPtr>> expands;
            for (ptd::Column &c : columns) {
                const PrintFieldPtr &f = c.field;
                QString value;
                // Numbers goods, not lines: the counter moves only on the first SKU, and the cells
                // below that number do not repeat it.
                if (c.rowNo && i == 0) {
                    value = QString::number(++rowNo);
                } else if (c.itemLevel || c.rowNo) {
                    // Shown under the goods instead, so the cell stays empty and is still appended
                    // to keep the columns aligned.
                    if (c.wrap == qint64(WrapType::bottom))
                        keepBottom(bottoms, f, item.itemMap());
                    else if (i == 0)
                        value = valueOf(item, c, nullptr);
                    else if (gift && !giftShown) {
                        value = QStringLiteral("--赠--");
                        giftShown = true;
                    }
                } else if (c.pattern) {
                    // Printed once a goods, on its first line, with the first SKU supplying the
                    // values when the column has a subEntity.
                    if (i == 0)
                        value = _packageFieldStr(*f, item.itemMap(), &item.subMap(i));
                } else if (c.joined) {
                    value = ptd::joined(ptd::at(item.subMap(i), c.key));
                } else {
                    value = valueOf(item, c, &i);
                }
                // The value moves to a line of its own across the table, and an empty cell holds
                // its column.
                if (c.wrap == qint64(WrapType::expand) && !value.isEmpty()) {
                    expands.append({value, f});
                    value.clear();
                }
                cells.emplaceBack(value, f);
            }
            // These lines come before the one they were taken from, so a long name stands above
            // its figures.
            for (const auto &[text, f] : std::as_const(expands))
                addFullLine(text, f);
            addLine(std::move(cells));
        }
        if (!bottoms.isEmpty())
            bottomLines(bottoms, item.itemMap());
    };

    // This branch does not look at the style: a bill's goods are always printed as plain detail
    // lines. Pivoted, LEVEL and TOTAL layouts are reached only through the JSON list.
    if (bill) {
        for (const auto &goods : bill->cartGoodsList) {
            ptd::TableItem item{nullptr, goods.get(), masked, subKey};
            detailLines(item);
        }
    }
    for (size_t itemAt = 0; !bill && itemAt < list.size(); ++itemAt) {
        Json &item = list[itemAt];
        ptd::prefetchGoods(itemAt + 2 < list.size() ? &list[itemAt + 2] : nullptr,
                           itemAt + 1 < list.size() ? &list[itemAt + 1] : nullptr);
        // Only an explicit false leaves the goods out. An item without is_select is printed.
        if (ptd::at(item, "is_select") == Json(false))
            continue;
        QList<PrintFieldPtr> bottoms;

        if (style == TableStyle::DETAIL && !pivoted) {
            ptd::TableItem maps{&item, nullptr, false, subKey};
            detailLines(maps);

        } else if (pivoted) {
            const Json horz = ptd::at(item, "horzList");
            // Pads to pivotCount, so every line of the table has the same number of cells however
            // few values this goods has.
            const auto pivotCells = [&](const QStringList &texts) {
                QList<PrintCell> out;
                for (int j = 0; j < pivotCount; ++j)
                    out << cellOf(j < texts.size() ? texts[j] : QString(), pivotColumn);
                return out;
            };
            // Each pivoted goods opens with a line of its own: pivot values as headings, titles
            // over the columns its SKUs fill, and the goods' own values elsewhere.
            QList<PrintCell> head;
            for (const PrintFieldPtr &f : tableFields) {
                if (f == pivotColumn) {
                    QStringList titles;
                    for (const Json &e : horz)
                        titles << textAt(e, "value");
                    head << pivotCells(titles);
                } else if (ptd::hasSubList(*f, item)) {
                    head << cellOf(f->title.value_or(QString()), f);
                } else if (ptd::styleOf(*f) == PrintStyle::pattern) {
                    head << cellOf(_packageFieldStr(*f, item, nullptr), f);
                } else {
                    head << cellOf(textAt(item, ptd::keyOf(*f)), f);
                }
            }
            addLine(std::move(head));

            Json *sub = ptd::subListOf(item, subKey);
            if (!sub || sub->empty())
                continue;
            QStringList qty;
            for (int j = 0; j < pivotCount; ++j)
                qty << QString();
            Json totals = Json::object();
            ptd::Group group = ptd::Group::of(sub->front());
            // Prints the group that ends at line `last`. One group is open at a time, so its sums
            // are always stored under the id "0".
            const auto printGroup = [&](size_t last) {
                const Json &sums = ptd::at(totals, "0");
                QList<PrintCell> cells;
                // A summed figure takes precedence over the column's style. Otherwise a sub column
                // shows the group's last line, and goods values are left blank unless the item has
                // the column's sub-list, since the head line showed them.
                for (const PrintFieldPtr &f : tableFields) {
                    const QString st = ptd::styleOf(*f);
                    const std::string key = ptd::keyOf(*f);
                    if (f == pivotColumn)
                        cells << pivotCells(qty);
                    else if (!ptd::at(sums, key).is_null())
                        cells << cellOf(textAt(sums, key), f);
                    else if (st == PrintStyle::item)
                        cells << cellOf(ptd::hasSubList(*f, item) ? textAt(item, key) : QString(), f);
                    else if (st == PrintStyle::sub)
                        cells << cellOf(textAt((*sub)[last], key), f);
                    else if (st == PrintStyle::pattern)
                        cells << cellOf(ptd::hasSubList(*f, item) ? _packageFieldStr(*f, item, &sums) : QString(), f);
                }
                addLine(std::move(cells));
            };
            for (size_t k = 0; k <= sub->size(); ++k) {
                // Past the last line: the end mark, which closes the last group.
                if (k == sub->size()) {
                    printGroup(k - 1);
                    break;
                }
                const Json &subLine = (*sub)[k];
                const ptd::Group g = ptd::Group::of(subLine);
                // The finished group has to be printed before its quantities and sums are cleared.
                // With sizes S and M as columns, red S 2, red M 3 and blue S 1 give one line with
                // 2, 3 and a sum of 5, then one with 1, an empty cell and a sum of 1.
                if (!g.continues(group, pivotKey)) {
                    printGroup(k - 1);
                    group = g;
                    for (QString &q : qty)
                        q.clear();
                    totals = Json::object();
                }
                const Json &key = ptd::at(subLine, pivotKey);
                // The matching column is found by the pivot's id, not by its name, so two values
                // with the same name stay apart.
                for (int j = 0; j < int(horz.size()) && j < pivotCount; ++j)
                    if (horz[j]["key"] == key)
                        qty[j] = textAt(subLine, "qty");
                if (subLine.is_object() && subLine.contains("spec_id"))
                    for (const char *k2 : {"qty", "total", "cart_total", "round", "price", "discount"})
                        _groupByData(totals, "0", subLine, k2);
            }

        } else if (style == TableStyle::LEVEL) {
            // The goods' name column, or failing that the first column, also carries the group
            // names and the breakdown text below.
            PrintFieldPtr nameColumn;
            for (const PrintFieldPtr &f : tableFields)
                if (f->entity == QLatin1String("goods") && f->key == QLatin1String("name")) {
                    nameColumn = f;
                    break;
                }
            if (!nameColumn && !tableFields.isEmpty())
                nameColumn = tableFields.first();
            QStringList combinedKeys;
            QList<PrintCell> head;
            for (const PrintFieldPtr &f : tableFields) {
                if (f->key == QLatin1String("row_no")) {
                    head << cellOf(QString::number(++rowNo), f);
                } else if (ptd::styleOf(*f) == PrintStyle::pattern) {
                    head << cellOf(_packageFieldStr(*f, item, nullptr), f);
                    combinedKeys = f->key.value_or(QString()).split(u',');
                } else {
                    head << cellOf(textAt(item, ptd::keyOf(*f)), f);
                }
            }
            QList<PrintFieldPtr> levels;
            for (const PrintFieldPtr &f : levelFields) {
                const QString pk = f->pivotKey.value_or(QString());
                // Drops levels that would not divide this goods: a single spec, no sizes or no
                // colours. What is left may differ from goods to goods, so the grouping below does
                // too.
                if ((pk == QLatin1String("spec_id") && ptd::idOf(item, "spec_count") == 1)
                    || (pk == QLatin1String("size_id") && ptd::idOf(item, "size_count") == 0)
                    || (pk == QLatin1String("color_id") && ptd::idOf(item, "color_count") == 0))
                    continue;
                levels << f;
            }
            addLine(std::move(head), {.levelHeadRow = !levels.isEmpty(), .rowHeight = row.firstRowHeight()});
            Json *sub = ptd::subListOf(item, subKey);
            if (levels.isEmpty() || !sub)
                continue;
            // The first level left decides the grouping: its pivotKey separates the groups and its
            // key supplies the name printed for each.
            const std::string groupKey = ptd::s(levels.first()->pivotKey.value_or(QString()));
            const std::string nameKey = ptd::keyOf(*levels.first());
            Json totals = Json::object(), combined = Json::object();
            // QHash has no fixed order, so the ids are also listed as they first appear and the
            // groups print in that order.
            QList<std::string> order;
            QHash<QString, QList<int>> members;
            for (int i = 0; i < int(sub->size()); ++i) {
                const Json &l = (*sub)[i];
                const std::string id = ptd::s(textAt(l, groupKey));
                if (!members.contains(QString::fromStdString(id)))
                    order << id;
                members[QString::fromStdString(id)] << i;
                for (const PrintFieldPtr &f : tableFields) {
                    if (ptd::styleOf(*f) == PrintStyle::pattern) {
                        // Keeps the keys a pattern needs for each group. Later lines overwrite
                        // earlier ones, so the pattern shows the values of the group's last line.
                        Json &values = combined[id];
                        if (!values.is_object())
                            values = Json::object();
                        for (const QString &k : combinedKeys)
                            values[ptd::s(k)] = ptd::at(l, ptd::s(k));
                    } else if (!f->subEntity.value_or(QString()).isEmpty()) {
                        _groupByData(totals, id, l, ptd::keyOf(*f));
                    }
                }
            }
            for (const std::string &id : order) {
                const QList<int> &lines = members[QString::fromStdString(id)];
                QString breakdown;
                // With a single level the group line already says everything. With colour and size
                // below the spec, a red L with quantity 2 adds "Red.Lx2，".
                if (levels.size() >= 2)
                    for (int i : lines) {
                        const Json &l = (*sub)[i];
                        const Json &q = ptd::at(l, "qty");
                        // Only a numeric zero is skipped; a quantity that is text is still listed.
                        if (q.is_number() && q.get<double>() == 0)
                            continue;
                        breakdown += textAt(l, ptd::keyOf(*levels[1]));
                        if (levels.size() >= 3)
                            breakdown += u'.' + textAt(l, ptd::keyOf(*levels[2]));
                        breakdown += u'x' + valueText(q) + QStringLiteral("，");
                    }
                const Json &sums = ptd::at(totals, id);
                QList<PrintCell> cells;
                for (const PrintFieldPtr &f : tableFields) {
                    // The name column is tested first, so it shows the group's name even if it has
                    // a pattern or a sum. Group lines draw their row numbers from the same counter
                    // as the head line.
                    if (f == nameColumn)
                        cells << cellOf(textAt((*sub)[lines.last()], nameKey), f);
                    else if (f->key == QLatin1String("row_no"))
                        cells << cellOf(QString::number(++rowNo), f);
                    else if (ptd::styleOf(*f) == PrintStyle::pattern)
                        cells << cellOf(_packageFieldStr(*f, item, &ptd::at(combined, id)), f);
                    else
                        cells << cellOf(textAt(sums, ptd::keyOf(*f)), f);
                }
                addLine(std::move(cells));
                // The breakdown follows its group line directly and is marked as levelDetailRow.
                if (!breakdown.isEmpty())
                    addFullLine(breakdown, nameColumn, {.levelDetailRow = true});
            }

        } else { // TOTAL, and any other style
            // One line a goods: all SKUs are condensed into it, with expanded values above and
            // bottom values below.
            QList<PrintCell> cells;
            QList<std::pair<QString, PrintFieldPtr>> expands;
            for (const PrintFieldPtr &f : tableFields) {
                const QString st = ptd::styleOf(*f);
                const std::string key = ptd::keyOf(*f);
                if (f->key == QLatin1String("row_no")) {
                    cells << cellOf(QString::number(++rowNo), f);
                } else if (st == PrintStyle::pattern || st == PrintStyle::item) {
                    // The value is made first because an expand column needs to know whether it is
                    // empty; an empty one stays in its cell and gets no extra line.
                    const QString value = st == PrintStyle::pattern ? _packageFieldStr(*f, item, nullptr) : textAt(item, key);
                    if (ptd::wrapOf(*f) == qint64(WrapType::bottom)) {
                        keepBottom(bottoms, f, item);
                        cells << cellOf(QString(), f);
                    } else if (ptd::wrapOf(*f) == qint64(WrapType::expand) && !value.isEmpty()) {
                        expands.append({value, f});
                        cells << cellOf(QString(), f);
                    } else {
                        cells << cellOf(value, f);
                    }
                } else if (st == PrintStyle::sub || st == PrintStyle::pivot) {
                    const Json &subList = ptd::at(item, ptd::s(f->subEntity.value_or(QString())));
                    QStringList values;
                    if (subList.is_array())
                        for (const Json &l : subList) {
                            if (f->pivotKey == QLatin1String("join")) {
                                values << ptd::joined(ptd::at(l, key));
                            } else {
                                // Repeated texts are listed once, so red, red and blue give
                                // "Red,Blue". Columns marked "join" hold a list in each SKU
                                // already, and those are added without this check.
                                const QString v = textAt(l, key);
                                if (!values.contains(v))
                                    values << v;
                            }
                        }
                    cells << cellOf(values.join(u','), f);
                }
            }
            for (const auto &[text, f] : std::as_const(expands))
                addFullLine(text, f);
            addLine(std::move(cells));
            bottomLines(bottoms, item);
        }
    }

    // Tells how many cells each field takes on a line. It is set once pivotCount is final and
    // before the borders are inserted.
    for (const PrintFieldPtr &f : row.fields)
        f->count = f == pivotColumn ? pivotCount : 1;

    _insertTableBorderChar(line);

    // Continuation lines go right after their line (before the border under it).
    if (!appendRowList.isEmpty()) {
        // The pending lines are moved aside first, because _addTableRow runs the layout again and
        // the loop must not walk a list that can change under it.
        const QList<AppendRow> pending = appendRowList;
        appendRowList.clear();
        // Maps a row number to its pending entries. One line may have several, and they keep the
        // order in which they were added.
        QHash<int, QList<int>> byLine;
        for (int i = 0; i < pending.size(); ++i)
            byLine[pending[i].idx] << i;
        const QList<PrintRowPtr> laidOut = tableRowList;
        QList<PrintRowPtr> out;
        out.reserve(laidOut.size() + pending.size());
        for (const PrintRowPtr &l : laidOut) {
            out << l;
            // A negative number marks a line that owns no continuation lines.
            if (l->rowIndex < 0)
                continue;
            const auto it = byLine.constFind(l->rowIndex);
            if (it == byLine.constEnd())
                continue;
            // Given -1, so the added lines do not take a number that belongs to a real line.
            for (int i : *it)
                out << _addTableRow(pending[i].cells, line, {.rowIndex = -1});
        }
        tableRowList = out;
    }
    return tableRowList;
}
