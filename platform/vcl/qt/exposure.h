// Work that waits for a window's first exposure on the screen: a window held from its manager, or not yet
// framed, is painted where nobody sees it, so its exposure, not its first paint, tells that it is shown.
#pragma once

#include <functional>

class QObject;
class QWidget;

// Runs `then` from the event loop once the window's first exposure is handled (its paint done; not one inside
// a manager's frame that is still a single pixel, x11/frame.h), at once where it is exposed already, or once
// `waitMs` have passed without one (never, where waitMs is negative). Nothing runs once `owner` is gone: by
// default the window itself; another owner has `then` run as the window goes.
void AfterFirstExposure(QWidget* window, int waitMs, std::function<void()> then, QObject* owner = nullptr);
