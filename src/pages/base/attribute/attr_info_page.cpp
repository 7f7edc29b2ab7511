/*
 * Edits one attribute type and its values in a window whose body is rebuilt from type_ and values_
 * instead of being patched. redraw() builds the name button and, once the type has a name, the
 * multi-choice switch and the scroll area that redrawValues() fills. The first show starts the
 * loading, and reaching the bottom of the list fetches the next page. Button handlers start
 * coroutines and drop the task, so these hold a QPointer to the page and test it after a wait
 * before they touch members again.
 */
#include "pages/base/attribute/attr_info_page.h"

#include "model/attr_model.h"
#include "pages/base/sku/sku_info_page.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/paint/fade.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace attr_info_page {
namespace {
constexpr int kConfirmIcon = 58906;
constexpr int kAddIcon = 0xE6E0;
// Compared with a strict greater-than: with 10 values the top add button stays hidden, with 11 it
// shows.
constexpr int kShowAddAbove = 10;
constexpr double kCellHeight = 40;

// The strip has no parent until the caller's layout takes it. The palette colour is painted only
// because autoFillBackground is on.
QWidget *bandOf(const QString &text) {
    auto *band = new QWidget;
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, ThemeColor::secondaryHeader());
    band->setPalette(pal);
    auto *l = new QHBoxLayout(band);
    l->setContentsMargins(10, 6, 10, 6);
    l->addWidget(textView(text, TST::note()));
    return band;
}
} // namespace
} // namespace attr_info_page

// Nothing is requested from the service here; that waits for showEvent(). redraw() must stay last,
// since it fills body_ and, through redrawValues(), hides or shows addTop_.
AttrInfoPage::AttrInfoPage(InfoAction action, AttrTypeData type, QWidget *parent)
    : QWidget(parent), action_(action), type_(std::move(type)) {
    namespace aip = attr_info_page;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    setPalette(pal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget;
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(10, 4, 10, 4);
    auto *right = new QHBoxLayout;
    right->addStretch(1);
    auto *add = new ExIconButton({.icon = aip::kAddIcon, .text = textView(QStringLiteral("新增"), TST::primary()),
                                  .iconSize = 18, .color = RGB::primary});
    add->setOnPressed([this] { (void)addValues(); });
    add->setObjectName(QStringLiteral("addTop"));
    addTop_ = add;
    right->addWidget(add);
    auto *ok = new ExIconButton({.icon = aip::kConfirmIcon, .text = nullptr, .iconSize = 24, .color = RGB::primary});
    ok->setOnPressed([this] { ModalRoute::closeOwn(this, true); });
    ok->setObjectName(QStringLiteral("confirm"));
    right->addWidget(ok);
    grid->addLayout(right, 0, 0);
    auto *title = textView(QStringLiteral("属性明细管理"), TST::title());
    // Title and buttons share cell 0,0, so the title is centred on the whole bar whatever the
    // width of the buttons. It lies above them and has to let the mouse through.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(title, 0, 0, Qt::AlignCenter);
    bar->setFixedHeight(44);
    column->addWidget(new MouseMovedTitle(bar));
    auto *holder = new QWidget;
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(15, 10, 15, 10);
    body_->setSpacing(8);
    column->addWidget(holder, 1);
    redraw();
}

// Waits until the window is closed. The caller gets only the answer; the edited type and values
// stay in the page.
QCoro::Task<bool> AttrInfoPage::open(InfoAction action, AttrTypeData type, std::optional<double> width) {
    auto *page = new AttrInfoPage(action, std::move(type));
    ToArgs args{.width = width};
    auto showing = Routes::inst().to(page, std::move(args));
    const std::any result = co_await showing;
    // The pointer form of any_cast gives null instead of throwing when the window closed with no
    // result or with another type, and that counts as false.
    const bool *done = std::any_cast<bool>(&result);
    co_return done && *done;
}

void AttrInfoPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // A widget can be shown more than once, for example after being hidden; the flag keeps the
    // first load and the name dialog from running again.
    if (started_)
        return;
    started_ = true;
    if (type_.id)
        (void)loadValues(true);
    if (action_ == InfoAction::ADD) {
        QPointer<AttrInfoPage> self(this);
        // The zero timer lets this show event finish before the name dialog opens on top of the
        // page.
        QTimer::singleShot(0, this, [self] {
            if (self)
                (void)self->askName();
        });
    }
}

