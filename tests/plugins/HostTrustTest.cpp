// What the plug-in host refuses to trust: folders and files other users may write, relative
// folders from any source, files that are no shared object; and that each plug-in is loaded
// (its constructors run) once.
#include "plugins/SPIs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Fixture(const std::string& name) {
    return std::string(GF_TEST_SPI_DIR) + "/" + name + ".spi";
}

bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems)
        if (p.find(part) != std::string::npos)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& p : problems)
        all += p + "\n";
    return all;
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A plug-in folder of the given mode holding a copy of the "signed" fixture of the given mode.
struct Case {
    const char* What;
    fs::perms FolderMode;
    fs::perms FileMode;
    const char* Problem; // "" when the plug-in loads
};

TEST(HostTrust, FoldersAndFilesOthersMayWriteAreSkippedWithAWarning) {
    using P = fs::perms;
    const P rwx = P::owner_all;
    const P rx = P::group_read | P::group_exec | P::others_read | P::others_exec;
    const P file = P::owner_read | P::owner_write | P::group_read | P::others_read;
    const Case cases[] = {
        {"a private folder", rwx | rx, file, ""},
        {"a folder every user may write", P::all, file, "writable by every user: not searched"},
        {"a file every user may write", rwx | rx, file | P::others_write,
         "writable by every user: not loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir dir;
        const fs::path folder = dir.Path() / "plugins";
        fs::create_directory(folder);
        fs::copy_file(Fixture("signed"), folder / "signed.spi");
        fs::permissions(folder / "signed.spi", c.FileMode);
        fs::permissions(folder, c.FolderMode);
        TSPIs host;
        host.SusieDir = folder.string();
        host.Search();
        EXPECT_EQ(host.Count(), *c.Problem ? 0 : 1);
        if (*c.Problem)
            EXPECT_TRUE(Mentions(host.Problems, c.Problem)) << Joined(host.Problems);
        else
            EXPECT_TRUE(host.Problems.empty()) << Joined(host.Problems);
        fs::permissions(folder, rwx);
    }
}

// A settings folder named "plugins" would mean the folder the program was started in.
TEST(HostTrust, ARelativeFolderIsNeverSearched) {
    TempDir dir;
    fs::create_directory(dir.Path() / "plugins");
    fs::copy_file(Fixture("signed"), dir.Path() / "plugins" / "signed.spi");
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    {
        TSPIs host;
        host.SusieDir = "plugins";
        host.AppDir = "./plugins";
        host.Search();
        EXPECT_EQ(host.Count(), 0);
        EXPECT_TRUE(Mentions(host.Problems, "plug-in folder 'plugins' is not absolute"))
            << Joined(host.Problems);
        EXPECT_TRUE(Mentions(host.Problems, "plug-in folder './plugins' is not absolute"));
    }
    fs::current_path(before);
}

TEST(HostTrust, AFileThatIsNoSharedObjectIsReported) {
    TempDir dir;
    std::ofstream(dir.File("notes.spi")) << "not a plug-in\n";
    fs::copy_file(Fixture("signed"), dir.Path() / "signed.spi");
    TSPIs host;
    host.AppDir = dir.Path().string();
    host.Search();
    EXPECT_EQ(host.Count(), 1);
    ASSERT_EQ(host.Problems.size(), 1u);
    EXPECT_NE(host.Problems[0].find("notes.spi': not a loadable shared object"), std::string::npos)
        << host.Problems[0];
    std::string problem;
    EXPECT_EQ(LoadSPI(dir.File("notes.spi"), &problem), nullptr);
    EXPECT_NE(problem.find("not a loadable shared object"), std::string::npos);
}

// The fixture adds a line to the log each time its constructors run.
TEST(HostTrust, EachPluginIsLoadedOnce) {
    TempDir dir;
    const std::string log = dir.File("loads.log");
    ScopedEnv env("GF_TEST_LOAD_LOG", log);
    fs::create_directory(dir.Path() / "plugins");
    fs::copy_file(Fixture("signed"), dir.Path() / "plugins" / "signed.spi");
    {
        TSPIs host;
        host.AppDir = (dir.Path() / "plugins").string();
        host.Search();
        ASSERT_EQ(host.Count(), 1);
        EXPECT_NE(dynamic_cast<TInSPI*>(&host.Items(0)), nullptr);
    }
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "SIGN\n");
}

} // namespace
} // namespace gf
