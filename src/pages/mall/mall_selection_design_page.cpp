/*
 * Loads, edits and stores one design record: a style number and an ordered list of chosen classes.
 * record_ is the single source of state: loadData fills it from a GET, while the style buttons,
 * the entry menu and the class picker change it. After each change redraw rebuilds the body from
 * it, so no widget has to be updated in place. save posts the record to the same URL, and only
 * once loaded_ says a GET has succeeded. The coroutines hold a QPointer to the page and test it
 * after every co_await, because the page can be destroyed while they wait.
 */
#include "pages/mall/mall_selection_design_page.h"

#include "forms/login/login_parts.h"
#include "network/dio_utils.h"
#include "pages/mall/mall_config_page.h"
#include "pages/mall/view/selection_class_page.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace mall_selection_design_page {
// The index is the style number that gets stored. redraw loops over exactly these two, so a
// further style needs an icon here, a higher loop bound and its own text in styleText.
constexpr int kStyleIcons[] = {59721, 59632};
constexpr int kMoreIcon = 58835;
constexpr int kAddIcon = 59105;

QWidget *menuLine(const QString &text) {
    auto *w = new SuperRichText({}, text, {.style = TST::content(), .textAlign = Qt::AlignCenter});
    w->setFixedHeight(46);
    return w;
}
} // namespace mall_selection_design_page


// The style starts at 0 so that a button is highlighted and a description shown before the reply
// arrives.
MallSelectionDesignPage::MallSelectionDesignPage(QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("MallSelectionDesignPage"));
    record_.style = 0;
}

// Any number other than 0 or 1 falls through to the last text. A stored style of 2 therefore shows
// the single-column description while neither of the two buttons is highlighted, and it is saved
// back as 2 unless a button is pressed.
QString MallSelectionDesignPage::styleText(int style) {
    if (style == 0)
        return QStringLiteral("大多数行业默认样式，商品分类在左边，商品列表在右边滚动选择，适合商品分类较多的情况");
    if (style == 1)
        return QStringLiteral("商品分类显示在顶部，可以左右滑动切换，商品列表为两列");
    return QStringLiteral("商品分类显示在顶部，左右滑动切换，商品列表为1列大图展示");
}

QList<QWidget *> MallSelectionDesignPage::buildHeaderActions() {
    const QPointer<MallSelectionDesignPage> self(this);
    save_ = login_parts::saveButton([self] {
        if (self)
            (void)self->save();
    });
    return {save_};
}

// A failed request leaves loaded_ false, which makes save refuse. A successful reply sets it even
// when it carries no design, so a shop that never had one can still save its first.
QCoro::Task<> MallSelectionDesignPage::loadData() {
    const QPointer<MallSelectionDesignPage> self(this);
    FetchArgs args{.url = QStringLiteral("mall/selection/info"), .getParam = QueryParams{}};
    const auto reply = co_await DioUtils::instance().fetch<MallSelectionEntity>(std::move(args));
    if (!self || !reply.ok())
        co_return;
    // A reply without a design is a page not designed yet: the default one stands.
    if (auto design = reply.payload()) {
        record_ = std::move(*design);
        // A stored design may lack a style; it is given 0, the same default the constructor sets.
        if (!record_.style)
            record_.style = 0;
    }
    loaded_ = true;
    // Does nothing if the body has not been built yet. buildBody draws from record_ itself, so
    // either may come first.
    redraw();
}

QWidget *MallSelectionDesignPage::buildBody() {
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 5, 0, 15);
    rows_->setSpacing(0);
    redraw();
    return body;
}

// Looks the button up by the object name redraw gives it. The widgets are made anew on each
// redraw, so ask again instead of keeping the pointer; the result is null for a style without a
// button.
QWidget *MallSelectionDesignPage::styleButton(int style) const {
    return findChild<QWidget *>(QStringLiteral("style%1").arg(style));
}

// The name carries the position in the list, not the class, so after a move or a removal the same
// index can mean another class.
QWidget *MallSelectionDesignPage::entryLine(int index) const {
    return findChild<QWidget *>(QStringLiteral("entry%1").arg(index));
}

QWidget *MallSelectionDesignPage::addLine() const { return findChild<QWidget *>(QStringLiteral("addClasses")); }

