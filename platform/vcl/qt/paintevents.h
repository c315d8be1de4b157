// A long command on the GUI thread keeps the windows painted: it serves the paint requests that came in
// meanwhile (a dialog that closed, a window uncovered, the wait cursor) at its steps. The user's input
// and other processes' messages wait until the command ends.
#pragma once

void ServePaintEvents();
