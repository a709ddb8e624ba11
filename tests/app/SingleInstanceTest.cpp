// One editor per user and display: a second start on the same display reaches the first, hands
// over its files and ends; a start on another display runs an editor of its own.
#include "app/SingleInstance.h"
#include "app/EditorFixture.h"
#include "app/FormHelpers.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>

#include <QLocalSocket>
#include <QtEndian>

#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace gf;
using namespace gf::test;

namespace {

// Each test gets its own key so that concurrent or earlier runs never meet this test's listener or
// a leftover socket; Id128 gives the UUID as 32 hex digits without braces or dashes.
QString FreshKey() {
    return QStringLiteral("gf-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// Spins this thread's event loop in 20 ms slices, because socket reads and emitted signals are
// delivered only while events are processed. done() is checked once more after the deadline, so a
// condition met during the last slice still counts.
template <typename Done> bool WaitFor(Done done, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(SingleInstance, SecondStartReachesTheFirst) {
    const QString key = FreshKey();
    // This instance never listens, so it stands for a start that finds nobody. The short 200 ms
    // limit keeps the failed attempt quick.
    TSingleInstance lonely(key);
    EXPECT_FALSE(lonely.SignalRunningInstance({}, 200)); // nobody runs yet

    TSingleInstance first(key);
    // Listen has to succeed before any later start can connect to this key.
    ASSERT_TRUE(first.Listen());
    // The spies are attached before the second start so that an early emission is not missed.
    QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
    QSignalSpy opened(&first, &TSingleInstance::OpenRequested);

    TSingleInstance second(key);
    // With no files and the default limit, the message only asks the first instance to come
    // forward.
    EXPECT_TRUE(second.SignalRunningInstance());
    // Both instances live in one thread, so the first one reads the message only while WaitFor
    // pumps events.
    EXPECT_TRUE(WaitFor([&] { return raised.count() == 1; }));
    EXPECT_EQ(opened.count(), 0); // nothing to open
}

TEST(SingleInstance, FilesOfTheSecondStartReachTheFirstAsAbsolutePaths) {
    const QString key = FreshKey();
    TSingleInstance first(key);
    ASSERT_TRUE(first.Listen());
    QSignalSpy opened(&first, &TSingleInstance::OpenRequested);

    // Names with spaces, non-ASCII letters and a newline travel intact; relative names are
    // made absolute against the second start's working folder.
    const QStringList files = {QStringLiteral("/tmp/a b/スプライト.bmp"),
                               QStringLiteral("relative/tile.png"),
                               QStringLiteral("/tmp/odd\nname.gif")};
    TSingleInstance second(key);
    ASSERT_TRUE(second.SignalRunningInstance(files));
    ASSERT_TRUE(WaitFor([&] { return opened.count() == 1; }));
    // The first argument of the first emission is the file list. The relative name is expected in
    // absolute form against QDir::current(), which is the second start's working folder because
    // both run in this process.
    EXPECT_EQ(opened.at(0).at(0).toStringList(),
              (QStringList{files[0], QDir::current().absoluteFilePath(files[1]), files[2]}));

    // Many files in one message, larger than one socket write.
    QStringList many;
    // arg(i, 4, 10, '0') pads to four digits, so 7 becomes frame-0007.bmp. That makes 2000 names
    // of 24 characters each.
    for (int i = 0; i < 2000; ++i)
        many << QStringLiteral("/pictures/frame-%1.bmp").arg(i, 4, 10, QLatin1Char('0'));
    // Each start sends one message, so this one's list is the second emission, at index 1.
    TSingleInstance third(key);
    ASSERT_TRUE(third.SignalRunningInstance(many));
    ASSERT_TRUE(WaitFor([&] { return opened.count() == 2; }));
    EXPECT_EQ(opened.at(1).at(0).toStringList(), many);
}

TEST(SingleInstance, KeyIsPerUserAndDisplay) {
    const TDisplayIdentity base{QStringLiteral(":0"), QString(), QStringLiteral("/run/user/1000")};
    struct Case {
        const char* what;
        uint user;
        TDisplayIdentity display;
        bool same;
    };
    // Each case but the first changes exactly one field of base, or the user, so a differing key
    // can be traced to that field.
    const std::array<Case, 6> cases = {{
        {"same user and display", 1000, base, true},
        {"another user", 1001, base, false},
        {"another X display", 1000, {QStringLiteral(":1"), QString(), base.RuntimeDir}, false},
        {"a Wayland socket",
         1000,
         {base.X11Display, QStringLiteral("wayland-0"), base.RuntimeDir},
         false},
        {"another runtime folder",
         1000,
         {base.X11Display, QString(), QStringLiteral("/tmp/r")},
         false},
        {"no runtime folder", 1000, {base.X11Display, QString(), QString()}, false},
    }};
    const QString key = TSingleInstance::KeyFor(1000, base);
    // The user id appears in plain digits right after the fixed prefix.
    EXPECT_TRUE(key.startsWith(QStringLiteral("GlyphforgeMutex-1000-")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString other = TSingleInstance::KeyFor(c.user, c.display);
        // On failure the other key is printed so the offending name can be seen.
        EXPECT_EQ(other == key, c.same) << other.toStdString();
        // A plain socket name, whatever the display names hold.
        for (QChar ch : other)
            EXPECT_TRUE(ch.isLetterOrNumber() || ch == QLatin1Char('-'));
    }
    // Wayland socket and X display are not confused with each other.
    EXPECT_NE(TSingleInstance::KeyFor(1000, {QStringLiteral("wayland-0"), QString(), QString()}),
              TSingleInstance::KeyFor(1000, {QString(), QStringLiteral("wayland-0"), QString()}));
}

TEST(SingleInstance, SocketGoesIntoTheRuntimeFolderWhenItFits) {
    TempDir runtime;
    const QString dir = QString::fromStdString(runtime.File(""));
    const QString key = QStringLiteral("GlyphforgeMutex-1000-0123456789abcdef");
    const QString inside = QDir(dir).absoluteFilePath(key);
    struct Case {
        const char* what;
        QString runtimeDir;
        QString expected;
    };
    // The key is 37 characters long, so the name under deep is at least 80 + 1 + 37 characters
    // plus dir. That is over the 108-byte sun_path of a Unix socket address on Linux.
    const QString deep = dir + QLatin1Char('/') + QString(80, QLatin1Char('d'));
    QDir().mkpath(deep);
    // Every case that cannot hold the socket falls back to the bare key: none, missing, relative
    // or too long. Only an existing absolute folder with room for the name is used.
    const Case cases[] = {
        {"runtime folder", dir, inside},
        {"none", QString(), key},
        {"missing folder", dir + QStringLiteral("/gone"), key},
        {"relative folder", QStringLiteral("run"), key},
        {"path too long for a socket", deep, key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TSingleInstance::SocketFor(key, c.runtimeDir), c.expected);
    }
    // Two instances meet at the socket inside the folder.
    TSingleInstance first(inside);
    ASSERT_TRUE(first.Listen());
    EXPECT_TRUE(QFileInfo::exists(inside));
    QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
    TSingleInstance second(inside);
    EXPECT_TRUE(second.SignalRunningInstance());
    // QSignalSpy::wait runs its own event loop until the signal arrives, so the first instance is
    // served meanwhile.
    EXPECT_TRUE(raised.wait(20000)); // returns at the signal; the limit is for a busy machine
}

// Only the file URL is changed: it is percent-decoded to a local path. The other arguments pass
// through unchanged, even the relative one, which is made absolute later when it is sent.
TEST(SingleInstance, FileUrlsFromLaunchersBecomePaths) {
    EXPECT_EQ(
        FilesFromArguments({QStringLiteral("a.bmp"), QStringLiteral("file:///tmp/with%20space.png"),
                            QStringLiteral("/abs/b.gif")}),
        (QStringList{QStringLiteral("a.bmp"), QStringLiteral("/tmp/with space.png"),
                     QStringLiteral("/abs/b.gif")}));
}

// The running editor opens what a second start hands over, and reports a file that is missing
// (a stale entry of a file manager's recent list) as a start from the command line does.
class HandOverTest : public EditorTest {};

TEST_F(HandOverTest, FilesGivenToTheSecondStartOpenInTheFirst) {
    QStringList messages;
    // Message boxes are replaced by a hook that records the text and answers Ok, so nothing blocks
    // the test.
    SetMessageBoxHook([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });
    IndexedBitmap picture(8, 8, 8);
    TDvDIB dib;
    dib.Assign(picture);
    // Only sprite.bmp exists on disk, so one name opens and the other must fail.
    dib.SaveToFile(dir.File("sprite.bmp"));

    const QString key = FreshKey();
    TSingleInstance first(key);
    ASSERT_TRUE(first.Listen());
    // From here on the form receives what the first instance is handed.
    form->AcceptHandOver(first);

    TSingleInstance second(key);
    ASSERT_TRUE(second.SignalRunningInstance({QString::fromStdString(dir.File("sprite.bmp")),
                                              QString::fromStdString(dir.File("gone.bmp"))}));
    // The wait covers both outcomes, the opened document and the reported failure, without fixing
    // their order.
    ASSERT_TRUE(WaitFor([&] { return form->Documents().size() == 1 && !messages.isEmpty(); }));
    EXPECT_EQ(form->Documents().at(0)->DisplayName(), QStringLiteral("sprite.bmp"));
    // The failure names just the file name, not its folder.
    EXPECT_EQ(messages, QStringList{QStringLiteral("File 'gone.bmp' opening failed")});
}

// A dialog works on the document that was active when it opened: files handed over meanwhile
// wait until it is closed, then open.
TEST_F(HandOverTest, FilesWaitForAnOpenDialog) {
    IndexedBitmap picture(8, 8, 8);
    TDvDIB dib;
    dib.Assign(picture);
    dib.SaveToFile(dir.File("later.bmp"));
    const QString key = FreshKey();
    TSingleInstance first(key);
    ASSERT_TRUE(first.Listen());
    form->AcceptHandOver(first);

    // The dialog is parented to the form, and exec() makes it modal while the hand-over arrives.
    QDialog dialog(form.get());
    bool openedUnderTheDialog = false;
    // A zero-delay timer runs once exec()'s event loop has started, so the files are sent while
    // the dialog is open.
    QTimer::singleShot(0, &dialog, [&] {
        TSingleInstance second(key);
        ASSERT_TRUE(second.SignalRunningInstance({QString::fromStdString(dir.File("later.bmp"))}));
        // The spy is created after sending but before the message is read. opened.wait then runs a
        // nested loop in which the first instance reads it.
        QSignalSpy opened(&first, &TSingleInstance::OpenRequested);
        // The form took the files (its slot runs before the spy's) and kept them waiting.
        EXPECT_TRUE(opened.wait(3000));
        // This records whether anything opened while the dialog was still up. reject() then ends
        // exec().
        openedUnderTheDialog = !form->Documents().isEmpty();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(openedUnderTheDialog);
    // The files held back during the dialog open only after it has closed.
    ASSERT_TRUE(WaitFor([&] { return form->Documents().size() == 1; }));
    EXPECT_EQ(form->Documents().at(0)->DisplayName(), QStringLiteral("later.bmp"));
}

// With 12 failures, the first 10 lines are kept and one summary line counts the rest, for 11 lines
// in all. A single failure comes back as it is, with no summary line.
TEST(HandOverMessages, ManyFailuresMakeOneShortMessage) {
    QStringList failures;
    for (int i = 0; i < 12; ++i)
        failures << QStringLiteral("File '%1.bmp' opening failed").arg(i);
    const QStringList lines = OpenFailuresText(failures).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.first(), failures.first());
    EXPECT_EQ(lines[9], failures[9]);
    EXPECT_EQ(lines.last(), QStringLiteral("... and 2 more files could not be opened."));
    EXPECT_EQ(OpenFailuresText({failures[3]}), failures[3]);
}

// The listener against senders that misbehave: each is dropped, and the next proper start is
// served as before.
TEST(SingleInstance, ListenerDropsMessagesTooLargeUnfinishedOrMalformed) {
    const QString key = FreshKey();
    TSingleInstance first(key);
    ASSERT_TRUE(first.Listen());
    QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
    // Connects a raw socket to the listener, bypassing TSingleInstance, so arbitrary bytes can be
    // sent.
    const auto connected = [&] {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(key);
        EXPECT_TRUE(socket->waitForConnected(2000));
        return socket;
    };
    // Waits (serving the listener) until the listener has closed the connection.
    const auto closedByListener = [](QLocalSocket& socket, int ms) {
        return WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, ms);
    };
    // Encodes v as four big-endian bytes, the width of every length and count in these messages.
    const auto beBytes = [](quint32 v) {
        QByteArray b(4, 0);
        qToBigEndian(v, b.data());
        return b;
    };
    // The tag is 17 bytes long. The messages below are its length, the tag, a count, then for each
    // string its length and bytes.
    const QByteArray tag = "glyphforge-open-1";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The first case has a wrong 5-byte tag. The second announces a huge string count but sends
    // far fewer bytes. The third gives a string length of 3.
    const Case malformed[] = {
        {"another tag", beBytes(5) + "hello" + beBytes(0)},
        {"a count far beyond the bytes sent", beBytes(quint32(tag.size())) + tag +
                                                  beBytes(0xFFFFFFF0u) + beBytes(2) + "a\0" +
                                                  QByteArray(64, 'x')},
        {"an odd string length",
         beBytes(quint32(tag.size())) + tag + beBytes(1) + beBytes(3) + "abc"},
    };
    for (const Case& c : malformed) {
        SCOPED_TRACE(c.what);
        auto socket = connected();
        socket->write(c.bytes);
        socket->flush();
        // The listener must drop each connection on its own, without the client closing it.
        EXPECT_TRUE(closedByListener(*socket, 3000));
    }
    {
        SCOPED_TRACE("larger than the limit");
        auto socket = connected();
        // The test writes 1 MiB chunks until the total passes MaxMessageBytes or the listener
        // disconnects. Each chunk waits until it has drained, so the data actually reaches the
        // listener rather than piling up on the client side.
        const QByteArray chunk(1 << 20, '\x7f');
        for (qint64 sent = 0; sent <= TSingleInstance::MaxMessageBytes &&
                              socket->state() == QLocalSocket::ConnectedState;
             sent += chunk.size()) {
            socket->write(chunk);
            WaitFor([&] {
                return socket->bytesToWrite() == 0 ||
                       socket->state() != QLocalSocket::ConnectedState;
            });
        }
        // Disconnecting mid-stream ends the write loop early. Either way the socket must end up
        // closed by the listener.
        EXPECT_TRUE(closedByListener(*socket, 5000));
    }
    {
        SCOPED_TRACE("a message that never ends");
        auto socket = connected();
        // The header announces all 17 tag bytes, but only the first 4 are sent and the socket
        // stays open.
        socket->write(beBytes(quint32(tag.size())) + tag.left(4));
        socket->flush();
        // Only the listener's own timeout can end this connection, so the limit is that timeout
        // plus a 3 s margin.
        EXPECT_TRUE(closedByListener(*socket, TSingleInstance::MessageTimeoutMs + 3000));
    }
    // None of the dropped messages may have been taken as a start.
    EXPECT_EQ(raised.count(), 0);
    TSingleInstance second(key);
    EXPECT_TRUE(second.SignalRunningInstance());
    EXPECT_TRUE(WaitFor([&] { return raised.count() == 1; }));
}

TEST(SingleInstance, ConnectionsBeyondTheLimitAreClosedAtOnce) {
    const QString key = FreshKey();
    TSingleInstance first(key);
    ASSERT_TRUE(first.Listen());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // These sockets connect but never send, so each one keeps a listener slot busy.
    for (int i = 0; i < TSingleInstance::MaxConnections + 4; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(key);
        ASSERT_TRUE(idle.back()->waitForConnected(2000));
    }
    const auto closed = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& s) {
            return s->state() == QLocalSocket::UnconnectedState;
        });
    };
    // Exactly the 4 connections over MaxConnections are closed at once; the others stay held.
    ASSERT_TRUE(WaitFor([&] { return closed() == 4; }));
    // The held ones time out; then a start is served again.
    EXPECT_TRUE(WaitFor([&] { return closed() == long(idle.size()); },
                        TSingleInstance::MessageTimeoutMs + 3000));
    QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
    TSingleInstance second(key);
    EXPECT_TRUE(second.SignalRunningInstance());
    EXPECT_TRUE(WaitFor([&] { return raised.count() == 1; }));
}

TEST(SingleInstance, ListenerComesBackWhenItsSocketIsRemoved) {
    TempDir runtime;
    const QString socket = QString::fromStdString(runtime.File("gf-socket"));
    TSingleInstance first(socket);
    ASSERT_TRUE(first.Listen());
    // Removing the socket file leaves the listener running but unreachable by path.
    ASSERT_TRUE(QFile::remove(socket));
    TSingleInstance lost(socket);
    // A start now finds nobody at the path and gives up after 200 ms.
    EXPECT_FALSE(lost.SignalRunningInstance({}, 200));
    // The listener has to notice and recreate its socket file at the same path, within five watch
    // intervals.
    ASSERT_TRUE(
        WaitFor([&] { return QFileInfo::exists(socket); }, TSingleInstance::WatchIntervalMs * 5));
    QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
    TSingleInstance second(socket);
    EXPECT_TRUE(second.SignalRunningInstance());
    EXPECT_TRUE(WaitFor([&] { return raised.count() == 1; }));
}

// The fallback folder in the shared temporary folder must be one no one else can use.
TEST(SingleInstance, PrivateFolderIsOursAndNoLink) {
    TempDir tmp;
    const QString parent = QString::fromStdString(tmp.File(""));
    const uint me = ::getuid();
    const QString mine = QDir(parent).absoluteFilePath(QStringLiteral("glyphforge-%1").arg(me));

    // Missing: made, 0700.
    ASSERT_EQ(TSingleInstance::PrivateFolder(parent, me), mine);
    struct stat st {};
    // lstat inspects the entry itself, so a link would not be followed to its target.
    ASSERT_EQ(::lstat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TSingleInstance::PrivateFolder(parent, me), mine); // found again

    // Someone else's (the same folder seen as another user's), open to others, or a link.
    EXPECT_EQ(TSingleInstance::PrivateFolder(parent, me + 1), QString());
    ::chmod(QFile::encodeName(mine).constData(), 0755);
    EXPECT_EQ(TSingleInstance::PrivateFolder(parent, me), QString());
    ::chmod(QFile::encodeName(mine).constData(), 0700);
    TempDir elsewhere;
    const uint other = me + 7;
    const QString link = QDir(parent).absoluteFilePath(QStringLiteral("glyphforge-%1").arg(other));
    // The link points at a real folder of ours and still must be refused.
    ASSERT_EQ(::symlink(elsewhere.File("").c_str(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(TSingleInstance::PrivateFolder(parent, other), QString());
    // A plain file in its place.
    const QString file = QDir(parent).absoluteFilePath(QStringLiteral("glyphforge-%1").arg(me + 9));
    WriteFileBytes(file.toStdString(), {1});
    EXPECT_EQ(TSingleInstance::PrivateFolder(parent, me + 9), QString());
}

// Another user listening under our name gets nothing: the start checks who listens before it
// sends, and runs on its own.
TEST(SingleInstance, ListenerOfAnotherUserGetsNoFileNames) {
    // Switching the child to another user id requires root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second user needs root to switch to (setuid in a child)";
    TempDir dir;
    ::chmod(dir.File("").c_str(), 0777);
    const std::string path = dir.File("other-user.sock");
    // The ready pipe tells the parent that the listener is bound. The report pipe carries back how
    // many bytes it received.
    int ready[2], report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other user: a plain listener that reports how many bytes it was sent.
        ::close(ready[0]);
        ::close(report[0]);
        // The group is dropped first, because after setuid the child can no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 4) != 0)
            ::_exit(3);
        ::chmod(path.c_str(), 0777);
        (void)!::write(ready[1], "r", 1);
        // The child waits up to 10 s for a connection, then reads until 3 s pass without data or
        // the peer closes. If nobody connects, it reports 0 after the 10 s.
        pollfd wait{listener, POLLIN, 0};
        long total = 0;
        if (::poll(&wait, 1, 10000) == 1) {
            const int peer = ::accept(listener, nullptr, nullptr);
            char buffer[4096];
            pollfd more{peer, POLLIN, 0};
            while (::poll(&more, 1, 3000) == 1) {
                const ssize_t n = ::read(peer, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                total += n;
            }
        }
        (void)!::write(report[1], &total, sizeof total);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(report[1]);
    char r = 0;
    // Blocks until the child listens, so the start cannot run before the socket exists.
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    TSingleInstance start(QString::fromStdString(path));
    // A listener of another user does not count as a running instance, so the start reports none.
    EXPECT_FALSE(start.SignalRunningInstance({QStringLiteral("/home/me/private/plan.bmp")}));
    long received = -1;
    // Blocks until the child has finished its waits and reported.
    EXPECT_EQ(::read(report[0], &received, sizeof received), ssize_t(sizeof received));
    // Zero bytes means not even the message tag reached the other user, let alone the file name.
    EXPECT_EQ(received, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(ready[0]);
    ::close(report[0]);
}

TEST(SettingsFolder, UnwritableFolderIsSaidOnce) {
    TempDir dir;
    WriteFileBytes(dir.File("plain-file"), {1, 2, 3});
    struct Case {
        std::string file;
        bool writable;
    };
    // The first case's folders do not exist yet and still count as writable. In the third, a plain
    // file stands where a folder must be.
    const std::array<Case, 3> cases = {{
        {dir.File("cfg/Vantrel/GLFG1999.gfreg"), true}, // a folder made on demand
        {dir.File("GLFG1999.gfreg"), true},
        {dir.File("plain-file/Vantrel/GLFG1999.gfreg"), false}, // below a plain file
    }};
    int said = 0;
    QString text;
    SetMessageBoxHook([&](const QString& t, QMessageBox::Icon, QMessageBox::StandardButtons) {
        ++said;
        text = t;
        return QMessageBox::Ok;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromStdString(c.file);
        EXPECT_EQ(CanWriteSettingsFile(file), c.writable);
        // The counter is reset for each case, so each case must warn at most once and only when
        // unwritable.
        said = 0;
        EXPECT_EQ(WarnIfSettingsCannotBeSaved(nullptr, file), !c.writable);
        EXPECT_EQ(said, c.writable ? 0 : 1);
    }
    // The message names the folder the file would go in, the one that could not be made.
    EXPECT_EQ(text, QStringLiteral("Settings cannot be saved: the folder '%1' cannot be written.")
                        .arg(QString::fromStdString(dir.File("plain-file/Vantrel"))));
    // The hook is cleared so later tests get real message boxes.
    SetMessageBoxHook({});
}

// The real program: two displays of one user each get their own editor; a second start on the
// first display hands over and ends at once.
TEST(SingleInstanceProcess, EachDisplayGetsItsOwnEditor) {
    // One temporary folder serves as both runtime and config folder, so the editors touch none of
    // the user's real files.
    TempDir home;
    const auto start = [&](const QString& display, QProcess& process) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen needs no display server. DISPLAY is a made-up name that the editor takes into
        // its key, as the check below assumes.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DISPLAY"), display);
        // Without WAYLAND_DISPLAY the key depends only on the user, DISPLAY and the runtime
        // folder.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(home.File("")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.File("cfg")));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(GF_EDITOR_PATH));
        process.start();
        return process.waitForStarted(5000);
    };
    // The numbers come from this process's id so that parallel runs pick different displays. A
    // lies in 500–9499 and B in 9600–18599, so the two never match. For example, pid 12345 gives
    // :3845 and :12945.
    const QString displayA =
        QStringLiteral(":%1").arg(QCoreApplication::applicationPid() % 9000 + 500);
    const QString displayB =
        QStringLiteral(":%1").arg(QCoreApplication::applicationPid() % 9000 + 9600);
    QProcess first, other, again;
    ASSERT_TRUE(start(displayA, first));
    // The first editor is listening once a later start on its display hands over and ends.
    bool handedOver = false;
    // The first editor may not be listening yet, so up to 50 starts are tried, 100 ms apart. A
    // start that does not end with code 0 within 3 s was running on its own and is killed.
    for (int attempt = 0; attempt < 50 && !handedOver; ++attempt) {
        QThread::msleep(100);
        ASSERT_TRUE(start(displayA, again));
        handedOver = again.waitForFinished(3000) && again.exitCode() == 0;
        if (!handedOver) {
            again.kill();
            again.waitForFinished();
        }
        // Every failed attempt must leave the first editor running.
        ASSERT_EQ(first.state(), QProcess::Running);
    }
    EXPECT_TRUE(handedOver);
    // Another display of the same user: an editor of its own, which keeps running.
    ASSERT_TRUE(start(displayB, other));
    // waitForFinished returning false means the editor was still running after 2 s.
    EXPECT_FALSE(other.waitForFinished(2000));
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_EQ(first.state(), QProcess::Running);
    // The sockets are in the runtime folder, not left in the temporary one.
    const QString runtimeDir = QString::fromStdString(home.File(""));
    for (const QString& display : {displayA, displayB}) {
        // This rebuilds the key each editor derives from its environment. SocketFor should have
        // placed the socket under the runtime folder.
        const QString key = TSingleInstance::KeyFor(::getuid(), {display, QString(), runtimeDir});
        EXPECT_TRUE(QFileInfo::exists(QDir(runtimeDir).absoluteFilePath(key)));
        EXPECT_FALSE(QFileInfo::exists(QDir::temp().absoluteFilePath(key)));
    }
    for (QProcess* p : {&first, &other}) {
        // A polite stop first, then kill if the editor does not end within 5 s.
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished();
        }
    }
}
