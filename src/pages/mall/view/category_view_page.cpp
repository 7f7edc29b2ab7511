/*
 * Builds the page that edits a category block: a name row, two number editors and a grid of empty
 * cells that previews the chosen size. Edits go into settings_, cols_ and rows_ at once, and
 * redraw() or fillPreview() then rebuilds just the part that depends on them. Nothing is sent
 * until save(), which may first ask about goods that are not on the shelf and then posts all
 * values together. Dialogs, the picker and requests are awaited, so each coroutine holds a
 * QPointer to the page and checks it after every wait before touching members.
 */
#include "pages/mall/view/category_view_page.h"

#include "forms/login/login_parts.h"
#include "model/mall_block_model.h"
#include "pages/mall/view/select_category_page.h"
#include "pages/mall/widgets/mall_previews.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/number_editor.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace category_view_page {
namespace {
constexpr int kCategoryPickIcon = 59195;
constexpr int kPreviewWidth = 380;

// Builds a row with a 120 pixel label on the left and the control pushed to the right edge by a
// stretch. The layout makes both children of the returned widget.
QWidget *labelled(const QString &label, QWidget *control) {
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(12, 6, 12, 6);
    auto *t = textView(label, TST::body());
    t->setFixedWidth(120);
    h->addWidget(t, 0, Qt::AlignVCenter);
    h->addStretch();
    h->addWidget(control, 0, Qt::AlignVCenter);
    return w;
}
} // namespace
} // namespace category_view_page

using namespace category_view_page;

CategoryViewPage::CategoryViewPage(MallCategoryEntity settings, std::optional<MallHomeData> block, QWidget *parent)
    : InfoPageState(parent), settings_(std::move(settings)), block_(std::move(block)) {
    setObjectName(QStringLiteral("CategoryViewPage"));
    // Missing values fall back to 2 columns and 1 row, and stored ones are forced into the ranges
    // the editors allow. A stored 5 columns becomes 3 and 0 rows becomes 1, so cols_ is never 0
    // when fillPreview() divides by it.
    cols_ = std::clamp(block_ ? block_->goodsCols.value_or(2) : 2, 1, 3);
    rows_ = std::clamp(block_ ? block_->goodsRows.value_or(1) : 1, 1, 6);
}

QList<QWidget *> CategoryViewPage::buildHeaderActions() {
    const QPointer<CategoryViewPage> self(this);
    // The press starts save() and drops its task. A QCoro task starts at once and runs on without
    // its handle, so save() itself has to guard against a second press.
    auto *save = login_parts::saveButton([self] {
        if (self)
            (void)self->save();
    });
    save_ = save;
    return {save, login_parts::closeButton(this)};
}

QWidget *CategoryViewPage::buildBody() {
    const QPointer<CategoryViewPage> self(this);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(10, 10, 10, 20);
    col->setSpacing(10);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("categoryCard"));
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 6, 0, 6);
    nameBox_ = new QWidget;
    auto *nh = new QHBoxLayout(nameBox_);
    nh->setContentsMargins(12, 6, 12, 6);
    auto *label = textView(QStringLiteral("选择展示的分类"), TST::body());
    label->setFixedWidth(120);
    nh->addWidget(label, 0, Qt::AlignVCenter);
    cl->addWidget(nameBox_);
    // The handler stores the value before refilling, because fillPreview() reads cols_ and rows_
    // and not the editors.
    colsEditor_ = new ScopeIntEditor({.onChanged =
                                          [self](int v) {
                                              if (!self)
                                                  return;
                                              self->cols_ = v;
                                              self->fillPreview();
                                          },
                                      .value = cols_,
                                      .max = 3});
    colsEditor_->setObjectName(QStringLiteral("colsEditor"));
    cl->addWidget(labelled(QStringLiteral("显示列数"), colsEditor_));
    rowsEditor_ = new ScopeIntEditor({.onChanged =
                                          [self](int v) {
                                              if (!self)
                                                  return;
                                              self->rows_ = v;
                                              self->fillPreview();
                                          },
                                      .value = rows_,
                                      .max = 6});
    rowsEditor_->setObjectName(QStringLiteral("rowsEditor"));
    cl->addWidget(labelled(QStringLiteral("显示最大行数"), rowsEditor_));
    col->addWidget(card);

    col->addWidget(textView(QStringLiteral("样式"), TST::normalPrimaryBold().merged({.color = ThemeColor::text()})));
    preview_ = new QWidget;
    preview_->setObjectName(QStringLiteral("categoryPreview"));
    grid_ = new QGridLayout(preview_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(10);
    col->addWidget(preview_);
    col->addStretch();
    // Both calls need nameBox_ and grid_, so they come after the widgets above are built.
    redraw();
    fillPreview();
    return body;
}

