// The threads that Qt's painting and image conversions split large work over: Qt's global thread pool up
// to Qt 6.5, a pool of Qt's GUI library's own from Qt 6.6 on. Qt waits for every part of that work; a part
// handed to a thread the system could not make (no room left for its stack under a memory limit) never
// runs, and the wait never ends. So the application makes the pool's threads at start, while there is
// room, and keeps them for the life of the process: the pool never needs a new thread afterwards.
#pragma once

class QThreadPool;

// The pool the Qt in use paints with; null when it paints on the calling thread alone.
QThreadPool* PainterThreadPool();

// Starts every thread of that pool and keeps them. The number running afterwards (fewer where the system
// refused one, 0 when it refused every one), or -1 when there is no pool. The application does it at start.
int KeepPainterThreads();
