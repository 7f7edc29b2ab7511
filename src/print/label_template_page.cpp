/*
 * Edits one label template: it draws the label to scale with rulers, lets elements be added,
 * dragged, changed and deleted, and sends the result to the server. All state is in the page's t_
 * and selected_; items and panel call back into the page, which changes t_ and then redraws by
 * replacing the widgets. Positions are kept in millimetres and turned into pixels with
 * size_.scale, so calcTemplateSize must run before redraw whenever the label or the body changes
 * size. The dialogs are coroutines that check the page and look the element up again after each
 * wait. Saving uploads new pictures and removes dropped ones only after the server has accepted
 * the template.
 */
#include "print/label_template_page.h"

#include "network/dio_utils.h"
#include "print/edit/print_edit_parts.h"
#include "print/print_widgets.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/tencent_cos.h"
#include "util/toast.h"
#include "util/utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dashed_container.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/slider_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

using Json = nlohmann::ordered_json;

namespace label_designer {
namespace {

const QString kListPath = QStringLiteral("other/template/label/list");
const QString kFieldPath = QStringLiteral("other/template/label/field");

constexpr int kCloseIcon = 59123;
constexpr int kAddIcon = 59105;
constexpr int kDeleteIcon = 59249;
constexpr int kAcrossIcon = 59604;
constexpr int kInPlaceIcon = 58916;
constexpr int kAlignIcons[] = {59286, 59287, 59285};
constexpr int kEditIcon = 58945;
constexpr int kChevronIcon = 59148;
constexpr int kBarcodeIcon = 58949;
constexpr int kQrIcon = 58995;
constexpr int kPictureIcon = 58994;
constexpr int kTextIcon = 58980;
constexpr int kScanIcon = 58949;

// What the add sheet closes with: a kind, or kFieldBase + the data field's index.
enum AddChoice { addBarcode = 0, addQr = 1, addPicture = 2, addText = 3, kFieldBase = 100 };

QColor orange() { return KitColor::accent(); }

// Tells an object name in the store from a local file path, so that saveLabelTemplate does not
// upload a stored picture again. deleteSelected queues only names under "template/" for removal,
// so a picture under "sys/template/" stays in the store when its element is deleted.
bool isStoredPicture(const QString &value) {
    return value.startsWith(QLatin1String("template/")) || value.startsWith(QLatin1String("sys/template/"));
}

SuperRichText *dialogTitle(const QString &text) {
    return print_edit::alignedText(text, {.fontSize = 14.2, .color = ThemeColor::text()}, Qt::AlignHCenter);
}

// Gives a caption a column of fixed width, while the child keeps its own size at the left of it.
QWidget *fixedBox(QWidget *child, int width) {
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return box;
}

void dropOld(QWidget *w) {
    if (!w)
        return;
    // Hidden at once (a hidden text no longer writes its width), deleted after
    // the event that asked for the redraw.
    w->hide();
    w->deleteLater();
}

// The work area's ground: a tap on an empty place clears the selection.
class WorkGround : public Pressable {
public:
    explicit WorkGround(LabelTemplatePage *page) : page_(page) {}

protected:
    bool hasClick() const override { return true; }
    void click() override {
        if (page_)
            page_->select(std::nullopt);
    }

private:
    QPointer<LabelTemplatePage> page_;
};

// The dragged copy: the element on orange, at half opacity.
class DragGhost : public QWidget {
public:
    DragGhost(QPixmap pixmap, QWidget *parent) : QWidget(parent), pixmap_(std::move(pixmap)) {
        // The copy lies over the page under the pointer and must not take the mouse events itself.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("labelDragCopy"));
        // Logical size, not pixel count: on a screen with ratio 2 a grab 200 pixels wide makes a
        // copy 100 wide, the same as the element it stands for.
        resize(pixmap_.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // Set before both drawing calls, so that the orange ground is as translucent as the
        // element on it.
        p.setOpacity(0.5);
        p.fillRect(rect(), orange());
        p.drawPixmap(0, 0, pixmap_);
    }

private:
    QPixmap pixmap_;
};

} // namespace
} // namespace label_designer

using namespace label_designer;

// ---- LabelElementItem

LabelElementItem::LabelElementItem(LabelTemplatePage *page, int index, LabelPrtWidget *view, QWidget *parent)
    : Pressable(parent), page_(page), index_(index), view_(view) {
    setObjectName(QStringLiteral("labelElement%1").arg(index));
    // The view is created without a parent; from here the item owns it, and both go together when
    // the item is dropped.
    view_->setParent(this);
    view_->move(0, 0);
    // Lets presses on the drawn element reach the item, which handles both tapping and dragging.
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(view_->size());
}

// The index stays right because adding and deleting elements both end in a redraw, which replaces
// the items with newly numbered ones.
void LabelElementItem::click() { page_->tapElement(index_); }

void LabelElementItem::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        holding_ = true;
        moved_ = false;
        // Kept in global coordinates, so the distance moved does not depend on which widget the
        // position is mapped to.
        pressGlobal_ = e->globalPosition();
    }
    Pressable::mousePressEvent(e);
}

void LabelElementItem::mouseMoveEvent(QMouseEvent *e) {
    Pressable::mouseMoveEvent(e);
    if (!holding_)
        return;
    const QPointF delta = e->globalPosition() - pressGlobal_;
    // Below the platform's drag distance the press still counts as a tap. Once moved_ is set the
    // check is skipped, so bringing the element back near its start goes on dragging it.
    if (!moved_ && delta.manhattanLength() < QApplication::startDragDistance())
        return;
    if (!moved_) {
        moved_ = true;
        // The picture has to be taken before the view is hidden. The copy is a child of the page,
        // not of the label, so it is not clipped at the label's edge.
        ghost_ = new DragGhost(view_->grab(), page_);
        ghost_->show();
        ghost_->raise();
        view_->hide(); // its place stays empty
    }
    // The item stays where it was during the drag, so its origin plus the whole distance since the
    // press gives the place of the copy. The sum is global and is mapped into the page, the parent
    // of the copy.
    if (ghost_)
        ghost_->move(page_->mapFromGlobal(mapToGlobal(QPoint(0, 0)) + delta.toPoint()));
}

void LabelElementItem::mouseReleaseEvent(QMouseEvent *e) {
    // Worked out before the base class handles the release, because a click delivered there can
    // redraw the page and drop this item. The item is still alive afterwards, since dropOld defers
    // the deletion.
    const bool dragged = moved_ && e->button() == Qt::LeftButton;
    const QPointF delta = e->globalPosition() - pressGlobal_;
    if (e->button() == Qt::LeftButton)
        holding_ = false;
    Pressable::mouseReleaseEvent(e); // no click after a drag
    if (!dragged)
        return;
    moved_ = false;
    delete ghost_;
    view_->show();
    // Must stay the last step: the redraw it causes hides this item and schedules its deletion.
    // The position passed is in pixels relative to the label, the item's parent; dropElement turns
    // it into millimetres.
    page_->dropElement(index_, QPointF(pos()) + delta);
}

