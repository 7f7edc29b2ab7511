/*
 * Edits a goods unit whose type decides what stands below its name: nothing more, one auxiliary
 * unit, a grid of specs, or packages counted in the base unit. The constructor prepares blank
 * rows, loadData() replaces those of an edited unit's own type, and each change of type or rows
 * ends in redraw(), which rebuilds the type buttons, the help text and the editing area. Typed
 * text lives in controllers owned by the page, so it survives these rebuilds. save() turns the
 * rows of the current type into JSON entries and closes the page with the stored unit.
 */
#include "pages/base/unit/unit_info_page.h"

#include "model/unit_model.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace unit_info_page {
namespace {

constexpr int kLabelWidth = 70;
constexpr int kDeleteIcon = 0xE6F3;
constexpr int kTileHeight = 44;

// A rounded card in the theme's card colour around a column of views.
class Card : public QWidget {
public:
    explicit Card(QWidget *parent = nullptr) : QWidget(parent) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(10, 10, 10, 10);
        l->setSpacing(8);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving the card another kind
    // of layout would break it.
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    // Only the rounded shape is filled, so the parent's background shows at the corners.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 9, 9);
        p.fillPath(path, ThemeColor::card());
    }
};

// A width of 0 or less leaves the label at its natural size, as the package rows need for the
// equals sign and the base name.
QWidget *label(const QString &text, int width = kLabelWidth) {
    auto *t = textView(text, {.fontSize = 14.2, .color = ThemeColor::text()});
    if (width > 0)
        t->setFixedWidth(width);
    return t;
}

// Controller, hint, line count and fill colour replace whatever `more` holds. The length limit is
// only a default: the package quantity passes its own 6 and keeps it.
TextEditor *field(TextController *controller, const QString &hint, TextEditorArgs more = {}) {
    more.controller = controller;
    more.hintText = hint;
    if (!more.maxLength)
        more.maxLength = UnitInfoPage::kFieldMax;
    more.maxLines = 1;
    more.fillColor = ThemeColor::secondaryHeader();
    return new TextEditor(std::move(more));
}

// The rows of a type in the order they stand; Enter in one of the last two adds a row.
bool nearEnd(int index, int count) { return index >= count - 2; }

} // namespace
} // namespace unit_info_page

namespace uip = unit_info_page;

UnitInfoPage::UnitInfoPage(InfoAction action, std::optional<UnitData> unit, QWidget *parent)
    : InfoPageState(parent), action_(action), baseName_(new TextController(QString(), this)),
      auxName_(new TextController(QString(), this)) {
    // Only an edit that comes with a unit copies it. Any other case starts a new unit of type 0
    // with two blank specs of id 0, so baseSpecId() gives 0 for it.
    if (action == InfoAction::EDIT && unit) {
        unit_ = *unit;
    } else {
        unit_.id = 0;
        unit_.name = QString();
        unit_.unitType = 0;
        for (int i = 0; i < 2; ++i) {
            UnitDataSpecList blank;
            blank.id = 0;
            unit_.specList.append(std::move(blank));
        }
    }
    // Both lists get blank rows whatever the type is, so that a switch to specs or packages has
    // fields to offer at once. Rows without an id are sent as new ones.
    for (int i = 0; i < 4; ++i)
        specRows_.append({std::nullopt, new TextController(QString(), this)});
    for (int i = 0; i < 2; ++i)
        packRows_.append({std::nullopt, new TextController(QString(), this), new TextController(QString(), this)});
}

QCoro::Task<std::optional<UnitData>> UnitInfoPage::open(InfoAction action, std::optional<UnitData> unit) {
    auto *page = new UnitInfoPage(action, std::move(unit));
    auto showing = Routes::inst().to(page);
    const std::any result = co_await showing;
    // The pointer form of any_cast gives null for an empty or different result instead of
    // throwing, so leaving without a save ends as nullopt. It matches the exact type UnitData that
    // save() puts in.
    if (const auto *saved = std::any_cast<UnitData>(&result))
        co_return *saved;
    co_return std::nullopt;
}

