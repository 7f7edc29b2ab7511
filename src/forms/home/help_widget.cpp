/*
 * Builds a heading row over a fixed-height row of up to three video entries. The constructor lays
 * out both rows, subscribes to the home refresh signal and starts the load, whose reply fills
 * list_ for showItems to draw. The refresh signal runs showItems again on the same list_, so a new
 * look costs no request.
 */
#include "forms/home/help_widget.h"

#include "model/common_model.h"
#include "pages/config/help_center_page.h"
#include "util/image_utils.h"
#include "util/state_notify.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

HelpWidget::HelpWidget(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HelpWidget"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(10, 0, 10, 8);
    l->setSpacing(6);
    title_ = new QWidget;
    auto *title = new QHBoxLayout(title_);
    title->setContentsMargins(0, 0, 0, 0);
    heading_ = textView(QStringLiteral("帮助中心"), TST::contentBold());
    title->addWidget(heading_, 1);
    more_ = new ExIconButton({.icon = 59148, .text = textView(QStringLiteral("更多"), TST::note()),
                              .onPressed = [] {
                                  auto opening = Routes::inst().to(new HelpCenterPage(), {.width = 640, .height = 620});
                                  Q_UNUSED(opening);
                              },
                              .infoStyle = ButtonInfoStyle::RTI, .iconSize = 14, .color = KitColor::secondaryText()});
    more_->setObjectName(QStringLiteral("helpMore"));
    title->addWidget(more_);
    l->addWidget(title_);
    row_ = new QWidget;
    row_->setFixedHeight(80);
    new QHBoxLayout(row_);
    row_->layout()->setContentsMargins(0, 0, 0, 0);
    row_->layout()->setSpacing(10);
    // Stays hidden until a load brings at least one group; until then only the heading shows.
    row_->hide();
    l->addWidget(row_);
    // Loads once; nothing reloads it. A new look redraws what is held.
    StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this](const QVariant &) {
        // The style is read when the label is built, so a new look needs a new label in the old
        // one's place.
        auto *heading = textView(QStringLiteral("帮助中心"), TST::contentBold());
        delete title_->layout()->replaceWidget(heading_, heading); // the old item is ours to free
        delete heading_;
        heading_ = heading;
        showItems();
    });
    (void)loadData();
}

HelpWidget::~HelpWidget() { StateNotify::inst().cancel(QStringLiteral("refreshHomePage"), this); }

QCoro::Task<> HelpWidget::loadData() {
    // The widget can be destroyed while the request is pending, so after the co_await members are
    // reached only through self, once it has been tested.
    QPointer<HelpWidget> self(this);
    auto loading = CommonModel::getHelpList({.typeName = QStringLiteral("电脑端")});
    QList<HelpData> list = co_await loading;
    if (!self)
        co_return;
    self->list_ = std::move(list);
    self->showItems();
}

QList<ExIconButton *> HelpWidget::items() const {
    return row_->findChildren<ExIconButton *>(QStringLiteral("helpItem"), Qt::FindDirectChildrenOnly);
}

void HelpWidget::showItems() {
    clearLayout(row_->layout());
    row_->setVisible(!list_.isEmpty());
    if (list_.isEmpty())
        return;
    // With groups of 5 and 4 videos, the row shows the first three of the 5; a group of two gives
    // two entries.
    for (const HelpDataItems &item : list_.first().items.get().mid(0, 3)) {
        const QString video = item.video.get();
        QWidget *line = helpItemLine(item, {.thumbnail = 40, .playSize = 16},
                                     [video] { ImageUtils::openHttpUrl(QStringLiteral("sys/help/") + video); });
        line->setParent(row_);
        // Ignored drops the width hint, so the equal stretch gives each entry the same share of
        // the row however long its title is.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        static_cast<QHBoxLayout *>(row_->layout())->addWidget(line, 1);
    }
}
