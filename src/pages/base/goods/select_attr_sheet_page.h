#pragma once

#include "entity/base/attr_entity.h"
#include "entity/base/attr_type_entity.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class TagBoard;
class QScrollArea;

// Chooses the values of one attribute type for a goods (one or several, as the
// type allows) and adds values on the spot. Closes with the chosen values, or
// without a result.
class SelectAttrSheetPage : public QWidget {
    Q_OBJECT
public:
    using Values = QList<AttrData>;
    SelectAttrSheetPage(AttrTypeData type, Values chosen, QWidget *parent = nullptr);

    // The sheet in a dialog 600 wide that a press beside it closes.
    static QCoro::Task<std::optional<Values>> open(AttrTypeData type, Values chosen);

    static constexpr int kMaxChosen = 30;
    static constexpr int kPageSize = 1000;

    const Values &values() const { return values_; }
    bool loaded() const { return loaded_; }
    TagBoard *board() const { return board_; }
    QScrollArea *scrollArea() const { return scroll_; }
    void tap(int index);
    void selectAll();
    void confirm();
    QCoro::Task<> addValue();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QCoro::Task<> loadAttrList();
    void redraw();
    void fitHeight();

    AttrTypeData type_;
    Values chosen_;
    Values values_;
    bool loaded_ = false;
    TagBoard *board_;
    QScrollArea *scroll_;
};
