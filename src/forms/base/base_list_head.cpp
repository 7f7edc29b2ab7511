/*
 * Builds the two layout pieces a list form starts with: a page column installed on the form, and a
 * head row with title and description. The form adds the head and then its grid to the column
 * itself.
 */
#include "forms/base/base_list_head.h"

#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QVBoxLayout *baseListColumn(QWidget *form) {
    // The theme's page colour: the window's own palette stays light in the dark look.
    fillBackground(form, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(form);
    root->setContentsMargins(10, 10, 10, 0);
    root->setSpacing(8);
    return root;
}

QHBoxLayout *baseListHead(const QString &title, const QString &description) {
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *t = textView(title, TST::headline());
    t->setObjectName(QStringLiteral("formTitle"));
    titles->addWidget(t);
    auto *d = textView(description, {.fontSize = 12, .color = ThemeColor::hint()});
    d->setObjectName(QStringLiteral("formDescription"));
    titles->addWidget(d);
    // Stretch 1 gives the titles the spare width, which pushes whatever the form appends
    // afterwards to the right edge.
    head->addLayout(titles, 1);
    return head;
}
