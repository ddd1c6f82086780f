#include "app/MainLayoutView.h"

#include "app/DIContainer.h"
#include "app/MainContentScreen.h"
#include "app/MainLayoutRegions.h"
#include "app/PlaybackNavigationShortcutMonitor.h"
#include "app/RecoveryBannerView.h"
#include "app/SettingsView.h"
#include "app/WorkspacePanelDivider.h"
#include "app/WorkspacePanelRevealButton.h"
#include "engines/artwork/ArtworkCache.h"
#include "engines/library/LibraryEngine.h"
#include "engines/library/PlaylistEngine.h"
#include "engines/playback/AudioEngine.h"
#include "engines/playback/QueueEngine.h"
#include "engines/playback/WaveformGenerator.h"
#include "ui/eon/EonFonts.h"
#include "ui/eon/EonGradientPanel.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/EonTabOrder.h"
#include "ui/library/SidebarView.h"
#include "ui/player/BottomPlayerView.h"
#include "ui/player/NowPlayingPanelView.h"
#include "ui/player/PlayerIssueBanner.h"
#include "ui/player/QueueView.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackListView.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

EonGradientPanel* region(const EonGradient& gradient, const QString& name, QWidget* parent)
{
    auto* panel = new EonGradientPanel(gradient, parent);
    panel->setObjectName(name);
    return panel;
}

} // namespace

