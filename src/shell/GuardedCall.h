#pragma once
// The one place where the window stops exceptions: every Qt slot that can
// reach throwing code runs its work through GuardedCall, so no exception
// ever crosses Qt's event loop.
//
// An EAbort passes silently; any other error is shown in an information box
// with its message (the program's default error box) and the program goes on.

#include <functional>

// Runs action; returns true when it ended without an exception.
bool GuardedCall(const std::function<void()>& action);
