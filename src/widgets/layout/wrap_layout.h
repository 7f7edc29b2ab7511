/*
 * Declares a layout whose height follows from its width, so Qt can ask how tall the rows get
 * before it places them.
 */
#pragma once

#include <QLayout>
#include <QList>

// Children left to right, wrapping to a new row when the width runs out.
class WrapLayout : public QLayout {
    Q_OBJECT
public:
    WrapLayout(int spacing, int runSpacing, QWidget *parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    // An index out of range gives null, which Qt's own loops over a layout rely on to stop.
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // The height passed in is 0 because arrange() doesn't use it.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool place) const;
    QList<QLayoutItem *> items_;
    int spacing_;
    int runSpacing_;
};
