/*
 * Lists help videos in one card per kind and opens the one that is pressed or found by search.
 * loadData fetches the groups and buildBody makes the list container; either may come first, so
 * both end in showGroups, which draws whatever groups are held once the container exists. A
 * pressed line and a search result both end in openHelpVideo, which chooses between the browser
 * and the player page. The search has its own picker and does not look at the loaded groups.
 */
#include "pages/config/help_center_page.h"

#include "model/common_model.h"
#include "pages/config/help_video_page.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/home_theme.h"
#include "util/image_utils.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/super_selector.h"
#include "widgets/layout/flex_list.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace help_center_page {

constexpr int kPlayIcon = 59201;

// A missing key and a value that is not a string both give an empty text. The type test matters
// because get<std::string> throws on a number or null.
QString entryText(const nlohmann::ordered_json &e, const char *key) {
    const auto it = e.find(key);
    return it != e.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Every occurrence of `q` in `text` between markers.
QString markAll(const QString &text, const QString &q) {
    // An empty search text would match at every position without moving `from` forward, so the
    // loop below would not end.
    if (q.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(q); at >= 0; at = text.indexOf(q, from)) {
        out += text.mid(from, at - from) + QStringLiteral("┋") + q + QStringLiteral("┋");
        // The search resumes after the match, so matches do not overlap: "aa" in "aaa" gives
        // "┋aa┋a", and "ab" in "abcab" gives "┋ab┋c┋ab┋". The comparison is case-sensitive.
        from = at + q.size();
    }
    return out + text.mid(from);
}

} // namespace help_center_page

QWidget *helpItemLine(const HelpDataItems &item, HelpLineLook look, std::function<void()> open) {
    using namespace help_center_page;
    auto *thumb = new LoadImage({.path = QStringLiteral("sys/help/") + item.videoThumbnail.get(),
                                 .width = look.thumbnail, .height = look.thumbnail, .fit = BoxFit::cover,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 5,
                                 .holderName = QStringLiteral("none"), .opacity = look.thumbnailOpacity});
    thumb->setObjectName(QStringLiteral("helpThumbnail"));
    auto *text = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::bodyBold()}},
                                   QStringLiteral("┋") + item.title.get() + QStringLiteral("┋\n") + item.content.get(),
                                   {.style = TST::caption(), .maxLines = 3, .overflow = TextOverflow::ellipsis});
    text->setObjectName(QStringLiteral("helpText"));
    auto *play = new ExIconButton({.icon = kPlayIcon, .text = nullptr, .padding = Insets::all(1),
                                   .iconSize = look.playSize, .color = look.playColor,
                                   .backgroundColor = HomeColor::playBadge(), .borderRadius = Radii::all(30)});
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(thumb, 0, Qt::AlignVCenter);
    l->addWidget(text, 1, Qt::AlignVCenter);
    auto *playBox = new QWidget;
    // A fixed column for the play mark, whatever its size, so the texts of all lines end at the
    // same distance from the right edge.
    playBox->setFixedWidth(40);
    auto *pl = new QHBoxLayout(playBox);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(play, 0, Qt::AlignCenter);
    l->addWidget(playBox);
    // The whole row is the content of one button, so a press on the picture or the text opens the
    // video too; the play mark has no handler of its own.
    auto *b = new ExIconButton({.text = row, .onPressed = std::move(open), .padding = Insets::all(3),
                                .borderRadius = Radii::all(5), .fillContent = true});
    b->setObjectName(QStringLiteral("helpItem"));
    b->setProperty("video", item.video.get());
    return b;
}

void openHelpVideo(const QString &video, const QString &title) {
    // This asks about the platform, while the sorting in loadData goes by ENV::isDesktopApp; the
    // two are separate switches.
    if (DeviceUtils::isDesktop()) {
        ImageUtils::openHttpUrl(QStringLiteral("sys/help/") + video);
        return;
    }
    auto opening = Routes::inst().to(new HelpVideoPage(video, title));
    Q_UNUSED(opening);
}

HelpCenterPage::HelpCenterPage(QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("HelpCenterPage"));
}

QList<QWidget *> HelpCenterPage::buildHeaderActions() {
    auto *close = new ExIconButton({.icon = 59322, .text = nullptr, .onPressed = [this] { onCancelInfo(); },
                                    .iconSize = 18, .color = ThemeColor::hint(), .tooltip = QStringLiteral("关闭")});
    close->setObjectName(QStringLiteral("helpClose"));
    // The title keeps 60 clear at its right.
    close->setFixedWidth(60);
    return {close};
}

