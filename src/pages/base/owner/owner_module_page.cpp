/*
 * Lets the user pick from the modules in Firm::moduleList and hands the picked list to the caller
 * of open. The constructor derives the groups from the module types and takes over the earlier
 * choice; loadData brings the roles later. applyRole, setGroup and toggle change chosen_ and end
 * in redraw, which builds the rows anew from the members. The check button closes the page with
 * chosen_ as its result.
 */
#include "pages/base/owner/owner_module_page.h"

#include "model/module_model.h"
#include "pages/base/owner/owner_page_parts.h"
#include "util/firm.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/layout/flex_list.h"
#include "widgets/layout/wrap_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace owner_module_page {
namespace {

// A module without a type counts under the empty name, so such modules share one group.
QString typeOf(const ModuleData &m) { return m.typeName.value_or(QString()); }

} // namespace
} // namespace owner_module_page

namespace omp = owner_module_page;

OwnerModulePage::OwnerModulePage(QList<ModuleData> chosen, QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("OwnerModulePage"));
    for (const ModuleData &m : Firm::moduleList.values()) {
        const QString type = omp::typeOf(m);
        // Groups follow the order in which the types first turn up: types A, B, A give the groups
        // A and B.
        if (std::none_of(groups_.begin(), groups_.end(), [&](const Group &g) { return g.name == type; }))
            groups_.append({type, false});
    }
    for (const ModuleData &m : chosen)
        if (!isChosen(m.id.value_or(-1)))
            chosen_.append(m);
}

QCoro::Task<std::optional<QList<ModuleData>>> OwnerModulePage::open(QList<ModuleData> chosen) {
    auto showing = Routes::inst().to(new OwnerModulePage(std::move(chosen)));
    const std::any result = co_await showing;
    // The pointer form of any_cast gives null for an empty or different result, so a confirmed
    // empty list stays distinct from leaving without confirming. The cast needs the exact type
    // that the check button passes to closePage.
    if (const auto *list = std::any_cast<QList<ModuleData>>(&result))
        co_return *list;
    co_return std::nullopt;
}

QList<QWidget *> OwnerModulePage::buildHeaderActions() {
    return {master_pages::checkAction([this] { master_pages::closePage(this, chosen_); })};
}

QCoro::Task<> OwnerModulePage::loadData() {
    QPointer<OwnerModulePage> self(this);
    auto loading = ModuleModel::loadRoleList();
    QList<RoleData> roles = co_await loading;
    // The page may be closed and destroyed while the roles load, so no member is touched before
    // this check.
    if (!self)
        co_return;
    roles_ = std::move(roles);
    loaded_ = true;
    redraw();
}

bool OwnerModulePage::isChosen(int moduleId) const {
    return std::any_of(chosen_.begin(), chosen_.end(), [moduleId](const ModuleData &m) { return m.id == moduleId; });
}

// Replaces the whole choice with the role's modules, dropping those picked by hand. Choosing the
// role applied last once more empties the choice and forgets that role, so a third time fills it
// again.
void OwnerModulePage::applyRole(int index) {
    if (index < 0 || index >= roles_.size())
        return;
    roleIndex_ = index;
    chosen_.clear();
    const RoleData &role = roles_[index];
    if (lastRole_ && lastRole_->id == role.id) {
        lastRole_.reset();
    } else {
        lastRole_ = role;
        // A role without a list chooses nothing.
        const QList<int> ids = Firm::idList(role.moduleList.value_or(QString()));
        // Walking the firm's modules rather than the ids drops ids the firm lacks: with modules 1,
        // 2 and 3, a role listing 2 and 9 chooses only 2.
        for (const ModuleData &m : Firm::moduleList.values())
            if (m.id && ids.contains(*m.id))
                chosen_.append(m);
    }
    redraw();
}

