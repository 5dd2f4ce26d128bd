#pragma once
// What a new album is made of: the ticked items in list order, and for each the file whose bytes
// become its member. Files on disk go in as they are; members of opened albums are written out
// first, and photos are scaled first when the user asks for it. Those copies live in a folder of
// their own inside the run's private folder, which goes away with the MemberFiles that made it.

#include "core/album/AlbumReader.h"
#include "core/album/AlbumWriter.h"
#include "core/common/Result.h"
#include "core/workset/WorkingSet.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <functional>
#include <map>
#include <optional>

namespace lyalbum::shell {
class PrivateCopies;
}

namespace lyalbum::ui::make {

// A ticked item as the album takes it.
struct TickedItem {
    int number = 0;   // its item number
    QString name;     // the item name: the member's name
    QString note;     // its "P"n"_Memo" record
    QString filePath; // a file on disk; empty for an album member
    std::optional<workset::AlbumReference> member;
};

// The ticked items, in list order.
QList<TickedItem> tickedItems(const workset::WorkingSet& set);
// The albums the ticked members come from, each once, in the order first met.
QStringList sourceAlbums(const QList<TickedItem>& items);

// An album the members are copied from: its index (unlocked) and, with a password, its key.
struct OpenedSource {
    album::AlbumIndex index;
    std::optional<album::AlbumKey> key;
};
using OpenedSources = std::map<QString, OpenedSource>;

struct PrepareOptions {
    bool scalePhotos = false;
    int maxSide = 800;
    // Called before item i of n is copied or scaled (items that go in as they are skip it).
    std::function<void(int i, int n)> progress;
    // Asked before each item: true stops with ErrorKind::Stopped.
    std::function<bool()> stopRequested;
};

class MemberFiles {
public:
    // The copies go into a new folder inside privateFolder (the run's private folder, or why it
    // could not be made), made when the first copy is; each copy is readable by its owner only.
    // Works on any thread.
    MemberFiles(Result<QString> privateFolder, const QString& runStamp);
    MemberFiles(const MemberFiles&) = delete;
    MemberFiles& operator=(const MemberFiles&) = delete;

    // One member source per item, in order. albums holds every album the items' members come
    // from. A photo that does not decode goes in unscaled; a scaled one goes in under the name
    // its copy's encoding gives it (names::scaledPhotoName: a HEIC becomes a ".jpg"). Any other
    // failure stops at once.
    Result<QList<album::MemberSource>> prepare(const QList<TickedItem>& items, const OpenedSources& albums,
                                               const PrepareOptions& options);

    // Empty until the first copy is made.
    QString folder() const { return folder_ ? folder_->path() : QString(); }

private:
    struct Copy {
        QString path;
        bool scaled = false;
    };
    Result<Copy> copyOf(const TickedItem& item, int i, const OpenedSources& albums,
                        const PrepareOptions& options);
    Result<QString> ownFolder();

    Result<QString> privateFolder_;
    QString runStamp_;
    std::unique_ptr<QTemporaryDir> folder_;
};

// Whether a member of this name is scaled when photos are: a photo by the last four characters.
bool isScaledKind(const QString& name);

} // namespace lyalbum::ui::make