// ---- LabelElementPanel

LabelElementPanel::LabelElementPanel(LabelTemplatePage *page, QWidget *parent) : QWidget(parent), page_(page) {
    setObjectName(QStringLiteral("labelElementPanel"));
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
    refresh();
}

// Joins what the panel shows into one string, so that refresh can tell by comparison whether to
// rebuild. The element's own width and height are left out, so a new slider value alone does not
// count as a change. The label's size is included because it sets the upper end of the size
// slider. The separator is a control character, so the titles "ab", "c" and "a", "bc" give
// different strings. Without a selection the result is empty.
QString LabelElementPanel::shownState() const {
    const LabelTemplateDataFields *e = std::as_const(*page_).selectedElement();
    if (!e)
        return QString();
    const LabelTemplateData &t = page_->templateData();
    return QStringList{QString::number(page_->selectedIndex().value_or(-1)), e->type.value_or(QString()), e->title,
                       e->fieldTitle, QString::number(e->align), QString::number(e->spaceBetween),
                       QString::number(t.width), QString::number(t.height), QString::number(t.fields.size())}
        .join(QChar(0x1F));
}

void LabelElementPanel::refresh() {
    const QString state = shownState();
    // Nothing is done when the state is the same and content_ exists exactly when something is
    // selected. The second test matters whenever the strings agree but the widget does not match
    // them.
    if (state == shown_ && (content_ != nullptr) == !state.isEmpty())
        return;
    shown_ = state;
    // The call can come from one of the panel's own buttons, so the old content must outlive the
    // event being handled. The button pointers are cleared with it, as they point into that
    // content.
    dropOld(content_);
    content_ = nullptr;
    place_.clear();
    prefix_ = data_ = picture_ = scan_ = nullptr;
    if (!state.isEmpty())
        build();
}

// Called by refresh only when shownState is not empty, so an element is selected and e is not
// null. The handlers made here do not keep e: they ask the page for the selected element when they
// run, because the list may have changed or moved its storage since.
void LabelElementPanel::build() {
    LabelTemplateDataFields *e = page_->selectedElement();
    const LabelTemplateData &t = page_->templateData();
    const QString type = e->type.value_or(QString());
    QPointer<LabelTemplatePage> page(page_);

    content_ = new QWidget;
    fillBackground(content_, LabelDesignColor::labelGround());
    auto *col = new QVBoxLayout(content_);
    col->setContentsMargins(15, 10, 10, 10);
    col->setSpacing(6);
    const TextStyle labelStyle = TST::content();

    if (type == QLatin1String("text") || type == QLatin1String("field")) {
        // Size: the stretch factors, applied when a drag ends.
        auto *size = new QWidget;
        size->setFixedHeight(40);
        auto *sl = new QHBoxLayout(size);
        sl->setContentsMargins(0, 0, 0, 0);
        sl->addWidget(fixedBox(textView(QStringLiteral("大小"), labelStyle), 55));
        // Makes the handler for one of the two sliders; across picks width or height. It calls
        // redrawElements and not redraw, so the label follows while the panel with the slider
        // being used is left alone.
        const auto factor = [page](bool across) {
            return [page, across](double v) {
                if (!page || !page->selectedElement())
                    return;
                (across ? page->selectedElement()->width : page->selectedElement()->height) = v;
                page->redrawElements();
            };
        };
        // For texts and data fields width and height are stretch factors, not millimetres. Twelve
        // divisions from 0.6 to 3 are steps of 0.2, so the factors 1 and 2 both fall on a step.
        auto *w = new SliderBarVert({.title = textView(QStringLiteral("宽"), TST::contentBold()), .value = e->width,
                                     .min = 0.6, .max = 3, .divisions = 12, .onChanged = factor(true)});
        w->setObjectName(QStringLiteral("stretchWidth"));
        auto *h = new SliderBarVert({.title = textView(QStringLiteral("高"), TST::contentBold()), .value = e->height,
                                     .min = 0.6, .max = 3, .divisions = 12, .onChanged = factor(false)});
        h->setObjectName(QStringLiteral("stretchHeight"));
        sl->addWidget(w, 1);
        sl->addWidget(h, 1);
        auto *note = new SuperRichText({}, QStringLiteral("移动端仅支持\n1倍2倍高宽"),
                                       {.style = TextStyle{.fontSize = 11, .color = ThemeColor::text()}, .textAlign = Qt::AlignRight});
        sl->addWidget(note);
        col->addWidget(size);

        // Placement across the label and alignment.
        auto *placeRow = new QWidget;
        auto *pl = new QHBoxLayout(placeRow);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(fixedBox(textView(QStringLiteral("位置"), labelStyle), 40));
        // One button of the row: inForce is read once, when the panel is built, and set is the
        // change a press makes.
        struct Place {
            int icon;
            QString tip;
            bool inForce;
            std::function<void(LabelTemplateDataFields &)> set;
        };
        const QList<Place> places{
            {kAcrossIcon, QStringLiteral("通栏"), e->spaceBetween == 1,
             [](LabelTemplateDataFields &f) {
                 f.spaceBetween = 1;
                 // The earlier x is overwritten, so going back to "原位" leaves the element at the
                 // left edge until it is dragged again.
                 f.x = 0;
             }},
            {kInPlaceIcon, QStringLiteral("原位"), e->spaceBetween == 0, [](LabelTemplateDataFields &f) { f.spaceBetween = 0; }},
            {kAlignIcons[0], QStringLiteral("左对齐"), e->align == 0, [](LabelTemplateDataFields &f) { f.align = 0; }},
            {kAlignIcons[1], QStringLiteral("居中"), e->align == 1, [](LabelTemplateDataFields &f) { f.align = 1; }},
            {kAlignIcons[2], QStringLiteral("右对齐"), e->align == 2, [](LabelTemplateDataFields &f) { f.align = 2; }}};
        for (const Place &p : places) {
            // set is copied into the handler, since the places list is gone when build returns.
            auto *b = new ExIconButton({.icon = p.icon,
                                        .onPressed = [page, set = p.set] {
                                            if (!page || !page->selectedElement())
                                                return;
                                            set(*page->selectedElement());
                                            // A full redraw, because the highlighted button
                                            // changes too: align and spaceBetween are part of
                                            // shownState, so the panel is rebuilt. Pressing the
                                            // button already in force leaves the panel as it is.
                                            page->redraw();
                                        },
                                        .padding = Insets::symmetric(6, 2),
                                        .iconSize = 22,
                                        .color = p.inForce ? QColor::fromRgba(kInForce) : ThemeColor::text(),
                                        .tooltip = p.tip});
            b->setObjectName(QStringLiteral("place%1").arg(place_.size()));
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            place_.append(b);
            pl->addWidget(b);
        }
        pl->addStretch();
        col->addWidget(placeRow);

        // Prefix and the goods data shown.
        auto *prefixRow = new QWidget;
        auto *fl = new QHBoxLayout(prefixRow);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->addWidget(fixedBox(textView(QStringLiteral("前缀"), labelStyle), 50));
        prefix_ = new ExIconButton({.icon = kEditIcon,
                                    .text = textView(e->title, TST::content()),
                                    .onPressed = [page] {
                                        if (page && page->selectedElement())
                                            page->_inputTextPrefix(page->selectedElement()->title);
                                    },
                                    .padding = Insets::symmetric(4, 2),
                                    .iconSize = 16});
        prefix_->setObjectName(QStringLiteral("prefixButton"));
        prefix_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        fl->addWidget(prefix_);
        fl->addSpacing(10);
        fl->addWidget(textView(QStringLiteral("数据："), labelStyle));
        // chooseData runs as a coroutine after the press has returned; if an element is chosen,
        // its redraw brings the new data title into this button.
        data_ = new ExIconButton({.icon = kChevronIcon,
                                  .text = textView(e->fieldTitle, {.fontSize = 14.2, .color = orange()}),
                                  .onPressed = [page] {
                                      if (page)
                                          page->chooseData();
                                  },
                                  .padding = Insets::symmetric(4, 2),
                                  .iconSize = 18,
                                  .color = orange()});
        data_->setObjectName(QStringLiteral("dataButton"));
        data_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        fl->addWidget(data_);
        fl->addStretch();
        col->addWidget(prefixRow);
    } else {
        // Bar height, or picture and QR size, in whole millimetres at every move.
        const bool bar = type == QLatin1String("barcode");
        // Never below the minimum of 4: a label 3 mm high gives a slider from 4 to 4 instead of a
        // range turned round.
        const double max = std::max<double>(4, bar ? t.height : t.width);
        auto *slider = new SliderBar({.title = textView(bar ? QStringLiteral("条码高度") : QStringLiteral("图片大小"), labelStyle),
                                      .value = bar ? e->height : e->width,
                                      .min = 4,
                                      .max = max,
                                      .onChanged = [page, bar](double v) {
                                          if (!page || !page->selectedElement())
                                              return;
                                          (bar ? page->selectedElement()->height : page->selectedElement()->width) = v;
                                          // Only the elements are drawn again, so the slider
                                          // survives its own drag. The panel does not need a
                                          // refresh, as the slider already shows the new value.
                                          page->redrawElements();
                                      }});
        slider->setObjectName(QStringLiteral("sizeSlider"));
        col->addWidget(slider);
        // Captures by reference, which holds because it is called only inside build; the press
        // handler itself is passed in and captures page by value.
        const auto row = [&](int icon, const QString &text, std::function<void()> fn, const char *name) {
            auto *b = new ExIconButton({.icon = icon,
                                        .text = textView(text, labelStyle),
                                        .onPressed = std::move(fn),
                                        .infoStyle = ButtonInfoStyle::RIT,
                                        .padding = Insets::symmetric(4, 4),
                                        .alignment = Qt::AlignLeft | Qt::AlignVCenter});
            b->setObjectName(QString::fromLatin1(name));
            col->addWidget(b, 0, Qt::AlignLeft);
            return b;
        };
        // A barcode gets neither button, only the height slider above.
        if (type == QLatin1String("image"))
            picture_ = row(kPictureIcon, QStringLiteral("上传图片"), [page] {
                // The index is read at the press and passed on, so the picture goes to this
                // element even if the selection changes while the picker is open.
                if (page && page->selectedIndex())
                    page->_selectImage(page->selectedIndex());
            }, "pictureButton");
        else if (type == QLatin1String("qrcode"))
            scan_ = row(kScanIcon, QStringLiteral("扫码生成"), [page] {
                if (page)
                    page->scanQrCode();
            }, "scanButton");
    }
    box_->addWidget(content_);
}