// Rebuilds everything from record_: style buttons with their description, the heading that adds
// classes, and one line per class. The row indexes captured below are right only for the list as
// it is now, so whatever changes record_.ls has to call this again.
void MallSelectionDesignPage::redraw() {
    if (!rows_)
        return;
    mall_pages::takeRows(rows_);
    const QPointer<MallSelectionDesignPage> self(this);
    // Read once, so the highlighted button and the description below agree.
    const int style = record_.style.value_or(0);
    auto *all = new QWidget;
    auto *l = new QVBoxLayout(all);
    l->setContentsMargins(15, 5, 15, 0);
    l->setSpacing(8);

    auto *styles = new QWidget;
    auto *sl = new QHBoxLayout(styles);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(textView(QStringLiteral("样式选择"), TST::contentBold()), 0, Qt::AlignVCenter);
    for (int s = 0; s < 2; ++s) {
        auto *b = new ExIconButton({.icon = mall_selection_design_page::kStyleIcons[s],
                                    .text = nullptr,
                                    .onPressed =
                                        [self, s] {
                                            if (!self)
                                                return;
                                            self->record_.style = s;
                                            // The redraw replaces the very button whose handler is
                                            // running, so it waits for the event loop. The new
                                            // style is already in record_ by then.
                                            QTimer::singleShot(0, self, [self] {
                                                if (self)
                                                    self->redraw();
                                            });
                                        },
                                    .iconSize = 30,
                                    .color = style == s ? RGB::primary : KitColor::idleIcon()});
        b->setObjectName(QStringLiteral("style%1").arg(s));
        sl->addWidget(b);
    }
    sl->addStretch(1);
    l->addWidget(styles);
    auto *description = textView(styleText(style), TST::note());
    description->setObjectName(QStringLiteral("styleText"));
    l->addWidget(description);

    auto *head = new QWidget;
    auto *hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 8, 0, 8);
    // The whole heading is one tap target: the count, the words and the icon all sit inside the
    // TapBox below.
    hl->addWidget(textView(QStringLiteral("已选分类%1个").arg(record_.ls.size()), TST::contentBold()), 1);
    hl->addWidget(textView(QStringLiteral("添加分类  "), TST::normalPrimary()));
    hl->addWidget(new ExIcon(mall_selection_design_page::kAddIcon, {.color = RGB::primary, .size = 20}));
    auto *add = new TapBox(head, {.onPressed =
                                      [self] {
                                          if (self)
                                              (void)self->addClasses();
                                      },
                                  .radius = Radii{}});
    add->setObjectName(QStringLiteral("addClasses"));
    l->addWidget(add);

    QList<QWidget *> lines;
    for (int i = 0; i < record_.ls.size(); ++i) {
        auto *line = new QWidget;
        auto *ll = new QHBoxLayout(line);
        ll->setContentsMargins(10, 0, 10, 0);
        ll->addWidget(textView(record_.ls[i].listName.value_or(QString()), TST::content()), 1, Qt::AlignVCenter);
        ll->addWidget(new ExIcon(mall_selection_design_page::kMoreIcon, {.color = KitColor::secondaryText(), .size = 20}));
        auto *tap = new TapBox(line, {.onPressed =
                                          [self, i] {
                                              // The menu opens only after the tap handler has
                                              // returned, because what is picked there ends in a
                                              // redraw that replaces this line. The index travels
                                              // along by value and entryMenu checks it again.
                                              if (self)
                                                  QTimer::singleShot(0, self, [self, i] {
                                                      if (self)
                                                          (void)self->entryMenu(i);
                                                  });
                                          },
                                      .radius = Radii{},
                                      .height = 44});
        tap->setObjectName(QStringLiteral("entry%1").arg(i));
        tap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        lines << tap;
    }
    // With no classes the card is left out, so no empty frame appears under the heading.
    if (!lines.isEmpty())
        l->addWidget(new CardContainer(lines, {.margin = Insets{}, .padding = Insets::symmetric(0, 5)}));
    rows_->addWidget(all);
    rows_->addStretch(1);
}