// Replaces the whole body. Needed when the name changes, because the switch and the value area
// exist only for a named type; for changes to the values alone redrawValues() is enough.
void AttrInfoPage::redraw() {
    namespace aip = attr_info_page;
    if (content_) {
        body_->removeWidget(content_);
        content_->deleteLater();
    }
    // These are plain pointers into the content being thrown away. They must be null before the
    // new build, as an unnamed type creates neither a scroll area nor a switch and other methods
    // test them.
    scroll_ = nullptr;
    switch_ = nullptr;
    grid_ = nullptr;
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(textView(QStringLiteral("输入类型名（类似品牌、产地）："), TST::note()));
    auto *name = new ExButton({.text = type_.name.value_or(QString()), .textStyle = TST::contentBold(),
                               .borderColor = ThemeColor::divider(), .onPressed = [this] { (void)askName(); },
                               .padding = Insets::symmetric(10, 8), .height = 40, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    name->setObjectName(QStringLiteral("typeName"));
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    l->addWidget(name);
    const bool named = !type_.name.value_or(QString()).isEmpty();
    if (named) {
        auto *title = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::note()}},
                                        QStringLiteral("支持多选\n┋一个货品可选择多个属性┋"), {.style = TST::content()});
        switch_ = new StatusBar({.title = title, .titleWidth = 200, .value = type_.multi,
                                 .onChanged = [this](bool on) { (void)setMulti(on); }});
        switch_->setObjectName(QStringLiteral("multi"));
        l->addWidget(switch_);
        // started_ is still false when the constructor draws, so an existing type fades its switch
        // in once. A page opened to add also fades it in on later redraws, such as the one after
        // the name is accepted.
        if (!started_ || action_ == InfoAction::ADD) {
            Fade *fade = Fade::on(switch_);
            fade->setOpacity(0);
            fade->animate(1, 400);
        }
        l->addWidget(aip::bandOf(QStringLiteral("属性明细（类似北京、上海）：点击修改，长按删除")));
        scroll_ = new QScrollArea;
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->verticalScrollBar()->setSingleStep(50);
        scroll_->viewport()->setAutoFillBackground(false);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &AttrInfoPage::onScrolled);
        l->addWidget(scroll_, 1);
    } else {
        l->addStretch(1);
    }
    content_ = content;
    body_->addWidget(content, 1);
    redrawValues();
}

