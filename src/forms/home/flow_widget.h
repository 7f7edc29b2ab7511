#pragma once

#include "entity/base/module_entity.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QStackedWidget;

// The middle of the home tab: the often-used modules and seven flow charts
// of the areas of work, each node a module to open.
class FlowWidget : public QWidget {
    Q_OBJECT
public:
    explicit FlowWidget(QWidget *parent = nullptr);
    ~FlowWidget() override;

    static const QStringList &tabLabels();
    int currentIndex() const { return index_; }
    // The tab strip's selection; both stay in step with the page shown.
    int selectedTab() const { return selectedTab_; }
    // A tap on a label: the page jumps there.
    void selectTab(int index);
    // A swipe of the page view to the next (1) or previous (-1) page.
    void swipe(int direction);
    // The often-used list from the firm's modules, and the view again.
    void loadData();
    // The module list fetched again (on "refreshOftenModule"); a failed fetch keeps it.
    QCoro::Task<> reloadModules();
    // "定制": the picker, and a new list when it saved one.
    QCoro::Task<> customise();

    const QList<ModuleData> &oftenList() const { return often_; }
    ExIconButton *customButton() const { return custom_; }
    QWidget *tabButton(int index) const { return tabs_.value(index); }
    // The content of a page, built now if it was not yet.
    QWidget *page(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage(int index);
    void rebuildPages();
    QWidget *oftenPage();

    int index_ = 0;
    int selectedTab_ = 0;
    int moduleGeneration_ = 0;
    QList<ModuleData> often_;
    QList<QWidget *> tabs_;
    ExIconButton *custom_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    std::optional<double> swipeFrom_;
};