// The numbers 0 to 3 are also the indexes of the buttons in typeChoices() and the cases of
// getExpandList() and specEntries(), so these places have to change together.
QString UnitInfoPage::typeHelp(int type) {
    switch (type) {
    case 0: return QStringLiteral("基本单位是库存最小单位");
    case 1: return QStringLiteral("货品可同时按两种单位出入库及查询，无固定换算比，例如（根，公斤），（米，匹）");
    case 2: return QStringLiteral("同一货品可划分不同规格及其价格，例如尺寸300mm, 600mm, 800mm；容量10ml, 20ml, 50ml等");
    case 3:
        return QStringLiteral("货品有不同包装规格，基本单位是最小单位，其他包装规格是基本单位的整数倍，"
                              "如香烟基本单位是包，包装规格【条=10包】【箱=500包】");
    default: return {};
    }
}

QString UnitInfoPage::title() {
    return action_ == InfoAction::ADD ? QStringLiteral("添加货品单位") : QStringLiteral("修改货品单位");
}

QCoro::Task<> UnitInfoPage::loadData() {
    if (action_ != InfoAction::EDIT)
        co_return;
    baseName_->setText(unit_.name.value_or(QString()));
    if (unit_.specList.isEmpty())
        co_return;
    baseUnitId_ = unit_.id;
    // The auxiliary unit is the first spec with a rate of exactly 0. A missing rate reads as -1,
    // so it is not mistaken for one.
    for (const auto &s : unit_.specList)
        if (s.unitRate.value_or(-1) == 0) {
            auxSpecId_ = s.id.get();
            auxName_->setText(s.name);
            break;
        }
    if (unitType() == 2) {
        // Clearing the list does not delete the old controllers: they are children of the page, so
        // editors still on screen keep valid pointers until redraw() replaces them. The ids are
        // kept so that a save names the existing specs.
        specRows_.clear();
        for (const auto &s : unit_.specList)
            specRows_.append({s.id.get(), new TextController(s.name, this)});
    }
    if (unitType() == 3) {
        // The base spec gets no row of its own. With 包 as the base, 条 at rate 10 and 箱 at rate
        // 500, two rows appear with the quantities "10" and "500"; the cast drops any fraction, as
        // the field takes digits only.
        packRows_.clear();
        const int base = baseSpecId();
        for (const auto &s : unit_.specList)
            if (s.id.get() != base)
                packRows_.append({s.id.get(), new TextController(s.name, this),
                                  new TextController(QString::number(qint64(s.unitRate.value_or(0))), this)});
    }
    redraw();
}

// Example: specs with the ids 8 and 7 and a default of 7 give 7, although 8 comes first. If the
// default is unset or not in the list, the first spec's id is used; an empty list or an unset
// first id gives 0.
int UnitInfoPage::baseSpecId() const {
    // A unit may list a package before its base: the default spec is the base.
    if (unit_.defaultSpecId.isSet())
        for (const auto &s : unit_.specList)
            if (s.id.isSet() && s.id.get() == unit_.defaultSpecId.get())
                return s.id.get();
    return unit_.specList.isEmpty() || !unit_.specList.first().id.isSet() ? 0 : unit_.specList.first().id.get();
}

// Rows of the other types are left alone, so switching back brings their texts again.
void UnitInfoPage::setUnitType(int type) {
    unit_.unitType = type;
    redraw();
}

void UnitInfoPage::appendSpecRow() {
    specRows_.append({std::nullopt, new TextController(QString(), this)});
    redraw();
}

void UnitInfoPage::appendPackRow() {
    packRows_.append({std::nullopt, new TextController(QString(), this), new TextController(QString(), this)});
    redraw();
    // Queued so that the layout can take in the new row first; read at once, the maximum would
    // still be that of the shorter list. With `this` as context the call is dropped if the page is
    // gone.
    QTimer::singleShot(0, this, [this] {
        if (auto *s = scrollController())
            s->verticalScrollBar()->setValue(s->verticalScrollBar()->maximum());
    });
}

// The index was captured when the button was drawn, hence the range check. redraw() then gives the
// remaining rows fresh indexes.
void UnitInfoPage::removeSpecRow(int index) {
    if (index < 0 || index >= specRows_.size())
        return;
    specRows_.removeAt(index);
    redraw();
}

