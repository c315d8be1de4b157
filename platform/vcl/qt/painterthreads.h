// The threads that Qt's painting and image conversions split large work over (the global thread pool).
// They wait for every part of that work; a part handed to a thread the system could not make (no room
// left for its stack under a memory limit) never runs, and the wait never ends. So the application makes
// the pool's threads at start, while there is room, and keeps them for the life of the process: the pool
// never needs a new thread afterwards.
#pragma once

// Starts every thread of the pool and keeps them; the number running afterwards (fewer where the system
// refused one). The application does it at start.
int KeepPainterThreads();
