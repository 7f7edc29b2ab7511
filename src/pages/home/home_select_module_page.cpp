/*
 * Edits an ordered selection of modules: a horizontal strip shows what is selected, and a grouped
 * grid below offers the candidates. selection_ feeds both views, which are rebuilt from it after a
 * change instead of being patched. A module added from the grid waits in queue_ while a copy of
 * its button flies, and enters selection_ when the flight ends; a removed one leaves the strip
 * first and the selection shortly after. Saving sends the ids in selection order, reloads the
 * shared module list and closes the page.
 */
#include "pages/home/home_select_module_page.h"

#include "model/module_model.h"
#include "util/firm.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_list.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace home_select_module_page {

// Side of a module button in pixels, in the strip, in the grid and for the flying copy. addModule
// also uses it to work out where a flight ends.
constexpr int kCell = 76;

// One non-empty icon of the two is enough to ask for the module's own picture; with neither, the
// placeholder image is used.
QString imageOf(const ModuleData &m) {
    if (!m.newIcon.isEmpty() || !m.icon.isEmpty())
        return modulePicturePath(m);
    return QStringLiteral("assets/images/home/none.png");
}

// Makes the button for both strip and grid. stripButtons and groupButton find it again by the
// object name "moduleChoice", and groupButton also by the "moduleId" property, so these strings
// must stay in step. A module without an id is stored as 0.
ExIconButton *moduleButton(const ModuleData &m, bool enabled, std::function<void()> press) {
    auto *name = textView(m.name.value_or(QString()),
                          {.fontSize = 11, .color = enabled ? ThemeColor::text() : KitColor::secondaryText()});
    auto *b = new ExImageButton({.asset = imageOf(m), .title = name, .size = 30, .onPressed = std::move(press),
                                 .enabled = enabled});
    b->setObjectName(QStringLiteral("moduleChoice"));
    b->setProperty("moduleId", m.id.value_or(0));
    b->setFixedSize(kCell, kCell);
    return b;
}

// Identity is the id alone, so a selected entry still matches its candidate when the name or icon
// differs.
bool sameModule(const ModuleData &a, const ModuleData &b) { return a.id == b.id; }

} // namespace home_select_module_page

HomeSelectModulePage::HomeSelectModulePage(QList<ModuleData> oftenList, QWidget *parent)
    : QWidget(parent), selection_(std::move(oftenList)) {
    using namespace home_select_module_page;
    setObjectName(QStringLiteral("HomeSelectModulePage"));
    setMinimumSize(520, 560);
    fillBackground(this, ThemeColor::scaffoldBackground());
    // Offers only modules that the user has power for and whose route flag is both set and true.
    // They are copied, so replacing Firm::moduleList after a save leaves the page's own list as it
    // is.
    for (const auto &[id, m] : Firm::moduleList)
        if (m.power && m.namedRoutes.isSet() && m.namedRoutes.get())
            candidates_.append(m);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The title bar: the draggable title and its hint, √ and close at the right.
    auto *titles = new QWidget;
    auto *tl = new QVBoxLayout(titles);
    tl->setContentsMargins(15, 8, 0, 8);
    tl->setSpacing(2);
    tl->addWidget(textView(QStringLiteral("常用模块设置"), TST::title()));
    tl->addWidget(textView(QStringLiteral("请在下部点选，右上角 √ 保存"), TST::caption()));
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("selectTitleBar"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 10, 0);
    bl->addWidget(new MouseMovedTitle(titles), 1);
    save_ = new ExIconButton({.icon = 58906, .text = nullptr, .onPressed = [this] { (void)saveOftenModule(); },
                              .iconSize = 26, .color = ThemeColor::titleText(), .tooltip = QStringLiteral("保存")});
    save_->setObjectName(QStringLiteral("selectSave"));
    close_ = new ExIconButton({.icon = 59322, .text = nullptr, .onPressed = [this] { ModalRoute::closeOwn(this); },
                               .iconSize = 20, .color = ThemeColor::hint(), .tooltip = QStringLiteral("关闭")});
    close_->setObjectName(QStringLiteral("selectClose"));
    bl->addWidget(save_);
    bl->addWidget(close_);
    fillBackground(bar, ThemeColor::appBar());
    l->addWidget(bar);

    stripScroll_ = new QScrollArea;
    stripScroll_->setObjectName(QStringLiteral("selectStrip"));
    stripScroll_->setFixedHeight(110);
    stripScroll_->setFrameShape(QFrame::NoFrame);
    stripScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll_->setWidgetResizable(true);
    fillBackground(stripScroll_->viewport(), ThemeColor::card());
    auto *stripBox = new QWidget;
    auto *sbl = new QVBoxLayout(stripBox);
    sbl->setContentsMargins(0, 15, 0, 15);
    sbl->addWidget(stripScroll_);
    l->addWidget(stripBox);

    auto *list = new QScrollArea;
    list->setObjectName(QStringLiteral("selectGroups"));
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    groupBody_ = new QWidget;
    // showGroups fetches this layout through layout() and casts it to QVBoxLayout without a check,
    // so its type must not change. It has to exist before groupedModuleList runs below.
    new QVBoxLayout(groupBody_);
    list->setWidget(groupBody_);
    l->addWidget(new MouseKeyboardScroll(list, list->verticalScrollBar(), {.scrollStep = 50, .keyTypes = {KeyType::Page}}), 1);

    // The animated value is the progress of a flight, from 0 to 1 in 200 ms; addModule turns it
    // into positions.
    controller_ = new QVariantAnimation(this);
    controller_->setDuration(200);
    controller_->setStartValue(0.0);
    controller_->setEndValue(1.0);
    connect(controller_, &QVariantAnimation::finished, this, [this] { landed(); });
    groupedModuleList();
    showStrip();
}

