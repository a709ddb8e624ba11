/*
 * Shows the manual either through the desktop's web browser or in a help window of the program's
 * own. WebBrowserAvailable and ShowHelpContents consult two function-local hooks first, so tests
 * can stand in for the browser. Without the hooks, $BROWSER and the desktop's xdg tools are asked.
 * The help window is kept in one static guarded pointer shared by all calls.
 */
#include "app/HelpCommands.h"

#include "app/About.h"
#include "app/CommandHandlers.h"
#include "app/FormHelpers.h"
#include "app/MainUnit.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace gf {

namespace {

// Function-local statics, empty until SetBrowserHooks fills them. An empty function means the real
// check or opener is used.
std::function<bool()>& Probe() {
    static std::function<bool()> probe;
    return probe;
}

std::function<bool(const QString&)>& Opener() {
    static std::function<bool(const QString&)> opener;
    return opener;
}

// The first line a desktop tool prints, or "" when it is missing or says nothing.
QString AskDesktop(const QString& program, const QStringList& arguments) {
    const QString path = QStandardPaths::findExecutable(program);
    // A tool not found on the search path answers "" at once, without starting a process.
    if (path.isEmpty())
        return {};
    QProcess process;
    process.start(path, arguments);
    // A tool that hangs gets three seconds, then is killed and waited for up to one more. A
    // command therefore never waits much longer than four seconds per tool.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // A crash or a nonzero exit code counts as silence, whatever the tool printed.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// The program's help window: the manual's pages with their links, and a Close button.
class THelpWindow : public QDialog {
public:
    explicit THelpWindow(QWidget* owner) : QDialog(owner) {
        setObjectName(QStringLiteral("HelpWindow"));
        // Deleted on close, which clears the QPointer in ShowHelpContents, so the next call builds
        // a fresh window.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Help Contents"));
        auto* layout = new QVBoxLayout(this);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName(QStringLiteral("HelpBrowser"));
        // Links to outside pages are handed to the desktop; links within the manual stay in this
        // browser widget.
        browser_->setOpenExternalLinks(true);
        browser_->setMinimumSize(480, 360);
        layout->addWidget(browser_, 1);
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(close);
        layout->addLayout(buttons);
        resize(720, 600);
    }
    void ShowPage(const QString& file) {
        browser_->setSource(QUrl::fromLocalFile(file));
        // The manual's own title names the window once the page is read.
        const QString title = browser_->documentTitle();
        if (!title.isEmpty())
            setWindowTitle(title);
    }

private:
    QTextBrowser* browser_;
};

} // namespace

void SetBrowserHooks(std::function<bool()> probe, std::function<bool(const QString&)> opener) {
    Probe() = std::move(probe);
    Opener() = std::move(opener);
}

bool WebBrowserAvailable() {
    if (Probe())
        return Probe()();
    // Any non-empty $BROWSER counts, without a check that it names a runnable program.
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    if (!AskDesktop(QStringLiteral("xdg-settings"),
                    {QStringLiteral("get"), QStringLiteral("default-web-browser")})
             .isEmpty())
        return true;
    return !AskDesktop(
                QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")})
                .isEmpty();
}

void ShowHelpContents(QWidget* owner, const QString& file) {
    if (!QFileInfo::exists(file)) {
        ShowError(owner, QStringLiteral("The manual could not be opened: %1").arg(file));
        return;
    }
    if (WebBrowserAvailable()) {
        // A browser that is reported but fails to start falls through to the help window.
        const bool started =
            Opener() ? Opener()(file) : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        if (started)
            return;
    }
    // The page is loaded only when the window is built. While that window stays open, later calls
    // only raise it.
    static QPointer<THelpWindow> window;
    if (!window) {
        window = new THelpWindow(owner);
        window->ShowPage(file);
        CenterOnOwner(*window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// ---------------------------------------------------------------- the Help menu

void OpenHelpContents(TCommandContext& c) {
    ShowHelpContents(&c.Main, TGlyphforgeMainForm::HelpFile());
}

void ShowAbout(TCommandContext& c) {
    // Modal: the About box is destroyed when exec returns.
    TFormAbout about(&c.Main);
    CenterOnOwner(about);
    about.exec();
}

} // namespace gf
