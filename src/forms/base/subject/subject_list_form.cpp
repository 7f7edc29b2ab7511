/*
 * Shows the account subjects of one parent code in a grid and lets the user add, rename and delete
 * them. The constructor builds the columns, the heading and the grid, whose load callback fills
 * model.items and turns the items into rows through rowOf. Adding and renaming open the same page
 * and read the saved item from the std::any it returns; deleting asks first. The form can be
 * destroyed while a coroutine waits, so the coroutines hold a QPointer to it and check that before
 * they touch its members again.
 */
#include "forms/base/subject/subject_list_form.h"

#include "forms/base/base_list_head.h"
#include "pages/base/subject/subject_info_page.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/routes/form_routes.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace subject_list_form {
namespace {

MosraColumnPtr subjectColumn(const char *field, const char *title) {
    return MosraColumn::make({.title = QString::fromUtf8(title), .field = QLatin1String(field)});
}

// A missing key or a value that is not a string gives an empty string, so get<std::string>() is
// not reached with a null or a number, where it would throw.
QString rowText(const FormRecord &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace
} // namespace subject_list_form

// Matches the whole code: "10" gets the settlement wording, while a longer code such as "1002"
// falls through to the general word.
QString SubjectListForm::wordFor(const QString &parCode) {
    if (parCode == QLatin1String("10"))
        return QStringLiteral("各类收款方式，例如现金，各类银行卡等");
    if (parCode == QLatin1String("6003"))
        return QStringLiteral("各类收入项目，如营业外收入，利息收入");
    if (parCode == QLatin1String("6403"))
        return QStringLiteral("各类支出项目，如房租，水电");
    return QStringLiteral("各类科目");
}

// Writes "sys" as a plain boolean even when the item has no flag, so renameSubject can read it
// back with is_boolean().
FormRecord SubjectListForm::rowOf(const SubjectItem &item) {
    FormRecord row = item.toJson();
    row["sys"] = item.sys.value_or(false);
    return row;
}

SubjectListForm::SubjectListForm(QString code, QString heading, QWidget *parent)
    : QWidget(parent), parCode(std::move(code)), title(std::move(heading)),
      tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    using subject_list_form::subjectColumn;
    setObjectName(QStringLiteral("SubjectListForm"));
    setAutoFillBackground(true);
    // Has to be set before baseListHead below, which puts word_ into the grey text. It reads the
    // member parCode because code has been moved from.
    word_ = wordFor(parCode);
    tabCols_->append(subjectColumn("code", "科目代码"));
    tabCols_->append(subjectColumn("name", "科目名称"));
    auto sys = subjectColumn("sys", "系统");
    sys->formatter = [](const MosraCell &c) -> QVariant { return c.value().toBool() ? QStringLiteral("√") : QString(); };
    tabCols_->append(sys);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 0);
    root->setSpacing(8);
    QHBoxLayout *head =
        baseListHead(title, QStringLiteral("主要用于定义") + word_ + QStringLiteral("等，右上角新增, 点击进行修改, 删除等"));
    QPointer<SubjectListForm> self(this);
    // The returned task is dropped here; a QCoro task starts at once and runs to its end without
    // being awaited.
    add_ = new AddBaseButton([self] {
        if (self)
            self->addSubject();
    });
    head->addWidget(add_);
    root->addLayout(head);

    FormGridArgs grid{
        .columns = tabCols_,
        .mode = MosraGridMode::select,
        .controller = gridCtrl_,
        // The whole group in one load; the settlement accounts are asked for without "sys".
        .loadData = [self](int, int) -> QCoro::Task<QList<FormRecord>> {
            QList<FormRecord> rows;
            if (!self)
                co_return rows;
            const std::optional<QString> sys =
                self->parCode == QLatin1String("10") ? std::nullopt : std::optional<QString>(QStringLiteral("0"));
            // The load leaves its result in model.items, a member of the form, so self is checked
            // again before the items are read.
            co_await self->model.loadSubjectList(self->parCode, sys);
            if (!self)
                co_return rows;
            for (const auto &item : self->model.items)
                rows.append(rowOf(*item));
            co_return rows;
        },
        .pageSize = 0,
        .actions = {ActionColumn::del, ActionColumn::modify},
        .saveConfigKey = QStringLiteral("subject_list_form")};
    // Works on the arguments and so must come before they are moved into the FormGrid.
    setRowActions(grid, this, &SubjectListForm::renameSubject, &SubjectListForm::removeSubject);
    grid_ = new FormGrid(std::move(grid), this);
    root->addWidget(grid_, 1);
}

QCoro::Task<> SubjectListForm::addSubject() {
    QPointer<SubjectListForm> self(this);
    ToArgs size{.width = SubjectInfoPage::kAddWidth, .height = SubjectInfoPage::kAddHeight};
    const std::any result = co_await Routes::inst().to(new SubjectInfoPage(std::nullopt, parCode), size);
    if (!self)
        co_return;
    // The pointer form of any_cast gives null for an empty or different result, so a page closed
    // without a saved item adds no row.
    if (const auto *item = std::any_cast<SubjectItem>(&result))
        gridCtrl_->appendRows({rowOf(*item)});
}

QCoro::Task<> SubjectListForm::renameSubject(MosraRowPtr row) {
    QPointer<SubjectListForm> self(this);
    if (!row)
        co_return;
    const FormRecord map = gridRowMap(*row);
    SubjectItem item;
    item.code = subject_list_form::rowText(map, "code");
    item.name = subject_list_form::rowText(map, "name");
    const auto sys = map.find("sys");
    item.sys = sys != map.end() && sys->is_boolean() && sys->get<bool>();
    const std::any result = co_await Routes::inst().to(new SubjectInfoPage(item, parCode));
    if (!self)
        co_return;
    if (const auto *saved = std::any_cast<SubjectItem>(&result)) {
        SubjectItem shown = *saved;
        // A reply without the flag keeps the row's own: with true in the row and no flag in the
        // reply, rowOf would otherwise write false.
        if (!shown.sys)
            shown.sys = item.sys;
        gridCtrl_->updateRow(rowOf(shown), row);
    }
}

QCoro::Task<> SubjectListForm::removeSubject(MosraRowPtr row) {
    QPointer<SubjectListForm> self(this);
    if (!row)
        co_return;
    const FormRecord map = gridRowMap(*row);
    const QString code = subject_list_form::rowText(map, "code");
    const bool yes = co_await showConfirmDialog(QStringLiteral("确认删除【") + subject_list_form::rowText(map, "name")
                                                + QStringLiteral("】"));
    if (!self || !yes)
        co_return;
    const bool removed = co_await model.deleteSubject(code);
    if (!self || !removed)
        co_return;
    // Done only after the delete succeeded, so the model and the grid lose the subject together.
    model.items.removeIf([&code](const std::shared_ptr<SubjectItem> &i) { return i->code == code; });
    gridCtrl_->deleteRow({row});
}
