#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

// How kit widgets open a screen by route name ("BillInfoPage" with its
// arguments). The navigator installs the opener; without one nothing opens.
class WidgetRoutes {
public:
    WidgetRoutes() = delete;

    using NamedOpener = std::function<void(const QString &name, const QVariantMap &arguments)>;
    static void setNamedOpener(NamedOpener opener) { opener_() = std::move(opener); }
    static void toNamed(const QString &name, const QVariantMap &arguments = {}) {
        if (opener_())
            opener_()(name, arguments);
    }

private:
    static NamedOpener &opener_() {
        static NamedOpener o;
        return o;
    }
};
