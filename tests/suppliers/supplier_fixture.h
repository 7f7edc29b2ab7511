#pragma once

#include "customers/screen_fixture.h"
#include "sandbox_partners.h"

#include <QList>

namespace spltest {

using Json = nlohmann::ordered_json;

// The suppliers of the store, those with bills or payments or those without.
inline QList<int> suppliers(TestSandbox &sb, std::optional<bool> trading = std::nullopt) {
    QList<int> out;
    SandboxPartners &p = SandboxPartners::of(sb.server());
    for (const auto &s : p.all()) {
        if (s.value("type", -1) != 0)
            continue;
        const int id = s.value("id", 0);
        const Json *a = p.account(id);
        const bool trades = a && (a->value("bill_count", 0) > 0 || a->value("acnt_count", 0) > 0);
        if (!trading || *trading == trades)
            out.append(id);
    }
    return out;
}

inline QString queryText(const SandboxRequest &r) {
    QStringList parts;
    for (const auto &[k, v] : custtest::queryOf(r))
        parts << k + QLatin1Char('=') + v;
    return parts.join(u'&');
}

} // namespace spltest
