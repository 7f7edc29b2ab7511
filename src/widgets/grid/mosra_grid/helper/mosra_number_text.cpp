#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"

#include "json/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

// Until the shared number helpers and the firm store land, the few pieces the
// grid needs are kept here; each function below becomes one call to them.

namespace {

// Half away from zero on the exact decimal of the shortest text of |value|.
double roundByText(double value, int len) {
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf - 2, std::fabs(value), std::chars_format::fixed);
    if (res.ec != std::errc())
        return value;
    std::string s(buf, res.ptr);
    const auto dot = s.find('.');
    if (dot == std::string::npos || int(s.size() - dot - 1) <= len)
        return value;
    const bool up = s[dot + 1 + size_t(len)] >= '5';
    std::string kept = s.substr(0, dot) + s.substr(dot + 1, size_t(len)); // digits only
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    if (len > 0)
        kept.insert(kept.size() - size_t(len), 1, '.');
    double out = 0;
    std::from_chars(kept.data(), kept.data() + kept.size(), out);
    return value < 0 ? -out : out;
}

} // namespace

QString MosraNumberText::intToStr(qint64 value) { return QString::number(value); }

double MosraNumberText::roundTo(double value, int len) {
    if (!std::isfinite(value))
        return value;
    len = std::clamp(len, 0, 20);
    double out = value;
    const double scale = std::pow(10.0, len);
    // Most values already carry no more places than asked: nothing to round.
    if (std::round(value * scale) / scale != value)
        out = roundByText(value, len);
    return out == 0 ? 0.0 : out;
}

QString MosraNumberText::roundToStr(double value, int len, bool sign, bool emptyZero) {
    const double r = roundTo(value, len);
    if (r == 0 && emptyZero)
        return {};
    QString text = kelvo::realQText(r);
    if (!decimalEndZero() && text.endsWith(QLatin1String(".0")))
        text.chop(2);
    if (sign && r >= 0)
        text.prepend(QLatin1Char('+'));
    return text;
}

std::optional<qint64> MosraNumberText::strToInt(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> MosraNumberText::strToDouble(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("."))
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool MosraNumberText::decimalEndZero() { return false; }
