/*
 * Lists the partners of one kind, customers or suppliers, with their debts and trade, and opens a
 * partner's statement from a row. tpType_ is fixed at construction and decides the titles, the
 * hidden columns, the query and the type handed to StatementDetailForm. The search box writes
 * searchStr and the filter dialog works on model; both then go through reload, and loadPage reads
 * the two afresh for each page. The first page also brings the count and sums of the whole result.
 */
#include "forms/report/statement/statement_list_form.h"

#include "forms/report/bill/report_form_parts.h"
#include "forms/report/statement/statement_detail_form.h"
#include "pages/report/statement/statement_filter.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/routes/form_routes.h"

#include <QHBoxLayout>

namespace statement_list_form {
namespace {

constexpr const char *kLayoutKey = "statement_list_form";

// The settings pointer is tested before the setting is read; if either is missing, money gets 2
// places.
int totalPlaces() { return Firm::config && Firm::config->decimalTotal.isSet() ? *Firm::config->decimalTotal : 2; }

MosraColumnPtr column(const char *field, const char *title, double width, MosraColumnTypePtr type = MosraColumnType::text()) {
    // The kind is read before type is moved into the column below; after the move the pointer is
    // empty. Anything other than text is aligned to the right.
    const bool number = type->kind() != MosraColumnTypeKind::text;
    return MosraColumn::make({.title = QString::fromUtf8(title),
                              .field = QLatin1String(field),
                              .type = std::move(type),
                              .width = width,
                              .textAlign = number ? MosraColumnTextAlign::right : MosraColumnTextAlign::start});
}

QString cellText(const MosraCell &c) { return c.value().isNull() ? QString() : c.value().toString(); }

// Shows a time to the minute. An empty cell reaches readTimeStr as an empty string, through
// cellText.
MosraColumnPtr minuteColumn(const char *field, const char *title) {
    auto c = column(field, title, 130);
    c->formatter = [](const MosraCell &cell) -> QVariant {
        return readTimeStr(cellText(cell), QStringLiteral("yyyy-MM-dd HH:mm"));
    };
    return c;
}

} // namespace
} // namespace statement_list_form


QString StatementListForm::kindWord(int tpType) { return tpType == 1 ? QStringLiteral("客户") : QStringLiteral("供应商"); }

FormGridColumns StatementListForm::buildColumns(int tpType) {
    using namespace statement_list_form;
    using statement_list_form::column; // not the frame's layout
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    const auto money = [] { return MosraColumnType::decimal({.decimalPoint = totalPlaces(), .emptyZero = true}); };
    auto debt = column("debt", "欠款", 100, money());
    auto count = column("bill_count", "累计交易单", 100, MosraColumnType::integer());
    auto total = column("bill_total", "累计交易额", 120, money());
    for (const MosraColumnPtr &c : {debt, count, total})
        c->showTotal = true;
    *cols << column("name", "名称", 180) << column("tel", "电话", 100) << debt << count << total
          << minuteColumn("account_time", "最近交易");
    auto level = column("level_id", "报价类型", 100);
    // Turns the level's id into its name by searching the firm's price levels each time a cell is
    // formatted. A null id, or one not in the list, gives an empty text.
    level->formatter = [](const MosraCell &c) -> QVariant {
        if (c.value().isNull())
            return QString();
        const int id = c.value().toInt();
        for (const auto &l : Firm::priceLevelList)
            if (l.id.get() == id)
                return l.name.get();
        return QString();
    };
    // Two places at most, no trailing zeros: 0.85 stays 0.85, 0.9 stays 0.9.
    auto discount = column("discount", "折扣", 60);
    discount->textAlign = MosraColumnTextAlign::right;
    discount->formatter = [](const MosraCell &c) -> QVariant {
        if (c.value().isNull())
            return QString();
        // The text starts with exactly two places, so the loop stops at the decimal point at the
        // latest and cannot eat zeros of the whole part: 0.9 goes "0.90", "0.9"; 10 goes "10.00",
        // "10.", "10". The point left over is dropped afterwards.
        QString text = QString::number(roundTo(c.value().toDouble(), 2), 'f', 2);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text;
    };
    // Price level and discount are hidden for type 0 but still added, so both kinds of list have
    // the same set of columns.
    for (const MosraColumnPtr &c : {level, discount}) {
        // Hidden columns start unprinted too.
        c->hide = tpType == 0;
        c->print = !c->hide;
        *cols << c;
    }
    *cols << minuteColumn("create_time", "创建时间") << column("comment", "备注", 100);
    return cols;
}

// kindWord is static, so it can be called for the base's arguments before this object's own
// members exist.
StatementListForm::StatementListForm(int tpType, QWidget *parent)
    : ReportFrame(kindWord(tpType) + QStringLiteral("对账"),
                  QStringLiteral("用于核查对所有") + kindWord(tpType) + QStringLiteral("的往来欠款，及交易状况"), parent),
      tpType_(tpType) {
    using namespace statement_list_form;
    setObjectName(QStringLiteral("StatementListForm"));
    QPointer<StatementListForm> self(this);
    search_ = new SearchEditor({.onSearch = [self](const QString &text) {
        if (!self)
            return;
        // The text has to be stored before the reload, because loadPage takes it from searchStr
        // and not from the editor.
        self->searchStr = text;
        self->reload();
    }, .width = 260});
    addToHead(search_);
    filter_ = report_form::filterButton([self] {
        if (self)
            self->openFilter();
    });
    addToHead(filter_);
    head()->addSpacing(10);
    build({.columns = buildColumns(tpType_),
           .query = pagesOf(this, &StatementListForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .pageSize = 50,
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
}

// Fetches one page and turns it into grid records. After the co_await the only use of the form is
// setWhole, behind the self test; the records are built from the reply alone, so they are returned
// even if the form has closed meanwhile.
QCoro::Task<QList<FormRecord>> StatementListForm::loadPage(int page, int pageSize) {
    QPointer<StatementListForm> self(this);
    auto loading = model.loadPage(page, pageSize, tpType_, searchStr);
    const ReportPage<StatementListData> reply = co_await loading;
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    QList<FormRecord> rows;
    for (const StatementListData &d : reply.rows)
        rows.append(d.toJson());
    co_return rows;
}

QCoro::Task<> StatementListForm::openFilter() {
    using namespace statement_list_form;
    QPointer<StatementListForm> self(this);
    // The dialog gets a pointer to the model that loadPage queries, so the settings need not be
    // passed back. What it returns only tells whether to reload: the test is whether there is a
    // result, not whether it is true.
    auto opening = FormRoutes::inst().to(new StatementFilter(&model), {.width = 400});
    const std::any result = co_await opening;
    // Closed with a result (true or false) reloads; the close button gives none.
    if (!self || !result.has_value())
        co_return;
    reload();
}

void StatementListForm::openRow(const MosraRowPtr &row) {
    using namespace statement_list_form;
    if (!row)
        return;
    const FormRecord map = gridRowMap(*row);
    // A row the service sent without its partner's id opens nothing.
    const auto id = map.find("id");
    if (id == map.end() || !id->is_number_integer())
        return;
    const auto name = map.find("name");
    StatementListData partner;
    partner.id = id->get<int>();
    // A name that is missing or not a string becomes an empty one; unlike the id, it does not stop
    // the statement from opening.
    partner.name = name != map.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
    partner.type = tpType_;
    StatementDetailForm::open(partner);
}
