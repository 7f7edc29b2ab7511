/*
 * Shows the areas of work as buttons and opens a panel of entries for the one hovered or pressed.
 * A static table describes each area, and its row number ties button, table and panel together.
 * Entering a button reaches showMenu through the event filter, which builds a new panel and hands
 * it to the overlay; leaving the panel, or entering the toggle or the bottom area, closes it.
 * Module entries are looked up in the firm's module list both when built and when pressed. Width
 * and labels follow one flag that toggle flips.
 */
#include "forms/home/left_menu_widget.h"

#include "pages/config/about_page.h"
#include "pages/config/feedback_page.h"
#include "pages/config/firm_info_page.h"

#include "forms/bill/bill_list_form.h"

#include "forms/login/login_parts.h"
#include "model/module_model.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/state_notify.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QEnterEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace login_parts;

namespace {

// The header starts width_ at 115 with expanded_ true, so kExpanded has to stay equal to that 115,
// or the menu would come back from its first collapse at another width.
constexpr int kExpanded = 115;
constexpr int kCollapsed = 70;
const char *kNotOpen = "功能暂未开放";

// Makes one module entry per id, in the order given, and marks those also listed in floating.
// mods({704, 702, 703, 705}, {703, 705}) gives four entries, of which 703 and 705 are floating; an
// id listed only in floating adds no entry.
QList<MenuEntry> mods(std::initializer_list<int> ids, std::initializer_list<int> floating = {}) {
    QList<MenuEntry> out;
    for (int id : ids)
        out.append({MenuEntry::module, id, std::find(floating.begin(), floating.end(), id) != floating.end()});
    return out;
}
QList<MenuEntry> bills(std::initializer_list<int> types) {
    QList<MenuEntry> out;
    for (int t : types)
        out.append({MenuEntry::bill, t});
    return out;
}

QColor glyphColor() { return ThemeColor::onPrimaryStrip(); }

// The panel's card content: columns split by thin lines; the pointer leaving it closes it.
class PanelView : public QWidget {
public:
    explicit PanelView(std::function<void()> onLeave) : onLeave_(std::move(onLeave)) { setMouseTracking(true); }
    // The pop-up takes the content's hint: keep the panel's own width in it.
    QSize sizeHint() const override {
        // setFixedWidth makes minimum and maximum width equal, so the width is forced while the
        // height stays the layout's: a layout hint of 240 x 260 in a panel fixed at 300 comes out
        // as 300 x 260.
        return QWidget::sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
    }

protected:
    void leaveEvent(QEvent *) override {
        if (onLeave_)
            onLeave_();
    }

private:
    std::function<void()> onLeave_;
};

} // namespace

// The order of the rows matters: the row number is the index in buttons_, the area property and
// the argument of showMenu. Each width allows 150 per column, so two columns take 300 and four
// take 600; an added column needs its share. An id may stand in more than one area, as 205 does
// under 进货 and 统计. The text pointers refer to string literals, so they stay valid for the whole
// run.
const QList<MenuArea> &LeftMenuWidget::areas() {
    static const QList<MenuArea> table{
        {u"建档", 59257, 300, {mods({101, 108}), mods({102, 103, 105, 106, 107})}},
        {u"进货", 59022, 300, {mods({202, 204, 203, 201, 206}), mods({205, 207, 208, 209})}},
        {u"销售", 59025, 450, {mods({303, 304, 305}), mods({301, 302, 312}), mods({306, 307, 308, 309, 310, 311, 313, 314, 315})}},
        {u"库存", 59325, 300, {mods({406, 404, 405, 403, 407, 401}), mods({402, 408, 409, 410, 411, 413, 414, 415, 416, 417})}},
        {u"资金", 58970, 300, {mods({505, 506, 504, 502, 503, 501}), mods({507, 508, 509})}},
        {u"统计", 59099, 600,
         {mods({205, 207, 208, 209}), mods({306, 307, 313, 308, 309, 310, 311, 314, 315}),
          mods({402, 408, 409, 410, 413, 414, 415, 416, 417}), mods({411, 507, 508, 509, 608})}},
        {u"商城", 59263, 450,
         {mods({704, 702, 703, 705}, {703, 705}), mods({707, 708, 709, 706}, {707, 708, 709, 706}),
          mods({710, 711, 712, 713, 714, 715, 716, 701}, {714, 715})}},
        {u"单据", 59241, 450, {bills({0, 1, 2, 4, 5}), bills({7, 10, 9, 8, 11, 12}), bills({13, 14, 16, 15})}},
        {u"系统", 59309, 300,
         {mods({601, 602, 603, 604, 605, 606}, {601, 603, 604, 605, 606}),
          {{MenuEntry::fixedPage, 0, true, u"当前版本"}, {MenuEntry::fixedPage, 0, true, u"意见反馈"}, {MenuEntry::fixedPage, 0, true, u"关于我们"}}}},
    };
    return table;
}

