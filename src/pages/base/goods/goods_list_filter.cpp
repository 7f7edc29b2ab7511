/*
 * Builds the filter panel for a goods list and writes the chosen filters back into the
 * GoodsListDrawerData its opener passed in. The constructor copies that data into working fields
 * and text controllers, draws a first body and starts loading the attribute types, which add their
 * sections once they arrive. Each pick changes a working field and rebuilds the whole body from
 * the fields, so widgets hold no state of their own that must survive. Only doFilter writes to the
 * opener's data, which it does just before closing; the close button leaves that data as it was.
 * Clearing resets the working fields and then goes through doFilter as well.
 */
#include "pages/base/goods/goods_list_filter.h"
#include "clock/clock.h"

#include "model/attr_model.h"
#include "model/goods_list_model.h"
#include "util/firm.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/text/super_rich_text.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace goods_list_filter {
namespace {

constexpr int kCloseIcon = 0xE7BA;
constexpr int kClearIcon = 0xE74C;
constexpr int kApplyIcon = 0xE61A;
// Minimum width given to every row of the body, 20 less than the 400 of sizeHint.
constexpr int kBodyWidth = 380;

// The position in these lists is the stored choice: 0 is 停用 or 未上架, 1 is 启用 or 已上架, and 2 is 全部,
// which clearFilter relies on. Reordering the texts would change what saved choices mean.
const QStringList kStatusTexts{QStringLiteral("停用"), QStringLiteral("启用"), QStringLiteral("全部")};
const QStringList kShelvesTexts{QStringLiteral("未上架"), QStringLiteral("已上架"), QStringLiteral("全部")};

TextStyle headingStyle() { return {.fontSize = 13.6, .fontWeight = 700, .color = ThemeColor::text()}; }

QWidget *heading(const QString &title) {
    return new FlexList({textView(title, headingStyle())},
                        FlexListArgs{.axis = FlexAxis::row, .padding = Insets{10, 10, 10, 0}});
}

// A wrapping row of select buttons, the section named for lookups.
QWidget *tagBox(const QString &section, const QList<ExButton *> &tags) {
    auto *box = new QWidget;
    box->setObjectName(section);
    auto *wrap = new WrapLayout(10, 10, box);
    wrap->setContentsMargins(10, 8, 10, 8);
    for (ExButton *tag : tags)
        wrap->addWidget(tag);
    return box;
}

} // namespace
} // namespace goods_list_filter

// The data pointer is kept and used again after the attribute load and in doFilter, so the data
// must outlive this widget. The controllers are children of the widget rather than of the body,
// which lets typed text survive each rebuild.
GoodsListFilter::GoodsListFilter(GoodsListDrawerData *data, QWidget *parent)
    : QWidget(parent), data_(data), stockFrom_(new TextController(data->stockFrom, this)),
      stockTo_(new TextController(data->stockTo, this)), unsetDay_(Clock::today().addDays(-30)) {
    using namespace goods_list_filter;
    fillBackground(this, ThemeColor::card());
    statusChoice_ = data->statusChoice;
    shelvesChoice_ = data->shelvesChoice;
    createdFrom_ = data->createdFrom;
    createdTo_ = data->createdTo;
    // Until the types load, the given choices stand (an apply meanwhile keeps them).
    attrChoices_ = data->attrChoices;
    for (const PriceLevelData &level : Firm::priceLevelList) {
        // The level id as text is the key of levelPriceRanges, both here and in doFilter; a level
        // without an id uses "0".
        const QString id = QString::number(level.id.raw().value_or(0));
        const LinkedMap<QString, QString> *given = data->levelPriceRanges.find(id);
        // A level with no saved range, or a range lacking this key, starts with an empty editor.
        const auto bound = [given](const QString &key) {
            const QString *text = given ? given->find(key) : nullptr;
            return text ? *text : QString();
        };
        priceRanges_.append({.name = level.name.raw().value_or(QString()),
                             .levelId = id,
                             .min = new TextController(bound(QStringLiteral("min")), this),
                             .max = new TextController(bound(QStringLiteral("max")), this)});
    }

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    close_ = new ExIconButton({.icon = kCloseIcon, .text = nullptr,
                               .onPressed = [this] {
                                   if (!closing_)
                                       ModalRoute::closeOwn(this);
                               },
                               .iconSize = 22, .color = ThemeColor::text(), .tooltip = QStringLiteral("关闭")});
    close_->setObjectName(QStringLiteral("filterClose"));
    clear_ = new ExIconButton({.icon = kClearIcon,
                               .text = textView(QStringLiteral("  清除筛选"),
                                                {.fontSize = 13.6, .fontWeight = 700, .color = RGB::primary}),
                               .onPressed = [this] { clearFilter(); },
                               .infoStyle = ButtonInfoStyle::RIT,
                               .iconSize = 18,
                               .color = RGB::primary});
    clear_->setObjectName(QStringLiteral("filterClear"));
    apply_ = new ExIconButton({.icon = kApplyIcon, .text = nullptr, .onPressed = [this] { doFilter(); }, .iconSize = 26,
                               .color = RGB::primary, .tooltip = QStringLiteral("确定")});
    apply_->setObjectName(QStringLiteral("filterApply"));
    auto *bar = new FlexList({close_, clear_, apply_}, FlexListArgs{.axis = FlexAxis::row,
                                                                     .mainAlignment = MainAxisAlignment::spaceBetween,
                                                                     .padding = Insets::symmetric(10, 5),
                                                                     .color = ThemeColor::appBar()});
    root->addWidget(new MouseMovedTitle(bar));
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(new MouseKeyboardScroll(scroll_, scroll_->verticalScrollBar(),
                                            {.scrollStep = 50, .keyTypes = {KeyType::Page}}),
                    1);
    // The first body is drawn before the load starts, so prices, stock, status and dates are
    // usable while the attributes are still on their way.
    rebuild();
    (void)initFilter();
}

