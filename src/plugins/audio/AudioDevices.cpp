// The sound outputs as Qt Multimedia sees them (src/platform/AudioDevicesPlugin.h).

#include "core/plugins/PluginLibrary.h"
#include "platform/AudioDevicesPlugin.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace lyalbum::platform {
namespace {

bool hasAudioOutput() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

const AudioDevicesPlugin kTable{hasAudioOutput};

} // namespace
} // namespace lyalbum::platform

extern "C" Q_DECL_EXPORT const void* lyalbumPluginTable(const char* stamp) {
    return lyalbum::plugins::tableFor(stamp, lyalbum::platform::kTable);
}