// Replaces the name and pick buttons with new ones made from settings_. It does nothing before
// buildBody() has created the row.
void CategoryViewPage::redraw() {
    if (!nameBox_)
        return;
    // The cast is unchecked and relies on buildBody() giving nameBox_ a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(nameBox_->layout());
    for (QWidget *old : {static_cast<QWidget *>(name_), static_cast<QWidget *>(pick_)})
        if (old) {
            // deleteLater() frees the button only once control is back in the event loop, so the
            // old one is taken out of the row and hidden first, or it would show beside its
            // replacement.
            row->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    const QPointer<CategoryViewPage> self(this);
    name_ = new ExIconButton({.text = textView(settings_.name.value_or(QString()), TST::primaryBold()),
                              .onPressed = [self] {
                                  if (self)
                                      (void)self->rename();
                              },
                              .alignment = Qt::AlignRight | Qt::AlignVCenter,
                              .width = 120});
    name_->setObjectName(QStringLiteral("nameButton"));
    pick_ = new ExIconButton({.icon = kCategoryPickIcon,
                              .text = nullptr,
                              .onPressed = [self] {
                                  if (self)
                                      (void)self->openPicker();
                              },
                              .color = RGB::primary,
                              .tooltip = QStringLiteral("选择分类")});
    pick_->setObjectName(QStringLiteral("pickButton"));
    row->addWidget(name_, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(pick_, 0, Qt::AlignVCenter);
}

// Rebuilds the preview from scratch with cols_ times rows_ empty cells. It does nothing until the
// grid exists.
void CategoryViewPage::fillPreview() {
    if (!grid_)
        return;
    // takeAt() hands over the layout item but not its widget, so the two are freed separately.
    while (QLayoutItem *item = grid_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The 10 pixel gaps come off the width before it is shared out: 2 columns give (380 - 10) / 2
    // = 185 and 3 give (380 - 20) / 3 = 120.
    const double cell = (kPreviewWidth - 10.0 * (cols_ - 1)) / cols_;
    for (int i = 0; i < cols_ * rows_; ++i) {
        auto *w = new EmptyColumnGoodsWidget(cell, kPreviewWidth);
        w->setObjectName(QStringLiteral("emptyCell"));
        // Cells fill row by row: with 3 columns, cell 4 lands in row 1, column 1.
        grid_->addWidget(w, i / cols_, i % cols_);
    }
    // Runs over all 3 possible columns, because a grid layout keeps the stretch of a column that
    // has become empty. Going from 3 columns to 2 must set the last one back to 0.
    for (int c = 0; c < 3; ++c)
        grid_->setColumnStretch(c, c < cols_ ? 1 : 0);
}

// Asks for a new name and keeps it in settings_ until save() sends it. Without a chosen category
// there is nothing to rename, and a cancelled dialog changes nothing.
QCoro::Task<> CategoryViewPage::rename() {
    if (settings_.categoryId.value_or(0) == 0)
        co_return;
    const QPointer<CategoryViewPage> self(this);
    InputDialogArgs args;
    args.iniValue = settings_.name.value_or(QString());
    auto asking = showInputDialog(textView(QStringLiteral("请输入新的分类名称"), TST::title()), std::move(args));
    const std::optional<QString> text = co_await asking;
    if (!self || !text)
        co_return;
    settings_.name = *text;
    // redraw() discards the button whose press started this coroutine, so it waits for the next
    // turn of the event loop. Passing this as context drops the call if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { redraw(); });
}

QCoro::Task<> CategoryViewPage::openPicker() {
    const QPointer<CategoryViewPage> self(this);
    auto picking = SelectCateGoryPage::open(settings_);
    const std::optional<MallCategoryEntity> chosen = co_await picking;
    if (!self || !chosen)
        co_return;
    // The whole entity is replaced, so the id, the category type and any name typed earlier give
    // way to what the picker returned.
    settings_ = *chosen;
    QTimer::singleShot(0, this, [this] { redraw(); });
}

QCoro::Task<> CategoryViewPage::save() {
    if (saving_)
        co_return;
    const int categoryId = settings_.categoryId.value_or(0);
    if (categoryId == 0) {
        Toast::show(QStringLiteral("请选择一个分类"));
        co_return;
    }
    const QPointer<CategoryViewPage> self(this);
    // Set only after the category check, so a save refused there leaves the page ready for another
    // try.
    saving_ = true;
    const int type = settings_.categoryType;
    bool force = false;
    // Only types 0 and 1 are checked for unshelved goods; other types go straight to the request
    // with force false.
    if (type == 0 || type == 1) {
        auto checking = MallBlockModel::categoryHasUnshelved(categoryId, type);
        const bool unshelved = co_await checking;
        if (!self)
            co_return;
        if (unshelved) {
            auto asking = showConfirmDialog(QStringLiteral("所选分类【") + settings_.name.value_or(QString())
                                            + QStringLiteral("】存在未上架商品，是否立即上架相关商品？"));
            // Declining does not stop the save; it goes on with force_shelves false.
            force = co_await asking;
            if (!self)
                co_return;
        }
    }
    using Json = nlohmann::ordered_json;
    // An absent block, or one without an id, is sent as a JSON null home_id.
    const std::optional<int> homeId = block_ ? block_->id : std::nullopt;
    Json body{{"home_id", homeId ? Json(*homeId) : Json()},
              {"id", settings_.id ? Json(*settings_.id) : Json()},
              {"name", settings_.name.value_or(QString()).toStdString()},
              {"category_id", categoryId},
              {"category_type", type},
              {"goods_cols", cols_},
              {"goods_rows", rows_},
              {"force_shelves", force}};
    // The first argument is true when the settings have no id yet. This depends on settings_.id
    // and not on whether block_ is present.
    auto sending = MallBlockModel::saveCategory(!settings_.id, std::move(body));
    const bool saved = co_await sending;
    if (!self)
        co_return;
    // Cleared before the result is looked at, so after a failed request the page stays open with
    // its values and can save again.
    saving_ = false;
    if (!saved)
        co_return;
    Toast::show(QStringLiteral("保存成功！"));
    Routes::inst().back(true);
}
