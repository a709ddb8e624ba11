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

bool RunGuarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        Report(QStringLiteral("Not enough memory to finish the operation."));
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    } catch (...) {
        Report(QStringLiteral("The operation failed."));
    }
    return false;
}

} // namespace gf
