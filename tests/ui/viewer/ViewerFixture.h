#pragma once
// A started main window whose viewer runs on manual timers and a recording "open", with helpers
// that make photos, files and albums in a temporary folder.

#include "ui/mainwindow/MainWindowFixture.h"

#include "ManualTicker.h"
#include "support/TestSupport.h"

#include "AlbumMaking.h"
#include "core/album/AlbumWriter.h"
#include "ui/common/Canvas.h"
#include "ui/viewer/Viewer.h"
#include "ui/viewer/ZoomBar.h"
#include "ui/workset/WorksetView.h"

#include <QImageWriter>
#include <QPainter>

namespace lyalbum::test {

inline const QColor kLeftColour(220, 30, 30);
inline const QColor kRightColour(30, 30, 220);

// Left half red, right half blue.
inline QImage twoHalves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), kLeftColour);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), kRightColour);
    return image;
}

inline bool near(QColor a, QColor b, int tolerance = 60) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <=
           tolerance;
}

class ViewerTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(files_.isValid());
        ASSERT_TRUE(QDir(files_.path()).mkpath(QStringLiteral("照片")));
    }

    ui::FrmMain& startViewer(const QString& layout = QStringLiteral("B")) {
        ui::FrmMain& window = start(layout, tasks::manualTickers());
        desktop_.allowOpen = true;
        return window;
    }

    ui::Viewer& viewer() { return controller<ui::Viewer>(*window_); }
    workset::WorkingSet& set() { return window_->workingSet(); }
    tasks::ManualTicker& timer1() { return static_cast<tasks::ManualTicker&>(viewer().Timer1()); }
    tasks::ManualTicker& timerZoom() { return static_cast<tasks::ManualTicker&>(viewer().Timer_Zoom()); }

    QString folder() const { return files_.path() + QStringLiteral("/照片/"); }

    QString writePhoto(const QString& name, QSize size) {
        const QString path = folder() + name;
        QImageWriter writer(path);
        writer.setFormat(name.toLower().endsWith(u".bmp") ? "bmp" : "jpg");
        EXPECT_TRUE(writer.write(twoHalves(size)));
        return path;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder() + name;
        writeAll(path, bytes);
        return path;
    }

    // Adds files in order (each drawn at once) and returns how many items there are.
    int add(const QStringList& paths) {
        for (const QString& path : paths)
            controller<ui::WorksetView>(*window_).addPath(path);
        return set().count();
    }

    // An album of the given files in the files folder; with a password its key goes into the
    // keyring, as opening it would have done.
    QString makeAlbum(const QString& name, const QStringList& paths, const QString& password = {}) {
        const QString path = files_.path() + u'/' + name;
        QList<album::MemberSource> members;
        for (const QString& file : paths)
            members.append(
                {file, QFileInfo(file).fileName(), QStringLiteral("说明") + QFileInfo(file).baseName()});
        album::AlbumKey key = test::makeAlbum(path, members, password);
        if (!password.isEmpty())
            context_->keyring().remember(path, std::move(key), album::SecureBytes::fromText(password));
        return path;
    }

    // Selects item n as a click on its row does; selecting the selected row shows it again.
    void select(int n) {
        if (control<QListWidget>(*window_, "List_LST")->currentRow() == n - 1)
            viewer().showSelectedItem();
        else
            control<QListWidget>(*window_, "List_LST")->setCurrentRow(n - 1);
    }
    ui::ZoomBar* zoomBar() const { return control<ui::ZoomBar>(*window_, "PicZoom"); }
    ui::Canvas* transitionCopy() const { return control<ui::Canvas>(*window_, "PicShowMe2"); }
    // The picture area once the photo being decoded has arrived.
    QImage picture() {
        viewer().settlePictures();
        return control<ui::Canvas>(*window_, "PicShowMe")->image();
    }

    QTemporaryDir files_;
    // What the desktop was asked to open, and whether it manages.
    QStringList& opened_ = desktop_.openedPaths;
    bool& openerWorks_ = desktop_.openAnswer;
};

} // namespace lyalbum::test
