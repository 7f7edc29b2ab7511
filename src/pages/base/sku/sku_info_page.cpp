/*
 * Edits the names of a group's items in a two-column grid of fields, for a new group or an
 * existing one. rows_ holds the id and text controller of each item and is what save reads;
 * editors_ holds the fields drawn for it, index for index. Cells know their row by index alone, so
 * a row can be appended in place, while a change of order needs redrawRows. A successful save
 * closes the page with true, which open reports.
 */
#include "pages/base/sku/sku_info_page.h"

#include "model/sku_model.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace sku_info_page {
namespace {
constexpr int kRowHeight = 40;
constexpr int kMenuIcon = 58928; // the row's menu button
} // namespace
} // namespace sku_info_page

// Shows the choices as buttons in a bottom sheet and gives the position of the pressed one.
// rowMenu compares these positions, so the order of the list it passes matters.
QCoro::Task<std::optional<int>> showItemMenu(QString caption, QStringList choices) {
    auto *view = new QWidget;
    auto *l = new QVBoxLayout(view);
    l->setSpacing(0);
    l->addWidget(textView(QStringLiteral("你选择了：") + caption, {.fontSize = 13.6, .color = ThemeColor::hint()}), 0,
                 Qt::AlignHCenter);
    for (int i = 0; i < choices.size(); ++i) {
        auto *b = new ExButton({.text = choices[i],
                                .textStyle = TST::content(),
                                .onPressed = [view, i] { ModalRoute::closeOwn(view, i); },
                                .padding = Insets::symmetric(10, 12)});
        b->setObjectName(QStringLiteral("menu%1").arg(i));
        l->addWidget(b);
    }
    auto showing = showBottomScrollSheet<int>(view);
    co_return co_await showing;
}

SkuInfoPage::SkuInfoPage(SkuGroupData group, InfoAction action, int typeId, QString typeName, QWidget *parent)
    : InfoPageState(parent), group_(std::move(group)), action_(action), typeId_(typeId), typeName_(std::move(typeName)) {
    // An existing group gets one row per item, carrying the item's id; otherwise there are four
    // empty rows, whose missing id marks them as new.
    if (action_ == InfoAction::EDIT) {
        for (const auto &item : group_.skuList)
            rows_.append({item.id, new TextController(item.name.value_or(QString()), this)});
    } else {
        for (int i = 0; i < 4; ++i)
            rows_.append({std::nullopt, new TextController(QString(), this)});
    }
}

QCoro::Task<bool> SkuInfoPage::open(SkuGroupData group, InfoAction action, int typeId, QString typeName,
                                    std::optional<double> height) {
    auto *page = new SkuInfoPage(std::move(group), action, typeId, std::move(typeName));
    ToArgs args{.height = height};
    auto showing = Routes::inst().to(page, std::move(args));
    const std::any result = co_await showing;
    const bool *saved = std::any_cast<bool>(&result);
    co_return saved && *saved;
}

QString SkuInfoPage::title() { return typeName_ + QStringLiteral("管理"); }

QCoro::Task<> SkuInfoPage::loadData() {
    if (action_ != InfoAction::ADD)
        co_return;
    // The first row takes the focus once the page shows.
    QPointer<SkuInfoPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            if (TextEditor *first = self->rowEditor(0))
                first->input()->setFocus(Qt::OtherFocusReason);
    });
}

TextEditor *SkuInfoPage::rowEditor(int index) const {
    // Null for an index without a drawn row, so callers have to test the result; before buildBody
    // that holds for every index.
    return index >= 0 && index < editors_.size() ? editors_[index].data() : nullptr;
}

QWidget *SkuInfoPage::buildBody() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(15, 10, 15, 10);
    column->setSpacing(10);
    column->addWidget(textView(QStringLiteral("按键盘下一步可连续输入，长按可删除和置顶") + typeName_, TST::note()));
    rowsBox_ = new QWidget;
    new QGridLayout(rowsBox_);
    rowsBox_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rowsBox_);
    column->addWidget(textView(QStringLiteral("输入") + typeName_ + QStringLiteral("组名："), TST::label()));
    auto *name = new TextEditor({.height = sku_info_page::kRowHeight,
                                 .iniValue = group_.groupName.value_or(QString()),
                                 .onChanged = [this](const QString &text) { group_.groupName = text; },
                                 .fillColor = ThemeColor::card(),
                                 .hintText = QStringLiteral("可以不填")});
    name->setObjectName(QStringLiteral("groupName"));
    column->addWidget(name);
    column->addStretch(1);
    redrawRows();
    return body;
}