// Gives nullopt only when the input is refused. A package type with base 包 of id 7 and a new row 条
// of 10 yields two entries: id 7, 包, rate 1.0, and id null, 条, rate "10".
std::optional<nlohmann::ordered_json> UnitInfoPage::specEntries() {
    using Map = nlohmann::ordered_json;
    const auto entry = [](const std::optional<int> &id, const QString &name, Map rate) {
        Map e = Map::object();
        // A default-made JSON value is null, which marks a row that has no id yet.
        e["id"] = id ? Map(*id) : Map();
        e["name"] = name.toStdString();
        e["rate"] = std::move(rate);
        return e;
    };
    const QString base = baseName_->text();
    Map list = Map::array();
    switch (unitType()) {
    case 0: list.push_back(entry(baseSpecId(), base, 1)); break;
    case 1:
        if (auxName_->text().isEmpty()) {
            Toast::show(QStringLiteral("副单位不能为空！"));
            return std::nullopt;
        }
        list.push_back(entry(baseSpecId(), base, 1));
        // Rate 0 marks the auxiliary unit; loadData() finds it again by that value.
        list.push_back(entry(auxSpecId_, auxName_->text(), 0));
        break;
    case 2:
        // Blank rows are skipped, and each spec counts as one base unit. The base name is no entry
        // of its own here, unlike in the other types.
        for (const auto &row : specRows_)
            if (!row.name->text().isEmpty())
                list.push_back(entry(row.id, row.name->text(), 1));
        break;
    case 3:
        list.push_back(entry(baseSpecId(), base, 1.0));
        for (const auto &row : packRows_) {
            const QString qty = row.qty->text();
            // Unfinished rows are left out without a message. toLongLong() gives 0 for text that
            // is no number, so such a row is dropped like a quantity of 0.
            if (row.name->text().isEmpty() || qty.isEmpty() || qty.toLongLong() <= 0)
                continue;
            list.push_back(entry(row.id, row.name->text(), qty.toStdString()));
        }
        break;
    default: break;
    }
    return list;
}

// True only after the page has been told to close; refused input, a save already running, a failed
// save or a page destroyed meanwhile give false.
QCoro::Task<bool> UnitInfoPage::save() {
    if (saving_)
        co_return false;
    if (baseName_->text().isEmpty()) {
        Toast::show(QStringLiteral("基本单位不能为空！"));
        co_return false;
    }
    auto entries = specEntries();
    if (!entries)
        co_return false;
    // Set only after both checks have passed, so refused input does not block the next try.
    saving_ = true;
    QPointer<UnitInfoPage> self(this);
    auto saving = UnitModel::saveUnit(action_, baseUnitId_, baseName_->text(), std::move(*entries), unitType());
    const std::optional<UnitData> saved = co_await saving;
    // The page may be gone after the wait, so members are touched only past this point. With no
    // saved unit the page stays open and keeps its input.
    if (!self)
        co_return false;
    saving_ = false;
    if (!saved)
        co_return false;
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this, std::any(*saved));
    else
        Routes::inst().back(std::any(*saved));
    co_return true;
}

void UnitInfoPage::onSaveInfo() {
    auto task = save();
    // Dropping a QCoro task does not stop it; the save runs on by itself.
    Q_UNUSED(task);
}

QWidget *UnitInfoPage::typeChoices() {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(uip::label(QStringLiteral("多单位")), 0, Qt::AlignVCenter);
    const QStringList names{QStringLiteral("  无  "), QStringLiteral("副单位"), QStringLiteral("多规格"),
                            QStringLiteral("多包装")};
    // The position in `names` is the type number, so the order of the captions must not change on
    // its own.
    for (int id = 0; id < names.size(); ++id) {
        auto *b = selectButton({.text = names[id], .selected = unitType() == id,
                                .onPressed = [this, id] { setUnitType(id); }, .width = 60});
        b->setObjectName(QStringLiteral("unitType%1").arg(id));
        l->addWidget(b);
    }
    l->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(45);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns this property on for the widget it takes. With
    // both fills off the card's colour shows behind the buttons.
    row->setAutoFillBackground(false);
    return scroll;
}

