#pragma once

#include "util/text_style.h"
#include "widgets/paint/box_decoration.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QWidget;

// What the filter windows of the bill lists and the report centre share:
// the scrolled column of sections rebuilt in place, the grids of tags, and the
// pickers of goods, partners and loaded lists.
namespace filter_page {

using Json = nlohmann::ordered_json;

QString jsonText(const Json &j, const char *key);

template <typename T>
QString nameOf(const std::optional<T> &record) {
    return record ? record->name.value_or(QString()) : QString();
}

// Runs `fn` after the handler of the press returns (it rebuilds what holds the
// pressed button), while `owner` lives.
std::function<void()> afterPress(QObject *owner, std::function<void()> fn);

// Puts a new body in the scrolled area, keeping where it was scrolled to.
void replaceBody(QScrollArea *scroll, QWidget *body);
// The column of sections, each at least as wide as the window leaves them.
QWidget *sectionColumn(const QList<QWidget *> &sections, std::optional<QColor> color = std::nullopt);
// Select buttons named by their texts, wrapped in a box named `section`.
QWidget *tagGrid(const QString &section, const QStringList &texts, const std::function<bool(int)> &marked,
                 const std::function<void(int)> &onTap, int gap);

// The firm's bill types as tags in a box named "单据类型"; `onTap` gets the type's id.
QWidget *billTypeTags(const std::function<bool(int)> &chosen, const std::function<void(int)> &onTap, int gap);

// How a row of a pop-up list of names looks.
struct NameRowStyle {
    TextStyle text;
    Insets padding;
    std::optional<double> height;
};
// The index chosen in a pop-up list of the names; none when dismissed or empty.
QCoro::Task<std::optional<int>> pickName(QStringList names, NameRowStyle row);

// One record of a list loaded first, chosen by its name; none when the list
// is empty, the sheet dismissed or `owner` gone meanwhile.
template <class Record>
QCoro::Task<std::optional<Record>> pickLoaded(QCoro::Task<QList<Record>> loading, QObject *ownedBy, NameRowStyle row) {
    QPointer<QObject> owner(ownedBy);
    const QList<Record> list = co_await loading;
    if (!owner)
        co_return std::nullopt;
    QStringList names;
    for (const Record &r : list)
        names << r.name.value_or(QString());
    auto picking = pickName(names, row);
    const std::optional<int> at = co_await picking;
    if (!owner || !at || *at < 0 || *at >= list.size())
        co_return std::nullopt;
    co_return list[*at];
}

// A row of the searching selector: the lead text (code or phone), the name, the text searched.
using SearchRow = std::function<QWidget *(const QString &lead, const QString &name, const QString &searched)>;
// A record chosen in the searching selector of `listUrl`, its rows led by
// `leadKey`; none when closed without a choice or `owner` gone meanwhile.
QCoro::Task<std::optional<Json>> pickSearched(QString storageKey, QString listUrl, const char *leadKey, SearchRow row,
                                              QObject *ownedBy, QString title = {});

} // namespace filter_page
