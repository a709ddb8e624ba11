#include "session/ChangeBoundary.h"

#include <utility>

namespace gf {

namespace {

TGuardHooks& Hooks() {
    static TGuardHooks hooks;
    return hooks;
}

} // namespace

void SetGuardHooks(TGuardHooks hooks) {
    Hooks() = std::move(hooks);
}

TChangeOutcome RunInChange(const std::function<void()>& work) {
    const TGuardHooks& hooks = Hooks();
    TChangeOutcome outcome;
    try {
        if (hooks.Begin)
            hooks.Begin();
        work();
        if (hooks.End)
            hooks.End();
        return outcome;
    } catch (...) {
        outcome.Error = std::current_exception();
    }
    // Taking the work back needs no more memory than the records it already holds; should it
    // fail all the same, the caller still hears of the first failure.
    try {
        if (hooks.Rollback)
            hooks.Rollback();
    } catch (...) {
        outcome.NotRestored = true;
    }
    return outcome;
}

} // namespace gf