QSize GoodsListFilter::sizeHint() const { return {400, 640}; }

// Fetches the attribute types, fits the given choices to them and redraws. The constructor does
// not wait for it, so it has to cope with the panel closing or being destroyed meanwhile.
QCoro::Task<> GoodsListFilter::initFilter() {
    QPointer<GoodsListFilter> self(this);
    auto loading = AttrModel::getAttrPackage();
    QList<AttrPackageData> types = co_await loading;
    // After the await the widget may be gone, so self is tested before any member is read. A panel
    // already closing needs no new body.
    if (!self || closing_)
        co_return;
    attrTypes_ = std::move(types);
    // The choices are rebuilt with exactly one entry per loaded type: saved ids are kept, a type
    // without any gets an empty list, and choices for a type that was not loaded are dropped.
    LinkedMap<QString, QList<std::optional<int>>> chosen;
    for (const AttrPackageData &type : attrTypes_) {
        const QString key = QString::number(type.typeId.value_or(0));
        const QList<std::optional<int>> *given = data_->attrChoices.find(key);
        chosen.insert(key, given ? *given : QList<std::optional<int>>());
    }
    attrChoices_ = std::move(chosen);
    loaded_ = true;
    rebuild();
}

void GoodsListFilter::chooseStatus(int value) {
    statusChoice_ = value;
    rebuild();
}

void GoodsListFilter::chooseShelves(int value) {
    shelvesChoice_ = value;
    rebuild();
}

// Switches one value of an attribute type on or off. The limit counts per type, so a full type
// does not stop picks in another.
void GoodsListFilter::toggleAttr(int typeId, int valueId) {
    QList<std::optional<int>> &ids = attrChoices_[QString::number(typeId)];
    // removeAll returns 0 only if the value was not chosen, which makes this click an addition.
    // Removal comes first, so a chosen value can still be switched off when the list is full.
    if (ids.removeAll(valueId) == 0) {
        if (ids.size() >= kMaxAttrChoices) {
            Toast::show(QStringLiteral("属性筛选项最多选择10个"));
            return;
        }
        ids.append(valueId);
    }
    rebuild();
}

void GoodsListFilter::setCreatedFrom(const QDate &day) {
    createdFrom_ = day;
    rebuild();
}

void GoodsListFilter::setCreatedTo(const QDate &day) {
    createdTo_ = day;
    rebuild();
}