// The area buttons start without text, and relabel fills them at the end, once buttons_ is
// complete. The event filter goes on every widget whose hover opens or closes a panel: the toggle,
// the area buttons and the bottom area.
LeftMenuWidget::LeftMenuWidget(QWidget *parent) : QWidget(parent), overlay_(new OverlayEntrySheet(this)) {
    setObjectName(QStringLiteral("LeftMenuWidget"));
    setFixedWidth(width_);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 10, 0, 10);
    l->setSpacing(4);

    toggle_ = new ExIconButton({.icon = 58928, .text = nullptr, .onPressed = [this] { toggle(); }, .iconSize = 23,
                                .color = QColor(Qt::white)});
    toggle_->setObjectName(QStringLiteral("menuToggle"));
    toggle_->installEventFilter(this);
    l->addWidget(toggle_, 0, Qt::AlignHCenter);
    l->addSpacing(10);
    for (int i = 0; i < areas().size(); ++i) {
        auto *b = new ExIconButton({.icon = areas()[i].glyph,
                                    .text = new SuperRichText({}, QString(), {.style = TextStyle{.fontSize = 14.2, .color = glyphColor()}, .softWrap = false}),
                                    .onPressed = [this, i] { showMenu(i); },
                                    .infoStyle = ButtonInfoStyle::RIT,
                                    .padding = Insets::symmetric(6, 6),
                                    .iconSize = 22,
                                    .color = glyphColor(),
                                    .alignment = Qt::AlignLeft | Qt::AlignVCenter});
        b->setObjectName(QStringLiteral("menuButton"));
        b->setProperty("area", i);
        b->installEventFilter(this);
        buttons_.append(b);
        l->addWidget(b);
    }
    bottom_ = new QWidget;
    bottom_->setObjectName(QStringLiteral("menuBottom"));
    bottom_->installEventFilter(this);
    auto *bl = new QVBoxLayout(bottom_);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addStretch(1);
    auto *logo = new ExImageButton({.asset = QStringLiteral("assets/images/logo.png"), .size = 55, .onPressed = [] {
                                        auto t = Routes::inst().to(new AboutPage());
                                        Q_UNUSED(t);
                                    }});
    logo->setObjectName(QStringLiteral("menuLogo"));
    bl->addWidget(logo, 0, Qt::AlignHCenter);
    auto *name = text(QStringLiteral("Kelvo进销存"), {.fontSize = 11, .color = QColor(Qt::white)});
    name->setAlignment(Qt::AlignHCenter);
    name->setWordWrap(false);
    bl->addWidget(name, 0, Qt::AlignHCenter);
    auto *ver = text(QStringLiteral("v ") + ENV::packageInfo.version, TST::onPrimary(13));
    ver->setObjectName(QStringLiteral("menuVersion"));
    ver->setAlignment(Qt::AlignHCenter);
    bl->addWidget(ver, 0, Qt::AlignHCenter);
    // The stretch gives the bottom area all the height left under the buttons, so entering it
    // anywhere closes an open panel.
    l->addWidget(bottom_, 1);

    // Only minimumWidth is animated; the handler below gives maximumWidth the same value at each
    // step, so the menu keeps a fixed width that moves and the layout around it follows.
    widthAnim_ = new QPropertyAnimation(this, "minimumWidth", this);
    widthAnim_->setDuration(300);
    connect(widthAnim_, &QPropertyAnimation::valueChanged, this,
            [this](const QVariant &v) { setMaximumWidth(v.toInt()); });
    iconAnim_ = new QVariantAnimation(this);
    iconAnim_->setDuration(500);
    iconAnim_->setStartValue(0.0);
    iconAnim_->setEndValue(1.0);
    relabel();
}

// An open panel is shown over window(), not laid out inside this widget, so it is closed here,
// while overlay_ can still be used.
LeftMenuWidget::~LeftMenuWidget() { overlay_->close(); }

void LeftMenuWidget::relabel() {
    for (int i = 0; i < buttons_.size(); ++i)
        setButtonText(buttons_[i], expanded_ ? QStringLiteral(" ") + QString::fromUtf16(areas()[i].label) : QString());
}

