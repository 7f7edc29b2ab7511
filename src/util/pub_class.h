#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// One entry of a choice list, with a payload of the caller's type.
template <class T>
struct PubItem {
    qint64 id = 0;
    QString name{};
    QString code{}; // "" when the list has none
    QString photo{}; // a picture reference, "" when none
    std::optional<T> data{};

    // The payload is never written.
    nlohmann::ordered_json toJson() const {
        return {{"id", id},
                {"name", name.toStdString()},
                {"code", code.toStdString()},
                {"data", nullptr},
                {"photo", photo.toStdString()}};
    }
};

// An entry of a fixed choice list: only an id and a name.
struct PubSelectItem : PubItem<nlohmann::ordered_json> {
    PubSelectItem() = default;
    PubSelectItem(qint64 id, const QString &name) {
        this->id = id;
        this->name = name;
    }
};

// Mode of a record screen: a new record or a change of an existing one.
enum class InfoAction { ADD, EDIT };
// The variant dimension of goods that a line editor or attribute list shows.
enum class GoodsItemType { SPEC, COLOR, SIZE };
// Kind of date filter: no limit, a preset period, a free period.
enum class TimeScopeType { all, scope, section };
// How a print-template field too long for its cell is laid out. Print templates
// store the position (0 to 3) under "wrap": never reorder.
enum class WrapType { wrap, cut, expand, bottom };
// Where a pop-up list sheet opens.
enum class SheetPosition { top, bottom };
// Where a picture comes from.
enum class ImgSource { net, file, bytes, asset };

// The value's text form: the enum's name, a point and the value's name ("WrapType.cut").
QString enumText(InfoAction value);
QString enumText(GoodsItemType value);
QString enumText(TimeScopeType value);
QString enumText(WrapType value);
QString enumText(SheetPosition value);
QString enumText(ImgSource value);
