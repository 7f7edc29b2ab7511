#include "forms/bill/goods_search_overlay.h"

#include "util/bill_theme.h"
#include "util/pub_function.h"
#include "widgets/button/pressable.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

const QString GoodsSearchOverlay::kMarker = QStringLiteral("‡");

namespace goods_search_overlay {
namespace {

constexpr int kEntryHeight = 30;
constexpr int kPadEntryHeight = 30;
constexpr int kWidth = 500;

// Every occurrence of `text` in `s` between markers.
QString marked(const QString &s, const QString &text) {
    if (text.isEmpty())
        return s;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = s.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
         at = s.indexOf(text, from, Qt::CaseInsensitive)) {
        out += s.mid(from, at - from) + GoodsSearchOverlay::kMarker + s.mid(at, text.size()) + GoodsSearchOverlay::kMarker;
        from = at + text.size();
    }
    return out + s.mid(from);
}

// One goods of the list: a focusable row that a press or Enter picks.
class Entry : public Pressable {
public:
    Entry(std::function<void()> pick, QWidget *parent) : Pressable(parent), pick_(std::move(pick)) {
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kEntryHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!hasFocus() && !underMouse())
            return;
        QPainter p(this);
        p.fillRect(rect(), ThemeColor::focus());
    }
    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }
    bool hasClick() const override { return bool(pick_); }
    void click() override { call(pick_); }
    // Enter picks; Space stays with the search text.
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            call(pick_);
        else
            QWidget::keyPressEvent(e);
    }

private:
    std::function<void()> pick_;
};

QWidget *figureCell(const QString &label, const QString &value, QWidget *parent) {
    auto *cell = new QWidget(parent);
    cell->setFixedWidth(120);
    auto *l = new QHBoxLayout(cell);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(textView(label, {.fontSize = 13, .color = ThemeColor::hint()}, cell));
    l->addWidget(textView(value, {.fontSize = 13, .color = ThemeColor::text()}, cell), 1);
    return cell;
}

} // namespace
} // namespace goods_search_overlay

QRect goodsSearchOverlayPlace(QPointF offset, int count, int windowHeight, bool pad) {
    const QPoint at = (offset + QPointF(-6, 8)).toPoint();
    if (pad) {
        const int height = std::min(at.y(), goods_search_overlay::kPadEntryHeight * count);
        return QRect(at.x(), at.y() - height - 40, goods_search_overlay::kWidth, height);
    }
    // Logical pixels throughout: the offset is logical, so is the window's height.
    const int height = std::max(0, std::min(goods_search_overlay::kEntryHeight * count, windowHeight - at.y() - 5));
    return QRect(at.x(), at.y(), goods_search_overlay::kWidth, height);
}

GoodsSearchOverlay::GoodsSearchOverlay(QWidget *window, GoodsSearchOverlayArgs args)
    : QFrame(window), args_(std::move(args)) {
    using namespace goods_search_overlay;
    setObjectName(QStringLiteral("goodsSearchOverlay"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColor::card());
    setPalette(pal);
    setFrameShape(QFrame::StyledPanel);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    shadow->setColor(ThemeColor::shadow());
    setGraphicsEffect(shadow);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(0);
    auto *list = new QVBoxLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const TextStyle plain{.fontSize = 13, .color = ThemeColor::text()};
    const QList<MarkerText> markers{{kMarker, {.fontWeight = 700, .color = BillColor::searchMark()}}};
    for (const BillGoodsData &g : args_.goods) {
        const QString code = g.code;
        const QString name = g.name;
        const QString text = marked(code, args_.text).isEmpty()
                                 ? marked(name, args_.text)
                                 : marked(code, args_.text) + QStringLiteral("-") + marked(name, args_.text);
        auto *entry = new Entry([this, g] { if (args_.onPick) args_.onPick(g); }, this);
        entry->setObjectName(QStringLiteral("goodsSearchEntry"));
        auto *l = new QHBoxLayout(entry);
        l->setContentsMargins(6, 0, 6, 0);
        auto *goodsText = new SuperRichText(markers, text, {.style = plain, .maxLines = 1, .overflow = TextOverflow::ellipsis,
                                                            .softWrap = false},
                                            entry);
        goodsText->setObjectName(QStringLiteral("goodsText"));
        l->addWidget(goodsText, 1);
        l->addWidget(figureCell(QStringLiteral("库："), roundToQty(g.stockQty), entry));
        l->addWidget(figureCell(QStringLiteral("价："), args_.maskPrice ? QStringLiteral("***") : roundToPrice(g.price), entry));
        list->addWidget(entry);
        entries_.append(entry);
        if (entries_.size() < args_.goods.size()) {
            auto *line = new QFrame(this);
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            QPalette lp = line->palette();
            lp.setColor(QPalette::Window, ThemeColor::divider());
            line->setPalette(lp);
            list->addWidget(line);
        }
    }
    list->addStretch(1);
    row->addLayout(list, 1);
    auto *hint = new QLabel(QStringLiteral("按下键盘↓↑箭头选择，回车确认").split(QString(), Qt::SkipEmptyParts).join(u'\n'), this);
    hint->setObjectName(QStringLiteral("goodsSearchHint"));
    hint->setFixedWidth(20);
    hint->setAlignment(Qt::AlignCenter);
    QFont small = hint->font();
    small.setPointSizeF(10 * 72.0 / 96);
    hint->setFont(small);
    QPalette hp = hint->palette();
    hp.setColor(QPalette::WindowText, ThemeColor::hint());
    hint->setPalette(hp);
    row->addWidget(hint);

    setGeometry(args_.place);
    qApp->installEventFilter(this);
    show();
    raise();
}

GoodsSearchOverlay::~GoodsSearchOverlay() { qApp->removeEventFilter(this); }

QStringList GoodsSearchOverlay::entryTexts() const {
    QStringList out;
    for (QWidget *e : entries_)
        if (auto *t = e->findChild<SuperRichText *>(QStringLiteral("goodsText")))
            out << t->text();
    return out;
}

void GoodsSearchOverlay::focusFirst() {
    if (!entries_.isEmpty())
        entries_.first()->setFocus(Qt::TabFocusReason);
}

void GoodsSearchOverlay::close() {
    if (closing_)
        return;
    closing_ = true;
    // After the press has reached its target: the owner deletes this overlay.
    QTimer::singleShot(0, this, [this] {
        if (args_.onClose)
            args_.onClose();
    });
}

bool GoodsSearchOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (!rect().contains(mapFromGlobal(me->globalPosition().toPoint())))
            close();
        return false; // the press goes on to what was pressed
    }
    if (event->type() == QEvent::KeyPress && (watched == this || isAncestorOf(qobject_cast<QWidget *>(watched)))) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int at = int(entries_.indexOf(QApplication::focusWidget()));
        if (ke->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if ((ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Up) && at >= 0) {
            const int next = std::clamp(at + (ke->key() == Qt::Key_Down ? 1 : -1), 0, int(entries_.size()) - 1);
            entries_[next]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
