/*
 * Builds the column tables that the promotion grids show, one function for each kind of list. Each
 * call makes new columns out of the small helpers in the unnamed namespace and hands them to
 * list(), which fits their titles and returns them as one shared list. A column names the field it
 * reads; where the raw value is no good to a reader, its formatter turns it into text. Some
 * formatters also read other cells of the same row through sibling(), so those fields must stay in
 * the row's data.
 */
#include "forms/mall/promote_list_form.h"

#include "entity/mall/share_list_entity.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QApplication>
#include <QPainter>

namespace promote_list_columns {
namespace {

// Read while a table is being built, so a column keeps the places it was made with. Two places are
// used when there is no config or it sets none.
int totalPlaces() { return Firm::config && Firm::config->decimalTotal.isSet() ? int(*Firm::config->decimalTotal) : 2; }

QString textOf(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// Another cell of the same row, null when the row has none.
QVariant sibling(const MosraCell &c, const char *field) {
    const MosraCell *other = c.row().cell(QString::fromLatin1(field));
    // A missing cell comes back as an invalid QVariant, which textOf() turns into an empty text
    // and toLongLong() into 0, so callers need no check of their own.
    return other ? other->value() : QVariant();
}

MosraColumnPtr col(const char *field, const char *title, double width,
                   MosraColumnTypePtr type = MosraColumnType::text()) {
    return MosraColumn::make({.title = QString::fromUtf8(title), .field = QLatin1String(field),
                              .type = std::move(type), .width = width});
}

FormGridColumns list(std::initializer_list<MosraColumnPtr> columns) {
    // The list holds pointers to the same columns the caller made, so formatters must be set on a
    // column, not on a copy. The titles are measured in the application's font, so the
    // QApplication must exist by now.
    auto out = std::make_shared<QList<MosraColumnPtr>>(columns);
    FormGrid::fitTitles(*out, QApplication::font());
    return out;
}

// "每周" + "1,3,5": the repeat label and its days, nothing between them.
QString repeatText(const MosraCell &c) { return textOf(c.value()) + textOf(sibling(c, "repeat_days")); }

MosraColumnPtr repeatColumn() {
    auto c = col("repeat_type", "循环方式", 260);
    // The column's own field holds only the repeat label. The formatter and the painter both go
    // through repeatText(), so the value as text and the painted cell cannot differ.
    c->formatter = [](const MosraCell &cell) -> QVariant { return repeatText(cell); };
    // Painted from the two cells, so the picture follows either of them.
    c->cellPainter = [](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
        if (!ctx.cell)
            return;
        const TextStyle style = TST::body();
        p.setFont(fontFor(style, p.font()));
        p.setPen(style.color.value_or(ThemeColor::text()));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, repeatText(*ctx.cell));
    };
    return c;
}

MosraColumnPtr scopeColumn() {
    auto c = col("select_goods_type", "货品范围", 100);
    c->formatter = [](const MosraCell &cell) -> QVariant {
        // Null has to be caught before the switch: toInt() gives 0 for it, which would read as
        // "全部" instead of "部分不参与".
        if (cell.value().isNull())
            return QStringLiteral("部分不参与");
        switch (cell.value().toInt()) {
        case 0: return QStringLiteral("全部");
        case 1: return QStringLiteral("部分参与");
        default: return QStringLiteral("部分不参与");
        }
    };
    return c;
}

MosraColumnPtr statusColumn(bool printed) {
    auto c = col("status", "状态", 80);
    c->print = printed;
    c->formatter = [](const MosraCell &cell) -> QVariant {
        // Only 1 counts as enabled; null, 0 and other numbers all read as "停用".
        return !cell.value().isNull() && cell.value().toInt() == 1 ? QStringLiteral("启用") : QStringLiteral("停用");
    };
    return c;
}

// A day of validity: the service may send it with its time ("2026-12-01 00:00:00"),
// which the column's width would cut; the day alone is what it means.
MosraColumnPtr dayColumn(const char *field, const char *title) {
    auto c = col(field, title, 90);
    c->formatter = [](const MosraCell &cell) -> QVariant {
        const QString text = textOf(cell.value());
        // "2026-12-01 00:00:00" has 19 characters, dashes at 4 and 7 and a space at 10, so its
        // first ten remain: "2026-12-01". A bare day has exactly ten and comes back whole. The
        // size test must stay first, because at(10) is out of range for a shorter text.
        return text.size() > 10 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u' ' ? text.left(10) : text;
    };
    return c;
}

MosraColumnPtr decimalColumn(const char *field, const char *title) {
    return col(field, title, 90, MosraColumnType::decimal({.decimalPoint = totalPlaces()}));
}

} // namespace
} // namespace promote_list_columns

