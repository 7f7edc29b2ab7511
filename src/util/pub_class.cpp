#include "util/pub_class.h"

#include <array>

namespace {

template <class E, size_t N>
QString text(const char *type, const std::array<const char *, N> &names, E value) {
    const auto i = size_t(value);
    return QString::fromLatin1(type) + QLatin1Char('.') + QString::fromLatin1(i < N ? names[i] : "?");
}

} // namespace

QString enumText(InfoAction value) { return text("InfoAction", std::array{"ADD", "EDIT"}, value); }
QString enumText(GoodsItemType value) { return text("GoodsItemType", std::array{"SPEC", "COLOR", "SIZE"}, value); }
QString enumText(TimeScopeType value) { return text("TimeScopeType", std::array{"all", "scope", "section"}, value); }
QString enumText(WrapType value) { return text("WrapType", std::array{"wrap", "cut", "expand", "bottom"}, value); }
QString enumText(SheetPosition value) { return text("SheetPosition", std::array{"top", "bottom"}, value); }
QString enumText(ImgSource value) { return text("ImgSource", std::array{"net", "file", "bytes", "asset"}, value); }
