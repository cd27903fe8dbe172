#pragma once
// TScopeExit: runs an action when the scope ends, also after an exception.
//
// The destructor never throws: an error of the action at scope end is
// swallowed, so that during unwinding the first error is the one reported.
// Where the action's own error must reach the caller on the normal path,
// call Run() at the end of the scope: it runs the action now, lets its
// errors propagate, and leaves nothing for the destructor.
//
//   TScopeExit restore([&] { dataset.SetFiltered(false); });
//   Work();           // an exception here restores, then propagates
//   restore.Run();    // the normal path restores with errors propagating

#include <utility>

template <class TAction>
class [[nodiscard]] TScopeExit {
  public:
    explicit TScopeExit(TAction action) : action_(std::move(action)) {}
    ~TScopeExit() {
        if (!armed_) return;
        armed_ = false;
        try {
            action_();
        } catch (...) {
            // clean-up after another failure: the first error is the one reported
        }
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

    // Runs the action now (once), its errors propagating.
    void Run() {
        if (!armed_) return;
        armed_ = false;
        action_();
    }
    // The action will not run.
    void Dismiss() { armed_ = false; }

  private:
    TAction action_;
    bool armed_ = true;
};
