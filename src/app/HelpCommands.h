#pragma once
// Help › Help Contents: the manual in the user's web browser, or in a help window of the program
// when there is no browser to show it.
#include <QString>

#include <functional>

class QWidget;

namespace gf {

// Whether a web browser can be started: $BROWSER is set, or the desktop names a program for web
// pages (xdg-settings or xdg-mime).
bool WebBrowserAvailable();

// Opens the manual's page: in the browser when there is one and it starts, else in the program's
// own help window (one window, raised again on later calls). Reports a missing manual.
void ShowHelpContents(QWidget* owner, const QString& file);

// Tests replace the browser: the probe answers WebBrowserAvailable, the opener receives the page
// and answers whether the browser started. Empty functions restore the real ones.
void SetBrowserHooks(std::function<bool()> probe, std::function<bool(const QString&)> opener);

} // namespace gf
