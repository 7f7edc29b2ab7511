#pragma once

#include "entity/other/label_template_entity.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QGridLayout;
class QScrollArea;
class TapBox;

// "标签模板": the firm's label templates drawn small, two a row; a tap closes
// the window with that template, "添加" designs a new one.
class LabelSelectTemplateWidget : public QWidget {
    Q_OBJECT
public:
    explicit LabelSelectTemplateWidget(QWidget *parent = nullptr);

    QCoro::Task<> loadData();
    // Pixels per millimetre of a template's card in a grid `gridWidth` wide; 0 for a template without a size.
    static double tileScale(double gridWidth, const LabelTemplateData &t);
    // What an element of a tile shows.
    static QString tileText(const LabelTemplateDataFields &e);

    const QList<LabelTemplateData> &templates() const { return templates_; }
    int loads() const { return loads_; }
    ExIconButton *addButton() const { return add_; }
    QList<TapBox *> tiles() const { return tiles_; }
    QWidget *grid() const { return grid_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void rebuild();
    QCoro::Task<> add();

    QList<LabelTemplateData> templates_;
    int loads_ = 0;
    int builtWidth_ = -1;
    ExIconButton *add_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *grid_ = nullptr;
    QList<TapBox *> tiles_;
};
