/*
 * Maps each Picture to a resource file stem and a logical size, and loads it from the compiled-in
 * resources at 1× or 2×. image is the one loader: it picks the scale from the ratio, reads the PNG
 * with format guessing off and sets the scale on the result; pixmap, icon and layoutButtonIcon
 * build on it. readJpegNamed and programIcon read their files the same way, by a fixed format
 * first.
 */
#include "Pictures.h"

#include <QGuiApplication>
#include <QImageReader>

namespace lyalbum::ui::pictures {

namespace {

// A picture's resource file stem, without folder, scale mark or suffix, and its logical size.
struct Entry {
    const char* file;
    QSize size;
};

Entry entry(Picture picture) {
    switch (picture) {
    case Picture::Toolbar:
        return {"toolbar", kToolbarSize};
    case Picture::ToolbarFiller:
        return {"toolbar_filler", kToolbarFillerSize};
    case Picture::WindowButtons:
        return {"window_buttons", kWindowButtonsSize};
    case Picture::ResizeGrip:
        return {"resize_grip", kResizeGripSize};
    case Picture::LayoutA:
        return {"layout_a", kLayoutButtonSize};
    case Picture::LayoutB:
        return {"layout_b", kLayoutButtonSize};
    case Picture::LayoutC:
        return {"layout_c", kLayoutButtonSize};
    case Picture::LayoutD:
        return {"layout_d", kLayoutButtonSize};
    case Picture::LayoutASelected:
        return {"layout_a_on", kLayoutButtonSize};
    case Picture::LayoutBSelected:
        return {"layout_b_on", kLayoutButtonSize};
    case Picture::LayoutCSelected:
        return {"layout_c_on", kLayoutButtonSize};
    case Picture::LayoutDSelected:
        return {"layout_d_on", kLayoutButtonSize};
    case Picture::MoveTop:
        return {"move_top", kMoveButtonSize};
    case Picture::MoveUp:
        return {"move_up", kMoveButtonSize};
    case Picture::MoveDown:
        return {"move_down", kMoveButtonSize};
    case Picture::MoveBottom:
        return {"move_bottom", kMoveButtonSize};
    case Picture::MusicIcon:
        return {"kind_music", kKindIconSize};
    case Picture::LyricsIcon:
        return {"kind_lyrics", kKindIconSize};
    case Picture::OtherFileIcon:
        return {"kind_other", kKindIconSize};
    case Picture::TipBubble:
        return {"tip_bubble", kTipBubbleSize};
    case Picture::AboutScroll:
        return {"about_scroll", kAboutScrollSize};
    case Picture::TitleIcon:
        return {"title_icon", kTitleIconSize};
    case Picture::PlayerStopped:
        return {"player_stopped", kPlayerFaceSize};
    case Picture::PlayerPlaying:
        return {"player_playing", kPlayerFaceSize};
    }
    // Reached only for a value outside the enumeration; it falls back to the toolbar rather than
    // returning nothing.
    return {"toolbar", kToolbarSize};
}

// A positive ratio is used as given; zero or less means the application's ratio, or 1.0 when no
// QGuiApplication exists.
qreal effectiveRatio(qreal devicePixelRatio) {
    if (devicePixelRatio > 0)
        return devicePixelRatio;
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QString pathAt(Picture picture, int scale) {
    const QString base = QStringLiteral(":/lyalbum/ui/") + QLatin1String(entry(picture).file);
    return scale == 1 ? base + QStringLiteral(".png") : base + QStringLiteral("@2x.png");
}

} // namespace

QSize pictureSize(Picture picture) {
    return entry(picture).size;
}

QString picturePath(Picture picture) {
    return pathAt(picture, 1);
}

QImage image(Picture picture, qreal devicePixelRatio) {
    // Only two scales exist: a ratio of 1.5 takes the 2× file, and 1.0 or below takes the 1× file.
    const int scale = effectiveRatio(devicePixelRatio) > 1.0 ? 2 : 1;
    // Read as the PNG it is: guessing the format would load every image plugin Qt has.
    QImageReader reader(pathAt(picture, scale), "png");
    reader.setAutoDetectImageFormat(false);
    QImage result = reader.read();
    // Setting the scale as the image's ratio makes a 2× image paint at half its pixel size, its
    // logical size.
    result.setDevicePixelRatio(scale);
    return result;
}

QPixmap pixmap(Picture picture, qreal devicePixelRatio) {
    return QPixmap::fromImage(image(picture, devicePixelRatio));
}

QImage readJpegNamed(const QString& path) {
    QImageReader reader(path, "jpeg");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    // When the JPEG read fails, QImage(path) reads the file again with its format guessed from the
    // content, so a PNG named .jpg still loads; a file unreadable both ways gives a null image.
    return image.isNull() ? QImage(path) : image;
}

QIcon programIcon() {
    QIcon result;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QImageReader reader(QStringLiteral(":/lyalbum/desktop/icons/%1.png").arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        result.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return result;
}

QIcon icon(Picture picture) {
    QIcon result;
    result.addPixmap(pixmap(picture, 1.0));
    result.addPixmap(pixmap(picture, 2.0));
    return result;
}

QIcon layoutButtonIcon(char letter) {
    static constexpr Picture kOff[] = {Picture::LayoutA, Picture::LayoutB, Picture::LayoutC,
                                       Picture::LayoutD};
    static constexpr Picture kOn[] = {Picture::LayoutASelected, Picture::LayoutBSelected,
                                      Picture::LayoutCSelected, Picture::LayoutDSelected};
    // Letters outside 'A' to 'D', lowercase ones included, fall back to index 1, the B pictures.
    const int index = letter >= 'A' && letter <= 'D' ? letter - 'A' : 1;
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        // Off holds the unselected picture and On the selected one; PictureOption's paintEvent
        // picks between them by its checked state.
        result.addPixmap(pixmap(kOff[index], ratio), QIcon::Normal, QIcon::Off);
        result.addPixmap(pixmap(kOn[index], ratio), QIcon::Normal, QIcon::On);
    }
    return result;
}

} // namespace lyalbum::ui::pictures