// ---- LabelTemplatePage

LabelTemplatePage::LabelTemplatePage(LabelTemplateData t, QWidget *parent) : QWidget(parent), t_(std::move(t)) {
    setObjectName(QStringLiteral("LabelTemplatePage"));
    fillBackground(this, LabelDesignColor::ground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Title bar: close, the title that drags the window, save.
    QWidget *bar = print_edit::titleBar(QStringLiteral("货品标签编辑器"), [this] { saveLabelTemplate(); }, &save_, 24);
    fillBackground(bar, LabelDesignColor::ground());
    // titleBar fills save_ through the pointer it was given, so the button can be used from here
    // on.
    save_->setObjectName(QStringLiteral("saveLabelTemplate"));
    close_ = new ExIconButton({.icon = kCloseIcon, .onPressed = [this] { ModalRoute::closeOwn(this); },
                               .padding = Insets::symmetric(10, 4), .tooltip = QStringLiteral("关闭")});
    close_->setObjectName(QStringLiteral("closeLabelDesigner"));
    // Relies on the bar's layout being a QHBoxLayout. Index 0 puts the close button left of what
    // titleBar has already placed.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, close_);
    root->addWidget(bar);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("labelDesignerBody"));
    // The label is fitted to the body, not to the window, so it is the body's resizes that are
    // watched.
    body_->installEventFilter(this);
    auto *bodyL = new QVBoxLayout(body_);
    bodyL->setContentsMargins(0, 0, 0, 0);
    bodyL->setSpacing(0);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    work_ = new WorkGround(this);
    work_->setObjectName(QStringLiteral("labelWorkArea"));
    auto *wl = new QVBoxLayout(work_);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->setSpacing(0);
    stack_ = new QWidget;
    stack_->setObjectName(QStringLiteral("labelStack"));
    wl->addWidget(stack_);
    auto *help = textView(QStringLiteral("操作提示: \n\n"
                                         "1、点击右上角【加号】可进行增加条码，文字，二维码等内容。\n\n"
                                         "2、点击文字或图片选中后。可在底部进行编辑。设置大小，拖动可调整位置，右下角可点击【删除】。\n\n"
                                         "3、点击顶部【标签宽度】和左侧【标签高度】和底部【标签间隔】文字可设置标签的大小尺寸及间隔。\n\n"
                                         "4、调整好以后，点击右上角勾选保存\n"),
                          TST::note());
    help->setObjectName(QStringLiteral("labelDesignerHelp"));
    auto *helpBox = new QWidget;
    auto *hl = new QVBoxLayout(helpBox);
    hl->setContentsMargins(20, 40, 20, 0);
    hl->addWidget(help);
    wl->addWidget(helpBox);
    wl->addStretch(1);
    scroll_->setWidget(work_);
    fillBackground(work_, LabelDesignColor::ground());
    bodyL->addWidget(scroll_, 1);
    // Has to exist before the first redraw, which calls refresh on it. Its constructor already
    // reads the page's template and selection.
    panel_ = new LabelElementPanel(this);
    bodyL->addWidget(panel_);
    root->addWidget(body_, 1);
    redraw();
}

