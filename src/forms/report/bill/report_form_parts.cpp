/*
 * Builds the columns, detail head and filter button that report forms put together, and turns a
 * grid row into the arguments another form opens with. A summary row goes through billListArgs(),
 * which reads ids with rowId() and falls back on the filter, and the result is handed to
 * openBillList(); openBillRow() goes straight to one bill. Absent and null fields are treated
 * alike throughout. Decimal places and bill type names come from the shared Firm data, the former
 * when a column is made, the latter whenever a cell is formatted.
 */
#include "forms/report/bill/report_form_parts.h"
#include "clock/clock.h"

#include "json/json_convert.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace report_form {
namespace {

constexpr int kFilterIcon = 0xE61F;

// Kinds other than 'q' and 'p' take the places of a total. Without a firm config, or with that
// setting unset, 2 is used, so columns can be built before the config is there.
int decimalsOf(char kind) {
    if (!Firm::config)
        return 2;
    const auto &places = kind == 'q' ? Firm::config->decimalQty
                         : kind == 'p' ? Firm::config->decimalPrice
                                       : Firm::config->decimalTotal;
    return places.isSet() ? *places : 2;
}

// Absent, null and unconvertible values all count as 0, which lets averageOf() use a single zero
// test.
double numberIn(const FormRecord &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return 0;
    return JsonConvert::convert<double>(*it).value_or(0);
}

} // namespace

QDateTime defaultBegin() {
    // 2592000 s is 30 × 86400. Only the date of the result is kept, so 31 March 15:20 gives 1
    // March 00:00; with today included the default period touches 31 calendar days.
    return QDateTime(Clock::now().addSecs(-2592000).date(), QTime(0, 0, 0));
}
QDateTime defaultEnd() { return QDateTime(Clock::today(), QTime(23, 59, 59)); }

MosraColumnPtr textCol(const char *field, const char *title, double width, bool shown) {
    auto c = MosraColumn::make({.title = QString::fromUtf8(title), .field = QLatin1String(field), .width = width});
    // The two flags go together: a column hidden at the start is also left out of the printout.
    c->hide = !shown;
    c->print = shown;
    return c;
}

MosraColumnPtr numberCol(const char *field, const char *title, char kind, bool shown) {
    // The decimal places are fixed here; a config loaded later does not change a column already
    // made.
    auto c = MosraColumn::make({.title = QString::fromUtf8(title),
                                .field = QLatin1String(field),
                                .type = MosraColumnType::decimal({.decimalPoint = decimalsOf(kind), .emptyZero = true}),
                                .width = 80,
                                .textAlign = MosraColumnTextAlign::right});
    c->showTotal = kind != 'p'; // an average is no sum
    c->hide = !shown;
    c->print = shown;
    return c;
}

// Changes the given column itself and hands it back, so a call can wrap numberCol(), whose width
// is fixed at 80, inside a column list.
MosraColumnPtr sized(MosraColumnPtr column, double width) {
    column->width = width;
    return column;
}

MosraColumnPtr countCol(const char *field, const char *title, double width) {
    auto c = MosraColumn::make({.title = QString::fromUtf8(title),
                                .field = QLatin1String(field),
                                .type = MosraColumnType::integer(),
                                .width = width,
                                .textAlign = MosraColumnTextAlign::right});
    c->showTotal = true;
    return c;
}

MosraColumnPtr billTypeCol() {
    auto type = textCol("type_id", "类型", 80, true);
    type->readOnly = true;
    type->formatter = [](const MosraCell &c) -> QVariant {
        // constFind() adds no entry for an unknown type, so formatting leaves the shared list
        // unchanged. A known type without a name also shows as "".
        const auto it = Firm::billConfigList.constFind(c.value().toInt());
        return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
    };
    return type;
}

// Returns the layout unattached, for the caller to add to its own, and the figure row empty, for
// the caller to fill. The figures box is the last item of the layout; CustTotalInfoForm counts on
// that when it inserts its gap.
DetailHead detailHead(const std::optional<QString> &photo, const QString &lead, const QString &name,
                      const char *leadObject, const char *nameObject, int figureSpacing) {
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GoodsImageWidget({.url = photo, .size = 50}), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    // This stretch and the one below the name centre the texts vertically, whether there are two
    // lines or just the name.
    texts->addStretch(1);
    if (!lead.isEmpty()) {
        auto *l = textView(lead, {.fontSize = 13, .color = ThemeColor::hint()});
        l->setObjectName(QLatin1String(leadObject));
        texts->addWidget(l);
    }
    auto *n = textView(name, {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()});
    n->setObjectName(QLatin1String(nameObject));
    texts->addWidget(n);
    texts->addStretch(1);
    // The texts take all spare width, which pushes the figures to the right edge.
    head->addLayout(texts, 1);
    auto *figures = new QWidget;
    figures->setObjectName(QStringLiteral("figures"));
    auto *row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(figureSpacing);
    head->addWidget(figures);
    return {head, row};
}