QWidget *UnitInfoPage::buildBody() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(0);
    // redraw() does nothing while this is null, so a loadData() that finishes before the body
    // exists is harmless: the redraw() at the end of this method shows what it loaded.
    bodyLayout_ = column;

    auto *top = new uip::Card;
    auto *baseRow = new QHBoxLayout;
    baseRow->addWidget(uip::label(QStringLiteral("基本单位")), 0, Qt::AlignVCenter);
    // Submitting the base name redraws the page because the package rows of a new unit show that
    // name.
    auto *base = uip::field(baseName_, QStringLiteral("填写名称"),
                            {.onSubmitted = [this](const QString &) { redraw(); },
                             .autofocus = action_ == InfoAction::ADD});
    base->setObjectName(QStringLiteral("baseName"));
    baseRow->addWidget(base, 1);
    top->column()->addLayout(baseRow);
    types_ = new QWidget;
    auto *typesLayout = new QVBoxLayout(types_);
    typesLayout->setContentsMargins(0, 0, 0, 0);
    top->column()->addWidget(types_);
    auto *topBox = new QWidget;
    auto *topLayout = new QVBoxLayout(topBox);
    topLayout->setContentsMargins(10, 0, 10, 10);
    topLayout->addWidget(top);
    column->addWidget(topBox);
    column->addStretch(1);
    redraw();
    return body;
}

