/*
 * Draws and drives the on/off controls: a round check box, a titled box around it, a sliding
 * switch, a status row with a switch, and a row of boxes for choosing. A press runs from the
 * innermost control outward: it updates the stored value and the view, then calls the owner's
 * onChanged. The setValue() methods take the opposite way and do not call onChanged, so an owner
 * can set a value from its own handler without a loop. Views that depend on the state are rebuilt,
 * with the old ones removed by deleteLater().
 */
#include "widgets/button/switch_button.h"

#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

// ---- RoundCheckBox ----

RoundCheckBox::RoundCheckBox(bool value, QColor borderColor, QColor checkedColor, std::function<void(bool)> onChanged,
                             QWidget *parent)
    : Pressable(parent), value_(value), border_(borderColor), checked_(checkedColor), onChanged_(std::move(onChanged)) {
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
}

// Takes the value without calling onChanged_, and skips the repaint when nothing changes.
void RoundCheckBox::setValue(bool v) {
    if (v == value_)
        return;
    value_ = v;
    update();
}

void RoundCheckBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 15 box with a 1.5 outline, fully round.
    const QRectF box(2.5, 2.5, 15, 15);
    // The pen is centred on the edge, so the outline reaches 0.75 outside the box: it starts 1.75
    // from the widget's side and is not cut off.
    p.setPen(QPen(border_, 1.5));
    p.setBrush(value_ ? QBrush(checked_) : QBrush(Qt::NoBrush));
    p.drawEllipse(box);
    if (value_) {
        QPainterPath check;
        // With the box running from 2.5 to 17.5 and its centre at 10, the tick goes (6.3, 10.2),
        // (9, 13.3), (14, 7.1).
        check.moveTo(box.left() + 3.8, box.center().y() + 0.2);
        check.lineTo(box.left() + 6.5, box.bottom() - 4.2);
        check.lineTo(box.right() - 3.5, box.top() + 4.6);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
    }
}

// Hands over the negated value but leaves value_ alone; the handler has to call setValue() for the
// tick to change.
void RoundCheckBox::click() {
    // The copy keeps the callable alive during the call even if the handler destroys this box.
    const auto fn = onChanged_;
    fn(!value_);
}

// ---- ExCheckBox ----

ExCheckBox::ExCheckBox(ExCheckBoxArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), value_(args_.value) {
    // value_ above is read from args_ because args has been moved from by then; this relies on
    // args_ being declared before value_. The inner box's reported value is ignored: toggle()
    // negates value_, which is the copy that counts.
    box_ = new RoundCheckBox(value_, args_.borderColor.value_or(RGB::primary), args_.checkedColor.value_or(RGB::primary),
                             [this](bool) { toggle(); });
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->setContentsMargins(0, 0, 0, 0);
    // Without a title the box is the whole widget, and button_ stays null.
    if (!args_.title) {
        l->addWidget(box_);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    // The two flags turn the style into a direction and an order. RIT is a row with the box first,
    // RTI a row with the title first, CTI a column with the title on top; CIT fails both tests and
    // gives a column with the box on top.
    const bool row = args_.style == ButtonInfoStyle::RIT || args_.style == ButtonInfoStyle::RTI;
    const bool titleFirst = args_.style == ButtonInfoStyle::RTI || args_.style == ButtonInfoStyle::CTI;
    auto *flex = new QWidget;
    auto *fl = new FlexLayout(row ? FlexAxis::row : FlexAxis::column, flex);
    fl->setContentsMargins(0, 5, 7, 5);
    fl->setMainAlignment(args_.mainAlignment);
    fl->addWidget(titleFirst ? args_.title : box_, 0, CrossAxisAlignment::center);
    fl->addWidget(titleFirst ? box_ : args_.title, 0, CrossAxisAlignment::center);
    // The whole button toggles: the box inside takes no press of its own.
    button_ = new ExIconButton({.text = flex, .onPressed = [this] { toggle(); }, .padding = Insets{},
                                .alignment = Qt::AlignCenter, .borderRadius = Radii::all(4)});
    button_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    l->addWidget(button_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ExCheckBox::setValue(bool v) {
    value_ = v;
    box_->setValue(v);
}

// Both copies of the value are updated before the owner is told, so a setValue() made inside
// onChanged comes last and stands.
void ExCheckBox::toggle() {
    value_ = !value_;
    box_->setValue(value_);
    if (args_.onChanged)
        args_.onChanged(value_);
}

// ---- FSwitch ----

FSwitch::FSwitch(FSwitchArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)), value_(args_.value) {
    // The first state is set without animation, so a switch created on does not slide into place.
    // With the default gap, travel() is 40 - 2 × 1.11 - 18.07 = 19.71.
    fixOffset_ = value_ ? travel() : 0;
    shownOffset_ = fixOffset_;
    shownTrack_ = value_ ? args_.activeColor.value_or(args_.color) : args_.color;
    thumbAnim_ = new QVariantAnimation(this);
    thumbAnim_->setDuration(200);
    // One point carries two numbers, x for the thumb's offset and y for its width, so that both
    // move in step under a single animation.
    connect(thumbAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const QPointF p = v.toPointF();
        shownOffset_ = p.x();
        shownWidth_ = p.y();
        update();
    });
    trackAnim_ = new QVariantAnimation(this);
    trackAnim_->setDuration(350);
    connect(trackAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        shownTrack_ = v.value<QColor>();
        update();
    });
    setCursor(Qt::PointingHandCursor);
    // With an alignment the widget may grow and switchRect() places the switch inside it; without
    // one the widget is fixed at the switch's size.
    if (args_.alignment)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        setFixedSize(int(kWidth), int(kHeight));
    setMinimumSize(int(kWidth), int(kHeight));
}

