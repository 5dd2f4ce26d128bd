#pragma once
// Workers run below the window's own thread, as the desktop's thumbnailers do: with as many busy
// workers as cores the window would otherwise wait for the scheduler's next turn to paint. Long
// work (making, editing, extracting albums) runs below the pictures' decodes in turn, so that a
// photo clicked while an album is made is drawn at once rather than after the make.

namespace lyalbum::tasks {

// Viewing: decoding pictures, opening and adding, what the user waits to see. LongWork: below it.
enum class WorkerLane { Viewing, LongWork };

// Lowers the calling thread to its lane once; threads it starts later inherit the lower priority.
void yieldToTheWindow(WorkerLane lane);

// The scheduling priority of the calling thread, as the system counts it (Linux: its nice value,
// higher is lower; elsewhere 0).
int currentThreadNice();

} // namespace lyalbum::tasks
