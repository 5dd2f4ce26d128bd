#pragma once

#include "core/imaging/Thumbnails.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

namespace lyalbum::ui {

// Thumbnails of disk photos decoded side by side, on every core, before a loop draws them one by
// one: the drawing then only copies pixels.
class PreparedThumbnails {
public:
    // Decodes the photos at paths for thumbnail boxes of this size on a screen of this pixel ratio.
    void prepare(const QStringList& paths, QSize boxSize, qreal devicePixelRatio);
    void clear() { ready_.clear(); }
    const imaging::ThumbnailPicture* find(const QString& path) const;

private:
    QHash<QString, imaging::ThumbnailPicture> ready_;
};

} // namespace lyalbum::ui
