/*
 * Builds the buttons that stand for a firm's module and runs what a press or long press on them
 * starts. Both constructors find the module by id through moduleOf, compose picture and texts,
 * wrap them in flatButton and install the result with fillInModuleIcon; if the lookup fails,
 * button_ stays null. A press leads to a screen, a long press to toggleOftenModule, which asks
 * first, then makes the call and publishes a notice. Since the coroutines can outlast the module
 * list entry they began with, they work on copies of it.
 */
#include "widgets/vanto/module_icon.h"

#include "model/module_model.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/state_notify.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"
#include "widgets/shell/widget_routes.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
// Takes the first of a comma-separated list, so " a, b" gives "a". An empty string gives an empty
// name.
QString firstName(const QString &names) { return names.split(QLatin1Char(',')).value(0).trimmed(); }

// The firm's module of the id, none when the layout has no screen of it (on
// the phone the imports, which are desktop forms only): its icon keeps no place.
const ModuleData *moduleOf(int id) {
    const ModuleData *m = Firm::moduleList.find(id);
    return m && (ENV::isDesktopApp || !firstName(m->pageNames).isEmpty()) ? m : nullptr;
}

// The module picture scaled into a box, with an optional round card behind it.
class ModulePicture : public QWidget {
public:
    ModulePicture(const QString &path, double box, double padding, bool round)
        : pixmap_(ExImageButton::loadAsset(path)), padding_(padding), round_(round) {
        // A picture that cannot be loaded is replaced by the general one. If that fails too,
        // paintEvent draws only the round card, if there is one.
        if (pixmap_.isNull())
            pixmap_ = ExImageButton::loadAsset(QStringLiteral("assets/images/home/none.png"));
        setFixedSize(int(box), int(box));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (round_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ThemeColor::card());
            p.drawEllipse(QRectF(rect()));
        }
        if (pixmap_.isNull())
            return;
        const QRectF inner = QRectF(rect()).adjusted(padding_, padding_, -padding_, -padding_);
        // Keeps the proportions and centres the result. In a box of 40 with padding 5.625 the
        // inner square is 28.75, so a 100 by 50 picture is drawn 28.75 by 14.375.
        const QSizeF s = QSizeF(pixmap_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRectF(inner.center() - QPointF(s.width() / 2, s.height() / 2), s), pixmap_, pixmap_.rect());
    }

private:
    QPixmap pixmap_;
    double padding_;
    bool round_;
};

// The button is created without a parent; both callers pass it straight on to fillInModuleIcon.
ExIconButton *flatButton(QWidget *content, std::function<void()> press, std::function<void()> longPress) {
    return new ExIconButton({.text = content, .onPressed = std::move(press), .onLongPress = std::move(longPress),
                             .padding = Insets{}, .borderRadius = Radii::all(4), .fillContent = true});
}

void fillInModuleIcon(QWidget *host, QWidget *child) {
    auto *l = new FlexLayout(FlexAxis::column, host);
    l->setContentsMargins(0, 0, 0, 0);
    if (child)
        l->addWidget(child, 1);
}
} // namespace

QString modulePicturePath(const ModuleData &m) {
    return QStringLiteral("assets/images/home/") + (m.newIcon.isEmpty() ? m.icon : m.newIcon);
}

// The module is taken by value: the coroutine keeps its own copy across the dialog and the call,
// while a reference could dangle by then.
QCoro::Task<> toggleOftenModule(ModuleData m) {
    if (!m.id)
        co_return;
    const QString name = m.name.value_or(QString());
    bool often;
    QString question;
    // A set sortId marks a module that is already often-used. It is tested before the right, so a
    // module can still be taken out after its right is gone.
    if (m.sortId) {
        often = false;
        question = QStringLiteral("确认将") + name + QStringLiteral("从常用模块中删除？");
    } else if (m.power) {
        often = true;
        question = QStringLiteral("确认将") + name + QStringLiteral("添加到首页常用模块？");
    } else {
        co_return; // no right and not often-used: nothing to offer
    }
    if (!co_await showConfirmDialog(question))
        co_return;
    co_await ModuleModel::moveToOften(*m.id, often);
    // The lists reload whatever the call answered.
    StateNotify::inst().publish(QStringLiteral("refreshOftenModule"));
}