QWidget *headFigure(const QString &label, const QString &value) {
    // The pair of ┋ marks the part that gets the bold style: value 12 with label 数量 makes
    // "┋12┋\n数量", and the label outside the pair keeps the hint colour.
    auto *t = new SuperRichText(
        {MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = ThemeColor::text()}}},
        QStringLiteral("┋") + value + QStringLiteral("┋\n") + label,
        {.style = TextStyle{.fontSize = 12, .color = ThemeColor::hint(), .height = 1.5}, .textAlign = Qt::AlignCenter});
    t->setObjectName(label);
    return t;
}

void openBillRow(FormGridController *grid, const MosraRowPtr &row) {
    if (!row)
        return;
    // A missing id becomes 0 here, since BillListItem and the route take plain numbers.
    const auto idIn = [](const MosraRowPtr &r, const char *key) { return rowId(gridRowMap(*r), key).value_or(0); };
    QList<BillListItem> list;
    // The list follows the grid's row order and includes the clicked row itself.
    for (const MosraRowPtr &r : grid->rows())
        list << BillListItem{idIn(r, "id"), idIn(r, "type_id")};
    auto opening = FormRoutes::goBillForm(idIn(row, "type_id"), {.billId = idIn(row, "id"), .nextBillList = std::move(list)});
    Q_UNUSED(opening);
}

// The zero test guards the division: 150 over 4 gives 37.5, while a missing quantity gives 0. A
// negative quantity is divided as usual.
double averageOf(const FormRecord &row, const char *total, const char *qty) {
    const double q = numberIn(row, qty);
    return q == 0 ? 0.0 : numberIn(row, total) / q;
}

QWidget *filterButton(std::function<void()> onPressed) {
    auto *b = new ExIconButton({.icon = kFilterIcon,
                                .text = textView(QStringLiteral("筛选"), TST::body()),
                                .onPressed = std::move(onPressed),
                                .infoStyle = ButtonInfoStyle::RIT,
                                .padding = Insets::symmetric(6, 3),
                                .iconSize = 18,
                                .color = ThemeColor::text(),
                                .height = 30,
                                .backgroundColor = ThemeColor::secondaryContainer(),
                                .outlineColor = ThemeColor::outline(),
                                .borderRadius = Radii::all(5)});
    b->setObjectName(QStringLiteral("筛选"));
    return b;
}

// 0 and negative numbers count as no id, just like null, so callers need to test only for a value.
std::optional<int> rowId(const FormRecord &row, const char *field) {
    const auto it = row.find(field);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    const std::optional<int> id = JsonConvert::convert<int>(*it);
    return id && *id > 0 ? id : std::nullopt;
}

BillListFormArgs billListArgs(const FormRecord &row, const DrillDown &how) {
    BillListFormArgs a;
    // Left unset rather than set to an empty list when every type is wanted.
    if (!how.typeIds.isEmpty())
        a.typeIdList = how.typeIds;
    // Stands in for a missing filter so that the reads through f below need no null test; it has
    // to live as long as f.
    const BillTotalDrawerData empty;
    const BillTotalDrawerData &f = how.filter ? *how.filter : empty;
    // A dimension the row is grouped by gives its value; else the filter's, so the
    // bill centre lists no bill the row does not hold.
    const auto pick = [&row](bool grouped, const char *field, std::optional<int> filtered) {
        // A grouped row without an id yields none; it does not fall back on the filter's value.
        return grouped ? rowId(row, field) : filtered;
    };
    // Either the record or its id may be missing; both give none.
    const auto idOf = [](const auto &record) -> std::optional<int> {
        return record && record->id ? std::optional<int>(*record->id) : std::nullopt;
    };
    if (how.byDate) {
        const auto it = row.find("date");
        const QString text = it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        // Only the day part is parsed: "2024-05-03 08:00:00" is cut to its first 10 characters,
        // "2024-05-03".
        const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            a.date = day;
    }
    // Either the single day or the period is set, not both. A row whose date is missing or
    // unreadable gets the whole period, as does a report not grouped by date.
    if (!a.date) {
        a.firstDay = how.begin.date();
        a.lastDay = how.end.date();
    }
    a.whseId = pick(how.byWhse, "whse_id", idOf(f.whse));
    // The receiving warehouse has no counterpart in the filter, so it is taken from the row or
    // left unset.
    if (how.byWhse && how.withWhseEx)
        a.whseExId = rowId(row, "whse_ex_id");
    a.tpId = pick(how.byTp, "tp_id", idOf(f.tp));
    a.goodsId = pick(how.byGoods, "goods_id", f.goodsId());
    a.shopId = pick(how.byShop, "shop_id", idOf(f.shop));
    a.ownerId = pick(how.byOwner, "owner_id", idOf(f.owner));
    // Values from kAnyStatus up mean no restriction and leave billStatus unset.
    if (f.status < BillTotalDrawerData::kAnyStatus)
        a.billStatus = f.status;
    return a;
}

void openBillList(BillListFormArgs args) {
    auto opening = FormRoutes::newTab(new BillListForm(std::move(args)), QStringLiteral("BillListForm"));
    Q_UNUSED(opening);
}

} // namespace report_form
