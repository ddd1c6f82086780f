// Renders every page of the gallery to PNG files, offscreen:
//   kivo-gallery OUT          writes OUT/<page>.png
//   kivo-gallery --check OUT  the same, quietly (the test run)
// Either fails when a page renders an empty image.
#include "Gallery.h"
#include "app/DIContainer.h"
#include "platform/UserDefaults.h"
#include "ui/eon/EonAppearance.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace kivo::gallery {

// Stores the seeding callback only; nothing is built until container() is first called, so the
// seed runs only if some page asks for the container.
Context::Context(std::function<void(const QString& dataFolder)> seed)
    : m_seed(std::move(seed))
{
}

Context::~Context() = default;

DIContainer& Context::container()
{
    // Built once, then reused by every later page that asks, so all those pages share one
    // container and one seeded data folder.
    if (!m_container) {
        DIContainerOptions options;
        options.dataFolder = m_folder.filePath(u"data"_s);
        // The data folder is created and filled before the container is constructed, so the
        // container meets the seeded files on its first read.
        if (m_seed) {
            QDir().mkpath(*options.dataFolder);
            m_seed(*options.dataFolder);
        }
        options.defaults = freshDefaults();
        options.homeFolder = m_folder.filePath(u"home"_s);
        m_container = std::make_unique<DIContainer>(options);
        // Waits for bootstrapFinished or at most 10 seconds, whichever comes first; after the
        // timeout the container is returned whether or not its bootstrap finished.
        if (!m_container->isBootstrapFinished()) {
            QEventLoop loop;
            QObject::connect(
                m_container.get(), &DIContainer::bootstrapFinished, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    return *m_container;
}

std::shared_ptr<UserDefaults> Context::freshDefaults()
{
    // The counter is bumped before formatting, so each call gets a settings file of its own under
    // the context's folder and no two callers share stored defaults.
    return std::make_shared<SettingsUserDefaults>(
        m_folder.filePath(u"settings-%1.json"_s.arg(++m_settingsCount)));
}

Stage::Stage(int columns)
    : m_grid(new QGridLayout(this))
    , m_columns(columns)
{
    m_grid->setContentsMargins(eon::space5XL, eon::space5XL, eon::space5XL, eon::space5XL);
    m_grid->setHorizontalSpacing(eon::space5XL);
    m_grid->setVerticalSpacing(18);
}

// Samples fill the grid row by row: with 2 columns the fifth sample (m_count 4) lands at row 2,
// column 0. The caption sits under its sample, and the trailing stretch keeps both at the top of
// the cell.
void Stage::add(const QString& caption, QWidget* sample)
{
    auto* cell = new QWidget(this);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(eon::spaceM);
    auto* label = new QLabel(caption, cell);
    // Plain text so captions containing < or & show literally.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, eonTextTertiary());
    label->setPalette(palette);
    // The sample is owned through its cell, so callers can pass unparented widgets and never
    // delete them.
    sample->setParent(cell);
    column->addWidget(sample, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(label, 0, Qt::AlignLeft);
    column->addStretch(1);
    m_grid->addWidget(cell, m_count / m_columns, m_count % m_columns);
    ++m_count;
}

// Every column gets the same minimum width and stretch, so the columns stay equal whatever their
// samples' widths.
void Stage::setEvenColumns(int width)
{
    for (int column = 0; column < m_columns; ++column) {
        m_grid->setColumnMinimumWidth(column, width);
        m_grid->setColumnStretch(column, 1);
    }
}

void Stage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black goes down first so any translucent part of the window gradient is drawn over black
    // rather than over nothing.
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect(), QBrush(eonWindowGradient().toLinearGradient()));
}

// Runs open, then grabs the last QMenu found under owner into a label and closes that menu. The
// returned label has no parent; if no menu exists it holds no picture.
QWidget* popupMenuPicture(QWidget* owner, const std::function<void()>& open)
{
    open();
    auto* picture = new QLabel;
    const QList<QMenu*> menus = owner->findChildren<QMenu*>();
    if (!menus.isEmpty()) {
        QMenu* menu = menus.last();
        // Lays the menu out first so the grab has the menu's full laid-out size.
        menu->adjustSize();
        picture->setPixmap(menu->grab());
        menu->close();
    }
    return picture;
}

namespace {

// Spins a nested event loop for the given time so queued layouts, timers and repaints are
// delivered before the caller goes on.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// An empty picture is a null image or one of a single colour.
bool isEmpty(const QImage& image)
{
    // Images under 2×2 count as empty. Otherwise only every third pixel in each direction is
    // compared with the top-left one, so a difference lying only between sampled pixels goes
    // unseen.
    if (image.isNull() || image.width() < 2 || image.height() < 2) {
        return true;
    }
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

} // namespace kivo::gallery

int main(int argc, char** argv)
{
    using namespace kivo::gallery;
    // Must be set before QApplication is constructed, since the platform plugin is chosen then; it
    // lets pages render with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(u"Halvern"_s);
    QApplication::setApplicationName(u"KIVO-VOVID-gallery"_s);
    kivo::applyEonAppearance();

    QStringList arguments = QApplication::arguments().mid(1);
    // --check may appear anywhere among the arguments; every copy is removed, and exactly one
    // argument, the output folder, must remain, otherwise exit code 2.
    const bool check = arguments.removeAll(u"--check"_s) > 0;
    if (arguments.size() != 1) {
        std::fputs("usage: kivo-gallery [--check] OUT\n", stderr);
        return 2;
    }
    const QDir out(arguments.first());
    if (!QDir().mkpath(out.absolutePath())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.absolutePath()));
        return 1;
    }

    // Declared before the pages because page builders capture it by reference and call it while
    // rendering.
    Context context;
    QList<Page> pages;
    // Pages render, and are reported, in the order they are registered here.
    addEonPages(pages);
    addChooserPages(pages);
    addFocusRingPages(pages);
    addShellPages(pages, context);
    addEditingPages(pages);
    addPlayerPages(pages, context);
    addNowPlayingPages(pages);
    addSongTablePages(pages, context);
    addAppPages(pages, context);
    addLibraryExtrasPages(pages, context);
    addLibraryPages(pages, context);

    int failures = 0;
    for (const Page& page : pages) {
        // Each widget lives only for its own iteration and is destroyed before the next page is
        // built.
        std::unique_ptr<QWidget> widget = page.build();
        // An empty page size lets the widget choose its own size; otherwise the page's fixed size
        // is used.
        if (page.size.isEmpty()) {
            widget->adjustSize(); // as a window would open: height for its width
        } else {
            widget->resize(page.size);
        }
        widget->show();
        settle(150); // layouts, queued updates and press animations
        const QImage image = widget->grab().toImage();
        const QString file = out.filePath(page.name + u".png"_s);
        const bool empty = isEmpty(image);
        // An empty image is reported and never saved; a failed save is reported the same way.
        // Either counts as one failure and skips printing the path.
        if (empty || !image.save(file)) {
            std::fprintf(stderr, "page %s: %s\n", qPrintable(page.name),
                empty ? "rendered an empty image" : "could not be written");
            ++failures;
            continue;
        }
        // In check mode only failures are printed, to stderr.
        if (!check) {
            std::printf("%s\n", qPrintable(file));
        }
    }
    // Exit code 1 if any page failed, whatever the count.
    return failures ? 1 : 0;
}
