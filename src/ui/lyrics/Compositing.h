#pragma once
// Whether the desktop composites windows: then a window can be see-through around its letters
// by itself; on a bare X server it needs a shape cut from its text.

namespace lyalbum::ui {

bool compositorRunning();

} // namespace lyalbum::ui