QCoro::Task<> HelpCenterPage::loadData() {
    // The page can be closed while the request runs; the guard is tested before any member is
    // touched.
    QPointer<HelpCenterPage> self(this);
    auto loading = CommonModel::getHelpList({.searchStr = QString()});
    QList<HelpData> groups = co_await loading;
    if (!self)
        co_return;
    // Puts the kinds in descending order of name, so "B" comes before "A". The sort is stable:
    // groups with the same name keep the order in which they arrived.
    if (ENV::isDesktopApp)
        std::stable_sort(groups.begin(), groups.end(), [](const HelpData &a, const HelpData &b) {
            return QString::compare(a.typeName.get(), b.typeName.get(), Qt::CaseSensitive) > 0;
        });
    self->groups_ = std::move(groups);
    self->showGroups();
}

QWidget *HelpCenterPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(10);
    auto *search = new SearchButton(QStringLiteral("输入要求助的内容"), [this] { (void)searchHelp(); });
    search->setObjectName(QStringLiteral("helpSearch"));
    l->addWidget(search);
    list_ = new QWidget;
    new QVBoxLayout(list_);
    list_->layout()->setContentsMargins(0, 0, 0, 0);
    list_->layout()->setSpacing(6);
    l->addWidget(list_);
    l->addStretch(1);
    // Draws the groups if they arrived before the body was built; otherwise the list stays empty
    // until loadData calls showGroups.
    showGroups();
    return body;
}

void HelpCenterPage::showGroups() {
    if (!list_)
        return; // built later, with the groups held by then
    // Clearing first lets showGroups run more than once without stacking the same groups twice.
    clearLayout(list_->layout());
    for (const HelpData &g : std::as_const(groups_)) {
        auto *heading = textView(g.typeName.get() + QStringLiteral("帮助视频"), TST::contentBold());
        heading->setObjectName(QStringLiteral("helpHeading"));
        list_->layout()->addWidget(heading);
        QList<QWidget *> lines;
        for (const HelpDataItems &item : g.items.get()) {
            // Copied for the handler, which runs long after this loop; `item` refers into groups_,
            // which another load replaces.
            const QString video = item.video.get(), title = item.title.get();
            lines.append(helpItemLine(item, {}, [video, title] { openHelpVideo(video, title); }));
        }
        auto *card = new CardContainer(lines, {.margin = Insets{}, .padding = Insets::all(6)});
        list_->layout()->addWidget(card);
    }
}

QString HelpCenterPage::markedEntry(const nlohmann::ordered_json &entry, const QString &searchText) {
    using namespace help_center_page;
    // Title and content are joined with nothing between them, so a match may span the seam: title
    // "ab", content "cd" and search text "bc" give "a┋bc┋d".
    return markAll(entryText(entry, "title") + entryText(entry, "content"), searchText);
}

QCoro::Task<> HelpCenterPage::searchHelp() {
    using namespace help_center_page;
    QPointer<HelpCenterPage> self(this);
    auto *selector = new SuperSelector(
        {.pageSize = 20,
         .storageKey = QStringLiteral("SearchHelp"),
         .listUrl = QStringLiteral("other/help/list"),
         .nameField = QStringLiteral("content"),
         .autoLoad = false,
         .itemBuilder = [](const nlohmann::ordered_json &e, const QString &q) -> QWidget * {
             auto *t = new SuperRichText(
                 {MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700, .color = HomeColor::found()}}},
                 markedEntry(e, q), {.style = TST::body(), .maxLines = 2, .overflow = TextOverflow::ellipsis});
             t->setObjectName(QStringLiteral("helpResult"));
             return t;
         }});
    selector->setObjectName(QStringLiteral("helpSelector"));
    auto picking = Routes::inst().to(selector);
    const std::any result = co_await picking;
    // The pointer form of any_cast gives null instead of throwing when the picker closes with no
    // result or one of another type.
    const auto *picked = std::any_cast<nlohmann::ordered_json>(&result);
    if (!self || !picked || !picked->is_object())
        co_return;
    const QString video = entryText(*picked, "video");
    // An entry without a video name has nothing to play, so picking it just closes the search.
    if (!video.isEmpty())
        openHelpVideo(video, entryText(*picked, "title"));
}
