#pragma once

#include <QWidget>

// The statistics tab of the phone frame: the report modules in three
// sections, each with a one-line description.
class HomeReportPage : public QWidget {
    Q_OBJECT
public:
    explicit HomeReportPage(QWidget *parent = nullptr);
};