LabelTemplatePage::~LabelTemplatePage() = default;

// The new scale has to be worked out before drawing, as placeStack and redrawElements take every
// pixel size from size_. The event is passed on afterwards.
bool LabelTemplatePage::eventFilter(QObject *o, QEvent *e) {
    if (o == body_ && e->type() == QEvent::Resize) {
        calcTemplateSize();
        redraw();
    }
    return QWidget::eventFilter(o, e);
}

// Fits a label of w by h millimetres into the form and gives its pixel size and the pixels per
// millimetre. A wide or square label takes the form's width less 50: 40 by 30 in a form 450 wide
// becomes 400 by 300 at scale 10. Its height is not limited, since the work area scrolls. A tall
// label takes the width less 40: 30 by 40 in a form of 340 by 900 becomes 300 by 400, also at
// scale 10.
LabelCanvasSize LabelTemplatePage::templateSize(double w, double h, double formWidth, double formHeight) {
    // A stored label without a size is drawn as one millimetre rather than divided by.
    w = std::max(1.0, w);
    h = std::max(1.0, h);
    LabelCanvasSize s;
    if (w < h) {
        s.width = formWidth - 40;
        s.height = s.width * h / w;
        // A tall label is kept to two thirds of the form's height. With 30 by 40 in a form of 340
        // by 450 the height drops from 400 to 300 and the width becomes 300 * 30 / 40 - 10 = 215.
        // The scale is then taken from the height, 300 / 40 = 7.5, because the width has lost
        // another 10 px.
        if (s.height > formHeight / 1.5) {
            s.height = formHeight / 1.5;
            s.width = s.height * w / h - 10;
        }
        s.scale = s.height / h;
    } else {
        s.width = formWidth - 50;
        s.height = s.width * (h / w);
        s.scale = s.width / w;
    }
    return s;
}

// Turns the pixel position of a dropped element into whole millimetres inside the label. On a
// label 40 wide at scale 10, pixel 123 gives 12, pixel 390 gives 39, which is too near the edge
// and becomes 20, and pixel -15 rounds to -2 and becomes 0. The scale must not be zero.
QPoint LabelTemplatePage::dropPosition(QPointF topLeft, double scale, qint64 width, qint64 height) {
    const auto place = [](double px, double scale, qint64 size) {
        qint64 v = qint64(std::round(px / scale)); // halves away from zero
        // Past the last two millimetres the element goes to the middle, where it can be seen and
        // grabbed again. On a label of 1 mm the limit is -1, so 0 also takes this way and gives 1
        // / 2 = 0.
        if (v > size - 2)
            v = size / 2;
        if (v < 0)
            v = 0;
        return int(v);
    };
    return QPoint(place(topLeft.x(), scale, width), place(topLeft.y(), scale, height));
}

// Stands in for goods data that the designer does not have. Only a text shows its real content; a
// data field titled "价格：" reads "价格：-----", and one with an empty title falls back on the name of
// its data field.
QString LabelTemplatePage::shownText(const LabelTemplateDataFields &e) {
    const QString type = e.type.value_or(QString());
    if (type == QLatin1String("text"))
        return e.value;
    if (type == QLatin1String("barcode"))
        return QStringLiteral("69----------");
    return (e.title.isEmpty() ? e.fieldTitle : e.title) + QStringLiteral("-----");
}

// Must be called after a change of the label's width or height as well as after a resize, since
// both decide the scale. It only stores the numbers; the caller redraws.
void LabelTemplatePage::calcTemplateSize() {
    formWidth_ = body_->width();
    formHeight_ = body_->height();
    size_ = templateSize(double(t_.width), double(t_.height), formWidth_, formHeight_);
}

// Null when nothing is selected or the index lies outside the list. The pointer goes into
// t_.fields and may dangle after an append or a removal, so it must not be kept across a co_await.
LabelTemplateDataFields *LabelTemplatePage::selectedElement() {
    if (!selected_ || *selected_ < 0 || *selected_ >= t_.fields.size())
        return nullptr;
    return &t_.fields[*selected_];
}

// Shares the range check of the other overload, which changes no element itself.
const LabelTemplateDataFields *LabelTemplatePage::selectedElement() const {
    return const_cast<LabelTemplatePage *>(this)->selectedElement();
}

void LabelTemplatePage::select(std::optional<int> index) {
    // A tap on the empty ground with nothing selected ends here and costs no redraw.
    if (index == selected_)
        return;
    selected_ = index;
    redraw();
}

// The first tap on an element selects it, and a tap on the selected one opens its text for
// editing. For pictures, barcodes and QR codes the second tap does nothing, as they are edited in
// the panel.
void LabelTemplatePage::tapElement(int index) {
    if (index < 0 || index >= t_.fields.size())
        return;
    if (selected_ != index) {
        select(index);
        return;
    }
    // The text is passed by value, so the dialog keeps its own copy when the element changes or
    // goes away.
    const LabelTemplateDataFields &e = t_.fields[index];
    const QString type = e.type.value_or(QString());
    if (type == QLatin1String("field"))
        _inputTextPrefix(e.title);
    else if (type == QLatin1String("text"))
        _inputTextPrefix(e.value);
}

void LabelTemplatePage::dropElement(int index, QPointF topLeftInLabel) {
    // label_ is null until placeStack has drawn the label, and then size_ may hold no usable scale
    // either.
    if (!label_) {
        Toast::show(QStringLiteral("模版渲染组件没有找到!"));
        return;
    }
    if (index < 0 || index >= t_.fields.size())
        return;
    const QPoint mm = dropPosition(topLeftInLabel, size_.scale, t_.width, t_.height);
    // An element set across the label gets a new x as well, but redrawElements goes on drawing it
    // at 0 while spaceBetween is 1.
    t_.fields[index].x = mm.x();
    t_.fields[index].y = mm.y();
    redraw();
}

// ---- Drawing

void LabelTemplatePage::redraw() {
    // Everything on the stack is built again, while the panel is rebuilt only if what it shows has
    // changed. Code that changes just an element's size calls redrawElements instead.
    placeStack();
    panel_->refresh();
}