// The animation is a child object and would be deleted only in the base destructor, after this
// class's members are gone. Stopping it here keeps it from calling back in between.
HomeSelectModulePage::~HomeSelectModulePage() { controller_->stop(); }

// Groups appear in the order in which their type is first met among the candidates; modules
// without a type share the group with the empty name. The group is made before the icon is tested,
// so a type keeps its heading even when none of its modules has an icon.
void HomeSelectModulePage::groupedModuleList() {
    groups_.clear();
    for (const ModuleData &m : std::as_const(candidates_)) {
        const QString type = m.typeName.value_or(QString());
        auto it = std::find_if(groups_.begin(), groups_.end(), [&type](const Group &g) { return g.typeName == type; });
        if (it == groups_.end()) {
            groups_.append({type, {}});
            // Appending can move the list's storage, so the iterator is taken anew instead of
            // being reused.
            it = groups_.end() - 1;
        }
        if (!m.icon.isEmpty())
            it->list.append(m);
    }
    showGroups();
}

void HomeSelectModulePage::showStrip() {
    using namespace home_select_module_page;
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(10, 0, 10, 0);
    l->setSpacing(5);
    for (const ModuleData &m : std::as_const(selection_)) {
        // During the 100 ms of a removal the module is still in selection_, and only this test
        // hides its button.
        if (removing_ && m.id == *removing_)
            continue;
        const int id = m.id.value_or(0);
        l->addWidget(moduleButton(m, true, [this, id] { removeModule(id); }));
    }
    l->addStretch(1);
    delete stripScroll_->takeWidget();
    fillBackground(row, ThemeColor::card());
    stripScroll_->setWidget(row);
    strip_ = row;
}

void HomeSelectModulePage::showGroups() {
    using namespace home_select_module_page;
    auto *l = static_cast<QVBoxLayout *>(groupBody_->layout());
    clearLayout(l);
    l->setContentsMargins(15, 0, 15, 15);
    for (const Group &g : std::as_const(groups_)) {
        auto *title = textView(g.typeName, TST::labelBold());
        title->setObjectName(QStringLiteral("moduleType"));
        l->addWidget(title);
        auto *grid = new QWidget;
        auto *gl = new QGridLayout(grid);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->setSpacing(4);
        for (int i = 0; i < g.list.size(); ++i) {
            const ModuleData m = g.list[i];
            // A module already selected gets a disabled button. One still in flight does not count
            // yet, which is why landed checks for duplicates again.
            const bool chosen = std::any_of(selection_.begin(), selection_.end(),
                                            [&m](const ModuleData &s) { return sameModule(s, m); });
            const int id = m.id.value_or(0);
            // The button is looked up by id when pressed, as each rebuild replaces the buttons.
            // Five go in a row: the seventh module, i = 6, lands in row 1, column 1.
            gl->addWidget(moduleButton(m, !chosen, [this, m, id] { addModule(m, groupButton(id)); }), i / 5, i % 5);
        }
        // All five columns get the same stretch even when empty, so a group of two modules lines
        // up with a full one.
        for (int c = 0; c < 5; ++c)
            gl->setColumnStretch(c, 1);
        l->addWidget(grid);
    }
    l->addStretch(1);
}

// Direct children are enough because showStrip puts the buttons straight into the row. Before the
// first row exists the list is empty.
QList<ExIconButton *> HomeSelectModulePage::stripButtons() const {
    return strip_ ? strip_->findChildren<ExIconButton *>(QStringLiteral("moduleChoice"), Qt::FindDirectChildrenOnly)
                  : QList<ExIconButton *>();
}

