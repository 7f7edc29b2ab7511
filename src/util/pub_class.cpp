/*
 * Turns enum values into text by using each value as an index into a list of names.
 */
#include "util/pub_class.h"

#include <array>

namespace {

// Position alone links a name to its value, so each list must follow the enum's order:
// WrapType::cut is 1 and picks names[1].
template <class E, size_t N>
QString textInPubClass(const char *type, const std::array<const char *, N> &names, E value) {
    // A negative value becomes a huge index here and so ends as "?" too.
    const auto i = size_t(value);
    return QString::fromLatin1(type) + QLatin1Char('.') + QString::fromLatin1(i < N ? names[i] : "?");
}

} // namespace

QString enumText(InfoAction value) { return textInPubClass("InfoAction", std::array{"ADD", "EDIT"}, value); }
QString enumText(GoodsItemType value) { return textInPubClass("GoodsItemType", std::array{"SPEC", "COLOR", "SIZE"}, value); }
QString enumText(TimeScopeType value) { return textInPubClass("TimeScopeType", std::array{"all", "scope", "section"}, value); }
QString enumText(WrapType value) { return textInPubClass("WrapType", std::array{"wrap", "cut", "expand", "bottom"}, value); }
QString enumText(SheetPosition value) { return textInPubClass("SheetPosition", std::array{"top", "bottom"}, value); }
QString enumText(ImgSource value) { return textInPubClass("ImgSource", std::array{"net", "file", "bytes", "asset"}, value); }