void LabelTemplatePage::placeStack() {
    // dropOld defers the deletion, so the list of children does not change under the loop. Widgets
    // dropped by an earlier redraw in the same event can still be in it and are dropped again,
    // which deleteLater allows.
    for (QObject *c : stack_->children())
        if (auto *w = qobject_cast<QWidget *>(c))
            dropOld(w);
    // Cleared before the early return below, so that nobody reaches a dropped widget and
    // redrawElements and dropElement can tell from a null label_ that nothing is drawn.
    label_ = nullptr;
    items_.clear();
    widthRuler_ = heightRuler_ = gapRuler_ = nullptr;
    add_ = delete_ = nullptr;
    // Without a width for the form there is nothing to fit the label to; the resize of the body
    // draws it later.
    if (formWidth_ <= 0)
        return;

    const double fw = formWidth_;
    const double tw = size_.width;
    const double th = size_.height;
    // Leaves 30 px above the label for the width ruler and 30 below it for the row with the gap
    // and the delete button: a label 300 high needs 360.
    stack_->setFixedHeight(int(std::ceil(th + 60)));
    const QColor ground = LabelDesignColor::ground();
    const QColor markColor = KitColor::thinLine();

    // Width along the top.
    auto *wText = textView(QStringLiteral(" 宽度 %1 mm ").arg(t_.width), TST::smallPrimary());
    fillBackground(wText, ground);
    auto *wMark = new LinePainterView(MarkPainter{.length = tw, .padding = Insets{0, 8, 0, 8}, .color = markColor}, wText);
    widthRuler_ = new TapBox(wMark, {.onPressed = [this] { askMeasure(Measure::width); }, .radius = Radii{}, .shade = false},
                             stack_);
    widthRuler_->setObjectName(QStringLiteral("labelWidthRuler"));
    // Starts right of the height ruler, which is 30 wide, and leaves 10 at the right. The lower
    // bound keeps a very narrow form from giving a negative width.
    widthRuler_->setGeometry(30, 0, int(std::max(0.0, fw - 40)), 30);

    // Height down the left, one character a line.
    auto *hText = textView(QStringLiteral("高度 %1 mm").arg(t_.height), TST::smallPrimary());
    hText->setFixedWidth(14);
    fillBackground(hText, ground);
    auto *hMark = new LinePainterView(
        MarkPainter{.length = th, .padding = Insets{8, 0, 8, 0}, .color = markColor, .axis = Qt::Vertical}, hText);
    heightRuler_ = new TapBox(hMark, {.onPressed = [this] { askMeasure(Measure::height); }, .radius = Radii{}, .shade = false},
                              stack_);
    heightRuler_->setObjectName(QStringLiteral("labelHeightRuler"));
    heightRuler_->setGeometry(0, 30, 30, int(std::ceil(th)));

    // The gap and the delete button along the bottom.
    auto *gapRow = new QWidget;
    auto *gl = new QHBoxLayout(gapRow);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    auto *gapMark = new LinePainterView(MarkPainter{.padding = Insets{8, 4, 8, 4}, .color = markColor, .axis = Qt::Vertical});
    gapMark->setFixedSize(30, 30);
    gl->addWidget(gapMark);
    gl->addWidget(textView(QStringLiteral("标签间距 %1 mm").arg(t_.gap), TST::smallPrimary()));
    gapRuler_ = new TapBox(gapRow, {.onPressed = [this] { askMeasure(Measure::gap); }, .radius = Radii{}, .shade = false},
                           stack_);
    gapRuler_->setObjectName(QStringLiteral("labelGapRuler"));
    gapRuler_->adjustSize();
    gapRuler_->setGeometry(0, int(std::ceil(th + 30)), gapRuler_->sizeHint().width(), 30);
    delete_ = new ExIconButton({.icon = kDeleteIcon,
                                .text = textView(QStringLiteral("删除"), {.fontSize = 14.2, .fontWeight = 700, .color = RGB::primary}),
                                .onPressed = [this] { deleteSelected(); },
                                .padding = Insets::symmetric(6, 2),
                                .color = RGB::primary},
                               stack_);
    delete_->setObjectName(QStringLiteral("deleteLabelElement"));
    // The button must have its size before it is placed, because its left edge is counted back
    // from the right: it ends 10 px before the form's edge.
    delete_->adjustSize();
    delete_->setGeometry(int(fw - 10 - delete_->width()), int(std::ceil(th + 30)), delete_->width(), 30);

    // The label with its elements.
    const double left = (fw - 40 - tw) / 2 + 30;
    auto *label = new DecoratedBox(nullptr, {.decoration = {.color = LabelDesignColor::labelGround(), .radius = Radii::all(9)},
                                             .takesPresses = false},
                                   stack_);
    label->setObjectName(QStringLiteral("labelCanvas"));
    // Rounds outwards to whole pixels, so a fraction of the label's edge is not cut off.
    label->setGeometry(QRectF(left, 30, tw, th).toAlignedRect());
    label_ = label;
    // Needs label_, which becomes the parent of the items.
    redrawElements();

    // "添加" at the top right.
    auto *addText = textView(QStringLiteral("添加"), {.fontSize = 13, .fontWeight = 700, .color = orange()});
    // The inner lambda takes the page as a parameter and not as a capture: parameters are kept in
    // the coroutine's frame, while captures would go with the temporary lambda at the first wait.
    // The field list is loaded first because addLabel builds its tiles from fields_.
    add_ = new ExIconButton({.icon = kAddIcon,
                             .text = addText,
                             .onPressed = [this] {
                                 [](QPointer<LabelTemplatePage> self) -> QCoro::Task<> {
                                     co_await self->loadFieldList();
                                     if (self)
                                         co_await self->addLabel();
                                 }(this);
                             },
                             .padding = Insets::all(0),
                             .iconSize = 32,
                             .color = orange()},
                            stack_);
    add_->setObjectName(QStringLiteral("addLabelElement"));
    add_->adjustSize();
    // Starts at 25, just above the label's top at 30, and is created after the label, so it lies
    // over the corner of the label where the two overlap.
    add_->move(int(fw - 5 - add_->width()), 25);

    // Children added to a parent that is already visible stay hidden until they are shown.
    for (QWidget *w : std::initializer_list<QWidget *>{widthRuler_, heightRuler_, gapRuler_, delete_, label_, add_})
        w->show();
}

// Replaces the items alone and keeps label, rulers and panel, which lets a slider call it at every
// move. Items are made in list order, so a later element lies over an earlier one.
void LabelTemplatePage::redrawElements() {
    if (!label_)
        return;
    // One of these items may be handling the very event that led here, so they are hidden now and
    // deleted later.
    for (LabelElementItem *item : items_)
        dropOld(item);
    items_.clear();
    for (int i = 0; i < t_.fields.size(); ++i) {
        // Not const, because the view is given the address of the element. These addresses are the
        // reason why every change to the list must be followed by a redraw.
        LabelTemplateDataFields &e = t_.fields[i];
        auto *view = new LabelPrtWidget(&e, size_.scale, size_.width, selected_ == i, shownText(e));
        auto *item = new LabelElementItem(this, i, view, label_);
        // At scale 10 an x of 2 mm lands on pixel 20; an element set across the label starts at
        // the left edge whatever its x says.
        const double x = e.spaceBetween == 1 ? 0 : double(e.x) * size_.scale;
        item->move(QPointF(x, double(e.y) * size_.scale).toPoint());
        item->show();
        items_.append(item);
    }
}

