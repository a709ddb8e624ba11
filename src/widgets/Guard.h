#pragma once
// The one boundary where an exception from a command or a mouse event ends: it is reported as an
// error message and the event loop goes on. Every menu command and every paint box's mouse
// event runs inside it.
#include <QString>

#include <functional>

namespace gf {

// Who shows the message (the main window installs its error box); without one it is logged.
void SetErrorReporter(std::function<void(const QString& text)> report);

// Runs work; an exception (out of memory included) is reported instead of passing on. Returns
// whether work finished normally.
bool RunGuarded(const std::function<void()>& work);

} // namespace gf
