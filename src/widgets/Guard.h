#pragma once
// The one boundary where an exception from a command or a mouse event ends: it is reported as an
// error message and the event loop goes on. Every menu command and every paint box's mouse
// event runs inside it.
#include <QString>

#include <functional>

namespace gf {

// Who shows the message (the main window installs its error box); without one it is logged.
void SetErrorReporter(std::function<void(const QString& text)> report);

// Runs work inside the change boundary (session/ChangeBoundary.h, SetGuardHooks); an exception
// (out of memory included) rolls the work back and is reported instead of passing on. Returns
// whether work finished normally.
bool RunGuarded(const std::function<void()>& work);
// The same boundary for work that changes no data (the pointer moving with no button held):
// the exception is reported, nothing is noted beforehand and nothing taken back. Noting the
// state copies the cell being edited, which may be a whole canvas: too much for every hover.
bool RunReported(const std::function<void()>& work);

} // namespace gf
