#pragma once
// The change boundary around a command or a mouse event: work runs between hooks that note the
// state before and take it back when the work fails, so a failure leaves the data as it was.
// The editor makes the hooks the session's BeginChange / EndChange / RollbackChange; the window
// layer (widgets/Guard.h) runs every command through here and reports what failed.
#include <exception>
#include <functional>

namespace gf {

// What brackets guarded work: Begin before, End after work finished, Rollback after it failed.
// Unset hooks do nothing.
struct TGuardHooks {
    std::function<void()> Begin;
    std::function<void()> End;
    std::function<void()> Rollback;
};
void SetGuardHooks(TGuardHooks hooks);

// How guarded work ended: Error is empty when it finished, otherwise the exception it threw
// (out of memory included); NotRestored tells that taking the work back failed as well.
struct TChangeOutcome {
    std::exception_ptr Error;
    bool NotRestored = false;
    bool Finished() const { return !Error; }
};

// Runs work between the hooks. An exception from the work (or from Begin or End) runs Rollback
// and is handed back in the outcome instead of passing on.
TChangeOutcome RunInChange(const std::function<void()>& work);

} // namespace gf
