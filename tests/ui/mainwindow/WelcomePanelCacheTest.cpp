// The welcome panel kept from the last start: taken back whole, only for exactly what it was
// printed for, and never from a damaged file.
#include "MainWindowFixture.h"

#include "ui/mainwindow/WelcomePanelCache.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace lyalbum::test {
namespace {

ui::WelcomePanelFor panelFor() {
    return {QSize(560, 480), 1.0, QStringLiteral("/settings/LYXC_background.jpg|6999|1000"), 70,
            ui::welcomeContact(QStringLiteral("0.1.0"))};
}

// Draws the panel over a plain 8x8 solid background, so the drawing depends only on the size,
// pixel ratio, first line and contact; the background stamp goes into the key and never into the
// drawing.
ui::PanelDrawing printed(const ui::WelcomePanelFor& panel) {
    QImage background(8, 8, QImage::Format_RGB32);
    background.fill(QColor(200, 230, 250));
    return ui::drawWelcomePanel({panel.size, panel.devicePixelRatio, background}, panel.firstLineY,
                                panel.contact);
}

// Each test gets its own fresh temporary directory, so no kept panel is carried over from another
// test; font substitutions are installed before any panel is drawn.
class WelcomePanelCache : public ::testing::Test {
protected:
    void SetUp() override {
        ui::installFontSubstitutions();
        ASSERT_TRUE(dir_.isValid());
    }
    // The file does not exist until keepWelcomePanel writes it, which the missing case relies on.
    QString file() const { return dir_.filePath(QStringLiteral("welcome-panel")); }

    QTemporaryDir dir_;
};

TEST_F(WelcomePanelCache, AKeptPanelComesBackWholeForItsKey) {
    const ui::WelcomePanelFor panel = panelFor();
    const ui::PanelDrawing drawing = printed(panel);
    const QByteArray key = ui::welcomePanelKey(panel);
    // Keeping must succeed here, or the reading below would check nothing.
    ASSERT_TRUE(ui::keepWelcomePanel(file(), key, drawing));

    const std::optional<ui::PanelDrawing> kept = ui::keptWelcomePanel(file(), key);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->image, drawing.image);
    // The pixel ratio is checked on its own as well as the pixels.
    EXPECT_EQ(kept->image.devicePixelRatio(), drawing.image.devicePixelRatio());
    // Asserted rather than expected, so the loop below never indexes past the kept lines.
    ASSERT_EQ(kept->lines.size(), drawing.lines.size());
    for (std::size_t i = 0; i < drawing.lines.size(); ++i) {
        EXPECT_EQ(kept->lines[i].text, drawing.lines[i].text);
        EXPECT_EQ(kept->lines[i].rect, drawing.lines[i].rect);
        EXPECT_EQ(kept->lines[i].font, drawing.lines[i].font);
        EXPECT_EQ(kept->lines[i].color, drawing.lines[i].color);
    }
}

TEST_F(WelcomePanelCache, EverythingThePanelDependsOnChangesTheKey) {
    const QByteArray key = ui::welcomePanelKey(panelFor());
    // The same inputs must give the same key twice, or no kept panel could ever match.
    EXPECT_EQ(ui::welcomePanelKey(panelFor()), key);
    // Each entry changes exactly one input; its name goes into the failure message.
    const std::pair<const char*, std::function<void(ui::WelcomePanelFor&)>> changes[] = {
        {"size", [](ui::WelcomePanelFor& p) { p.size.setHeight(300); }},
        {"pixel ratio", [](ui::WelcomePanelFor& p) { p.devicePixelRatio = 1.25; }},
        {"background file",
         [](ui::WelcomePanelFor& p) {
             // Only the "1000" part of the stamp changes and its path stays, so the key must
             // follow the whole stamp and not just the file's path.
             p.backgroundStamp.replace(QStringLiteral("1000"), QStringLiteral("2000"));
         }},
        {"no background", [](ui::WelcomePanelFor& p) { p.backgroundStamp.clear(); }},
        {"first line", [](ui::WelcomePanelFor& p) { p.firstLineY = 120; }},
        {"version", [](ui::WelcomePanelFor& p) { p.contact = ui::welcomeContact(QStringLiteral("0.2.0")); }},
    };
    for (const auto& [name, change] : changes) {
        // Every change starts from a fresh copy, so only one field differs from the baseline key.
        ui::WelcomePanelFor panel = panelFor();
        change(panel);
        EXPECT_NE(ui::welcomePanelKey(panel), key) << name;
    }
}

