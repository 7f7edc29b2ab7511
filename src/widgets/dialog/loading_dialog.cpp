#include "widgets/dialog/loading_dialog.h"

#include "widgets/circular_progress.h"
#include "widgets/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"
#include "widgets/toast_host.h"

LoadingDialog::LoadingDialog(const QString &title, QWidget *parent) : QWidget(parent), title_(title) {
    auto *spinner = new CircularProgress({.color = KitColor::loadingSpinner(), .strokeWidth = 4});
    auto *box = new FlexList({spinner, sizedBox(0, 16), textView(title, {.fontSize = 13, .color = QColor(Qt::white)})},
                             FlexListArgs{.axis = FlexAxis::column,
                                          .mainAlignment = MainAxisAlignment::center,
                                          .mainSize = MainAxisSize::min,
                                          .padding = Insets::all(20),
                                          .color = KitColor::loadingBox(),
                                          .borderRadius = Radii::all(10)});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setMainAlignment(MainAxisAlignment::center);
    l->addWidget(box);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

LoadingDialog *LoadingDialog::showToast(const QString &title) {
    ToastHost *host = ToastHost::instance();
    if (!host)
        return nullptr;
    auto *dialog = new LoadingDialog(title);
    host->showWidget(dialog, kDurationMs, ToastPosition::center());
    return dialog;
}