// Copies the working fields to the opener's data and closes the panel. Later calls return at once
// because closing_ is set.
void GoodsListFilter::doFilter() {
    if (closing_)
        return;
    GoodsListDrawerData &d = *data_;
    // Emptied first, so a level whose two bounds were both deleted leaves no old range behind.
    d.levelPriceRanges.clear();
    for (const PriceRange &r : priceRanges_) {
        const QString min = r.min->text(), max = r.max->text();
        // A level is skipped only when both bounds are empty. With min "5" and max empty, the
        // entry is stored with "5" and an empty text, so readers must accept an open end.
        if (min.isEmpty() && max.isEmpty())
            continue;
        LinkedMap<QString, QString> bounds;
        bounds.insert(QStringLiteral("min"), min);
        bounds.insert(QStringLiteral("max"), max);
        d.levelPriceRanges.insert(r.levelId, std::move(bounds));
    }
    d.stockFrom = stockFrom_->text();
    d.stockTo = stockTo_->text();
    d.statusChoice = statusChoice_;
    d.shelvesChoice = shelvesChoice_;
    d.createdFrom = createdFrom_;
    d.createdTo = createdTo_;
    d.attrChoices = attrChoices_;
    // Set before closing, so that a second apply, a clear or a late attribute reply does nothing
    // more.
    closing_ = true;
    ModalRoute::closeOwn(this, true);
}

// Resets everything and applies it at once, so the panel closes and no rebuild is needed here.
void GoodsListFilter::clearFilter() {
    if (closing_)
        return;
    for (const PriceRange &r : priceRanges_) {
        r.min->setText(QString());
        r.max->setText(QString());
    }
    stockFrom_->setText(QString());
    stockTo_->setText(QString());
    statusChoice_ = 2;
    shelvesChoice_ = 2;
    // Only the lists are emptied; the type keys stay, so the opener gets an empty list for each of
    // them.
    for (const auto &entry : attrChoices_.keys())
        attrChoices_[entry].clear();
    createdFrom_.reset();
    createdTo_.reset();
    doFilter();
}

// Replaces the body with one drawn from the current fields and puts the scroll position back, so a
// pick far down does not jump to the top. It is needed after any change that alters which button
// or date is shown.
void GoodsListFilter::rebuild() {
    const int at = scroll_->verticalScrollBar()->value();
    // A pressed button of the old body is still in its handler: it goes later.
    if (QWidget *old = scroll_->takeWidget())
        old->deleteLater();
    // setWidget deletes a widget the scroll area still holds, which is why the old body had to be
    // taken out beforehand.
    scroll_->setWidget(buildBody());
    scroll_->verticalScrollBar()->setValue(at);
}

