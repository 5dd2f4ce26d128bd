#pragma once
// A main window with real files to add: photos of known sizes and colours, songs, lyrics, other
// files and albums made of them, all in a temporary folder.

#include "ui/mainwindow/MainWindowFixture.h"

#include "AlbumMaking.h"
#include "PhotoMaking.h"
#include "core/album/AlbumWriter.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/viewer/Viewer.h"
#include "ui/workset/WorksetView.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace lyalbum::test {

class WorksetTest : public MainWindowTest {
protected:
    using Record = workset::Record;

    // A photo of one colour; the suffix chooses JPEG or BMP.
    QString photo(const QString& name, QSize size, const QColor& colour = Qt::red) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = files_.filePath(name);
        const QByteArray format = name.toLower().endsWith(u".bmp") ? "BMP" : "JPEG";
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image)) << qPrintable(path);
        return path;
    }
    // A JPEG whose EXIF orientation says how to turn it upright.
    QString turnedPhoto(const QString& name, QSize stored, int orientation) {
        QImage image(stored, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = files_.filePath(name);
        writeAll(path, withExifOrientation(encodePicture(image), orientation));
        return path;
    }
    QString file(const QString& name, const QByteArray& bytes = "not a picture") {
        const QString path = files_.filePath(name);
        writeAll(path, bytes);
        return path;
    }
    QString folder() const { return files_.path() + u'/'; }

    // An album of the given files, each member named as its file and noted "说明 " + its name.
    QString makeAlbum(const QString& name, const QStringList& paths, const QString& password = {},
                      album::AlbumKey* key = nullptr) {
        QList<album::MemberSource> members;
        for (const QString& path : paths) {
            const QString member = QFileInfo(path).fileName();
            members.append({path, member, u"说明 " + member});
        }
        album::AlbumKey made = test::makeAlbum(files_.filePath(name), members, password);
        if (key)
            *key = std::move(made);
        return files_.filePath(name);
    }

    ui::WorksetView& view() { return controller<ui::WorksetView>(*window_); }
    workset::WorkingSet& set() { return window_->workingSet(); }
    ui::Canvas* thumb(int n) { return view().thumbnail(n); }
    QString record(int n, Record which) { return set().record(n, which); }
    // The picture area once the photo being decoded for it has arrived.
    QImage shownPicture() {
        controller<ui::Viewer>(*window_).settlePictures();
        return control<ui::Canvas>(*window_, "PicShowMe")->image();
    }

    QStringList rowTexts() const {
        QStringList texts;
        for (int row = 0; row < control<QListWidget>(*window_, "List_LST")->count(); ++row)
            texts.append(control<QListWidget>(*window_, "List_LST")->item(row)->text());
        return texts;
    }
    // The colour of thumbnail n at a point, in logical pixels, once the pictures asked for have
    // arrived (unless told not to wait).
    QColor pixel(int n, QPoint at, bool settled = true) {
        if (settled)
            view().settleThumbnails();
        const QImage& image = thumb(n)->image();
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(QPointF(at * ratio).toPoint());
    }
    // How many pixels of a rectangle of thumbnail n are not white: something was drawn there.
    int inkIn(int n, QRect area, bool settled = true) {
        if (settled)
            view().settleThumbnails();
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                ink += pixel(n, {x, y}, false) != QColor(Qt::white);
        }
        return ink;
    }
    static bool near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    }
    static std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }

    QTemporaryDir files_;
};

} // namespace lyalbum::test
