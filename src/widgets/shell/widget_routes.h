#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

class QWidget;

// How kit widgets open screens by route name ("BillInfoPage" with its
// arguments). The navigator installs both; without them nothing opens.
class WidgetRoutes {
public:
    WidgetRoutes() = delete;

    using Json = nlohmann::ordered_json;
    // Opens the screen of a route (a tab on the desktop; the navigator checks the right).
    using NamedOpener = std::function<void(const QString &name, const Json &arguments)>;
    // Builds the screen of a route from the route table, or none.
    using ScreenBuilder = std::function<QWidget *(const QString &name, const Json &arguments)>;

    static void setNamedOpener(NamedOpener opener) { opener_() = std::move(opener); }
    static void setScreenBuilder(ScreenBuilder builder) { builder_() = std::move(builder); }
    static NamedOpener namedOpener() { return opener_(); }
    static ScreenBuilder screenBuilder() { return builder_(); }

    static void toNamed(const QString &name, const Json &arguments = Json()) {
        if (opener_())
            opener_()(name, arguments);
    }
    static QWidget *build(const QString &name, const Json &arguments = Json()) {
        return builder_() ? builder_()(name, arguments) : nullptr;
    }

private:
    static NamedOpener &opener_() {
        static NamedOpener o;
        return o;
    }
    static ScreenBuilder &builder_() {
        static ScreenBuilder b;
        return b;
    }
};