// Offers three actions on one class: move to the top, delete, rename. The list can change while
// the sheet or the name dialog is open, so the index is tested at the start and again after each
// wait, before it is used.
QCoro::Task<> MallSelectionDesignPage::entryMenu(int index) {
    if (index < 0 || index >= record_.ls.size())
        co_return;
    const QPointer<MallSelectionDesignPage> self(this);
    const QStringList items{QStringLiteral("置顶"), QStringLiteral("删除"), QStringLiteral("改名")};
    ListSheetArgs sheet{.builder = [items](int i) { return mall_selection_design_page::menuLine(items[i]); }, .itemCount = int(items.size())};
    auto picking = showListSheet(std::move(sheet));
    const std::optional<int> picked = co_await picking;
    // No value means the sheet was left without a pick, and the list stays as it was.
    if (!self || !picked || index >= record_.ls.size())
        co_return;
    if (*picked == 0) {
        // The others keep their order: moving index 2 of A, B, C gives C, A, B. Index 0 changes
        // nothing.
        record_.ls.move(index, 0);
    } else if (*picked == 1) {
        record_.ls.removeAt(index);
    } else if (*picked == 2) {
        InputDialogArgs args{.crossAxisAlignment = CrossAxisAlignment::start,
                             .iniValue = record_.ls[index].listName.value_or(QString()),
                             .textAlign = Qt::AlignLeft};
        auto asking = showInputDialog(textView(QStringLiteral("请输入名称"), TST::contentBold()), std::move(args));
        const std::optional<QString> typed = co_await asking;
        // Cancelling gives no value and keeps the old name. An empty text is still a value and is
        // stored as an empty name.
        if (!self || !typed || index >= record_.ls.size())
            co_return;
        record_.ls[index].listName = *typed;
    }
    redraw();
}

// The picker starts from the current classes and its answer replaces the list as a whole, so the
// result must contain the old entries that are to stay.
QCoro::Task<> MallSelectionDesignPage::addClasses() {
    const QPointer<MallSelectionDesignPage> self(this);
    auto picking = Routes::inst().to(new SelectionClassPage(record_.ls), {.width = 520});
    const std::any got = co_await picking;
    if (!self)
        co_return;
    // The pointer form of any_cast gives null instead of throwing when the page closed without a
    // result or with another type; the list is then untouched.
    if (const auto *entries = std::any_cast<QList<MallSelectionDataL>>(&got)) {
        record_.ls = *entries;
        redraw();
    }
}

// Runs in the order busy check, loaded check, confirmation for an empty list, then the POST. A
// failed POST returns without the success message and leaves the page open with the edits still in
// record_.
QCoro::Task<> MallSelectionDesignPage::save() {
    if (saving_)
        co_return;
    // Without the stored design the save would write an empty one over it.
    if (!loaded_) {
        Toast::show(QStringLiteral("分类页设计没有加载成功，请重新打开后再保存"));
        co_return;
    }
    const QPointer<MallSelectionDesignPage> self(this);
    // Set before the first wait, so a second press during the dialog or the request returns at
    // once. The exits below do not clear the flag by hand; that is left to the guard on the next
    // line.
    saving_ = true;
    const login_parts::BusyReset<MallSelectionDesignPage> reset{self, &MallSelectionDesignPage::saving_};
    // An empty list is allowed but has to be confirmed, as it replaces the stored classes with
    // none.
    if (record_.ls.isEmpty()) {
        auto asking = showConfirmDialog(QStringLiteral("没有选择任何分类，确认保存吗？"));
        if (!co_await asking || !self)
            co_return;
    }
    // The array keeps the order on screen. A missing id, name or type is sent as null with its key
    // still present, not dropped or turned into 0 or an empty text.
    Json list = Json::array();
    for (const MallSelectionDataL &e : record_.ls)
        list.push_back(Json{{"list_id", e.listId ? Json(*e.listId) : Json()},
                            {"list_name", e.listName ? Json(e.listName->toStdString()) : Json()},
                            {"list_type", e.listType ? Json(*e.listType) : Json()}});
    FetchArgs args{.method = Method::POST,
                   .url = QStringLiteral("mall/selection/info"),
                   .postParam = Json{{"style", record_.style.value_or(0)}, {"list", std::move(list)}},
                   .getParam = QueryParams{}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!self || !reply.ok())
        co_return;
    Toast::show(QStringLiteral("保存成功！"));
    // A tab stays open; only a floating window of this page closes.
    ModalRoute::closeOwn(this, true);
}
