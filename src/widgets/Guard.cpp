/*
 * Stops exceptions at the edge of a command or event. RunGuarded hands the work to the change
 * boundary, which rolls it back; RunReported only catches. Both turn the exception into a message
 * for the installed reporter, or for qWarning when none is installed.
 */
#include "widgets/Guard.h"

#include "session/ChangeBoundary.h"

#include <QtGlobal>

#include <exception>
#include <new>

namespace gf {

namespace {

std::function<void(const QString&)>& Reporter() {
    static std::function<void(const QString&)> report;
    return report;
}

void Report(const QString& text) {
    if (Reporter())
        Reporter()(text);
    else
        qWarning("%s", qPrintable(text));
}

// The message for an exception that ended guarded work.
QString Describe(const std::exception_ptr& error) {
    try {
        // Rethrowing is the only way to learn what an exception_ptr holds. bad_alloc is caught
        // first because it is also a std::exception.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Not enough memory to finish the operation.");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The operation failed.");
    }
}

} // namespace

void SetErrorReporter(std::function<void(const QString& text)> report) {
    Reporter() = std::move(report);
}

bool RunGuarded(const std::function<void()>& work) {
    const TChangeOutcome outcome = RunInChange(work);
    if (outcome.Finished())
        return true;
    QString failure = Describe(outcome.Error);
    // Adds a second line after the cause, so the user also learns that the rollback was
    // incomplete.
    if (outcome.NotRestored)
        failure += QStringLiteral("\nThe data could not be restored completely.");
    Report(failure);
    return false;
}

bool RunReported(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        Report(Describe(std::current_exception()));
        return false;
    }
}

} // namespace gf
