/*
 * Builds a placeholder screen: a title bar with a back button and the module's name, over one
 * centred line of text. The name is looked up once, in the constructor, by matching the screen
 * name and arguments against Firm::moduleList, so later changes to that list don't alter the
 * title. On the desktop the bar shows the name alone.
 */
#include "widgets/routes/preparing_page.h"

#include "util/env.h"
#include "util/firm.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kBackIcon = 0xE7BA;
constexpr int kBarHeight = 45;

// `names` is a comma-separated list whose entries may have spaces around them: "A, B" holds "B".
// Case counts.
bool namesScreen(const QString &names, const QString &screen) {
    for (const QString &n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (n.trimmed() == screen)
            return true;
    return false;
}
} // namespace

QString PreparingPage::moduleName(const QString &screen, const nlohmann::ordered_json &arguments) {
    QString anyArguments;
    for (const auto &[id, m] : Firm::moduleList) {
        const bool page = namesScreen(m.pageNames, screen);
        if (!page && !namesScreen(m.formNames, screen))
            continue;
        // A module that lists the screen under both kinds of names is compared by its page
        // arguments. Missing or non-object arguments count as an empty object.
        const Opt<Json> &given = page ? m.arguments : m.formArguments;
        const Json args = given && given->is_object() ? *given : Json::object();
        if (args == arguments)
            return m.name.value_or(QString());
        // Remembers the first named module that opens the screen with other arguments. If two
        // modules have {"t":1} and {"t":2}, asking for {"t":2} returns the second name and {"t":3}
        // falls back to the first.
        if (anyArguments.isEmpty())
            anyArguments = m.name.value_or(QString());
    }
    return anyArguments;
}

PreparingPage::PreparingPage(const QString &screenName, nlohmann::ordered_json arguments, QWidget *parent)
    : QWidget(parent), screenName_(screenName), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("PreparingPage"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    // The title bar: back at the start, the name centred over the whole width.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("preparingTitleBar"));
    bar->setFixedHeight(kBarHeight);
    fillBackground(bar, ThemeColor::appBar());
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    // Inside a modal route the page closes its own route, which need not be the topmost; elsewhere
    // the navigator decides what to close.
    back_ = new ExIconButton({.icon = kBackIcon, .text = nullptr, .onPressed = [this] {
                                  if (ModalRoute::of(this))
                                      ModalRoute::closeOwn(this);
                                  else
                                      Routes::inst().back();
                              },
                              .color = ThemeColor::titleBarIcon()});
    back_->setObjectName(QStringLiteral("backButton"));
    // Reads the members, since the `arguments` parameter has been moved from.
    const QString name = moduleName(screenName_, arguments_);
    title_ = textView(name.isEmpty() ? QString::fromUtf8(kTitle) : name, TST::title());
    title_->setObjectName(QStringLiteral("preparingTitle"));
    // An empty widget as wide as the button, so the title is centred on the whole bar. Both are
    // hidden together below, or the title would shift.
    auto *balance = new QWidget;
    balance->setFixedWidth(back_->sizeHint().width());
    bl->addWidget(back_);
    bl->addWidget(title_, 1, Qt::AlignCenter);
    bl->addWidget(balance);
    // A desktop tab closes by its own tab button.
    if (ENV::isDesktopApp) {
        back_->hide();
        balance->hide();
    }
    l->addWidget(bar);

    l->addStretch();
    auto *text = textView(QString::fromUtf8(kText), TST::tip(), this);
    text->setObjectName(QStringLiteral("preparingText"));
    l->addWidget(text, 0, Qt::AlignHCenter);
    l->addStretch();
}

QString PreparingPage::titleText() const { return title_->text(); }
