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

bool RunGuarded(const std::function<void()>& work) {
    QString failure;
    try {
        if (Hooks().Begin)
            Hooks().Begin();
        work();
        if (Hooks().End)
            Hooks().End();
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
        if (Hooks().Rollback)
            Hooks().Rollback();
    } catch (...) {
        failure += QStringLiteral("\nThe data could not be restored completely.");
    }
    Report(failure);
    return false;
}

} // namespace gf