TEST_F(WelcomePanelCache, AMissingDamagedOrOtherPanelIsNotTaken) {
    const ui::WelcomePanelFor panel = panelFor();
    const QByteArray key = ui::welcomePanelKey(panel);
    // Nothing has been kept yet, so there is no file to read.
    EXPECT_FALSE(ui::keptWelcomePanel(file(), key)) << "missing";

    ASSERT_TRUE(ui::keepWelcomePanel(file(), key, printed(panel)));
    // A key differing only by one trailing byte is enough to refuse the panel.
    EXPECT_FALSE(ui::keptWelcomePanel(file(), key + "x")) << "kept for another key";

    QFile kept(file());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The good file's bytes are the source of the cut and lengthened copies below.
    const QByteArray whole = kept.readAll();
    kept.close();
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        // The real key followed by values that claim a picture far larger than the whole file,
        // with no pixel data after them.
        out << key << qint32(30000) << qint32(30000) << qint32(120000) << double(1) << quint32(0);
    }
    // For "header only" the cut falls just before the first bytes of "欢迎", and at 200 bytes when
    // that text is missing or sits at the very start.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"a picture larger than the file", huge},
        {"cut short", whole.left(whole.size() - 100)},
        {"longer", whole + "more"},
        {"header only", whole.left(whole.indexOf("欢迎") > 0 ? whole.indexOf("欢迎") : 200)},
        {"not a panel", QByteArray(4096, 'z')},
        {"empty", QByteArray()},
    };
    for (const auto& [name, bytes] : damaged) {
        QFile write(file());
        // Truncate drops every byte of the previous case; the key stays right, so only the damage
        // can refuse the panel.
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(bytes);
        write.close();
        EXPECT_FALSE(ui::keptWelcomePanel(file(), key)) << name;
    }
}

// The window at its start takes the panel the last start kept; with another background it prints
// the panel anew.
class WelcomePanelAtStart : public MainWindowTest {};

TEST_F(WelcomePanelAtStart, TheLastStartsPanelIsShownUntilWhatItShowsChanges) {
    start();
    const QString kept = ui::welcomePanelFile();
    ASSERT_TRUE(QFile::exists(kept)) << "the first start keeps its panel";
    QByteArray key;
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        // The key is the first item of the kept file and is read with the same stream version the
        // header above is written with.
        in.setVersion(QDataStream::Qt_6_4);
        in >> key;
    }
    // A panel only the cache can hold: the next start shows it.
    ui::PanelDrawing marked = window_->shownPanel();
    // Solid green is a drawing no real print produces, so seeing it at the next start proves it
    // came from the cache.
    marked.image.fill(QColor(0, 200, 0));
    // Kept under the key the window itself wrote, so the next start takes it as its own.
    ASSERT_TRUE(ui::keepWelcomePanel(kept, key, marked));
    start();
    EXPECT_EQ(window_->shownPanel().image.pixelColor(5, 5), QColor(0, 200, 0));

    // Another background picture: printed again, over it.
    QImage background(40, 30, QImage::Format_RGB32);
    background.fill(QColor(250, 250, 120));
    // A new background file under the name the window reads changes what the key covers, so the
    // green panel no longer matches.
    ASSERT_TRUE(background.save(settingsFolder() + QStringLiteral("LYXC_background.jpg"), "JPEG", 95));
    start();
    // The panel is printed anew over the yellow background instead of the green one being shown.
    EXPECT_NE(window_->shownPanel().image.pixelColor(5, 5), QColor(0, 200, 0));
}

} // namespace
} // namespace lyalbum::test
