/*
 * Builds plain text columns and the head row for list forms, and reloads a grid once an editor
 * reports a save. The first two helpers hand back objects for the caller to place; the last is a
 * coroutine that can still be waiting when its form is closed.
 */
#include "forms/base/list_form_parts.h"

#include "forms/base/base_list_head.h"

#include "util/theme.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MosraColumnPtr list_form_parts::column(const QString &title, const QString &field, double width, bool hidden) {
    auto c = MosraColumn::make({.title = title, .field = field, .width = width});
    if (hidden) {
        c->hide = true;
        c->print = false;
    }
    return c;
}

QHBoxLayout *list_form_parts::head(const QString &title, const QString &note, FormGridController *ctrl,
                                   const QString &printTitle, AddBaseButton *add) {
    QHBoxLayout *top = baseListHead(title, note);
    top->addWidget(new PrintReportButton({.controller = ctrl, .title = printTitle}));
    top->addSpacing(10);
    top->addWidget(add);
    return top;
}

QCoro::Task<> list_form_parts::reloadIfSaved(QPointer<QObject> form, FormGridController *ctrl,
                                             QCoro::Task<bool> editing) {
    const bool saved = co_await editing;
    // The controller is a raw pointer, so the guarded form stands in for it: once the form is
    // gone, the controller must not be touched.
    if (!form || !saved)
        co_return;
    auto reloading = ctrl->buildGridData(true);
    co_await reloading;
}
