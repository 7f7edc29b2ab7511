/*
 * Builds a list's footer, which shows a loading line with a spinner, a given widget, a count or
 * nothing, and the placeholder for an empty list. The footer's setState stores the new state and
 * skips the rebuild where the view would stay the same; rebuild empties the layout and fills it
 * again, keeping the given child.
 */
#include "widgets/list/list_accessories.h"

#include "util/theme.h"
#include "widgets/circular_progress.h"
#include "widgets/ex_icon.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
void clear(QLayout *l) {
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
}
} // namespace

ListFooter::ListFooter(ListFooterArgs args, QWidget *parent) : QWidget(parent), args_(args) {
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (args_.child)
        args_.child->setParent(this);
    rebuild();
}

void ListFooter::setState(bool noMore, bool loading, int length) {
    if (noMore == args_.noMore && loading == args_.loading && length == args_.length)
        return;
    // Read before args_ changes, so that the old and new views can be compared below.
    const bool wasLoading = showsLoading();
    args_.noMore = noMore;
    args_.loading = loading;
    args_.length = length;
    // Only the count moved where no count is shown (the spinner, say): nothing to build again.
    if (wasLoading == showsLoading() && (wasLoading || !args_.showCount || args_.child))
        return;
    rebuild();
}

QString ListFooter::text() const {
    if (showsLoading())
        return QStringLiteral("加载中...");
    if (!args_.showCount || args_.child)
        return {};
    return QStringLiteral("全部共%1条数据").arg(args_.length);
}

void ListFooter::rebuild() {
    auto *l = static_cast<QHBoxLayout *>(layout());
    if (args_.child) {
        // The child must leave the layout before clear(), which deletes each widget it finds
        // there. It stays hidden unless the child branch below shows it again.
        l->removeWidget(args_.child);
        args_.child->hide();
    }
    clear(l);
    const TextStyle style = args_.style.value_or(TST::hint());
    const int h = int(args_.height);
    if (showsLoading()) {
        setFixedHeight(h);
        l->addStretch();
        l->addWidget(textView(text(), style));
        l->addSpacing(int(args_.spinnerSize));
        auto *spin = new CircularProgress(
            {.color = KitColor::accent(), .strokeWidth = 2, .size = args_.spinnerSize});
        spin->setFixedSize(int(args_.spinnerSize), int(args_.spinnerSize));
        l->addWidget(spin);
        l->addStretch();
    } else if (!args_.showCount) {
        // Chosen before the child is looked at: with showCount off, a child stays hidden and the
        // footer takes no room.
        setFixedHeight(0);
    } else if (args_.child) {
        // Lifts the fixed height left by the loading state, which would otherwise hold the child
        // to h.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        l->addWidget(args_.child, 1, Qt::AlignCenter);
        args_.child->show();
    } else {
        setFixedHeight(h);
        l->addStretch();
        l->addWidget(textView(text(), style));
        l->addStretch();
    }
}

EmptyListWidget::EmptyListWidget(QWidget *title, QWidget *parent) : QWidget(parent) {
    // A given title is reparented below, so this widget then owns it; null gets the default text.
    title_ = title ? title : textView(QStringLiteral("没有数据"), TST::tip());
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addSpacing(40);
    auto *icon = new ExIcon(kIcon, {.color = KitColor::secondaryText(), .size = 160}, this);
    l->addWidget(icon, 0, Qt::AlignHCenter);
    l->addSpacing(40);
    title_->setParent(this);
    l->addWidget(title_, 0, Qt::AlignHCenter);
    l->addSpacing(40);
}
