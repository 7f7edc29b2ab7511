#pragma once

#include "entity/other/help_entity.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExIconButton;

// The "帮助中心" strip of the home tab: the first three desktop help videos
// and "更多" to the help centre.
class HelpWidget : public QWidget {
    Q_OBJECT
public:
    explicit HelpWidget(QWidget *parent = nullptr);
    ~HelpWidget() override;
    QCoro::Task<> loadData();
    const QList<HelpData> &groups() const { return list_; }
    ExIconButton *moreButton() const { return more_; }
    QList<ExIconButton *> items() const;

private:
    void showItems();
    QList<HelpData> list_;
    ExIconButton *more_ = nullptr;
    QWidget *row_ = nullptr;
    QWidget *title_ = nullptr;
    QWidget *heading_ = nullptr;
};
