#pragma once

#include "entity/base/attr_entity.h"
#include "entity/base/attr_type_entity.h"
#include "util/pub_class.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;
class StatusBar;
class ExButton;

// The editor of one attribute type: its name, single or multiple choice, and
// its values (added, renamed, moved first, deleted). Every change goes to the
// service at once; the confirm button closes it with true.
class AttrInfoPage : public QWidget {
    Q_OBJECT
public:
    AttrInfoPage(InfoAction action, AttrTypeData type, QWidget *parent = nullptr);

    // The editor as a floating window (`width` none: the default size); true
    // when closed through its confirm button.
    static QCoro::Task<bool> open(InfoAction action, AttrTypeData type, std::optional<double> width = std::nullopt);

    static constexpr int kPageSize = 100;
    static constexpr int kAddMax = 48;
    static constexpr int kRenameMax = 20;

    const AttrTypeData &type() const { return type_; }
    const QList<AttrData> &values() const { return values_; }
    bool isLoading() const { return loading_; }
    bool noMore() const { return noMore_; }
    int nextPage() const { return page_; }
    QScrollArea *valueScroll() const { return scroll_; }
    StatusBar *multiSwitch() const { return switch_; }

    QCoro::Task<> askName();
    QCoro::Task<> setMulti(bool multi);
    QCoro::Task<> renameValue(int index);
    QCoro::Task<> addValues();
    QCoro::Task<> valueMenu(int index);
    QCoro::Task<> loadValues(bool refresh);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void redraw();
    void redrawValues();
    void onScrolled(int value);

    InfoAction action_;
    AttrTypeData type_;
    QList<AttrData> values_;
    int page_ = 1;
    bool noMore_ = false;
    bool loading_ = false;
    bool switching_ = false;
    bool started_ = false;
    QVBoxLayout *body_;
    QPointer<QWidget> content_;
    QPointer<QWidget> addTop_;
    QPointer<QWidget> grid_;
    QScrollArea *scroll_ = nullptr;
    StatusBar *switch_ = nullptr;
};
