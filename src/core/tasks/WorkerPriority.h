#pragma once
// Workers run below the window's own thread, as the desktop's thumbnailers do: with as many busy
// workers as cores the window would otherwise wait for the scheduler's next turn to paint.

namespace lyalbum::tasks {

// Lowers the calling thread once; threads it starts later inherit the lower priority.
void yieldToTheWindow();

} // namespace lyalbum::tasks
