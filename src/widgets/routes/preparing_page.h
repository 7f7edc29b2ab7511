#pragma once

#include "widgets/routes/route_args.h"

#include <QString>
#include <QWidget>

// Stands for a module whose screen is not in this version yet: a plain page
// saying the module is being prepared. It keeps the name of the screen and the
// arguments its builder read, as the screen would receive them.
class PreparingPage : public QWidget {
    Q_OBJECT
public:
    PreparingPage(const QString &screenName, nlohmann::ordered_json arguments = nlohmann::ordered_json::object(),
                  QWidget *parent = nullptr);

    static constexpr const char *kText = "该模块正在准备中，敬请期待";

    QString screenName() const { return screenName_; }
    const nlohmann::ordered_json &arguments() const { return arguments_; }

private:
    QString screenName_;
    nlohmann::ordered_json arguments_;
};
