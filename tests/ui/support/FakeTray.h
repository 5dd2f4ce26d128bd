#pragma once
// A desktop with or without a notification area, whatever the machine running the tests has.

#include "ui/shell/TrayIcon.h"

namespace lyalbum::test {

class ScopedTrayAvailability {
public:
    explicit ScopedTrayAvailability(bool available) { ui::TrayIcon::setAvailabilityOverride(available); }
    ~ScopedTrayAvailability() { ui::TrayIcon::setAvailabilityOverride(std::nullopt); }
    ScopedTrayAvailability(const ScopedTrayAvailability&) = delete;
    ScopedTrayAvailability& operator=(const ScopedTrayAvailability&) = delete;
};

} // namespace lyalbum::test
