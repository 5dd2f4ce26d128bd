#pragma once
// lyalbum-cli tags FILE...

#include <QStringList>

namespace lyalbum::cli {

int runTags(const QStringList& args);

} // namespace lyalbum::cli