// ---- Sizes

QCoro::Task<> LabelTemplatePage::askMeasure(Measure m) {
    QPointer<LabelTemplatePage> self(this);
    const QString text = m == Measure::width    ? QStringLiteral("请输入新的标签宽度\n(单位:毫米)")
                       : m == Measure::height ? QStringLiteral("请输入新的标签高度\n(单位:毫米)")
                                              : QStringLiteral("请输入新的标签间隔距离\n(单位:毫米)");
    // Read only for the dialog's initial text. After the wait the member is picked again, once
    // self has shown that the page still exists.
    qint64 &value = m == Measure::width ? t_.width : m == Measure::height ? t_.height : t_.gap;
    InputDialogArgs args{.iniValue = QString::number(value), .keyboardType = KeyboardType::number};
    auto asking = showInputDialog(dialogTitle(text), std::move(args));
    const std::optional<QString> typed = co_await asking;
    if (!self || !typed)
        co_return;
    qint64 v = strToInt(*typed);
    // A refused width or height leaves the old one in place, so zero never gets into the template
    // this way. A gap may be zero, and a negative one such as -3 is raised to 0.
    if (m != Measure::gap && v < 1) {
        Toast::show(QStringLiteral("标签宽度和高度至少为1毫米"));
        co_return;
    }
    if (m == Measure::gap)
        v = std::max<qint64>(0, v);
    (m == Measure::width ? t_.width : m == Measure::height ? t_.height : t_.gap) = v;
    // The new proportions change the scale, so it is worked out before drawing. The elements keep
    // their millimetre positions, even where these now lie outside a smaller label.
    calcTemplateSize();
    redraw();
}

// ---- Elements

LabelTemplateDataFields LabelTemplatePage::newElement(const QString &type) const {
    // Sets what all kinds have in common. Width and height are left to the caller, as their
    // meaning depends on the type: stretch factors for texts and data fields, millimetres for the
    // others.
    LabelTemplateDataFields e;
    e.type = type;
    e.x = 2;
    e.y = 2;
    e.templateId = t_.id;
    e.align = 0;
    e.spaceBetween = 0;
    return e;
}

// Appending can move the list's storage, which leaves the views on screen with stale element
// addresses; the redraw at the end replaces them. With selectIt the new element is the last one,
// so its index is the size less one.
void LabelTemplatePage::append(LabelTemplateDataFields e, bool selectIt) {
    t_.fields.append(std::move(e));
    if (selectIt)
        selected_ = int(t_.fields.size()) - 1;
    redraw();
}

void LabelTemplatePage::deleteSelected() {
    // The name is queued once, however often it comes up. Whether another element still uses the
    // picture is checked when the template is saved.
    LabelTemplateDataFields *e = selectedElement();
    if (!e)
        return;
    // A stored picture leaves the store only once the template without it is saved.
    if (e->type == QStringLiteral("image") && e->value.startsWith(QLatin1String("template/")) && !removed_.contains(e->value))
        removed_.append(e->value);
    // selectedElement has checked the index. Afterwards e is no longer valid, and the selection
    // has to be cleared because the following element moves up: with index 1 of three removed, the
    // former index 2 would otherwise appear selected.
    t_.fields.removeAt(*selected_);
    selected_.reset();
    redraw();
}

// Asks the server at every call and keeps nothing from before on failure: a reply without a
// payload gives an empty list, and the add sheet then offers only the four fixed kinds. Callers
// must await it before they read fields_.
QCoro::Task<> LabelTemplatePage::loadFieldList() {
    QPointer<LabelTemplatePage> self(this);
    FetchArgs call{.url = kFieldPath};
    const auto reply = co_await DioUtils::instance().fetch<LabelFieldEntity>(std::move(call));
    if (!self)
        co_return;
    fields_ = reply.payload().value_or(QList<LabelFieldData>());
    ++fieldLoads_;
}

