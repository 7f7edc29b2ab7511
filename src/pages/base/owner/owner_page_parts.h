#pragma once

#include "util/state_page/info_page_state.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/pressable.h"
#include "widgets/common_widget.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <any>
#include <functional>

// What the staff, warehouse and shop pages share.
namespace master_pages {

// The title bar's one action of these pages: the check icon, which confirms.
inline QWidget *checkAction(std::function<void()> onPressed) {
    auto *b = new ExIconButton({.icon = InfoPageState::kSaveIcon, .text = nullptr, .onPressed = std::move(onPressed),
                                .padding = Insets::symmetric(8, 3)});
    b->setObjectName(QStringLiteral("checkAction"));
    return b;
}

// A grey band with its section title ("基本信息").
inline QWidget *band(const QString &title) {
    return new GreyDivider(title, Insets{10, 8, 10, 6}, ThemeColor::scaffoldBackground());
}

inline QWidget *rowTitle(const QString &text) { return textView(text, {.fontSize = 14.2, .color = ThemeColor::text()}); }

inline void paintGround(QWidget *w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    w->setPalette(pal);
}

// A rounded card in the look's card colour around a column of views, 10 from the page's sides.
class CardBox : public QWidget {
public:
    explicit CardBox(const QList<QWidget *> &children, Insets padding = Insets::symmetric(0, 4), QWidget *parent = nullptr)
        : QWidget(parent) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(padding.margins());
        l->setSpacing(0);
        for (QWidget *c : children)
            l->addWidget(c);
        setContentsMargins(10, 0, 10, 10);
    }
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(contentsRect()), 9, 9);
        p.fillPath(path, ThemeColor::card());
    }
};

// A rounded card showing a wrapped text, pressed as a whole (the tiles of the staff rights).
class TextTile : public Pressable {
public:
    TextTile(const QString &text, const QColor &colour, std::function<void()> onTap, QWidget *parent = nullptr)
        : Pressable(parent), onTap_(std::move(onTap)) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(16, 14, 16, 14);
        text_ = new SuperRichText({}, text, {.style = TextStyle{.fontSize = 13.6, .color = colour}});
        text_->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(text_);
        setCursor(Qt::PointingHandCursor);
    }
    SuperRichText *textView() const { return text_; }

protected:
    bool hasClick() const override { return bool(onTap_); }
    bool hasLongPress() const override { return false; }
    void click() override { call(onTap_); }
    void longPress() override {}
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 9, 9);
        p.fillPath(path, isDown() ? ThemeColor::selectedRow() : ThemeColor::card());
    }

private:
    std::function<void()> onTap_;
    SuperRichText *text_;
};

// A one-pixel divider across a card.
inline QWidget *divider() { return lineBox(Qt::Horizontal, ThemeColor::dividerLine()); }

// The body of the quick record pages: "基本信息" over a card of the name, the
// telephone and the status switch ("停用" / "启用").
struct BasicInfo {
    QWidget *body = nullptr;
    QWidget *nameInput = nullptr;
    StatusBar *status = nullptr;
};
inline BasicInfo basicInfoBody(TextController *name, TextController *tel, bool status, std::function<void(bool)> onStatus) {
    BasicInfo out;
    out.body = new QWidget;
    paintGround(out.body);
    auto *col = new QVBoxLayout(out.body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(band(QStringLiteral("基本信息")));
    auto *nameRow = new ItemEditor({.title = rowTitle(QStringLiteral("名称")), .controller = name});
    nameRow->setObjectName(QStringLiteral("row:名称"));
    out.nameInput = nameRow->editor()->input();
    auto *telRow = new ItemEditor({.title = rowTitle(QStringLiteral("联系电话")), .controller = tel});
    telRow->setObjectName(QStringLiteral("row:联系电话"));
    out.status = new StatusBar({.title = rowTitle(QStringLiteral("状态")),
                                .texts = QStringList{QStringLiteral("停用"), QStringLiteral("启用")},
                                .value = status,
                                .onChanged = std::move(onStatus),
                                .padding = Insets::symmetric(10, 0)});
    col->addWidget(new CardBox({nameRow, divider(), telRow, divider(), out.status}));
    col->addStretch(1);
    return out;
}

// Focuses a field once the page is up.
inline void focusSoon(QWidget *field) {
    QTimer::singleShot(0, field, [input = QPointer<QWidget>(field)] {
        if (input)
            input->setFocus();
    });
}

// Empties a column the page builds again.
inline void clearRows(QLayout *rows) {
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Closes a page shown by Routes::to with its result.
inline void closePage(QWidget *page, std::any result) {
    if (ModalRoute::of(page))
        ModalRoute::closeOwn(page, std::move(result));
    else
        Routes::inst().back(std::move(result));
}

} // namespace master_pages
