#pragma once

#include <QColor>
#include <QRect>
#include <QSizeF>
#include <QWidget>
#include <functional>

class ModalRoute;

// The size that sheets and pop-ups are limited by: the window size stored at
// login, else the size of the window dialogs open over.
QSizeF sheetScreenSize();

struct SheetPageArgs {
    // Where the sheet stands in the page.
    std::function<QRect(const QSize &page, QWidget *sheet)> place;
    QColor dim;                                    // the page's backdrop
    std::function<QRect(const QSize &page)> clear; // a strip left undimmed; none: all dimmed
    bool dismissible = true;                       // a press beside the sheet closes it
    std::function<void(QWidget *page)> arrange;    // places further views of the page
};

// The page of a sheet's route: it fills the window, dims what lies below and
// closes its route without a result on a press beside the sheet. It follows
// the sheet's size as the sheet's content grows.
class SheetPage : public QWidget {
    Q_OBJECT
public:
    SheetPage(QWidget *sheet, SheetPageArgs args, QWidget *parent = nullptr);

    // Opens a route over the window with `sheet` on a new page.
    static ModalRoute *open(QWidget *sheet, SheetPageArgs args);

    QWidget *sheet() const { return sheet_; }
    void replace();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *e) override;

private:
    QWidget *sheet_;
    SheetPageArgs args_;
};