// Slides to the given state without calling onChanged.
void FSwitch::setValue(bool v) {
    value_ = v;
    fixOffset_ = v ? travel() : 0;
    animateTo();
}

// An alignment without a right, centre or bottom flag leaves that axis at 0. In a widget 100 wide,
// AlignRight puts the switch at x = 60 and AlignHCenter at 30.
QRectF FSwitch::switchRect() const {
    const Qt::Alignment a = args_.alignment.value_or(Qt::AlignLeft | Qt::AlignTop);
    double x = 0, y = 0;
    if (a & Qt::AlignRight)
        x = width() - kWidth;
    else if (a & Qt::AlignHCenter)
        x = (width() - kWidth) / 2;
    if (a & Qt::AlignBottom)
        y = height() - kHeight;
    else if (a & Qt::AlignVCenter)
        y = (height() - kHeight) / 2;
    return QRectF(x, y, kWidth, kHeight);
}

// Moves the drawn values towards the current state. Each run starts from what is on screen, so
// interrupting a slide halfway causes no jump.
void FSwitch::animateTo() {
    const QPointF target(fixOffset_, dragging_ ? kThumb + kDragWiden : kThumb);
    thumbAnim_->stop();
    thumbAnim_->setStartValue(QPointF(shownOffset_, shownWidth_));
    thumbAnim_->setEndValue(target);
    thumbAnim_->start();
    const QColor track = value_ ? args_.activeColor.value_or(args_.color) : args_.color;
    // A drag calls this on every move. Restarting the colour fade each time would keep it from
    // finishing, so a fade already running to the same colour is left alone. Before the first run
    // endValue() holds no colour, and the fade starts because none is running.
    if (track != trackAnim_->endValue().value<QColor>() || trackAnim_->state() != QAbstractAnimation::Running) {
        trackAnim_->stop();
        trackAnim_->setStartValue(shownTrack_);
        trackAnim_->setEndValue(track);
        trackAnim_->start();
    }
}

void FSwitch::handleTap() {
    value_ = !value_;
    fixOffset_ = value_ ? travel() : 0;
    animateTo();
    if (args_.onChanged)
        args_.onChanged(value_);
}

// Only widens the thumb. value_ keeps its old state until the drag ends, which lets
// handleDragEnd() tell whether anything changed.
void FSwitch::handleDragStart() {
    dragging_ = true;
    animateTo();
}

void FSwitch::handleDragUpdate(double dx) {
    // The widened thumb has 10 less room, so the limit is 9.71 and not 19.71; its right edge then
    // ends where the narrow thumb's does when on. A switch that was on starts at 19.71, and a
    // first move of -3 gives 16.71, clamped to 9.71. The inner max keeps the upper bound from
    // going below 0 with a large gap, which std::clamp does not allow.
    fixOffset_ = std::clamp(fixOffset_ + dx, 0.0, std::max(0.0, dragTravel()));
    animateTo();
}