// Builds a new grid from values_ and swaps it in. It has to run after each change to the list,
// because the buttons carry the index their value had when the grid was built.
void AttrInfoPage::redrawValues() {
    namespace aip = attr_info_page;
    if (addTop_)
        addTop_->setVisible(values_.size() > aip::kShowAddAbove);
    if (!scroll_)
        return;
    auto *grid = new QWidget;
    grid->setAutoFillBackground(false);
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(10);
    const int count = int(values_.size());
    for (int i = 0; i < count; ++i) {
        auto *b = new ExButton({.text = values_[i].name.value_or(QString()), .textStyle = TST::contentBold(),
                                .color = ThemeColor::canvas(), .borderColor = ThemeColor::divider(),
                                .onPressed = [this, i] { (void)renameValue(i); },
                                .onLongPress = [this, i] { (void)valueMenu(i); }, .height = aip::kCellHeight});
        b->setObjectName(QStringLiteral("value%1").arg(i));
        // With the width hint ignored, a long name cannot widen its column; the equal stretches
        // below then keep both columns the same width.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        g->addWidget(b, i / 2, i % 2);
    }
    auto *add = new DashedButton({.onPressed = [this] { (void)addValues(); }, .height = aip::kCellHeight});
    add->setObjectName(QStringLiteral("addValue"));
    add->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The add cell takes the next free place. With 5 values the last one is at row 2, column 0 and
    // the add cell at row 2, column 1; with 4 values it opens row 2 at column 0.
    g->addWidget(add, count / 2, count % 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    // The empty row below the add cell takes the spare height, so a few cells stay at the top
    // instead of spreading out.
    g->setRowStretch(count / 2 + 1, 1);
    // Read before the swap, since a new widget can reset the bar. Setting it again afterwards is
    // limited by the bar's range at that moment.
    const int at = scroll_->verticalScrollBar()->value();
    scroll_->setWidget(grid); // the old grid goes with it
    grid_ = grid;
    scroll_->verticalScrollBar()->setValue(at);
}

void AttrInfoPage::onScrolled(int value) {
    QScrollBar *bar = scroll_ ? scroll_->verticalScrollBar() : nullptr;
    // maximum() is 0 while the grid fits the view, so a short list does not ask for more by
    // itself.
    if (bar && value >= bar->maximum() && bar->maximum() > 0 && !loading_ && !noMore_)
        (void)loadValues(false);
}

// Fetches one page and appends it. A refresh starts again at page 1 even after the end was
// reached, but a call during a running load is dropped, refresh or not.
QCoro::Task<> AttrInfoPage::loadValues(bool refresh) {
    if (loading_ || (noMore_ && !refresh) || !type_.id)
        co_return;
    if (refresh) {
        // The list is empty from here until the answer arrives while the old buttons are still on
        // screen; the range checks in renameValue() and valueMenu() cover a click on one of them.
        values_.clear();
        page_ = 1;
        noMore_ = false;
    }
    loading_ = true;
    QPointer<AttrInfoPage> self(this);
    auto loading = AttrModel::getAttrList({.typeId = *type_.id, .page = page_, .pageSize = kPageSize});
    const QList<AttrData> page = co_await loading;
    if (!self)
        co_return;
    loading_ = false;
    ++page_;
    values_ += page;
    // A short page marks the end: 230 values arrive as 100, 100 and 30. With exactly 200 the third
    // request brings an empty page, which ends it as well.
    if (page.size() < kPageSize)
        noMore_ = true;
    redrawValues();
}

// Used both to create a type and to rename one: without an id the service is asked for a new type,
// and the id it returns is kept. A cancelled dialog and an empty text both change nothing.
QCoro::Task<> AttrInfoPage::askName() {
    QPointer<AttrInfoPage> self(this);
    InputDialogArgs args{.iniValue = type_.name.value_or(QString()), .maxLength = kRenameMax};
    auto asking = showInputDialog(textView(QStringLiteral("请输入类型名称"), TST::title()), std::move(args));
    const std::optional<QString> text = co_await asking;
    if (!self || !text || text->isEmpty())
        co_return;
    auto saving = AttrModel::updateAttrType(type_.multi, type_.id, *text);
    const std::optional<int> id = co_await saving;
    // A refused name leaves the type as it was: its id is what later value changes need.
    if (!self || !id)
        co_return;
    // A type created here has no values yet: nothing to load.
    type_.id = *id;
    type_.name = *text;
    redraw();
}

QCoro::Task<> AttrInfoPage::setMulti(bool multi) {
    // One change at a time: the switch waits for the service's answer and goes
    // back when it refuses.
    if (switching_) {
        if (switch_)
            switch_->setValue(type_.multi);
        co_return;
    }
    const bool before = type_.multi;
    // Stored before the request, so a redraw() during the wait builds the switch in its new
    // position; the old choice is kept to go back to.
    type_.multi = multi;
    switching_ = true;
    if (switch_)
        switch_->setEnabled(false);
    QPointer<AttrInfoPage> self(this);
    auto saving = AttrModel::updateAttrType(multi, type_.id, type_.name.value_or(QString()));
    const std::optional<int> id = co_await saving;
    if (!self)
        co_return;
    switching_ = false;
    if (!id)
        type_.multi = before;
    // Looked up again after the wait, because redraw() may have replaced the switch or set the
    // pointer to null.
    if (switch_) {
        switch_->setEnabled(true);
        switch_->setValue(type_.multi);
    }
}

QCoro::Task<> AttrInfoPage::renameValue(int index) {
    if (index < 0 || index >= values_.size())
        co_return;
    QPointer<AttrInfoPage> self(this);
    // The index is only good until the first wait. The id finds the value again after the dialog
    // and the request, even if the list has moved meanwhile.
    const int valueId = values_[index].id.get();
    InputDialogArgs args{.iniValue = values_[index].name.value_or(QString()), .maxLength = kRenameMax};
    auto asking = showInputDialog(
        textView(QStringLiteral("请输入") + type_.name.value_or(QString()) + QStringLiteral("名称"), TST::title()),
        std::move(args));
    const std::optional<QString> text = co_await asking;
    if (!self || !text || text->isEmpty() || !type_.id)
        co_return;
    auto saving = AttrModel::saveAttr(*text, *type_.id, valueId);
    const std::optional<int> id = co_await saving;
    if (!self || !id)
        co_return;
    for (auto &v : values_)
        if (v.id.get() == valueId)
            v.name = *text;
    redrawValues();
}

// The dialog stays open for several names, and onOk sends each one by itself, so a refused name
// does not hold up the others.
QCoro::Task<> AttrInfoPage::addValues() {
    if (!type_.id)
        co_return;
    QPointer<AttrInfoPage> self(this);
    const int typeId = *type_.id;
    auto onOk = [self, typeId](const QString &text) {
        if (text.isEmpty())
            return;
        // The lambda captures nothing and takes its data as parameters on purpose: parameters are
        // copied into the coroutine frame, while captures would be gone once this temporary lambda
        // is destroyed.
        [](QPointer<AttrInfoPage> page, int typeId, QString name) -> QCoro::Task<> {
            auto saving = AttrModel::saveAttr(name, typeId);
            const std::optional<int> id = co_await saving;
            if (!page || !id)
                co_return;
            AttrData value;
            value.id = *id;
            value.name = name;
            value.typeId = typeId;
            page->values_.append(std::move(value));
            page->redrawValues();
        }(self, typeId, text);
    };
    InputDialogArgs args{.continueInput = true, .maxLength = kAddMax, .onOk = std::move(onOk)};
    auto asking = showInputDialog(
        textView(QStringLiteral("请输入") + type_.name.value_or(QString()) + QStringLiteral("名称"), TST::title()),
        std::move(args));
    co_await asking;
}

QCoro::Task<> AttrInfoPage::valueMenu(int index) {
    if (index < 0 || index >= values_.size())
        co_return;
    QPointer<AttrInfoPage> self(this);
    const AttrData value = values_[index];
    auto asking = showItemMenu(value.name.value_or(QString()), {QStringLiteral("删除"), QStringLiteral("置顶")});
    const std::optional<int> chosen = co_await asking;
    if (!self || !chosen)
        co_return;
    // Gives the value's present position by id, or -1 when it is no longer in the list. It is
    // called anew after each wait instead of keeping a number.
    const auto at = [&]() -> int {
        for (int i = 0; i < values_.size(); ++i)
            if (values_[i].id.get() == value.id.get())
                return i;
        return -1;
    };
    // The answer is the position in the menu list above: 0 deletes, 1 moves to the front. Changing
    // the order of the entries means changing this test too.
    if (*chosen == 0) {
        auto confirming = showConfirmDialog(QStringLiteral("确认删除") + value.name.value_or(QString()) + QStringLiteral("吗？"));
        if (!co_await confirming || !self)
            co_return;
        auto deleting = AttrModel::deleteAttr(value.id.get());
        const bool deleted = co_await deleting;
        if (!self || !deleted || at() < 0)
            co_return;
        values_.removeAt(at());
        redrawValues();
        co_return;
    }
    if (!value.typeId)
        co_return;
    auto moving = AttrModel::topAttr(value.id.get(), *value.typeId);
    // Skips both a value already first (0) and one that is gone (-1). Moving from 3 to 0 pushes
    // the values at 0, 1 and 2 down by one. The screen changes before the answer, and no member is
    // used after the last wait.
    if (at() > 0)
        values_.move(at(), 0);
    redrawValues();
    co_await moving;
}
