#include "forms/report/stock/sn_track_form.h"

#include "forms/base/base_list_head.h"
#include "forms/base/master_list_parts.h"
#include "forms/report/stock/stock_columns.h"
#include "model/stock_model.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/editor/text_editor.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace sn_track_form {
namespace {

QString billTypeName(const QVariant &id) {
    if (id.isNull())
        return {};
    const auto it = Firm::billConfigList.constFind(id.toInt());
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

FormGridColumns snColumns() {
    namespace sc = stock_columns;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(sc::text("sn_code", "序列号", 80));
    cols->append(sc::text("goods_name", "货品名称", 120));
    cols->append(sc::text("create_time", "时间", 160));
    auto type = sc::text("type_id", "单据类型", 120);
    type->formatter = [](const MosraCell &c) -> QVariant { return billTypeName(c.value()); };
    cols->append(type);
    cols->append(sc::text("code", "单据编号", 120));
    cols->append(sc::text("whse_name", "仓库", 80));
    cols->append(sc::text("whse_ex_name", "扩展仓库", 80));
    cols->append(sc::text("tp_name", "往来单位", 140));
    return cols;
}

} // namespace
} // namespace sn_track_form


SnTrackForm::SnTrackForm(QWidget *parent)
    : QWidget(parent), tabCols_(sn_track_form::snColumns()), gridCtrl_(new FormGridController(this)) {
    auto *root = baseListColumn(this);
    master_lists::paintGround(this);
    root->setSpacing(5);
    QHBoxLayout *head = baseListHead(QStringLiteral("序列号跟踪"), QStringLiteral("用于查询跟踪序列号相关业务"));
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
    head->addWidget(group);
    head->addSpacing(40);
    head->addWidget(new PrintReportButton({.controller = gridCtrl_, .title = QStringLiteral("序列号跟踪")}));
    root->addLayout(head);

    QPointer<SnTrackForm> self(this);
    grid_ = new FormGrid({.columns = tabCols_,
                          .mode = MosraGridMode::select,
                          .controller = gridCtrl_,
                          .loadData = [self](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
                              if (!self)
                                  co_return QList<FormRecord>();
                              co_return co_await self->loadPage(page, pageSize);
                          },
                          .pageSize = kPageSize,
                          .actions = {ActionColumn::number},
                          .showSum = true,
                          .saveConfigKey = QStringLiteral("sn_track_form")},
                         this);
    root->addWidget(grid_, 1);
}

void SnTrackForm::search() {
    snCode_ = editor_->text().trimmed();
    auto reloading = gridCtrl_->buildGridData(true);
    Q_UNUSED(reloading);
}

QCoro::Task<QList<FormRecord>> SnTrackForm::loadPage(int page, int pageSize) {
    auto loading = StockModel::snTrackList(page, pageSize, snCode_);
    const QList<SnTrackData> rows = co_await loading;
    QList<FormRecord> records;
    records.reserve(rows.size());
    for (const SnTrackData &row : rows)
        records.append(row.toJson());
    co_return records;
}
