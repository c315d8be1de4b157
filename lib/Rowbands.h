// Row bands: a whole-picture operation split into bands of rows that run on a pool of threads. The pool
// is made on first use and its threads are kept for the life of the process; the caller's thread works a
// share of the bands too. A call made from inside a band runs inline as one band. Where the system cannot
// make a thread (no room for its stack under a memory limit), the threads there are take its bands; with
// none, the caller runs them all.
#pragma once

#include <functional>

namespace _TK {

// The environment variable that limits the worker count (a whole number >= 1).
inline constexpr const char* kRowBandThreadsVariable = "GLIMMERPRESS_THREADS";

// Worker count, the caller included: GLIMMERPRESS_THREADS if set (>= 1), else the processors.
int RowBandThreads();

// Runs fn(y0, y1) over bands covering [0, height) (bands at least minRows tall, except a picture
// shorter than that, which is one band), on the pool, the caller taking part; returns true when every
// band returned true. An exception in a band is rethrown after all bands have ended (the first one); a
// band returning false makes the others stop at their next check, and bands not yet begun are not run.
bool RunRowBands(int height, int minRows, const std::function<bool(int y0, int y1)>& fn);

// Lets a long band see that another band failed (false outside a band and with one band).
bool RowBandsStopped();

} // namespace _TK
