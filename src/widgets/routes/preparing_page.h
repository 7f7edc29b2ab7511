#pragma once

#include "widgets/routes/route_args.h"

#include <QString>
#include <QWidget>

class ExIconButton;
class SuperRichText;

// Stands for a module whose screen is not in this version yet: a page under
// the module's name saying the module is being prepared, with a way back. It
// keeps the name of the screen and the arguments its builder read, as the
// screen would receive them.
class PreparingPage : public QWidget {
    Q_OBJECT
public:
    PreparingPage(const QString &screenName, nlohmann::ordered_json arguments = nlohmann::ordered_json::object(),
                  QWidget *parent = nullptr);

    static constexpr const char *kText = "该模块正在准备中，敬请期待";
    static constexpr const char *kTitle = "敬请期待";

    QString screenName() const { return screenName_; }
    const nlohmann::ordered_json &arguments() const { return arguments_; }
    // The module's name, else kTitle.
    QString titleText() const;
    ExIconButton *backButton() const { return back_; }

    // The name of the firm's module that opens `screen` with `arguments` (any
    // arguments when none matches them), empty when no module opens it.
    static QString moduleName(const QString &screen, const nlohmann::ordered_json &arguments);

private:
    QString screenName_;
    nlohmann::ordered_json arguments_;
    SuperRichText *title_ = nullptr;
    ExIconButton *back_ = nullptr;
};
