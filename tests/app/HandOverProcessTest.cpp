// The real editor and real second starts: files handed over while the editor reads a plug-in
// picture (whose progress runs the event loop), several at once, while a message box is open,
// and files that fail, never take the running editor down, and each handed-over file opens.
#include "animation/GifWriter.h"
#include "app/SingleInstance.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace gf;
using namespace gf::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t PixelAt(int x, int y) {
    return std::uint8_t(x * 7 + y * 3);
}

std::array<RGBQuad, 256> Colours() {
    std::array<RGBQuad, 256> colours{};
    for (int i = 0; i < 256; ++i)
        colours[i] = RGBQuad{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 5), 0};
    return colours;
}

void Put16(Bytes& out, int v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void WriteGif(const std::string& path, int w, int h) {
    SaveAnimatedGif(path, w, h, Colours(), 1, [](int, IndexedBitmap& frame) {
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                frame.Row(y)[x] = PixelAt(x, y);
        return 100;
    });
}

// A colour-mapped, uncompressed TGA stored top row first.
void WriteTga(const std::string& path, int w, int h) {
    Bytes out = {0, 1, 1};
    Put16(out, 0);
    Put16(out, 256);
    out.push_back(24);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, w);
    Put16(out, h);
    out.push_back(8);
    out.push_back(0x20);
    for (const RGBQuad& c : Colours())
        out.insert(out.end(), {c.Blue, c.Green, c.Red});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(PixelAt(x, y));
    WriteFileBytes(path, out);
}

// An 8-bit PCX, run-length coded line by line, with its palette at the end.
void WritePcx(const std::string& path, int w, int h) {
    const int stride = (w + 1) & ~1;
    Bytes out = {10, 5, 1, 8};
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, w - 1);
    Put16(out, h - 1);
    Put16(out, 72);
    Put16(out, 72);
    out.resize(out.size() + 48 + 1, 0);
    out.push_back(1);
    Put16(out, stride);
    Put16(out, 1);
    out.resize(128, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < stride;) {
            const std::uint8_t v = x < w ? PixelAt(x, y) : 0;
            int run = 1;
            while (x + run < stride && run < 63 && (x + run < w ? PixelAt(x + run, y) : 0) == v)
                ++run;
            if (run > 1 || v >= 0xC0)
                out.push_back(std::uint8_t(0xC0 | run));
            out.push_back(v);
            x += run;
        }
    }
    out.push_back(0x0C);
    for (const RGBQuad& c : Colours())
        out.insert(out.end(), {c.Red, c.Green, c.Blue});
    WriteFileBytes(path, out);
}

// One editor on a display of its own, its events (what it opened and said) collected.
class RunningEditor {
public:
    // Without a runtime folder the editor falls back to a private folder in TMPDIR (home).
    explicit RunningEditor(const TempDir& home, bool withRuntimeDir = true) {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        display_ = QStringLiteral(":%1").arg(QCoreApplication::applicationPid() % 9000 + 300);
        env_.insert(QStringLiteral("DISPLAY"), display_);
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (withRuntimeDir) {
            runtimeDir_ = QString::fromStdString(home.File(""));
            env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_);
        } else {
            env_.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            env_.insert(QStringLiteral("TMPDIR"), QString::fromStdString(home.File("")));
            fallbackDir_ =
                QString::fromStdString(home.File("glyphforge-")) + QString::number(::getuid());
        }
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.File("cfg")));
        env_.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("glyphforge.events=true"));
        editor_.setProcessEnvironment(env_);
        editor_.setProcessChannelMode(QProcess::MergedChannels);
        editor_.start(QStringLiteral(GF_EDITOR_PATH), {});
        editor_.waitForStarted(10000);
    }
    ~RunningEditor() {
        editor_.kill();
        editor_.waitForFinished();
    }

    bool Running() const { return editor_.state() == QProcess::Running; }
    QString Socket() const {
        if (!fallbackDir_.isEmpty())
            return fallbackDir_ + QLatin1Char('/') +
                   TSingleInstance::KeyFor(::getuid(), {display_, QString(), QString()});
        return TSingleInstance::SocketFor(
            TSingleInstance::KeyFor(::getuid(), {display_, QString(), runtimeDir_}), runtimeDir_);
    }
    // True once the editor listens (its socket is there) within the deadline.
    bool WaitListening(int ms = 20000) {
        QDeadlineTimer deadline(ms);
        while (!QFileInfo::exists(Socket()) && Running() && !deadline.hasExpired())
            editor_.waitForReadyRead(50);
        return QFileInfo::exists(Socket()) && Running();
    }
    // Starts a second editor with these arguments.
    std::unique_ptr<QProcess> StartSecond(const QStringList& files) {
        auto second = std::make_unique<QProcess>();
        second->setProcessEnvironment(env_);
        second->setProcessChannelMode(QProcess::MergedChannels);
        second->start(QStringLiteral(GF_EDITOR_PATH), files);
        return second;
    }
    // A second start with these files ends at once, as one that handed them over does.
    bool HandOver(const QStringList& files) {
        auto second = StartSecond(files);
        return Finished(*second);
    }
    static bool Finished(QProcess& second) {
        if (second.waitForFinished(30000))
            return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
        second.kill();
        second.waitForFinished();
        return false;
    }
    // Waits until the editor's events hold text; false when the editor ended or time ran out.
    bool WaitFor(const QString& text, int ms = 60000) {
        QDeadlineTimer deadline(ms);
        while (!Log().contains(text) && Running() && !deadline.hasExpired())
            editor_.waitForReadyRead(100);
        return Log().contains(text);
    }
    QString Log() {
        log_ += QString::fromUtf8(editor_.readAll());
        return log_;
    }

