/*
 * Keeps one process-wide table of filter titles and registers how a filter type turns into text.
 * The titles can be replaced while the program runs, but the converter's names are fixed, so
 * relabelling a type leaves its converted text alone. Both tables are read by the numeric value of
 * the kind, so their order has to follow the enum.
 */
#include "widgets/grid/mosra_grid/model/mosra_filter_type.h"

namespace {
std::array<QString, MosraFilterType::count> &titles() {
    static std::array<QString, MosraFilterType::count> t{
        QStringLiteral("Contains"),    QStringLiteral("Equals"),
        QStringLiteral("Starts with"), QStringLiteral("Ends with"),
        QStringLiteral("Greater than"), QStringLiteral("Greater than or equal to"),
        QStringLiteral("Less than"),   QStringLiteral("Less than or equal to"),
    };
    return t;
}

// Filter types compare and show as their kind's name, so a select column of
// them tells one from another.
[[maybe_unused]] const bool textRegistered = QMetaType::registerConverter<MosraFilterType, QString>([](const MosraFilterType &t) {
    // Kind 4, GreaterThan, reads the fifth name; a kind added to the enum needs its name here at
    // the same place.
    static const char *const names[] = {"Contains", "Equals",  "StartsWith", "EndsWith", "GreaterThan",
                                        "GreaterThanOrEqualTo", "LessThan", "LessThanOrEqualTo"};
    return QString::fromLatin1(names[t.kind()]);
});
} // namespace

QString MosraFilterType::title() const { return titles()[size_t(kind_)]; }

void MosraFilterType::setTitle(Kind kind, const QString &title) { titles()[size_t(kind)] = title; }

std::array<MosraFilterType, MosraFilterType::count> MosraFilterType::all() {
    return {Contains, Equals, StartsWith, EndsWith, GreaterThan, GreaterThanOrEqualTo, LessThan, LessThanOrEqualTo};
}
