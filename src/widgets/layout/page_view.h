#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class PageController;
class QVariantAnimation;

// Pages side by side, one filling the view at a time; a horizontal drag
// swipes to the next or previous one (where swiping is on). It reports where
// it stands to its PageController and follows it when someone else moves it.
class PageView : public QWidget {
    Q_OBJECT
public:
    PageView(QList<QWidget *> pages, PageController *controller, bool swipeable = true, QWidget *parent = nullptr);
    ~PageView() override;

    int currentPage() const { return current_; }
    int count() const { return int(pages_.size()); }
    QWidget *page(int index) const { return pages_.value(index); }
    // Moves to a page: at once, or sliding over 300 ms.
    void goTo(int page, bool animate = true);
    bool isSwipeable() const { return swipeable_; }
    // Off: drags move nothing (a swipe under way springs back).
    void setSwipeable(bool swipeable);

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place(double position);
    void controllerMoved();

    QList<QWidget *> pages_;
    QPointer<PageController> controller_;
    bool swipeable_;
    int current_ = 0;
    double position_ = 0;
    QVariantAnimation *slide_ = nullptr;
    // A press inside the view that may become a swipe.
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressAt_;
    double pressPosition_ = 0;
    bool reporting_ = false;
};