void LeftMenuWidget::toggle() {
    // The icon runs back when it has run forward, and forward from its start.
    const bool atEnd = iconAnim_->currentValue().toDouble() >= 1.0;
    iconAnim_->setDirection(atEnd ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
    iconAnim_->start();
    expanded_ = !expanded_;
    width_ = expanded_ ? kExpanded : kCollapsed;
    relabel();
    // start() does nothing on an animation that is still running, so it is stopped first. Starting
    // from the present width lets a second press turn round midway: pressed at 90 on the way to
    // 70, the menu grows from 90 to 115.
    widthAnim_->stop();
    widthAnim_->setStartValue(width());
    widthAnim_->setEndValue(width_);
    widthAnim_->start();
}

QWidget *LeftMenuWidget::openPanel() const { return overlay_->isShown() ? panel_.data() : nullptr; }

void LeftMenuWidget::closeMenu() { overlay_->close(); }

// Replaces the panel shown by that of another area; an area out of range does nothing and leaves
// the open panel alone. The panel is built anew each time, so it follows the firm's modules and
// the theme of that moment.
void LeftMenuWidget::showMenu(int area) {
    if (area < 0 || area >= buttons_.size())
        return;
    closeMenu();
    QWidget *b = buttons_[area];
    panel_ = buildPanel(area);
    const QPoint anchor = b->mapToGlobal(QPoint(b->width() + 5, 0));
    // A panel taller than the hint keeps all its entries and opens upward where it would not fit.
    const double height = std::max(200, panel_->sizeHint().height());
    // The height is at least 200: a hint of 150 gives 200, one of 340 stays 340.
    overlay_->show(panel_, window(), anchor,
                   {.borderRadius = 8, .duration = 160, .height = height, .shadowColor = ThemeColor::shadow()});
}

QWidget *LeftMenuWidget::buildPanel(int area) {
    const MenuArea &a = areas()[area];
    auto *panel = new PanelView([this] { closeMenu(); });
    panel->setObjectName(QStringLiteral("menuPanel"));
    panel->setFixedWidth(a.panelWidth);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    // Dark mode tints with the primary colour at alpha 77 of 255, about 0.3, the same strength
    // paintEvent uses for the menu itself.
    pal.setColor(QPalette::Window, ENV::isDark ? QColor(RGB::primary.red(), RGB::primary.green(), RGB::primary.blue(), 77)
                                               : QColor(Qt::white));
    panel->setPalette(pal);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(0);
    for (int c = 0; c < a.columns.size(); ++c) {
        if (c > 0) {
            auto *line = new QWidget;
            line->setFixedWidth(1);
            line->setAutoFillBackground(true);
            QPalette lp = line->palette();
            lp.setColor(QPalette::Window, ThemeColor::divider());
            line->setPalette(lp);
            row->addWidget(line);
        }
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        for (const MenuEntry &e : a.columns[c]) {
            QWidget *w = nullptr;
            switch (e.kind) {
            case MenuEntry::module: w = menuText(e.id, e.floating); break;
            case MenuEntry::bill: w = billText(e.id); break;
            case MenuEntry::fixedPage: {
                // The text doubles as the key: the handler compares it with 当前版本 and 意见反馈 and
                // opens the about page for anything else, so renaming a text in areas() needs the
                // same change here.
                const QString label = QString::fromUtf16(e.page);
                w = button(label, {.fontSize = 14.2, .color = ThemeColor::onSurface()},
                           [this, label] {
                               // The three fixed pages are no modules: they open directly.
                               const bool firm = label == QStringLiteral("当前版本");
                               QWidget *page = firm ? static_cast<QWidget *>(new FirmInfoPage())
                                               : label == QStringLiteral("意见反馈") ? static_cast<QWidget *>(new FeedBackPage())
                                                                                     : new AboutPage();
                               auto t = Routes::inst().to(page, {.barrierDismissible = firm});
                               Q_UNUSED(t);
                               closeMenu();
                           });
                static_cast<ExIconButton *>(w)->setObjectName(QStringLiteral("pageEntry"));
                break;
            }
            }
            if (w)
                col->addWidget(w, 0, Qt::AlignLeft);
        }
        col->addStretch(1);
        row->addLayout(col, 1);
    }
    return panel;
}

QWidget *LeftMenuWidget::menuText(int id, bool floating) {
    const ModuleData *m = Firm::moduleList.find(id);
    if (!m)
        return nullptr; // takes no room
    // Both callbacks carry the id and not m, so openModule and offerOften search the list again,
    // and a list changed since the panel was built cannot leave them with a dangling pointer.
    auto *b = button(m->name.value_or(QString()), {.fontSize = 14.2, .color = ThemeColor::onSurface()},
                     [this, id, floating] { openModule(id, floating); }, std::nullopt, std::nullopt, std::nullopt,
                     [this, id] { offerOften(id); });
    b->setObjectName(QStringLiteral("moduleEntry"));
    b->setProperty("moduleId", id);
    b->setProperty("floating", floating);
    return b;
}

// Opens the module's first form, through its route name or, when floating, as a window once
// Firm::modulePower has agreed. formNames is split at commas and only the first name counts: "A,
// B" opens A, while an empty text or " ,B" gives no name and shows just the notice.
void LeftMenuWidget::openModule(int id, bool floating) {
    const ModuleData *m = Firm::moduleList.find(id);
    if (!m)
        return;
    const QString first = m->formNames.split(QLatin1Char(',')).value(0).trimmed();
    if (first.isEmpty()) {
        Toast::show(QString::fromUtf8(kNotOpen)); // the panel stays open
        return;
    }
    const RouteArgs args = m->formArguments ? RouteArgs(*m->formArguments) : RouteArgs();
    if (!floating) {
        auto t = Routes::inst().toNamed(first, args);
        Q_UNUSED(t);
        closeMenu();
        return;
    }
    const auto it = Routes::routesList.constFind(QLatin1Char('/') + first);
    if (it == Routes::routesList.constEnd()) {
        Toast::show(QString::fromUtf8(kNotOpen));
        closeMenu();
        return;
    }
    const RouteBuilder builder = *it;
    // Builder, name and arguments are parameters because those are copied into the coroutine's
    // frame; captures would be gone with the temporary lambda while it still waits. It does not
    // touch this either, so the menu may be deleted while the right is being asked.
    [](RouteBuilder builder, QString name, RouteArgs args) -> QCoro::Task<> {
        auto asking = Firm::modulePower(name, args);
        if (!co_await asking)
            co_return;
        auto screen = builder(args);
        auto showing = Routes::inst().to(screen);
        co_await showing;
    }(builder, first, args);
    // Reached as soon as the coroutine first waits, so the panel does not stay open for the
    // answer.
    closeMenu();
}

// Offers nothing for a module without power or with a sortId already set. The name is copied out
// before the question, since m points into a list that may change while the dialog is open.
void LeftMenuWidget::offerOften(int id) {
    const ModuleData *m = Firm::moduleList.find(id);
    if (!m || !m->power || m->sortId)
        return;
    const QString name = m->name.value_or(QString());
    [](int id, QString name) -> QCoro::Task<> {
        const QString question = QStringLiteral("确认将") + name + QStringLiteral("添加到首页常用模块？");
        auto asking = showConfirmDialog(question);
        if (!co_await asking)
            co_return;
        auto moving = ModuleModel::moveToOften(id, true);
        co_await moving;
        // Published after the move has been awaited, so that listeners do not refresh ahead of it.
        StateNotify::inst().publish(QStringLiteral("refreshOftenModule"));
    }(id, name);
}

QWidget *LeftMenuWidget::billText(int typeId) {
    QString label = QStringLiteral("全部");
    if (typeId != 0) {
        const auto it = Firm::billConfigList.constFind(typeId);
        label = it != Firm::billConfigList.constEnd() ? it->typeName.value_or(QString()) : QString();
    }
    auto *b = button(label, {.fontSize = 14.2, .color = ThemeColor::onSurface()}, [this, typeId] {
        // The bill centre for that one type ("全部": every type); its module gives title and right.
        BillListFormArgs args{.typeIdList = typeId == 0 ? QList<int>() : QList<int>{typeId}};
        auto t = FormRoutes::newTab(new BillListForm(std::move(args)), QStringLiteral("BillListForm"));
        Q_UNUSED(t);
        closeMenu();
    });
    b->setObjectName(QStringLiteral("billEntry"));
    b->setProperty("typeId", typeId);
    return b;
}

// Opens and closes panels on hover, beside the press that also calls showMenu. The event is passed
// on and not consumed, so the buttons still get their own Enter.
bool LeftMenuWidget::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Enter) {
        if (watched == toggle_ || watched == bottom_) {
            closeMenu();
        } else if (auto *b = qobject_cast<ExIconButton *>(watched); b && buttons_.contains(b)) {
            showMenu(b->property("area").toInt());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LeftMenuWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = RGB::primary;
    if (ENV::isDark)
        c.setAlphaF(0.3);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, c);
}
