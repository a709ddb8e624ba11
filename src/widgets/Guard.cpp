#include "widgets/Guard.h"

#include <QtGlobal>

#include <exception>
#include <new>

namespace gf {

namespace {

std::function<void(const QString&)>& Reporter() {
    static std::function<void(const QString&)> report;
    return report;
}

TGuardHooks& Hooks() {
    static TGuardHooks hooks;
    return hooks;
}

void Report(const QString& text) {
    if (Reporter())
        Reporter()(text);
    else
        qWarning("%s", qPrintable(text));
}

} // namespace

void SetErrorReporter(std::function<void(const QString& text)> report) {
    Reporter() = std::move(report);
}

void SetGuardHooks(TGuardHooks hooks) {
    Hooks() = std::move(hooks);
}

namespace {

// Runs work; an exception becomes the error message, after the hooks took the work back when
// takeBack asks for them.
bool Run(const std::function<void()>& work, bool takeBack) {
    const TGuardHooks none;
    const TGuardHooks& hooks = takeBack ? Hooks() : none;
    QString failure;
    try {
        if (hooks.Begin)
            hooks.Begin();
        work();
        if (hooks.End)
            hooks.End();
        return true;
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("Not enough memory to finish the operation.");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("The operation failed.");
    }
    // Taking the work back needs no more memory than the records it already holds; should it
    // fail all the same, the message still goes out.
    try {
        if (hooks.Rollback)
            hooks.Rollback();
    } catch (...) {
        failure += QStringLiteral("\nThe data could not be restored completely.");
    }
    Report(failure);
    return false;
}

} // namespace

bool RunGuarded(const std::function<void()>& work) {
    return Run(work, true);
}

bool RunReported(const std::function<void()>& work) {
    return Run(work, false);
}

} // namespace gf