// Touches only modules of this group's type: switching on adds those not yet chosen, switching off
// removes them, including ones that came from a role.
void OwnerModulePage::setGroup(int index, bool on) {
    if (index < 0 || index >= groups_.size())
        return;
    groups_[index].set = on;
    const QString type = groups_[index].name;
    if (on) {
        for (const ModuleData &m : Firm::moduleList.values())
            if (omp::typeOf(m) == type && !isChosen(m.id.value_or(-1)))
                chosen_.append(m);
    } else {
        chosen_.removeIf([&type](const ModuleData &m) { return omp::typeOf(m) == type; });
    }
    redraw();
}

void OwnerModulePage::toggle(const ModuleData &module) {
    const int id = module.id.value_or(-1);
    if (isChosen(id))
        chosen_.removeIf([id](const ModuleData &m) { return m.id == id; });
    else
        chosen_.append(module);
    redraw();
}

QWidget *OwnerModulePage::buildBody() {
    auto *body = new QWidget;
    master_pages::paintGround(body);
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 10, 0, 10);
    rows_->setSpacing(0);
    // rows_ has to be set before this call, as redraw does nothing without it. A redraw from
    // loadData that came ahead of the body is made up for here.
    redraw();
    return body;
}

void OwnerModulePage::redraw() {
    if (!rows_)
        return;
    // redraw can run inside the handler of a button in these very rows; clearRows puts off the
    // deletion, so that button outlives its own press.
    master_pages::clearRows(rows_);
    QList<QString> names;
    for (const RoleData &r : roles_)
        names.append(r.name.value_or(QString()));
    auto *picker = new ClickSelectItem(ClickSelectItemArgs<QString>{
        .onSelected = [this](int i) { applyRole(i); },
        .title = QStringLiteral("按角色自动选择"),
        .padding = Insets::symmetric(10, 5),
        .titleWidth = 120,
        .items = names,
        .value = roleIndex_ < names.size() ? names[roleIndex_] : QString(),
        .itemBuilder = [](const QString &name, int) { return textView(name, TST::content()); }});
    picker->setObjectName(QStringLiteral("rolePicker"));
    rows_->addWidget(new master_pages::CardBox({picker}));
    for (int i = 0; i < groups_.size(); ++i)
        rows_->addWidget(groupBlock(i));
    rows_->addStretch(1);
}

QWidget *OwnerModulePage::groupBlock(int index) {
    const Group &group = groups_[index];
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("group:") + group.name);
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(15, 8, 15, 8);
    head->addWidget(textView(group.name, {.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()}), 1);
    auto *all = new ExCheckBox({.value = group.set,
                                .onChanged = [this, index](bool on) { setGroup(index, on); },
                                .title = textView(QStringLiteral("全选"), TST::body())});
    all->setObjectName(QStringLiteral("selectAll"));
    head->addWidget(all);
    col->addLayout(head);

    auto *buttons = new QWidget;
    auto *wrap = new WrapLayout(10, 10, buttons);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const ModuleData &m : Firm::moduleList.values()) {
        if (omp::typeOf(m) != group.name)
            continue;
        const bool on = isChosen(m.id.value_or(-1));
        auto *content = new QWidget;
        auto *l = new QHBoxLayout(content);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(textView(m.name.value_or(QString()), on ? TST::smallPrimaryBold() : TextStyle{.fontSize = 13, .color = ThemeColor::hint()}));
        if (on) {
            auto *tick = new ExIconButton({.icon = InfoPageState::kSaveIcon, .text = nullptr, .padding = Insets::all(0),
                                           .iconPadding = Insets::all(0), .iconSize = 16, .color = RGB::primary});
            // The tick is a button itself; without this it would take presses meant for the module
            // button around it.
            tick->setAttribute(Qt::WA_TransparentForMouseEvents);
            l->addWidget(tick);
        } else {
            l->addSpacing(16);
        }
        // The handler keeps its own copy of the module, as m refers into a temporary list that
        // ends with the loop.
        auto *button = new ExIconButton({.text = content, .onPressed = [this, m] { toggle(m); }, .padding = Insets::symmetric(4, 4)});
        button->setObjectName(QStringLiteral("module:%1").arg(m.id.value_or(0)));
        wrap->addWidget(button);
    }
    col->addWidget(new master_pages::CardBox({buttons}, Insets::all(10)));
    return block;
}
