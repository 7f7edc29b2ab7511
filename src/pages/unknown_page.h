#pragma once

#include <QWidget>

// Shown under the route "/notfound".
class UnknownPage : public QWidget {
    Q_OBJECT
public:
    explicit UnknownPage(QWidget *parent = nullptr);
};