MainLayoutView::MainLayoutView(DIContainer& container, WorkspacePanelState& panels,
    TrackTableLayoutState& trackTableLayout, UndoManager& undoManager, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_panels(panels)
    , m_trackTableLayout(trackTableLayout)
    , m_undoManager(undoManager)
    , m_presenter(std::make_unique<MainLayoutPresenter>(panels, container.queueEngine(),
          [&playlists = container.playlistEngine()](
              const QUuid& id) { return playlists.getPlaylist(id); }))
{
    setObjectName(u"mainLayout"_s);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(eon::windowMinimumWidth, eon::windowMinimumHeight);

    MainLayoutPresenter& presenter = *m_presenter;
    const auto actions = [&presenter](WorkspacePanelSide side) {
        return WorkspacePanelDividerActions {
            [&presenter, side](double width) { presenter.resize(side, width); },
            [&presenter, side] { presenter.collapse(side); },
            [&presenter, side] { presenter.toggleLock(side); },
            [&presenter, side] { presenter.disable(side); },
        };
    };

    m_sidebar = region(eonPanelGradient(), u"sidebarRegion"_s, this);
    m_sidebarView = new SidebarView(container.playlistEngine(), m_sidebar);
    auto* sidebarLayout = new QVBoxLayout(m_sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->addWidget(m_sidebarView);
    m_leftDivider = new WorkspacePanelDivider(
        WorkspacePanelSide::left, actions(WorkspacePanelSide::left), this);
    m_content = new PlacingRegion(u"contentColumn"_s, this, [this] { placeOverlays(); });
    m_content->setMinimumWidth(eon::contentMinimumWidth);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_rightDivider = new WorkspacePanelDivider(
        WorkspacePanelSide::right, actions(WorkspacePanelSide::right), this);
    m_inspector = region(eonPanelGradient(), u"inspectorRegion"_s, this);
    (new QVBoxLayout(m_inspector))->setContentsMargins(0, 0, 0, 0);
    m_playerBar = region(eonPlayerBarGradient(), u"playerBarRegion"_s, this);
    m_playerBar->setFixedHeight(eon::playerBarHeight);

    // The recovery banner takes a row of its own above the content, so that
    // no title or header button sits under it; the side panels keep their
    // full height, as they have without it.
    m_bannerRow = new PlacingRegion(u"bannerRow"_s, this, [this] { placeOverlays(); });
    auto* contentWithBanner = new QVBoxLayout;
    contentWithBanner->setContentsMargins(0, 0, 0, 0);
    contentWithBanner->setSpacing(0);
    contentWithBanner->addWidget(m_bannerRow);
    // The bar's issue banner's room, when the open queue panel leaves it
    // none beside it over the content.
    m_issueRow = new QWidget(this);
    m_issueRow->setObjectName(u"issueBannerRow"_s);
    contentWithBanner->addWidget(m_issueRow);
    contentWithBanner->addWidget(m_content, 1);
    auto* workArea = new QHBoxLayout;
    workArea->setContentsMargins(0, 0, 0, 0);
    workArea->setSpacing(0);
    workArea->addWidget(m_sidebar);
    workArea->addWidget(m_leftDivider);
    workArea->addLayout(contentWithBanner, 1);
    workArea->addWidget(m_rightDivider);
    workArea->addWidget(m_inspector);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(workArea, 1);
    column->addWidget(new Hairline(this));
    column->addWidget(m_playerBar);

    m_leftReveal = new WorkspacePanelRevealButton(WorkspacePanelSide::left, m_content);
    m_rightReveal = new WorkspacePanelRevealButton(WorkspacePanelSide::right, m_content);
    connect(m_leftReveal, &QAbstractButton::clicked, this,
        [this] { m_presenter->reveal(WorkspacePanelSide::left); });
    connect(m_rightReveal, &QAbstractButton::clicked, this,
        [this] { m_presenter->reveal(WorkspacePanelSide::right); });

    m_banner = new RecoveryBannerView(m_bannerRow);
    connect(m_banner, &RecoveryBannerView::dismissed, this,
        [this] { m_container.dismissRecoveryMessage(); });
    m_outline = new WindowOutline(this);

    // The bar's queue panel and issue banner float over the whole layout.
    auto* barLayout = new QVBoxLayout(m_playerBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_bottomPlayer = new BottomPlayerView(
        { container.audioEngine(), container.queueEngine(), container.libraryEngine(),
            container.artworkCache(), container.waveformGenerator() },
        this, m_playerBar);
    barLayout->addWidget(m_bottomPlayer);
    // The right reveal tab keeps clear of the queue panel wherever it goes.
    connect(&m_bottomPlayer->presenter(), &PlayerBarPresenter::queueVisibleChanged, this,
        &MainLayoutView::placeOverlays);
    connect(
        m_bottomPlayer, &BottomPlayerView::overlaysPlaced, this, &MainLayoutView::placeOverlays);
    // The bar's issue banner stands over the content and hands its focus back there.
    m_bottomPlayer->setIssueColumn(m_content, m_issueRow);
    connect(m_bottomPlayer, &BottomPlayerView::issueBannerLeftWithFocus, this, [this] {
        if (m_contentScreen.list) {
            m_contentScreen.list->table()->setFocus(Qt::OtherFocusReason);
        }
    });
    // The restore error is the banner's to say; the bar does not repeat it.
    m_bottomPlayer->presenter().setShownElsewhere([&container](const std::exception_ptr& error) {
        return error == container.sessionRestoreError();
    });

    m_arrowKeys = new PlaybackNavigationShortcutMonitor(
        this,
        [&presenter] {
            return PlaybackNavigationConfiguration { presenter.canPlayPrevious(),
                presenter.canPlayNext(), [&presenter] { presenter.playPrevious(); },
                [&presenter] { presenter.playNext(); } };
        },
        this);

    for (auto signal :
        { &WorkspacePanelState::isLeftEnabledChanged, &WorkspacePanelState::isLeftExpandedChanged,
            &WorkspacePanelState::isLeftLockedChanged, &WorkspacePanelState::isRightEnabledChanged,
            &WorkspacePanelState::isRightExpandedChanged,
            &WorkspacePanelState::isRightLockedChanged }) {
        connect(&m_panels, signal, this, &MainLayoutView::updatePanels);
    }
    connect(&m_panels, &WorkspacePanelState::leftWidthChanged, this, &MainLayoutView::updatePanels);
    connect(
        &m_panels, &WorkspacePanelState::rightWidthChanged, this, &MainLayoutView::updatePanels);
    connect(&presenter, &MainLayoutPresenter::contentChanged, this, &MainLayoutView::updateContent);
    // The sidebar highlights the window's selection and sets it on a click.
    SidebarModel& sidebar = m_sidebarView->model();
    sidebar.setSelection(presenter.selection());
    connect(
        &presenter, &MainLayoutPresenter::selectionChanged, &sidebar, &SidebarModel::setSelection);
    connect(&sidebar, &SidebarModel::destinationChosen, &presenter,
        [&presenter](
            const NavigationDestination& destination) { presenter.setSelection(destination); });
    connect(&sidebar, &SidebarModel::settingsRequested, this, &MainLayoutView::settingsRequested);
    connect(&container.playlistEngine(), &PlaylistEngine::rootPlaylistsChanged, &presenter,
        &MainLayoutPresenter::playlistsChanged);
    connect(&container, &DIContainer::recoveryMessageChanged, this, &MainLayoutView::updateBanner);
    // Each time the application stops being active the session is written
    // before anything else happens; the value at start-up is not a change.
    connect(qApp, &QGuiApplication::applicationStateChanged, &presenter,
        &MainLayoutPresenter::applicationStateChanged);

    updatePanels();
    updateContent();
    updateBanner();
}

MainLayoutView::~MainLayoutView() = default;

QWidget& MainLayoutView::sidebarRegion() const
{
    return *m_sidebar;
}
QWidget& MainLayoutView::contentRegion() const
{
    return *m_content;
}
QWidget& MainLayoutView::inspectorRegion() const
{
    return *m_inspector;
}
QWidget& MainLayoutView::playerBarRegion() const
{
    return *m_playerBar;
}

WorkspacePanelDivider& MainLayoutView::divider(WorkspacePanelSide side) const
{
    return side == WorkspacePanelSide::left ? *m_leftDivider : *m_rightDivider;
}

WorkspacePanelRevealButton& MainLayoutView::revealButton(WorkspacePanelSide side) const
{
    return side == WorkspacePanelSide::left ? *m_leftReveal : *m_rightReveal;
}

QString MainLayoutView::contentTitle() const
{
    return m_contentScreen.list ? m_contentScreen.list->controller().title() : QString();
}

SettingsView* MainLayoutView::settingsSheet() const
{
    return m_settings.data();
}

void MainLayoutView::showSettings()
{
    if (m_settings) {
        return;
    }
    // A new sheet each time, so its own values start afresh.
    m_settings = new SettingsView(m_trackTableLayout, &m_undoManager, this);
    m_settings->setAttribute(Qt::WA_DeleteOnClose);
    m_settings->open();
}

namespace {

// The content keeps its minimum width while the panels leave room for it; in
// a window too narrow for both panels at their widths it takes what is left,
// so that no panel is pushed past the window's edge.
void fitContent(const QWidget& layout, QWidget& content, std::initializer_list<QWidget*> sides)
{
    int taken = 0;
    for (const QWidget* side : sides) {
        taken += side->isHidden() ? 0 : side->minimumWidth();
    }
    content.setMinimumWidth(std::clamp(layout.width() - taken, 0, eon::contentMinimumWidth));
}

} // namespace

void MainLayoutView::updatePanels()
{
    const MainLayoutPresenter& presenter = *m_presenter;
    const bool leftShown = presenter.isPanelShown(WorkspacePanelSide::left);
    const bool rightShown = presenter.isPanelShown(WorkspacePanelSide::right);
    m_leftReveal->setVisible(presenter.isRevealShown(WorkspacePanelSide::left));
    m_rightReveal->setVisible(presenter.isRevealShown(WorkspacePanelSide::right));
    keepFocusFromClosingPanel(leftShown, rightShown);
    m_sidebar->setVisible(leftShown);
    m_leftDivider->setVisible(leftShown);
    m_sidebar->setFixedWidth(qRound(m_panels.leftWidth()));
    m_leftDivider->setPanel(m_panels.leftWidth(), m_panels.isLeftLocked());
    m_inspector->setVisible(rightShown);
    updateNowPlaying(rightShown);
    m_rightDivider->setVisible(rightShown);
    m_inspector->setFixedWidth(qRound(m_panels.rightWidth()));
    m_rightDivider->setPanel(m_panels.rightWidth(), m_panels.isRightLocked());
    m_leftReveal->setLocked(m_panels.isLeftLocked());
    m_rightReveal->setLocked(m_panels.isRightLocked());
    fitContent(*this, *m_content, { m_sidebar, m_leftDivider, m_rightDivider, m_inspector });
    placeOverlays();
}

void MainLayoutView::keepFocusFromClosingPanel(bool leftShown, bool rightShown)
{
    // Qt would pass the focus of a panel that goes (its own Collapse button,
    // pressed by keys) on to the next control: the other panel's Collapse,
    // which the next Space would press. It goes to the tab that brings the
    // panel back, or to the content.
    QWidget* focus = window()->focusWidget();
    const auto inside = [focus](std::initializer_list<QWidget*> parts) {
        return focus && std::any_of(parts.begin(), parts.end(), [focus](QWidget* part) {
            return part == focus || part->isAncestorOf(focus);
        });
    };
    WorkspacePanelRevealButton* reveal = nullptr;
    // A divider's Collapse button floats beside it, a child of this view.
    if (!leftShown && inside({ m_sidebar, m_leftDivider, &m_leftDivider->collapseButton() })) {
        reveal = m_leftReveal;
    } else if (!rightShown
        && inside({ m_inspector, m_rightDivider, &m_rightDivider->collapseButton() })) {
        reveal = m_rightReveal;
    } else {
        return;
    }
    if (!reveal->isHidden() && reveal->isEnabled()) {
        reveal->setFocus(Qt::OtherFocusReason);
    } else if (m_contentScreen.list) {
        m_contentScreen.list->table()->setFocus(Qt::OtherFocusReason);
    }
}

void MainLayoutView::updateNowPlaying(bool shown)
{
    // Built only while the right panel is shown, so it starts afresh each time.
    if (!shown) {
        delete m_nowPlaying;
        m_nowPlaying = nullptr;
        return;
    }
    if (m_nowPlaying) {
        return;
    }
    m_nowPlaying
        = new NowPlayingPanelView({ m_container.audioEngine(), m_container.libraryEngine(),
                                      m_container.artworkCache(), m_container.metadataEngine() },
            m_inspector);
    NowPlayingPanelPresenter& panel = m_nowPlaying->presenter();
    panel.setSelectedTrack(m_presenter->selectedTrack());
    connect(m_presenter.get(), &MainLayoutPresenter::selectedTrackChanged, &panel,
        &NowPlayingPanelPresenter::setSelectedTrack);
    connect(&panel, &NowPlayingPanelPresenter::selectedTrackEdited, m_presenter.get(),
        &MainLayoutPresenter::setSelectedTrack);
    m_inspector->layout()->addWidget(m_nowPlaying);
    orderFocusByRegion();
}

namespace {

// Whether a quarter or more of `widget` lies under `overlay`, both in
// `layout`: a control there is hard to see, and its ring is cut. (The song
// table, with a corner under the queue panel, stays a stop.)
bool mostlyUnder(const QWidget& widget, const QWidget& overlay, const QWidget& layout)
{
    const QRect shown(widget.mapTo(&layout, QPoint()), widget.size());
    const QRect under = shown & overlay.geometry();
    return !shown.isEmpty()
        && 4 * qint64(under.width()) * under.height() >= qint64(shown.width()) * shown.height();
}

} // namespace

bool MainLayoutView::focusNextPrevChild(bool next)
{
    const QList<QWidget*> ordered = orderFocusByRegion();
    // A control the open queue panel hides is no Tab stop while it does: it
    // leaves the chain for this one move, so Tab goes on exactly as it would
    // to the next control that can be seen.
    QList<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> hidden;
    if (QWidget* panel = m_bottomPlayer->queueFrame(); panel && panel->isVisible()) {
        for (QWidget* control : ordered) {
            if (!panel->isAncestorOf(control) && control->isVisible()
                && mostlyUnder(*control, *panel, *this)) {
                hidden.push_back({ control, control->focusPolicy() });
                control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~Qt::TabFocus));
            }
        }
    }
    const bool moved = QWidget::focusNextPrevChild(next);
    for (const auto& [control, policy] : hidden) {
        if (control) {
            control->setFocusPolicy(policy);
        }
    }
    return moved;
}

QList<QWidget*> MainLayoutView::orderFocusByRegion()
{
    // Screens and panels come and go and join the focus chain at its end; Tab
    // still goes sidebar, recovery banner, content, the bar's issue banner
    // (over the content's foot), inspector, player bar, as the regions sit.
    // Inside each region it reads as the eye does. The issue banner in its
    // row above the content comes before it.
    m_issueInRow = !m_issueRow->isHidden();
    QWidget* issue = &m_bottomPlayer->banner();
    QList<QWidget*> ordered;
    for (QWidget* region :
        std::initializer_list<QWidget*> { m_sidebar, m_bannerRow, m_issueInRow ? issue : m_content,
            m_issueInRow ? m_content : issue, m_inspector, m_playerBar }) {
        ordered << EonTabOrder::readingOrder(region);
    }
    // The queue panel, open, follows the bar's queue button that opened it.
    if (QueueView* queue = m_bottomPlayer->queuePanel()) {
        ordered << EonTabOrder::readingOrder(queue);
    }
    EonTabOrder::chain(ordered);
    return ordered;
}

void MainLayoutView::updateContent()
{
    const MainContent content = m_presenter->content();
    if (m_contentScreen.widget && m_contentScreen.showInPlace(content)) {
        m_shownContent = content;
        return;
    }
    if (m_contentScreen.widget && m_shownContent == content) {
        return;
    }
    // The song list takes the focus when the window has none yet or had it
    // inside the screen that goes: the keys then act on the list at once.
    QWidget* focus = window()->focusWidget();
    const bool focusGoesWithScreen
        = !focus || (m_contentScreen.widget && m_contentScreen.widget->isAncestorOf(focus));
    MainLayoutPresenter& presenter = *m_presenter;
    const TrackListDependencies dependencies { m_container.libraryEngine(),
        m_container.queueEngine(), m_container.audioEngine(), m_container.artworkCache(),
        m_container.metadataEngine(), m_undoManager, m_trackTableLayout };
    MainContentScreen next = makeMainContentScreen(
        content, dependencies, m_container.playlistEngine(), m_importChooser, m_content);
    QWidget* screen = next.widget;
    TrackListView* list = next.list;
    list->setSelectedTrackBinding([&presenter] { return presenter.selectedTrack(); },
        [&presenter](std::optional<Track> track) { presenter.setSelectedTrack(track); });
    list->setInspectorVisibleBinding([&presenter] { return presenter.isInspectorVisible(); },
        [&presenter](bool visible) { presenter.setInspectorVisible(visible); });
    if (m_contentScreen.widget) {
        // Later: this may run inside a signal the old screen is handling.
        m_contentLayout->removeWidget(m_contentScreen.widget);
        m_contentScreen.widget->hide();
        m_contentScreen.widget->deleteLater();
    }
    m_contentScreen = std::move(next);
    m_shownContent = content;
    m_contentLayout->addWidget(screen);
    presenter.setVisibleCommandTarget(list->commandTarget());
    m_leftReveal->raise();
    m_rightReveal->raise();
    orderFocusByRegion();
    if (focusGoesWithScreen) {
        list->table()->setFocus(Qt::OtherFocusReason);
    }
}

void MainLayoutView::setImportFileChooser(ImportFileChooser* chooser)
{
    m_importChooser = chooser;
    if (m_contentScreen.widget) {
        m_contentScreen.setChooser(chooser);
    }
}

void MainLayoutView::updateBanner()
{
    const std::optional<QString>& message = m_container.recoveryMessage();
    // The text first: a banner that shows is announced with what it says.
    if (message) {
        m_banner->setMessage(*message);
    }
    m_banner->setVisible(message.has_value());
    m_bannerRow->setVisible(message.has_value());
    placeOverlays();
}

void MainLayoutView::placeOverlays()
{
    if (m_bottomPlayer && m_issueInRow == m_issueRow->isHidden()) {
        orderFocusByRegion();
    }
    const int middle = (m_content->height() - m_leftReveal->height()) / 2;
    m_leftReveal->move(0, middle);
    // The open queue panel floats over the content's right edge: the right
    // tab then sits just above it, where it and its ring can be seen.
    int rightTop = middle;
    if (const QWidget* queue = m_bottomPlayer ? m_bottomPlayer->queueFrame() : nullptr) {
        const int queueTop = m_content->mapFrom(this, queue->geometry().topLeft()).y();
        rightTop = std::max(0, std::min(middle, queueTop - eon::spaceM - m_rightReveal->height()));
    }
    m_rightReveal->move(m_content->width() - m_rightReveal->width(), rightTop);

    if (!m_banner->isHidden()) {
        const int across = m_bannerRow->width();
        // Narrower margins where they let it say all of its message.
        QSize size = m_banner->fitTo(across - 2 * eon::bannerSideMargin);
        if (m_banner->isCut()) {
            size = m_banner->fitTo(across - 2 * eon::spaceM);
            if (m_banner->isCut()) {
                size = m_banner->fitTo(across - 2 * eon::bannerSideMargin);
            }
        }
        m_bannerRow->setFixedHeight(eon::bannerTopMargin + size.height() + eon::bannerBottomMargin);
        m_banner->setGeometry(
            QRect(QPoint((across - size.width()) / 2, eon::bannerTopMargin), size));
    }
    keepContentClearOfIssue();
    m_outline->setGeometry(rect());
    // What rose above the outline (a panel that floats over the window) goes
    // just under it instead: raising the window-sized outline would repaint
    // the whole window whenever a panel opens.
    QList<QWidget*> above;
    const QObjectList& stack = children();
    for (qsizetype i = stack.indexOf(m_outline) + 1; i < stack.size(); ++i) {
        if (auto* widget = qobject_cast<QWidget*>(stack[i]); widget && !widget->isWindow()) {
            above.push_back(widget);
        }
    }
    for (QWidget* widget : std::as_const(above)) {
        widget->stackUnder(m_outline);
    }
}

void MainLayoutView::keepContentClearOfIssue()
{
    // The bar's issue banner floating over the content's foot, with its
    // shadow, takes that strip from the content: no row scrolls or is
    // focused beneath it, and rows moving under it never paint it (and its
    // shadow's blur) again.
    int covered = 0;
    const QWidget* issue = m_bottomPlayer ? &m_bottomPlayer->banner() : nullptr;
    if (issue && !issue->isHidden() && m_issueRow->isHidden()) {
        QRectF reach = issue->rect();
        if (const QGraphicsEffect* effect = issue->graphicsEffect()) {
            reach = effect->boundingRectFor(reach);
        }
        const int top = issue->mapTo(this, QPoint(0, int(std::floor(reach.top())))).y();
        const int bottom = m_content->mapTo(this, QPoint(0, m_content->height())).y();
        covered = std::clamp(bottom - top, 0, m_content->height());
    }
    if (m_contentLayout->contentsMargins().bottom() != covered) {
        m_contentLayout->setContentsMargins(0, 0, 0, covered);
    }
}

void MainLayoutView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect(), QBrush(eonWindowGradient().toLinearGradient(layoutDirection())));
}

void MainLayoutView::resizeEvent(QResizeEvent*)
{
    fitContent(*this, *m_content, { m_sidebar, m_leftDivider, m_rightDivider, m_inspector });
    placeOverlays();
}

} // namespace kivo