QWidget *SkuInfoPage::rowCell(int i) {
    auto *menu = new ExIconButton({.icon = sku_info_page::kMenuIcon, .text = nullptr, .iconSize = 18,
                                   .color = ThemeColor::hint()});
    menu->setOnPressed([this, i] { (void)rowMenu(i); });
    menu->setObjectName(QStringLiteral("rowMenu%1").arg(i));
    auto *editor = new TextEditor({.height = sku_info_page::kRowHeight,
                                   .controller = rows_[i].name,
                                   .onSubmitted =
                                       [this, i](const QString &) {
                                           // Keeps a spare row beyond the next one. Counting from
                                           // 0 with 4 rows, submitting row 2 appends row 4 before
                                           // the focus goes to row 3, while submitting row 1
                                           // appends nothing.
                                           if (i + 2 >= rows_.size())
                                               appendRow();
                                           if (TextEditor *next = rowEditor(i + 1))
                                               next->input()->setFocus(Qt::TabFocusReason);
                                       },
                                   // The focus goes to the next row, not along the window's chain.
                                   .textInputAction = TextInputAction::done,
                                   .fillColor = ThemeColor::card(),
                                   .hintText = QStringLiteral("请输入"),
                                   .onEditingComplete = [] {},
                                   .onTap =
                                       [this, i] {
                                           // Tapping the last row makes room as well: index 3 of 4
                                           // rows appends a fifth.
                                           if (i + 1 >= rows_.size())
                                               appendRow();
                                       }});
    editor->setObjectName(QStringLiteral("row%1").arg(i));
    auto *cell = new QWidget;
    auto *l = new QHBoxLayout(cell);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(editor, 1);
    l->addWidget(menu);
    cell->setFixedHeight(sku_info_page::kRowHeight);
    // Cells must be built in row order, since this append is what makes editors_[i] belong to
    // rows_[i].
    editors_.append(editor);
    return cell;
}

// Builds the cells anew, as their handlers hold row indexes that a move makes stale. Typed text
// survives because it lives in the controllers, which belong to the page and not to the fields.
void SkuInfoPage::redrawRows() {
    if (!rowsBox_)
        return;
    auto *grid = static_cast<QGridLayout *>(rowsBox_->layout());
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    editors_.clear();
    grid->setSpacing(10);
    const int count = int(rows_.size());
    for (int i = 0; i < count; ++i)
        grid->addWidget(rowCell(i), i / 2, i % 2);
    add_ = new DashedButton({.onPressed =
                                 [this] {
                                     // The size before appending is the index of the first new
                                     // row: 4 rows grow to 6, and the focus goes to row 4 after
                                     // 200 ms if the page still exists.
                                     const int first = int(rows_.size());
                                     appendRow();
                                     appendRow();
                                     QPointer<SkuInfoPage> self(this);
                                     QTimer::singleShot(200, this, [self, first] {
                                         if (self)
                                             if (TextEditor *e = self->rowEditor(first))
                                                 e->input()->setFocus(Qt::OtherFocusReason);
                                     });
                                 },
                             .title = textView(QStringLiteral("+ 增加"), TST::smallPrimary()),
                             .height = sku_info_page::kRowHeight});
    add_->setObjectName(QStringLiteral("addRows"));
    grid->addWidget(add_, count / 2, count % 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void SkuInfoPage::appendRow() {
    rows_.append({std::nullopt, new TextController(QString(), this)});
    // Before the body is built only rows_ grows, and redrawRows draws the new row later.
    if (!rowsBox_ || !add_)
        return;
    // Added in place: the rows shown keep their fields and the focus.
    auto *grid = static_cast<QGridLayout *>(rowsBox_->layout());
    grid->removeWidget(add_);
    const int i = int(rows_.size()) - 1;
    grid->addWidget(rowCell(i), i / 2, i % 2);
    grid->addWidget(add_, (i + 1) / 2, (i + 1) % 2);
}

void SkuInfoPage::moveToTop(int index) {
    if (index <= 0 || index >= rows_.size())
        return;
    // For index 2, rows 0, 1, 2, 3 become 2, 0, 1, 3; each id moves along with its text.
    rows_.move(index, 0);
    redrawRows();
}

QCoro::Task<> SkuInfoPage::rowMenu(int index) {
    if (index < 0 || index >= rows_.size())
        co_return;
    QPointer<SkuInfoPage> self(this);
    auto asking = showItemMenu(rows_[index].name->text(),
                               {QStringLiteral("删除"), QStringLiteral("置顶"), QStringLiteral("返回")});
    const std::optional<int> chosen = co_await asking;
    if (!self || !chosen || index >= rows_.size())
        co_return;
    if (*chosen == 0) {
        // Deleting only empties the text: the row stays on screen and save leaves it out.
        rows_[index].name->setText(QString());
        co_return;
    }
    if (*chosen != 1)
        co_return;
    // Only a saved item of a saved group can be moved on the service.
    const std::optional<int> itemId = rows_[index].id;
    if (!itemId || !group_.groupId || *group_.groupId == 0)
        co_return;
    // The row moves on screen at once; the service is told alongside.
    auto moving = SkuModel::topSku(*itemId, typeId_, *group_.groupId);
    moveToTop(index);
    // Nothing of the page is used after this wait, so no check that it still exists is needed.
    co_await moving;
}

QCoro::Task<bool> SkuInfoPage::save() {
    // A second call during a running save returns false at once; only the first one reports the
    // outcome.
    if (saving_)
        co_return false;
    QList<SkuItemEntry> items;
    // Empty rows are skipped, so Red, an empty row and Blue send two items, each with the id of
    // its row if it has one.
    for (const auto &row : rows_)
        if (!row.name->text().isEmpty())
            items.append({row.id, row.name->text()});
    saving_ = true;
    QPointer<SkuInfoPage> self(this);
    auto saving = SkuModel::saveData(action_, group_.groupId, group_.groupName, std::move(items), typeId_, typeName_);
    const bool saved = co_await saving;
    if (!self)
        co_return false;
    // Cleared on failure too, so the user can try again with the texts still in place.
    saving_ = false;
    if (!saved)
        co_return false;
    ModalRoute::closeOwn(this, true);
    co_return true;
}

void SkuInfoPage::onSaveInfo() { (void)save(); }
