#pragma once

#include <QMetaType>
#include <QString>
#include <array>

// The eight ways a filter row compares a cell's text with its search text.
// A small value: filter rows keep it in their "type" cell.
class MosraFilterType {
public:
    enum Kind {
        Contains,
        Equals,
        StartsWith,
        EndsWith,
        GreaterThan,
        GreaterThanOrEqualTo,
        LessThan,
        LessThanOrEqualTo,
    };
    static constexpr int count = 8;

    constexpr MosraFilterType(Kind kind = Contains) : kind_(kind) {}
    constexpr Kind kind() const { return kind_; }

    // Shared by every grid: the titles of the grid configured last.
    QString title() const;
    static void setTitle(Kind kind, const QString &title);

    // The eight types in their fixed order.
    static std::array<MosraFilterType, count> all();

    // The text-matching four use the search as literal text, ignoring case.
    constexpr bool isTextMatch() const { return kind_ <= EndsWith; }

    constexpr bool operator==(const MosraFilterType &o) const { return kind_ == o.kind_; }

private:
    Kind kind_;
};
Q_DECLARE_METATYPE(MosraFilterType)
