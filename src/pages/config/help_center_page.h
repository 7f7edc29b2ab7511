#pragma once

#include "entity/other/help_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <nlohmann/json.hpp>

class QVBoxLayout;

// How one help line looks where it stands.
struct HelpLineLook {
    double thumbnail = 60;          // its side (height in the strip)
    double thumbnailOpacity = 0.8;
    QColor playColor = QColor(Qt::white);
    double playSize = 20;
};

// One help video: its thumbnail, "┋title┋\ncontent" and a play mark; a press
// calls `open`.
QWidget *helpItemLine(const HelpDataItems &item, HelpLineLook look, std::function<void()> open);

// Plays one help video: in the browser on a desktop platform, else in the player page.
void openHelpVideo(const QString &video, const QString &title);

// The help centre: the service's help videos by kind, and their search.
class HelpCenterPage : public InfoPageState {
    Q_OBJECT
public:
    explicit HelpCenterPage(QWidget *parent = nullptr);

    const QList<HelpData> &groups() const { return groups_; }
    // The search; resolves once the picker has closed and its choice (if any) opened.
    QCoro::Task<> searchHelp();
    // What the search picker shows for an entry: title then content, every
    // occurrence of the search text marked.
    static QString markedEntry(const nlohmann::ordered_json &entry, const QString &searchText);

protected:
    QCoro::Task<> loadData() override;
    QString title() override { return QStringLiteral("帮助中心"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    bool hasOwnClose() const override { return true; }

private:
    void showGroups();

    QList<HelpData> groups_;
    QWidget *list_ = nullptr;
};
