/*
 * Looks up the bills a serial number appears in and lists them page by page. Enter in the editor
 * and the query button both lead to search, which copies the text to snCode_ and reloads; loadPage
 * then asks StockModel with that copy. Typing alone changes nothing in the list.
 */
#include "forms/report/stock/sn_track_form.h"

#include "forms/report/stock/stock_columns.h"
#include "model/stock_model.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>

namespace sn_track_form {
namespace {

FormGridColumns snColumns() {
    namespace sc = stock_columns;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(sc::text("sn_code", "序列号", 80));
    cols->append(sc::text("goods_name", "货品名称", 120));
    cols->append(sc::text("create_time", "时间", 160));
    cols->append(sc::billType("单据类型", 120));
    cols->append(sc::text("code", "单据编号", 120));
    cols->append(sc::text("whse_name", "仓库", 80));
    cols->append(sc::text("whse_ex_name", "扩展仓库", 80));
    cols->append(sc::text("tp_name", "往来单位", 140));
    return cols;
}

} // namespace
} // namespace sn_track_form


SnTrackForm::SnTrackForm(QWidget *parent)
    : ReportFrame(QStringLiteral("序列号跟踪"), QStringLiteral("用于查询跟踪序列号相关业务"), parent) {
    column()->setSpacing(5);
    // Editor and button share one widget of fixed width, so the head treats them as a single item;
    // the stretch of 1 gives the editor the width the button does not use.
    auto *group = new QWidget;
    group->setFixedWidth(260);
    auto *g = new QHBoxLayout(group);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(5);
    editor_ = new TextEditor({.showClear = true,
                              .height = 30,
                              .onSubmitted = [this](const QString &) { search(); },
                              .borderRadius = Radii::all(4),
                              .borderColor = ThemeColor::outline(),
                              .hintText = QStringLiteral("请输入")});
    editor_->setObjectName(QStringLiteral("snEditor"));
    g->addWidget(editor_, 1);
    query_ = new ExIconButton({.text = textView(QStringLiteral("查询"), TST::body()),
                               .onPressed = [this] { search(); },
                               .padding = Insets::symmetric(6, 3),
                               .height = 30,
                               .backgroundColor = ThemeColor::secondaryContainer(),
                               .borderRadius = Radii::all(4)});
    query_->setObjectName(QStringLiteral("snQuery"));
    g->addWidget(query_);
    addToHead(group);
    head()->addSpacing(40);
    build({.columns = sn_track_form::snColumns(),
           .query = pagesOf(this, &SnTrackForm::loadPage),
           .layoutKey = QStringLiteral("sn_track_form"),
           .pageSize = kPageSize,
           .wholeFields = {QStringLiteral("sn_code"), QStringLiteral("code")}});
}

void SnTrackForm::search() {
    // Spaces around the code are dropped, so a pasted " A12 " is looked up as "A12". The copy
    // matters for paging: further pages use the code last submitted, even if the editor's text has
    // changed since then, so one list does not mix two codes.
    snCode_ = editor_->text().trimmed();
    reload();
}

QCoro::Task<QList<FormRecord>> SnTrackForm::loadPage(int page, int pageSize) {
    // The form can be closed while the reply is awaited, so setWhole is called only if self is
    // still set. The records below come from the reply alone and need no member.
    QPointer<SnTrackForm> self(this);
    auto loading = StockModel::snTrackListPage(page, pageSize, snCode_);
    const ReportPage<SnTrackData> reply = co_await loading;
    // Count and sums describe the whole result, not this page. They are set once, from page 1, and
    // a reply without a count leaves them untouched.
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    QList<FormRecord> records;
    records.reserve(reply.rows.size());
    for (const SnTrackData &row : reply.rows)
        records.append(row.toJson());
    co_return records;
}