void FSwitch::handleDragEnd() {
    const bool before = value_;
    dragging_ = false;
    // The halfway point is that of the drag range, about 4.86 by default: letting go at 5 turns
    // the switch on, at 4 off. The offset then snaps to one of the two resting places.
    if (fixOffset_ >= dragTravel() / 2) {
        fixOffset_ = travel();
        value_ = true;
    } else {
        fixOffset_ = 0;
        value_ = false;
    }
    animateTo();
    // A drag that ends in the state it began with reports nothing.
    if (value_ != before && args_.onChanged)
        args_.onChanged(value_);
}

void FSwitch::handleDragCancel() {
    dragging_ = false;
    animateTo();
}

void FSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = switchRect();
    p.setPen(Qt::NoPen);
    p.setBrush(shownTrack_);
    p.drawRoundedRect(r, 10, 10);
    // The thumb is inset by the gap at the left and by (20 - 18.07) / 2 = 0.97 at the top. It is
    // drawn from the animated values, not from fixOffset_.
    const QRectF thumb(r.left() + args_.gap + shownOffset_, r.top() + (kHeight - kThumb) / 2, shownWidth_, kThumb);
    p.setBrush(Qt::white);
    p.drawRoundedRect(thumb, kThumb / 2, kThumb / 2);
}

// Nothing changes on the press itself, as it may become a tap or a drag. Other buttons are ignored
// so that the event can go on to the parent.
void FSwitch::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    pressed_ = true;
    pressAt_ = e->position();
    lastX_ = e->position().x();
}

void FSwitch::mouseMoveEvent(QMouseEvent *e) {
    if (!pressed_)
        return;
    const double x = e->position().x();
    if (!dragging_) {
        // A mouse drag starts once it has moved a little sideways.
        if (std::abs(x - pressAt_.x()) < 2)
            return;
        // The distance that started the drag is not applied to the thumb: lastX_ restarts here, so
        // the next move counts from this point.
        handleDragStart();
        lastX_ = x;
        return;
    }
    handleDragUpdate(x - lastX_);
    lastX_ = x;
}

// Ends the gesture as a drag if one began, wherever the pointer is. Otherwise it is a tap, which
// counts only when released inside the widget.
void FSwitch::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !pressed_) {
        e->ignore();
        return;
    }
    pressed_ = false;
    if (dragging_)
        handleDragEnd();
    else if (rect().contains(e->position().toPoint()))
        handleTap();
}

bool FSwitch::event(QEvent *e) {
    // The press was taken away (another window, a pop-up): the drag is cancelled.
    if (e->type() == QEvent::UngrabMouse && pressed_) {
        // Clearing pressed_ makes later moves and a late release do nothing. A press that was
        // already released has pressed_ false and does not get here.
        pressed_ = false;
        if (dragging_)
            handleDragCancel();
    }
    return QWidget::event(e);
}

// ---- StatusBar ----

StatusBar::StatusBar(StatusBarArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)), value_(args_.value) {
    // The status text and panel are brought up to date before the owner's callback, so the
    // callback sees the row in its new state.
    switch_ = new FSwitch({.value = value_, .onChanged = [this](bool v) {
                               value_ = v;
                               refresh();
                               if (args_.onChanged)
                                   args_.onChanged(v);
                           },
                           .activeColor = RGB::primary, .alignment = Qt::AlignRight | Qt::AlignVCenter});
    statusSlot_ = new QWidget;
    auto *sl = new FlexLayout(FlexAxis::row, statusSlot_);
    sl->setContentsMargins(0, 0, 0, 0);
    // An empty widget stands in for a missing title, so the row keeps its two children, matching
    // the two flexes below.
    auto *titleBox = new FlexList({args_.title ? args_.title : new QWidget},
                                  {.axis = FlexAxis::row, .width = args_.titleWidth});
    auto *inner = new FlexList({statusSlot_, switch_}, {.axis = FlexAxis::row, .flexes = {3, 1}});
    auto *row = new FlexList({titleBox, inner}, {.axis = FlexAxis::row, .padding = args_.padding, .height = 60,
                                                 .flexes = {0, 1}});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(row);
    if (args_.onPanel)
        l->addWidget(args_.onPanel);
    // Comes last because refresh() needs statusSlot_ and its layout, and sets whether the panel is
    // visible at the start.
    refresh();
}

