/*
 * Shows the label templates fetched from the server as a two-column grid of small cards and closes
 * its window with the template that is tapped. loadData replaces templates_ and calls rebuild,
 * which makes the tiles from that list and the viewport width; the event filter calls it again
 * when that width changes. The tiles hold pointers to fields inside templates_, so whoever
 * replaces the list must rebuild the tiles before control returns to the event loop. add opens the
 * designer on a blank template and loads the list again if it closes with true.
 */
#include "print/label_select_template_page.h"

#include "network/dio_utils.h"
#include "print/label_template_page.h"
#include "print/print_widgets.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace label_picker {
namespace {
const QString kTemplateList = QStringLiteral("other/template/label/list");
constexpr int kPickerAddIcon = 59104;

void dropTile(QWidget *w) {
    // Hidden at once, so its texts no longer write into the records replaced.
    w->hide();
    // Deferred, because a rebuild may run inside an event handler, such as the viewport's resize.
    w->deleteLater();
}
} // namespace
} // namespace label_picker

using namespace label_picker;

LabelSelectTemplateWidget::LabelSelectTemplateWidget(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LabelSelectTemplateWidget"));
    fillBackground(this, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QWidget;
    fillBackground(bar, ThemeColor::appBar());
    bar->setFixedHeight(45);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(10, 0, 0, 0);
    bl->setSpacing(0);
    bl->addWidget(new MouseMovedTitle(textView(QStringLiteral("标签模板"), TST::title())), 1);
    add_ = new ExIconButton({.icon = kPickerAddIcon,
                             .text = textView(QStringLiteral("添加"), TST::body()),
                             .onPressed = [this] { add(); },
                             .padding = Insets::symmetric(10, 4)});
    add_->setObjectName(QStringLiteral("addLabelTemplate"));
    bl->addWidget(add_);
    root->addWidget(bar);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("labelTemplateGrid"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->viewport()->installEventFilter(this);
    root->addWidget(scroll_, 1);
    // Draws an empty grid first. loadData is not awaited: the constructor goes on while the
    // request is pending, and the tiles appear when the reply has come.
    rebuild();
    loadData();
}

// A grid 430 px wide and a label 40 mm wide give (430 - 30) / 2 / 40 = 5 px per millimetre. Height
// takes no part in the scale; it is checked so that a label without one also counts as having no
// size.
double LabelSelectTemplateWidget::tileScale(double gridWidth, const LabelTemplateData &t) {
    if (t.width <= 0 || t.height <= 0)
        return 0;
    return (gridWidth - 30) / 2 / double(t.width);
}

// An element of another type without a value shows its title followed by dashes, so the tile still
// tells what will stand there.
QString LabelSelectTemplateWidget::tileText(const LabelTemplateDataFields &e) {
    // A barcode shows its value alone: an empty one reads "货品无条码", not bars of dashes.
    if (e.type == QStringLiteral("barcode") || !e.value.isEmpty())
        return e.value;
    return e.title + QStringLiteral("---------");
}

QCoro::Task<> LabelSelectTemplateWidget::loadData() {
    // The window can be closed while the request is pending, so self is checked before a member is
    // touched.
    QPointer<LabelSelectTemplateWidget> self(this);
    FetchArgs call{.url = kTemplateList};
    const auto reply = co_await DioUtils::instance().fetch<LabelTemplateEntity>(std::move(call));
    if (!self)
        co_return;
    // A reply without a payload empties the grid instead of keeping the earlier templates.
    templates_ = reply.payload().value_or(QList<LabelTemplateData>());
    ++loads_;
    builtWidth_ = -1;
    rebuild();
}

bool LabelSelectTemplateWidget::eventFilter(QObject *o, QEvent *e) {
    // The scale depends on width alone, so a resize that changes only the height keeps the tiles.
    // The event is passed on in either case.
    if (o == scroll_->viewport() && e->type() == QEvent::Resize && scroll_->viewport()->width() != builtWidth_)
        rebuild();
    return QWidget::eventFilter(o, e);
}

void LabelSelectTemplateWidget::rebuild() {
    const int viewWidth = scroll_->viewport()->width();
    // Noted before the widgets are swapped, so that a resize event at the same width does not
    // start another rebuild.
    builtWidth_ = viewWidth;
    for (TapBox *t : tiles_)
        dropTile(t);
    tiles_.clear();
    // takeWidget hands the old grid back to the caller, so it has to be deleted here.
    if (QWidget *old = scroll_->takeWidget())
        dropTile(old);

    grid_ = new QWidget;
    grid_->setObjectName(QStringLiteral("labelTemplateTiles"));
    auto *outer = new QVBoxLayout(grid_);
    outer->setContentsMargins(10, 20, 10, 10);
    auto *gl = new QGridLayout;
    gl->setSpacing(10);
    gl->setColumnStretch(0, 1);
    gl->setColumnStretch(1, 1);
    outer->addLayout(gl);
    outer->addStretch(1);

    // The 20 are the left and right margins of the outer layout, 10 each.
    const double gridWidth = std::max(0, viewWidth - 20);
    for (int i = 0; i < templates_.size(); ++i) {
        // Not const, because each LabelPrtWidget below is given the address of a field in this
        // list.
        LabelTemplateData &t = templates_[i];
        const double s = tileScale(gridWidth, t);
        auto *tile = new QWidget;
        auto *tl = new QVBoxLayout(tile);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(5);
        auto *caption = textView(QStringLiteral("%1 %2*%3").arg(t.name).arg(t.width).arg(t.height), TST::caption());
        caption->setObjectName(QStringLiteral("labelTemplateCaption"));
        tl->addWidget(caption);
        // As the designer draws the label: white, and dark in the dark look, where the texts are light.
        auto *card = new DecoratedBox(nullptr, {.decoration = {.color = LabelDesignColor::labelGround(), .radius = Radii::all(9)},
                                                .takesPresses = false});
        card->setObjectName(QStringLiteral("labelTemplateCard"));
        if (s > 0) {
            // At 5 px per millimetre a label of 40 by 30 gets a card of 200 by 150, and an element
            // at x 2, y 4 goes to pixel (10, 20).
            const double cardW = double(t.width) * s;
            card->setFixedSize(QSizeF(cardW, double(t.height) * s).toSize());
            for (LabelTemplateDataFields &e : t.fields) {
                auto *view = new LabelPrtWidget(&e, s, cardW - 5, false, tileText(e), card);
                view->move(QPointF(double(e.x) * s, double(e.y) * s).toPoint());
            }
        } else {
            // A template without a size: its caption over an empty card.
            const int w = int((gridWidth - 30) / 2);
            card->setFixedSize(w, w / 2);
        }
        tl->addWidget(card, 0, Qt::AlignLeft);
        // Captures the index and looks the template up when pressed, with a range check against
        // the list as it is then.
        auto *box = new TapBox(tile, {.onPressed = [this, i] {
                                          if (i < templates_.size())
                                              ModalRoute::closeOwn(this, templates_[i]);
                                      },
                                      .radius = Radii::all(9),
                                      .fill = true});
        box->setObjectName(QStringLiteral("labelTemplateTile%1").arg(i));
        tiles_.append(box);
        // Fills row by row: tile 3 goes to row 1, column 1.
        gl->addWidget(box, i / 2, i % 2, Qt::AlignTop);
    }
    scroll_->setWidget(grid_);
    fillBackground(grid_, ThemeColor::scaffoldBackground());
}

QCoro::Task<> LabelSelectTemplateWidget::add() {
    QPointer<LabelSelectTemplateWidget> self(this);
    LabelTemplateData blank;
    blank.width = 40;
    blank.height = 30;
    blank.gap = 3;
    auto opening = Routes::inst().to(new LabelTemplatePage(std::move(blank)), ToArgs{.maxWindow = true});
    const std::any result = co_await opening;
    if (!self)
        co_return;
    // The pointer form of any_cast gives null for an empty result or another type, so closing the
    // designer without saving skips the reload.
    if (const bool *saved = std::any_cast<bool>(&result); saved && *saved)
        co_await loadData();
}