private:
    QProcessEnvironment env_;
    QString display_, runtimeDir_, fallbackDir_;
    QProcess editor_;
    QString log_;
};

class HandOverProcess : public testing::Test {
protected:
    void SetUp() override {
        editor = std::make_unique<RunningEditor>(home);
        ASSERT_TRUE(editor->WaitListening()) << editor->Log().toStdString();
    }
    QString File(const std::string& name) { return QString::fromStdString(pictures.File(name)); }

    TempDir home, pictures;
    std::unique_ptr<RunningEditor> editor;
};

} // namespace

TEST_F(HandOverProcess, PluginPicturesOfEverySizeOpenInTheRunningEditor) {
    struct Kind {
        const char* ext;
        void (*write)(const std::string&, int, int);
    };
    const Kind kinds[] = {{"gif", WriteGif}, {"pcx", WritePcx}, {"tga", WriteTga}};
    const std::array<std::array<int, 2>, 3> sizes = {{{37, 23}, {256, 256}, {2048, 2048}}};
    for (const Kind& kind : kinds) {
        for (const auto& size : sizes) {
            const std::string name =
                std::to_string(size[0]) + "x" + std::to_string(size[1]) + "." + kind.ext;
            SCOPED_TRACE(name);
            kind.write(pictures.File(name), size[0], size[1]);
            ASSERT_TRUE(editor->HandOver({File(name)}));
            ASSERT_TRUE(editor->WaitFor(QStringLiteral("opened: ") + File(name)))
                << editor->Log().toStdString();
        }
    }
    // The editor outlived every connection and still takes hand-overs.
    ASSERT_TRUE(editor->HandOver({}));
    EXPECT_TRUE(editor->Running());
    EXPECT_FALSE(editor->Log().contains(QStringLiteral("message:"))) << editor->Log().toStdString();
}

TEST_F(HandOverProcess, TwoHandOversInQuickSuccessionBothOpen) {
    WriteGif(pictures.File("a.gif"), 2048, 2048);
    WritePcx(pictures.File("b.pcx"), 2048, 2048);
    WriteTga(pictures.File("c.tga"), 256, 256);
    // The second and third arrive while the first is still being read.
    auto first = editor->StartSecond({File("a.gif")});
    auto second = editor->StartSecond({File("b.pcx")});
    auto third = editor->StartSecond({File("c.tga")});
    for (QProcess* p : {first.get(), second.get(), third.get()})
        EXPECT_TRUE(RunningEditor::Finished(*p));
    for (const char* name : {"a.gif", "b.pcx", "c.tga"})
        EXPECT_TRUE(editor->WaitFor(QStringLiteral("opened: ") + File(name)))
            << name << editor->Log().toStdString();
    EXPECT_TRUE(editor->Running());
}

TEST_F(HandOverProcess, FailuresAreOneMessageAndAnOpenMessageBoxHoldsLaterFiles) {
    WriteGif(pictures.File("ok.gif"), 256, 256);
    WriteFileBytes(pictures.File("broken.gif"), {'G', 'I', 'F', '8', '9', 'a', 1});
    // Three names that fail in one start: one message box says all of them.
    ASSERT_TRUE(editor->HandOver({File("gone-1.gif"), File("gone-2.pcx"), File("broken.gif")}));
    ASSERT_TRUE(editor->WaitFor(QStringLiteral("message: File 'gone-1.gif' opening failed\n"
                                               "File 'gone-2.pcx' opening failed\n")))
        << editor->Log().toStdString();
    EXPECT_EQ(editor->Log().count(QStringLiteral("message:")), 1);

    // The box is still open (nobody answers it here): a later hand-over is taken, and its file
    // waits for the box instead of opening under it.
    ASSERT_TRUE(editor->HandOver({File("ok.gif")}));
    ASSERT_TRUE(editor->WaitFor(QStringLiteral("hand-over waits: 1 files")))
        << editor->Log().toStdString();
    EXPECT_FALSE(editor->Log().contains(QStringLiteral("opened:")));
    EXPECT_TRUE(editor->Running());
}

// With no runtime folder the socket goes into a folder of our own in the temporary folder, which
// no one else may enter, and the hand-over works there as well.
TEST(HandOverProcessFallback, SocketLivesInAPrivateFolderWithoutARuntimeFolder) {
    TempDir home, pictures;
    RunningEditor editor(home, false);
    ASSERT_TRUE(editor.WaitListening()) << editor.Log().toStdString();
    struct stat st {};
    const QString folder = QFileInfo(editor.Socket()).absolutePath();
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    WriteGif(pictures.File("f.gif"), 256, 256);
    ASSERT_TRUE(editor.HandOver({QString::fromStdString(pictures.File("f.gif"))}));
    EXPECT_TRUE(
        editor.WaitFor(QStringLiteral("opened: ") + QString::fromStdString(pictures.File("f.gif"))))
        << editor.Log().toStdString();
}