FormGridColumns promote_columns::coupon() {
    using namespace promote_list_columns;
    auto expire = col("expire", "过期", 90);
    // A coupon still valid, or one with no value here, leaves the cell empty, so only the expired
    // ones stand out.
    expire->formatter = [](const MosraCell &c) -> QVariant {
        return c.value().toBool() ? QStringLiteral("已过期") : QString();
    };
    auto left = col("limit_count", "剩余张数", 90, MosraColumnType::integer());
    // Worked out from two other cells, not from limit_count itself: a stock of 100 with 30 taken
    // shows 70. A missing cell counts as 0.
    left->formatter = [](const MosraCell &c) -> QVariant {
        return sibling(c, "stock").toLongLong() - sibling(c, "tp_count").toLongLong();
    };
    return list({col("name", "名称", 140), dayColumn("begin_date", "有效期始"), dayColumn("end_date", "有效期止"), expire,
                 decimalColumn("reach", "满多少元"), decimalColumn("reduce", "抵扣元"),
                 col("tp_limit", "每人限领张", 90, MosraColumnType::integer()),
                 col("stock", "发放张数", 90, MosraColumnType::integer()),
                 col("tp_count", "已领张数", 90, MosraColumnType::integer()), left});
}

FormGridColumns promote_columns::limit() {
    using namespace promote_list_columns;
    return list({col("name", "方案名称", 120), col("begin_date", "开始日期", 90, MosraColumnType::date()),
                 col("end_date", "结束日期", 90, MosraColumnType::date()),
                 col("day_begin_time", "开始时间", 90, MosraColumnType::time()),
                 col("day_end_time", "结束时间", 90, MosraColumnType::time()), repeatColumn(), scopeColumn(),
                 statusColumn(false), col("create_time", "创建时间", 160)});
}

FormGridColumns promote_columns::reach() {
    using namespace promote_list_columns;
    auto stacked = col("repeat_other_promote", "促销叠加", 80);
    stacked->formatter = [](const MosraCell &c) -> QVariant {
        return c.value().toBool() ? QStringLiteral("是") : QStringLiteral("否");
    };
    return list({col("name", "方案名称", 120), col("begin_date", "开始日期", 140, MosraColumnType::date()),
                 col("end_date", "结束日期", 140, MosraColumnType::date()), scopeColumn(), stacked,
                 statusColumn(true), col("create_time", "创建时间", 160)});
}

FormGridColumns promote_columns::special() {
    using namespace promote_list_columns;
    auto created = col("create_time", "创建时间", 130);
    created->formatter = [](const MosraCell &c) -> QVariant {
        // The grid calls this formatter, so an exception from the parsing must not leave it; one
        // odd time would otherwise break the showing of the whole list.
        try {
            return timeStrToStr(textOf(c.value()), QStringLiteral("yyyy-MM-dd HH:mm"));
        } catch (...) {
            return textOf(c.value()); // a time of another form is shown as it came
        }
    };
    return list({col("name", "方案名称", 120), col("begin_date", "开始日期", 90, MosraColumnType::date()),
                 col("end_date", "结束日期", 90, MosraColumnType::date()),
                 col("day_begin_time", "开始时间", 90, MosraColumnType::time()),
                 col("day_end_time", "结束时间", 90, MosraColumnType::time()), repeatColumn(), statusColumn(false),
                 created});
}

FormGridColumns promote_columns::share() {
    using namespace promote_list_columns;
    // Made without col(), which has no way to pass a minimum width or to switch off sorting,
    // resizing and printing.
    auto code = MosraColumn::make({.title = QStringLiteral("码"), .field = QStringLiteral("code_image"),
                                   .type = MosraColumnType::image(), .width = 35, .minWidth = 35,
                                   .enableSorting = false, .enableDropToResize = false, .print = false});
    auto kind = col("share_type", "分享类型", 120);
    kind->formatter = [](const MosraCell &c) -> QVariant {
        bool ok = false;
        const qint64 type = c.value().toLongLong(&ok);
        // The type is passed on only when the value is a real number. The null test is needed
        // beside ok, since a null of an integer type still converts to 0 with ok true.
        return shareTypeText(ok && !c.value().isNull() ? std::optional<qint64>(type) : std::nullopt);
    };
    // 150, not 140: a time of day with its seconds needs it whole
    return list({code, col("create_time", "分享时间", 150), col("owner_name", "分享人", 90), kind,
                 col("names", "相关商品", 320), col("count", "商品款数", 70, MosraColumnType::integer()),
                 col("tips", "备注", 80)});
}
