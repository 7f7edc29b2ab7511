#pragma once

#include <QWidget>

// The home screen of the application shell.
class LoginForm : public QWidget {
    Q_OBJECT
public:
    explicit LoginForm(QWidget *parent = nullptr);
};