// Lets the user pick a kind or a data field in a sheet and appends the matching element. The sheet
// closes with a number: 0 to 3 for the fixed kinds, or kFieldBase plus the position in fields_.
// Backing out at any step adds nothing.
QCoro::Task<> LabelTemplatePage::addLabel() {
    QPointer<LabelTemplatePage> self(this);
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("labelAddSheet"));
    auto *sl = new QVBoxLayout(sheet);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(0);

    // The four kinds.
    auto *kinds = new QWidget;
    auto *kl = new QHBoxLayout(kinds);
    kl->setContentsMargins(0, 10, 0, 10);
    const struct {
        int code;
        int icon;
        const char *text;
    } kKinds[] = {{addBarcode, kBarcodeIcon, "货品条码"}, {addQr, kQrIcon, "二维码"}, {addPicture, kPictureIcon, "图片"},
                  {addText, kTextIcon, "文字"}};
    for (const auto &k : kKinds) {
        auto *b = new ExIconButton({.icon = k.icon,
                                    .text = textView(QString::fromUtf8(k.text), {.fontSize = 11, .color = ThemeColor::text()}),
                                    .infoStyle = ButtonInfoStyle::CIT,
                                    .padding = Insets::symmetric(6, 4),
                                    .iconSize = 28});
        b->setObjectName(QStringLiteral("addKind%1").arg(k.code));
        // Set after construction, because the handler needs the pointer to the button to close the
        // window it stands in.
        b->setOnPressed([b, code = k.code] { ModalRoute::closeOwn(b, code); });
        kl->addWidget(b, 1);
    }
    sl->addWidget(kinds);

    // " 货品数据 " over a rule.
    auto *caption = textView(QStringLiteral(" 货品数据 "), {.fontSize = 13, .color = ThemeColor::text()});
    fillBackground(caption, LabelDesignColor::labelGround());
    auto *rule = new LinePainterView(HorizontalLine{.padding = Insets::symmetric(12, 0), .color = KitColor::thinLine()}, caption);
    rule->setFixedHeight(24);
    sl->addWidget(rule);

    // The data fields, three a row, each three times as wide as high.
    auto *grid = new QWidget;
    auto *gl = new QGridLayout(grid);
    gl->setContentsMargins(12, 12, 12, 12);
    gl->setSpacing(10);
    const double sheetWidth = ENV::isDesktopApp ? 400 : std::max(300, width());
    // 24 are the side margins and 20 the two gaps between three columns: a sheet of 400 gives 356
    // / 3, cut to 118, and a tile about 39 high.
    const int tileW = int((sheetWidth - 24 - 20) / 3);
    for (int i = 0; i < fields_.size(); ++i) {
        auto *b = new ExIconButton({.text = textView(fields_[i].title, {.fontSize = 13, .color = ThemeColor::text()}),
                                    .padding = Insets::all(0),
                                    .width = tileW,
                                    .height = tileW / 3.0,
                                    .backgroundColor = ThemeColor::card(),
                                    .outlineColor = ThemeColor::outline(), // the card is white on the white sheet
                                    .borderRadius = Radii::all(5)});
        b->setObjectName(QStringLiteral("addField%1").arg(i));
        // The fifth field, index 4, closes the sheet with 104, which cannot be mistaken for one of
        // the kinds.
        b->setOnPressed([b, i] { ModalRoute::closeOwn(b, int(kFieldBase) + i); });
        gl->addWidget(b, i / 3, i % 3);
    }
    sl->addWidget(grid);

    // All buttons stand inside a single child, so the choice comes from their own closeOwn calls
    // and not from the child's position in the sheet.
    ListSheetArgs args{.backColor = LabelDesignColor::labelGround(),
                       .children = QList<QWidget *>{sheet},
                       .clickRet = false,
                       .maxHeight = formHeight_ * 2 / 3,
                       .padding = Insets{},
                       .position = SheetPosition::bottom};
    auto choosing = showListSheet(std::move(args));
    const std::optional<int> choice = co_await choosing;
    if (!self || !choice)
        co_return;

    if (*choice >= kFieldBase) {
        const int i = *choice - kFieldBase;
        // The list is a member and may have been loaded again while the sheet was open, so the
        // index is checked against its present length.
        if (i >= fields_.size())
            co_return;
        const LabelFieldData &f = fields_[i];
        LabelTemplateDataFields e = newElement(QStringLiteral("field"));
        e.entity = f.entity;
        e.exValue = f.exValue;
        e.fieldTitle = f.title;
        // The colon makes the title a prefix for the data on the label, while fieldTitle keeps the
        // plain name for the panel. Width and height of 1 mean unstretched text.
        e.title = f.title + QStringLiteral("：");
        e.width = 1;
        e.height = 1;
        append(std::move(e), true);
    } else if (*choice == addText) {
        InputDialogArgs ask{.maxLength = 50};
        auto asking = showInputDialog(dialogTitle(QStringLiteral("请输入新的文字内容")), std::move(ask));
        const std::optional<QString> text = co_await asking;
        if (!self || !text)
            co_return;
        LabelTemplateDataFields e = newElement(QStringLiteral("text"));
        e.value = *text;
        e.width = 1;
        e.height = 1;
        append(std::move(e), true);
    } else if (*choice == addQr) {
        // An empty scan leads to a dialog for typing the content instead. If that is cancelled or
        // left empty too, no element is added.
        auto scanning = Utils::scan();
        QString text = co_await scanning;
        if (!self)
            co_return;
        if (text.isEmpty()) {
            auto asking = showInputDialog(dialogTitle(QStringLiteral("请输入代表二维码的网址等")));
            const std::optional<QString> typed = co_await asking;
            if (!self || !typed)
                co_return;
            text = *typed;
        }
        if (text.isEmpty())
            co_return;
        LabelTemplateDataFields e = newElement(QStringLiteral("qrcode"));
        e.value = text;
        e.width = 20;
        e.height = 10;
        append(std::move(e), true);
    } else if (*choice == addPicture) {
        // Without an index _selectImage appends a new element instead of changing an existing one.
        auto picking = _selectImage(std::nullopt);
        co_await picking;
    } else if (*choice == addBarcode) {
        LabelTemplateDataFields e = newElement(QStringLiteral("barcode"));
        e.entity = QStringLiteral("barcode");
        e.value = QStringLiteral("---------");
        // The bar height in millimetres, the one size the panel's slider changes for a barcode.
        e.height = 10;
        e.width = 0;
        append(std::move(e), true);
    }
}

// Picks a picture and either appends it as a new element, when index is empty, or puts it into the
// element at that index.
QCoro::Task<> LabelTemplatePage::_selectImage(std::optional<int> index) {
    QPointer<LabelTemplatePage> self(this);
    ImgData img;
    bool chosen = false;
    try {
        // img lives in the coroutine's frame, so its address stays valid while the picker is open.
        auto picking = ImageUtils::selectImage(&img);
        chosen = co_await picking;
    } catch (const std::exception &e) {
        if (self)
            Toast::show(QString::fromUtf8(e.what()));
        co_return;
    }
    // A choice counts only if it brings a file path or the picture's bytes; with neither there is
    // nothing to draw or upload.
    if (!self || !chosen || (img.path.isEmpty() && !img.bytes))
        co_return;
    // Held as base64 text because the element stores it as JSON; saveLabelTemplate decodes it the
    // same way. Without bytes it is a JSON null.
    const Json bytes = img.bytes ? Json(img.bytes->toBase64().toStdString()) : Json();
    if (!index) {
        LabelTemplateDataFields e = newElement(QStringLiteral("image"));
        e.value = img.path;
        e.imageBytes = bytes;
        e.width = 20;
        e.height = 20;
        // Unlike the other kinds, a new picture is not selected, and the present selection stays.
        append(std::move(e), false);
        co_return;
    }
    // The list may have changed during the wait, so both the range and the type are checked before
    // the element is overwritten.
    if (*index < 0 || *index >= t_.fields.size() || t_.fields[*index].type != QStringLiteral("image"))
        co_return;
    t_.fields[*index].value = img.path;
    // Path and bytes are replaced together, so nothing of the earlier picture is left over in the
    // one that the new choice does not fill.
    t_.fields[*index].imageBytes = bytes;
    redraw();
}

QCoro::Task<> LabelTemplatePage::_inputTextPrefix(QString start) {
    QPointer<LabelTemplatePage> self(this);
    // Used only to choose the dialog's wording. It is not read after the wait, when it might point
    // to an element that has moved or gone.
    const LabelTemplateDataFields *e = selectedElement();
    const bool text = e && e->type == QStringLiteral("text");
    InputDialogArgs args{.iniValue = start, .maxLength = 50};
    auto asking = showInputDialog(dialogTitle(text ? QStringLiteral("请输入新的文字内容") : QStringLiteral("请输入前缀文本")),
                                  std::move(args));
    const std::optional<QString> typed = co_await asking;
    if (!self || !typed)
        co_return;
    // The typed text goes to the element selected when the dialog closes, and is dropped if there
    // is none. A text takes it as its content, any other type as its title.
    LabelTemplateDataFields *now = selectedElement();
    if (!now)
        co_return;
    if (now->type == QStringLiteral("text"))
        now->value = *typed;
    else
        now->title = *typed;
    redraw();
}

