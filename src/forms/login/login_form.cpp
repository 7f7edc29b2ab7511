#include "forms/login/login_form.h"

#include <QLabel>
#include <QVBoxLayout>

LoginForm::LoginForm(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoginForm"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Kelvo进销存ERP管理软件"), this);
    title->setObjectName(QStringLiteral("productTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 2);
    f.setBold(true);
    title->setFont(f);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
}
