#pragma once
// Changing a member's name and note inside an album: only the list record is rewritten; the
// blocks are copied unchanged. The new album is built beside the old one and renamed over it.

#include "core/common/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lyalbum::album {

struct MemberEdit {
    int ordinal = 0; // 1-based
    QString name;
    QString note;
    // The stored password line to put in place of line 3; nothing keeps it as it is.
    std::optional<QByteArray> passwordLine;
};

Result<void> rewriteListRecord(const QString& albumPath, const MemberEdit& edit);

} // namespace lyalbum::album