QCoro::Task<> LabelTemplatePage::chooseData() {
    QPointer<LabelTemplatePage> self(this);
    co_await loadFieldList();
    if (!self)
        co_return;
    // A copy for both the rows and the final lookup, so the chosen index means the row that was
    // seen even if fields_ is loaded again meanwhile.
    const QList<LabelFieldData> list = fields_;
    auto *title = textView(QStringLiteral("请选择添加的数据类型..."), TST::contentBold());
    auto *titleBox = new QWidget;
    auto *tl = new QHBoxLayout(titleBox);
    tl->setContentsMargins(15, 10, 15, 10);
    tl->addWidget(title);
    ListSheetArgs args{.builder = [list](int i) {
                           auto *row = new QWidget;
                           row->setFixedHeight(60);
                           auto *l = new QHBoxLayout(row);
                           l->setContentsMargins(15, 0, 15, 0);
                           l->addWidget(textView(list[i].title, TST::contentBold()));
                           return row;
                       },
                       .itemCount = int(list.size()),
                       .maxHeight = formHeight_ * 2 / 3,
                       .position = SheetPosition::bottom,
                       .titleWidget = titleBox};
    auto choosing = showListSheet(std::move(args));
    const std::optional<int> choice = co_await choosing;
    if (!self || !choice || *choice < 0 || *choice >= list.size())
        co_return;
    LabelTemplateDataFields *e = selectedElement();
    if (!e)
        co_return;
    const LabelFieldData &f = list[*choice];
    // Also turns a plain text into a data field. The title is replaced by the field's name, so a
    // prefix typed earlier is lost.
    e->type = QStringLiteral("field");
    e->fieldTitle = f.title;
    e->title = f.title;
    e->entity = f.entity;
    e->exValue = f.exValue;
    redraw();
}

QCoro::Task<> LabelTemplatePage::scanQrCode() {
    QPointer<LabelTemplatePage> self(this);
    // An empty scan simply ends here, whereas addLabel goes on to ask for typed content.
    auto scanning = Utils::scan();
    const QString text = co_await scanning;
    if (!self)
        co_return;
    LabelTemplateDataFields *e = selectedElement();
    // The desktop has no scanner: its empty answer keeps the content.
    if (!e || text.isEmpty())
        co_return;
    e->value = text;
    redraw();
}

// ---- Saving

QCoro::Task<> LabelTemplatePage::saveLabelTemplate() {
    // Works in three stages: it writes new pictures to temporary files, sends the template with
    // their future object names, and after a good reply uploads the files and removes dropped
    // pictures. Until that reply t_ is not changed, so a failed save can be repeated.
    QPointer<LabelTemplatePage> self(this);
    // Ignores another press while a request is under way. The flag is set only further down, but
    // there is no wait before that point, so a second save cannot slip in between.
    if (saving_)
        co_return;
    // index is the element's position in t_.fields, object its future name in the store, file the
    // temporary picture to upload.
    struct Upload {
        int index;
        QString object;
        QString file;
    };
    QList<Upload> uploads;
    const QString firm = QString::number(Firm::data.firmId.value_or(0));
    for (int i = 0; i < t_.fields.size(); ++i) {
        const LabelTemplateDataFields &e = t_.fields[i];
        if (e.type != QStringLiteral("image") || isStoredPicture(e.value))
            continue;
        QImage image;
        // A path goes before bytes; the bytes are decoded only when the path is empty.
        if (!e.value.isEmpty()) {
            QImageReader reader(e.value);
            image = reader.read();
        } else if (e.imageBytes.is_string()) {
            image = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(e.imageBytes.get<std::string>())));
        } else {
            continue; // an element without a picture: nothing to upload
        }
        // One unreadable picture stops the whole save before anything has been sent.
        if (image.isNull()) {
            Toast::show(QStringLiteral("图片读取失败"));
            co_return;
        }
        // Runs before the file is written, so the processed picture is the one uploaded.
        ImageUtils::grayProcess(image);
        // A fresh unique name each time, so an upload does not overwrite a picture already stored.
        // For firm 12 the object is "template/12/", the identifier and ".png".
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
        const QString path = QDir(ENV::tempImageDir()).filePath(name);
        if (!image.save(path, "PNG")) {
            Toast::show(QStringLiteral("图片读取失败"));
            co_return;
        }
        uploads.append({i, QStringLiteral("template/") + firm + QLatin1Char('/') + name, path});
    }

    // The elements take their object names only once the server has the template.
    Json body = t_.toSaveJson();
    // body is a copy: the request carries no picture data, while t_ keeps the bytes in case the
    // save fails.
    for (Json &element : body["fields"])
        element["imageBytes"] = nullptr;
    // Relies on toSaveJson writing one entry for each element in the order of t_.fields, since the
    // index was taken from that list.
    for (const Upload &u : uploads)
        body["fields"][size_t(u.index)]["value"] = u.object.toStdString();

    saving_ = true;
    FetchArgs call{.method = Method::PUT, .url = kListPath, .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(call));
    if (!self)
        co_return;
    // Cleared before the reply is judged, so that the user can save again after a failure.
    saving_ = false;
    if (!reply.ok())
        co_return; // the client's toast has told why; everything stays as it was

    QList<ImgData> files;
    for (const Upload &u : uploads) {
        // From now on the element counts as stored, and isStoredPicture keeps a later save from
        // uploading it again.
        t_.fields[u.index].value = u.object;
        t_.fields[u.index].imageBytes = nullptr;
        files.append({.source = ImgSource::file, .path = u.file, .name = u.object});
    }
    if (!files.isEmpty()) {
        // The designer does not wait for the pictures.
        auto up = [](QList<ImgData> list) -> QCoro::Task<> { co_await ImageUtils::upLoadFileList(std::move(list)); };
        // The list is a parameter, so the coroutine's frame owns it and the upload does not depend
        // on the page, which closes below.
        up(std::move(files));
    }
    QStringList gone;
    for (const QString &name : removed_) {
        // Another element of this template may show the same picture as the deleted one; the
        // object is then kept.
        bool used = false;
        for (const LabelTemplateDataFields &e : t_.fields)
            used = used || e.value == name;
        if (!used)
            gone.append(name);
    }
    // Names still in use are forgotten too. If the element that uses one is deleted later,
    // deleteSelected queues it again.
    removed_.clear();
    if (!gone.isEmpty()) {
        auto drop = [](QStringList names) -> QCoro::Task<> { co_await TencentCos::instance().remove(std::move(names)); };
        drop(std::move(gone));
    }
    Toast::show(QStringLiteral("模板保存成功!"));
    // The true tells whoever opened the designer that the template was saved; the close button
    // passes no result.
    ModalRoute::closeOwn(this, true);
}