QString ModuleIcon::routeName(const ModuleData &m, bool desktop) { return firstName(desktop ? m.formNames : m.pageNames); }

ModuleIcon::ModuleIcon(ModuleIconArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    const ModuleData *m = moduleOf(args_.id);
    if (!m) {
        fillInModuleIcon(this, nullptr);
        setFixedHeight(80);
        return;
    }
    const TextStyle nameStyle{.fontSize = ENV::isDesktopApp ? 12.0 : 11.0,
                              .color = m->power ? std::optional<QColor>() : KitColor::secondaryText()};
    auto *name = new SuperRichText({}, m->name.value_or(QString()),
                                   {.style = nameStyle, .textAlign = Qt::AlignHCenter, .maxLines = 1,
                                    .overflow = TextOverflow::ellipsis});
    // The height of 80 equals that of the empty slot above, so a grid of icons keeps even rows
    // whether or not a module is found.
    auto *column = new FlexList({new ModulePicture(modulePicturePath(*m), 40, 5.625, true), sizedBox(0, 3), name},
                                {.axis = FlexAxis::column, .mainAlignment = MainAxisAlignment::center,
                                 .mainSize = MainAxisSize::min, .margin = args_.margin, .height = 80});
    const ModuleData copy = *m;
    // The tasks are dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. A press looks the module up again by id, whereas the long press uses the copy made
    // here.
    button_ = flatButton(column, [this] { (void)open(); }, [copy] { (void)toggleOftenModule(copy); });
    fillInModuleIcon(this, button_);
}

// Reads args_ only before the first wait and works on locals afterwards, so the icon may be
// destroyed while the right is checked or the floating screen is open.
QCoro::Task<> ModuleIcon::open() {
    const ModuleData *found = moduleOf(args_.id);
    if (!found)
        co_return;
    const ModuleData m = *found;
    const bool desktop = ENV::isDesktopApp;
    const QString name = routeName(m, desktop);
    const Json arguments = (desktop ? m.formArguments : m.arguments).value_or(Json());
    // The plain route returns here without a check of the right in this method; only the floating
    // way below asks modulePower itself.
    if (!args_.modol) {
        WidgetRoutes::toNamed(name, arguments);
        co_return;
    }
    if (!m.id)
        co_return;
    // Null arguments are passed as "none given" rather than as a JSON null.
    const std::optional<Json> given = arguments.is_null() ? std::nullopt : std::optional<Json>(arguments);
    if (!co_await Firm::modulePower(name, given))
        co_return; // refused: the toast came from the right check
    // The screen is built only after the right is granted. If no widget comes back for the name,
    // nothing opens.
    if (QWidget *screen = WidgetRoutes::build(name, arguments))
        co_await DialogHost::openFloating(screen);
}

ModuleHorzIcon::ModuleHorzIcon(ModuleHorzIconArgs args, QWidget *parent) : QWidget(parent) {
    const ModuleData *m = moduleOf(args.id);
    if (!m) {
        fillInModuleIcon(this, nullptr);
        setFixedHeight(0);
        return;
    }
    // Without the right, the caller's nameStyle is replaced as a whole, size included, not just
    // recoloured.
    const TextStyle nameStyle = m->power ? args.nameStyle : TST::hint();
    auto *text = new FlexList({textView(m->name.value_or(QString()), nameStyle),
                               textView(args.description, {.fontSize = 11,
                                                           .color = m->power ? KitColor::secondaryText() : KitColor::idleIcon()})},
                              {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                               .crossAlignment = CrossAxisAlignment::start});
    // Only the text column has a flex factor, so it takes the width left over by the picture and
    // the gap of 10.
    auto *row = new FlexList({new ModulePicture(modulePicturePath(*m), args.iconSize, 0, false), sizedBox(10, 0), text},
                             {.axis = FlexAxis::row, .padding = args.padding, .flexes = {0, 0, 1}});
    // Both handlers hold this copy, so they do not depend on the list entry behind m or on a later
    // lookup.
    const ModuleData copy = *m;
    button_ = flatButton(
        row,
        [copy] {
            // The phone page, on the desktop too.
            WidgetRoutes::toNamed(firstName(copy.pageNames), copy.arguments.value_or(Json()));
        },
        [copy] { (void)toggleOftenModule(copy); });
    fillInModuleIcon(this, button_);
}