// Sets the row's copy and the switch's copy together; neither reports to the owner.
void StatusBar::setValue(bool v) {
    value_ = v;
    switch_->setValue(v);
    refresh();
}

QString StatusBar::statusText() const {
    // Fewer than two texts gives an empty status, as one of the two states would have no entry.
    if (!args_.texts || args_.texts->size() < 2)
        return QString();
    return args_.texts->at(value_ ? 1 : 0);
}

TextStyle StatusBar::statusStyle() const {
    return value_ ? TST::normalPrimaryBold() : TST::hint();
}

// Brings the status view and the panel in line with value_. Texts win over statusWidget: their
// view is made anew each time, since both wording and style depend on the value.
void StatusBar::refresh() {
    // The cast holds because the constructor gives statusSlot_ a FlexLayout.
    auto *sl = static_cast<FlexLayout *>(statusSlot_->layout());
    if (args_.texts) {
        if (statusView_) {
            statusView_->hide();
            statusView_->deleteLater();
        }
        statusView_ = textView(statusText(), statusStyle());
        sl->addWidget(statusView_);
    } else if (args_.statusWidget && !statusView_) {
        // The owner's widget does not depend on the value, so it is added once and then left in
        // place.
        statusView_ = args_.statusWidget;
        sl->addWidget(statusView_);
    }
    if (args_.onPanel)
        args_.onPanel->setVisible(value_);
}

// ---- CheckBoxList ----

CheckBoxList::CheckBoxList(CheckBoxListArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    if (args_.selectIndexList)
        selected_ = *args_.selectIndexList;
    else if (args_.selectIndex)
        selected_ = {*args_.selectIndex};
    layout_ = new FlexLayout(FlexAxis::row, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    if (args_.title)
        layout_->addWidget(new FlexList({args_.title}, {.axis = FlexAxis::row, .width = args_.titleWidth}));
    rebuild();
}

// Makes the whole row of boxes again from selected_, which is the one source of what is ticked. A
// text's colour depends on its tick, so a change needs new text views as well.
void CheckBoxList::rebuild() {
    if (boxRow_) {
        // The old row may be the one whose press is running: let it finish.
        boxRow_->hide();
        boxRow_->deleteLater();
    }
    const QColor select = args_.selectColor.value_or(RGB::primary);
    // The old pointers must go, as their boxes are deleted along with the old row.
    boxes_.clear();
    QList<QWidget *> kids;
    for (int i = 0; i < args_.items.size(); ++i) {
        const bool on = selected_.contains(i);
        TextStyle st = args_.textStyle;
        if (on)
            st.color = select;
        auto *box = new ExCheckBox({.value = on, .onChanged = [this, i](bool) { changed(i); },
                                    .title = textView(args_.items[i], st), .style = ButtonInfoStyle::RIT,
                                    .borderColor = select, .checkedColor = RGB::primary});
        boxes_.append(box);
        kids.append(box);
    }
    boxRow_ = new FlexList(kids, {.axis = FlexAxis::row, .mainSize = MainAxisSize::min});
    layout_->addWidget(boxRow_);
}

// Works out the new selection, reports it, then rebuilds. The pressed box has already flipped
// itself; the rebuild makes it follow selected_ again. In single mode a press on the chosen entry
// thus leaves it chosen, though onChanged is still called.
void CheckBoxList::changed(int index) {
    if (args_.multiple) {
        if (selected_.contains(index))
            selected_.removeAll(index);
        else
            selected_.append(index);
        // The owner's starting list may hold repeats. From {2, 0, 2}, pressing 1 gives {2, 0, 2,
        // 1} and then {2, 0, 1}: first places are kept, so the order is not sorted by index.
        QList<int> unique;
        for (int i : selected_)
            if (!unique.contains(i))
                unique.append(i);
        selected_ = unique;
    } else {
        selected_ = {index};
    }
    if (args_.onChanged)
        args_.onChanged(selected_);
    rebuild();
}