// Searches the grid as it stands now and returns null if the module has no button there. The
// pointer lasts only until the next showGroups.
ExIconButton *HomeSelectModulePage::groupButton(int moduleId) const {
    for (auto *b : groupBody_->findChildren<ExIconButton *>(QStringLiteral("moduleChoice")))
        if (b->property("moduleId").toInt() == moduleId)
            return b;
    return nullptr;
}

void HomeSelectModulePage::addModule(const ModuleData &module, QWidget *from) {
    using namespace home_select_module_page;
    // Modules still in flight count towards the limit: with 14 selected and one queued the sum is
    // 15, and the next tap is refused.
    if (selection_.size() + queue_.size() >= kMax) {
        TipsArgs tips{.content = QString::fromUtf8(kTooMany)};
        auto showing = showTipsDialog(std::move(tips));
        Q_UNUSED(showing);
        return;
    }
    // A flight under way lands first, so modules arrive in the order of the taps.
    if (controller_->state() == QAbstractAnimation::Running) {
        // Stopping an animation midway does not emit finished, so landed is called by hand;
        // otherwise the earlier module would stay in the queue.
        controller_->stop();
        landed();
    }
    QPoint start = from ? from->mapTo(this, QPoint(15, -from->height())) : QPoint(15, 0);
    // The flight ends where the next strip button is expected, but no further right than the fifth
    // place. With two modules selected x is 2 * 76 + 10 = 162; from four on it stays at 314.
    const QPoint end(std::min(int(selection_.size()), 4) * kCell + 10, 30);
    delete flying_;
    auto *copy = new ExImageButton({.asset = imageOf(module),
                                    .title = textView(module.name.value_or(QString()), {.fontSize = 11}),
                                    .size = 30});
    copy->setParent(this);
    // The copy lies above the page, so without this it would catch taps meant for the buttons
    // below it.
    copy->setAttribute(Qt::WA_TransparentForMouseEvents);
    copy->setFixedSize(kCell, kCell);
    copy->move(start);
    copy->show();
    copy->raise();
    flying_ = copy;
    // Drops the previous flight's handlers, whose start and end points were captured by value.
    // This removes the finished connection too, so it is made again right after.
    controller_->disconnect(this, nullptr);
    connect(controller_, &QVariantAnimation::finished, this, [this] { landed(); });
    connect(controller_, &QVariantAnimation::valueChanged, this, [this, start, end](const QVariant &v) {
        if (flying_)
            flying_->move(start + (end - start) * v.toDouble());
    });
    queue_.append(module);
    controller_->start();
    // 300 ms is longer than the 200 ms flight, so by then landed has rebuilt the strip, and
    // scrolling to the maximum brings the new last button into view.
    QTimer::singleShot(300, this, [this] {
        QScrollBar *bar = stripScroll_->horizontalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// Ends a flight, whether the animation finished or addModule cut it short. Deleting the copy also
// clears the guarded pointer, and an empty queue leaves selection and views untouched.
void HomeSelectModulePage::landed() {
    delete flying_;
    if (queue_.isEmpty())
        return;
    const ModuleData m = queue_.takeFirst();
    // A module tapped again during its own flight is queued a second time, since its button is
    // disabled only by the next rebuild. The second landing is dropped here.
    if (!std::any_of(selection_.begin(), selection_.end(), [&m](const ModuleData &s) { return s.id == m.id; }))
        selection_.append(m);
    showStrip();
    showGroups();
}

void HomeSelectModulePage::removeModule(int moduleId) {
    removing_ = moduleId;
    showStrip();
    QPointer<HomeSelectModulePage> self(this);
    QTimer::singleShot(100, this, [this, moduleId] {
        selection_.erase(std::remove_if(selection_.begin(), selection_.end(),
                                        [moduleId](const ModuleData &m) { return m.id == moduleId; }),
                         selection_.end());
        // A later tap may have put its own id here. Clearing that would bring the other module's
        // button back before its timer has run.
        if (removing_ == moduleId)
            removing_.reset();
        showStrip();
        showGroups();
    });
}

QCoro::Task<> HomeSelectModulePage::saveOftenModule() {
    QPointer<HomeSelectModulePage> self(this);
    QList<int> ids;
    for (const ModuleData &m : std::as_const(selection_))
        ids.append(m.id.value_or(0));
    auto saving = ModuleModel::saveOftenModule(ids);
    // The await comes first and the page is checked after it, because the page can be destroyed
    // while the request is running.
    if (!co_await saving || !self)
        co_return; // refused: the page stays with its selection
    auto loading = ModuleModel::fetchModuleList();
    auto modules = co_await loading;
    // A failed reload keeps the list the menu and charts show.
    if (modules)
        Firm::moduleList = std::move(*modules);
    // The shared list above is replaced even if the page has gone during the reload; only closing
    // needs the page.
    if (self)
        ModalRoute::closeOwn(self, true);
}
