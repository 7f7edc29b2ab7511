#include "widgets/routes/preparing_page.h"

#include "util/theme.h"
#include "widgets/text/super_rich_text.h"

#include <QVBoxLayout>

PreparingPage::PreparingPage(const QString &screenName, nlohmann::ordered_json arguments, QWidget *parent)
    : QWidget(parent), screenName_(screenName), arguments_(std::move(arguments)) {
    auto *l = new QVBoxLayout(this);
    l->addStretch();
    auto *text = textView(QString::fromUtf8(kText), TST::tip(), this);
    l->addWidget(text, 0, Qt::AlignHCenter);
    l->addStretch();
}