// Old widgets go through deleteLater() because this often runs inside a handler of one of them,
// such as a type button or the Enter of a row; deleting the sender at once would pull it away
// under its own call.
void UnitInfoPage::redraw() {
    if (!bodyLayout_)
        return;
    // The type buttons show the chosen type.
    if (types_) {
        while (QLayoutItem *item = types_->layout()->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        types_->layout()->addWidget(typeChoices());
    }
    // Both pointers are null on the first run. The old pair leaves the layout before the new one
    // is inserted, so the fixed positions below stay right.
    for (QPointer<QWidget> *old : {&help_, &area_})
        if (*old) {
            bodyLayout_->removeWidget(*old);
            (*old)->deleteLater();
        }
    // The band of the type's help text; long texts wrap.
    help_ = new QWidget;
    auto *helpLayout = new QVBoxLayout(help_);
    helpLayout->setContentsMargins(10, 8, 10, 8);
    auto *helpText = textView(typeHelp(unitType()), {.fontSize = 12, .color = ThemeColor::hint()});
    helpText->setObjectName(QStringLiteral("unitHelp"));
    helpLayout->addWidget(helpText);
    auto *areaBox = new QWidget;
    auto *areaLayout = new QVBoxLayout(areaBox);
    areaLayout->setContentsMargins(10, 10, 10, 10);
    if (QWidget *a = getExpandList())
        areaLayout->addWidget(a);
    area_ = areaBox;
    // The card with the name is at 0 and the stretch is last, so help and area go between them at
    // 1 and 2.
    bodyLayout_->insertWidget(1, help_);
    bodyLayout_->insertWidget(2, area_);
}

// Null for type 0, which has nothing to edit beyond the base name; redraw() then leaves the area
// empty.
QWidget *UnitInfoPage::getExpandList() {
    switch (unitType()) {
    case 1: {
        auto *card = new uip::Card;
        auto *row = new QHBoxLayout;
        row->addWidget(uip::label(QStringLiteral("副单位：")), 0, Qt::AlignVCenter);
        auto *aux = uip::field(auxName_, QStringLiteral("填写副单位名称"));
        aux->setObjectName(QStringLiteral("auxName"));
        row->addWidget(aux, 1);
        card->column()->addLayout(row);
        return card;
    }
    case 2: return buildGridList();
    case 3: return buildPackList();
    default: return nullptr;
    }
}

QWidget *UnitInfoPage::buildGridList() {
    auto *card = new uip::Card;
    card->column()->addWidget(textView(QStringLiteral("多价格规格列表"), TST::smallPrimaryBold()));
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const int count = int(specRows_.size());
    // Runs one step past the last row: the extra tile is the add button, so it always follows the
    // rows.
    for (int i = 0; i <= count; ++i) {
        QWidget *tile;
        if (i == count) {
            auto *add = new DashedButton({.onPressed = [this] { appendSpecRow(); },
                                          .title = textView(QStringLiteral("+ 增加"), TST::smallPrimary()),
                                          .height = uip::kTileHeight});
            add->setObjectName(QStringLiteral("specAdd"));
            tile = add;
        } else {
            tile = new QWidget;
            auto *l = new QHBoxLayout(tile);
            l->setContentsMargins(0, 0, 0, 0);
            auto *name = uip::field(specRows_[i].name, QStringLiteral("填写名称"),
                                    {.onSubmitted = [this, i](const QString &) {
                                         // The count is read when Enter is pressed. With 4 rows,
                                         // the indexes 2 and 3 add a row and 0 and 1 do not.
                                         if (uip::nearEnd(i, int(specRows_.size())))
                                             appendSpecRow();
                                     }});
            name->setObjectName(QStringLiteral("specName%1").arg(i));
            l->addWidget(name, 1);
            auto *del = new ExIconButton({.icon = uip::kDeleteIcon, .text = nullptr,
                                          .onPressed = [this, i] { removeSpecRow(i); }, .iconSize = 16,
                                          .color = ThemeColor::hint()});
            del->setObjectName(QStringLiteral("specDel%1").arg(i));
            l->addWidget(del);
        }
        tile->setFixedHeight(uip::kTileHeight);
        grid->addWidget(tile, i / 2, i % 2);
    }
    card->column()->addLayout(grid);
    return card;
}

QWidget *UnitInfoPage::buildPackList() {
    auto *card = new uip::Card;
    card->column()->addWidget(textView(QStringLiteral("多包装规格列表"), TST::smallPrimaryBold()));
    // A stored name wins over the field. A new unit has none, so its rows show the field's text as
    // of the last redraw, or the caption 基本单位 on two lines while that is empty.
    const QString own = unit_.name.value_or(QString());
    const QString baseText = !own.isEmpty() ? own : baseName_->text();
    const int count = int(packRows_.size());
    for (int i = 0; i < count; ++i) {
        auto *line = new QWidget;
        auto *l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        auto *name = uip::field(packRows_[i].name, QStringLiteral("填写包装名称"));
        name->setObjectName(QStringLiteral("packName%1").arg(i));
        l->addWidget(name, 6);
        l->addWidget(uip::label(QStringLiteral(" =  "), 0), 0, Qt::AlignVCenter);
        // Digits only and at most 6 of them, so the largest quantity is 999999. Enter here can add
        // a row; Enter in the package name does not.
        auto *qty = uip::field(packRows_[i].qty, QStringLiteral("数量"),
                               {.onSubmitted = [this, i](const QString &) {
                                    if (uip::nearEnd(i, int(packRows_.size())))
                                        appendPackRow();
                                },
                                .keyboardType = KeyboardType::number,
                                .textAlign = Qt::AlignHCenter,
                                .maxLength = 6,
                                .inputFormatters = QList<InputFormatter>{
                                    allowFormatter(QRegularExpression(QStringLiteral("[0-9]")))}});
        qty->setObjectName(QStringLiteral("packQty%1").arg(i));
        l->addWidget(qty, 2);
        QWidget *unitName = baseText.isEmpty()
                              ? textView(QStringLiteral("基本\n单位"), TST::tinyPrimary())
                              : uip::label(baseText, 0);
        unitName->setObjectName(QStringLiteral("packBase%1").arg(i));
        l->addWidget(unitName, 0, Qt::AlignVCenter);
        auto *del = new ExIconButton({.icon = uip::kDeleteIcon, .text = nullptr,
                                      .onPressed =
                                          [this, i] {
                                              QPointer<UnitInfoPage> self(this);
                                              // The lambda captures nothing and takes the page and
                                              // row as parameters, which are copied into the
                                              // coroutine's frame. Captures would live in the
                                              // lambda object itself, which is gone by the time
                                              // the question is answered.
                                              [](QPointer<UnitInfoPage> page, int row) -> QCoro::Task<> {
                                                  auto asking = showConfirmDialog(QStringLiteral("确认删除此行规格吗？"));
                                                  // While the question was open the page may have
                                                  // closed or the list may have become shorter, so
                                                  // both are tested before the row is removed.
                                                  if (!co_await asking || !page || row >= page->packRows_.size())
                                                      co_return;
                                                  page->packRows_.removeAt(row);
                                                  page->redraw();
                                              }(self, i);
                                          },
                                      .iconSize = 16, .color = ThemeColor::hint()});
        del->setObjectName(QStringLiteral("packDel%1").arg(i));
        l->addWidget(del);
        card->column()->addWidget(line);
    }
    auto *add = new DashedButton({.onPressed = [this] { appendPackRow(); },
                                  .title = textView(QStringLiteral("+ 增加"), TST::smallPrimary()), .height = 40});
    add->setObjectName(QStringLiteral("packAdd"));
    card->column()->addWidget(add);
    return card;
}