// Creates a fresh body from the working fields. The object names given here are what tag, range
// and the two date getters search for, so a renamed section must be changed on both sides.
QWidget *GoodsListFilter::buildBody() {
    using namespace goods_list_filter;
    QList<QWidget *> column;
    for (const PriceRange &r : priceRanges_) {
        auto *scope = new ScopeEditor({.title = textView(r.name + QStringLiteral("范围"), headingStyle()),
                                       .minCtrl = r.min, .maxCtrl = r.max});
        scope->setObjectName(r.name + QStringLiteral("范围"));
        column << scope;
    }
    auto *stock = new ScopeEditor(
        {.title = textView(QStringLiteral("库存范围"), headingStyle()), .minCtrl = stockFrom_, .maxCtrl = stockTo_});
    stock->setObjectName(QStringLiteral("库存范围"));
    column << stock;

    // Builds a row of which one button is selected. A button's index is both compared with the
    // current choice and passed to the setter, so clicking the second status calls
    // chooseStatus(1).
    const auto choices = [this](const QString &section, const QStringList &texts, int chosen, void (GoodsListFilter::*pick)(int)) {
        QList<ExButton *> tags;
        for (int i = 0; i < texts.size(); ++i) {
            ExButton *tag = selectButton({.text = texts[i], .selected = i == chosen, .onPressed = [this, pick, i] {
                                              (this->*pick)(i);
                                          }});
            tag->setObjectName(texts[i]);
            tag->setProperty("chosen", i == chosen);
            tags << tag;
        }
        return tagBox(section, tags);
    };
    column << heading(QStringLiteral("状态"))
           << choices(QStringLiteral("状态"), kStatusTexts, statusChoice_, &GoodsListFilter::chooseStatus);
    column << heading(QStringLiteral("上架商城"))
           << choices(QStringLiteral("上架商城"), kShelvesTexts, shelvesChoice_, &GoodsListFilter::chooseShelves);

    // Until the types are loaded this list is empty and no attribute section appears.
    for (const AttrPackageData &type : attrTypes_) {
        const int typeId = type.typeId.value_or(0);
        const QString name = type.typeName.value_or(QString());
        const QList<std::optional<int>> *chosen = attrChoices_.find(QString::number(typeId));
        QList<ExButton *> tags;
        for (const AttrPackageDataAttrList &value : type.attrList) {
            const int valueId = value.id.value_or(0);
            const QString text = value.name.value_or(QString());
            // The handler captures the ids by value, since it runs long after the chosen pointer
            // and the loop variables are gone.
            ExButton *tag = selectButton({.text = text,
                                          .selected = chosen && chosen->contains(valueId),
                                          .onPressed = [this, typeId, valueId] { toggleAttr(typeId, valueId); }});
            tag->setObjectName(text);
            tag->setProperty("chosen", chosen && chosen->contains(valueId));
            tags << tag;
        }
        column << heading(name) << tagBox(name, tags);
    }

    // An unset date shows the day 30 days before the panel was created, but the field stays unset
    // until a day is picked. Opened on 31 March, both selectors show 1 March, and applying without
    // a pick still stores no date.
    const auto selector = [this](const std::optional<QDate> &day, const QString &name, void (GoodsListFilter::*set)(const QDate &)) {
        auto *s = new DateSelector({.date = day.value_or(unsetDay_).startOfDay(),
                                    .onChanged = [this, set](const QDateTime &picked) { (this->*set)(picked.date()); }});
        s->setObjectName(name);
        // Ignoring the width hint leaves the sharing to the flexes 4, 1 and 4; of 360 pixels the
        // selectors get 160 each and the tilde 40.
        s->setSizePolicy(QSizePolicy::Ignored, s->sizePolicy().verticalPolicy());
        return s;
    };
    auto *tilde = new SuperRichText({}, QStringLiteral("~"),
                                    {.style = TextStyle{.fontSize = 13.6, .color = ThemeColor::text()},
                                     .textAlign = Qt::AlignCenter});
    tilde->setSizePolicy(QSizePolicy::Ignored, tilde->sizePolicy().verticalPolicy());
    column << heading(QStringLiteral("创建时间"))
           << new FlexList({selector(createdFrom_, QStringLiteral("createdFrom"), &GoodsListFilter::setCreatedFrom), tilde,
                            selector(createdTo_, QStringLiteral("createdTo"), &GoodsListFilter::setCreatedTo)},
                           FlexListArgs{.axis = FlexAxis::row, .padding = Insets::symmetric(10, 5), .flexes = {4, 1, 4}});
    column << sizedBox(0, 50);
    auto *body = new FlexList(column, FlexListArgs{.axis = FlexAxis::column,
                                                   .mainSize = MainAxisSize::min,
                                                   .crossAlignment = CrossAxisAlignment::start,
                                                   .padding = Insets::symmetric(0, 5),
                                                   .color = ThemeColor::card()});
    // The column aligns its children at the start, so without this minimum a row could be narrower
    // than the panel.
    for (QWidget *w : column)
        w->setMinimumWidth(kBodyWidth);
    return body;
}

// Looks in the section first because a text can occur more than once: 全部 is in both the status and
// the mall rows. The result is null for an unknown name, and the button belongs to the current
// body, so look it up again after a rebuild.
ExButton *GoodsListFilter::tag(const QString &section, const QString &text) const {
    QWidget *body = scroll_->widget();
    QWidget *box = body ? body->findChild<QWidget *>(section) : nullptr;
    return box ? box->findChild<ExButton *>(text) : nullptr;
}

// The title is the full object name, such as 库存范围 for stock or a level's name followed by 范围.
ScopeEditor *GoodsListFilter::range(const QString &title) const {
    QWidget *body = scroll_->widget();
    return body ? body->findChild<ScopeEditor *>(title) : nullptr;
}

// Like the other lookups, this finds the selector of the current body only; picking a date
// replaces it.
DateSelector *GoodsListFilter::fromSelector() const {
    QWidget *body = scroll_->widget();
    return body ? body->findChild<DateSelector *>(QStringLiteral("createdFrom")) : nullptr;
}

DateSelector *GoodsListFilter::toSelector() const {
    QWidget *body = scroll_->widget();
    return body ? body->findChild<DateSelector *>(QStringLiteral("createdTo")) : nullptr;
}
