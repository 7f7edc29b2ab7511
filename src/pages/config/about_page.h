#pragma once

#include "util/state_page/info_page_state.h"

// "关于我们": the program's name and running version, the service's contact
// points, the user agreement and the privacy policy.
class AboutPage : public InfoPageState {
    Q_OBJECT
public:
    explicit AboutPage(QWidget *parent = nullptr);

    static constexpr const char *kTitle = "关于我们";
    // "Kelvo进销存 v " and the version of the program that runs.
    static QString versionLine();

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
};
