// The plug-in host: which plug-ins a search loads and as what, the formats they register, the
// order they are tried in, and the errors of loading one directly. What it refuses to trust:
// folders and files other users may write, relative folders from any source, files that are no
// shared object; and that each plug-in is loaded (its constructors run) once.
#include "plugins/SPIs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace gf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Builds the path of a test plug-in in the fixture folder: "mag" becomes GF_TEST_SPI_DIR +
// "/mag.spi".
std::string Fixture(const std::string& name) {
    return std::string(GF_TEST_SPI_DIR) + "/" + name + ".spi";
}

// A folder holding copies of the named fixtures.
void CopyFixtures(const TempDir& dir, std::initializer_list<const char*> names) {
    // Each copy keeps its fixture name plus ".spi"; with default options copy_file throws if the
    // target already exists, so each name may appear only once per folder.
    for (const char* name : names)
        fs::copy_file(Fixture(name), dir.Path() / (std::string(name) + ".spi"));
}

// Gives the file stems in the host's own order, so tests can compare order without folders or the
// ".spi" ending.
std::vector<std::string> LoadedNames(const TSPIs& host) {
    std::vector<std::string> names;
    for (int i = 0; i < host.Count(); ++i)
        names.push_back(fs::path(host.Items(i).FileName).stem().string());
    return names;
}

// The expected list leaves out "nopicture", which SPIsErrors shows lacks GetPicture, while "lower"
// is still listed even though it is not an import plug-in.
TEST(SPIsSearch, SortsPluginsByTheirVersionText) {
    TSPIs host;
    host.AppDir = GF_TEST_SPI_DIR;
    host.Search();
    const std::vector<std::string> names = LoadedNames(host);
    // Listing order, without the import plug-in that lacks GetPicture.
    EXPECT_EQ(names, (std::vector<std::string>{"lower", "mag", "otherpng", "signed", "three"}));
    // A loaded plug-in is a TInSPI exactly when its APIVersion equals "00IN"; every fixture
    // reports the same PluginName.
    for (int i = 0; i < host.Count(); ++i) {
        const TSPI& spi = host.Items(i);
        SCOPED_TRACE(spi.FileName);
        // "00in" is not an import plug-in: listed, never used for reading.
        EXPECT_EQ(dynamic_cast<const TInSPI*>(&spi) != nullptr, spi.APIVersion == "00IN");
        EXPECT_EQ(spi.PluginName, "Test plug-in");
    }
    // The first entry reports the lower-case "00in", so the case-sensitive check above keeps it a
    // plain TSPI.
    EXPECT_EQ(host.Items(0).APIVersion, "00in");
}

// Three sources name the same folder, one with a trailing slash, yet only 5 plug-ins load; a
// second Search adds nothing either, so a file already held is not loaded again.
TEST(SPIsSearch, LoadsAFileFoundInSeveralFoldersOnce) {
    TSPIs host;
    host.EnvironmentDirs = {GF_TEST_SPI_DIR};
    host.SusieDir = std::string(GF_TEST_SPI_DIR) + "/";
    host.AppDir = GF_TEST_SPI_DIR;
    host.Search();
    EXPECT_EQ(host.Count(), 5);
    host.Search();
    EXPECT_EQ(host.Count(), 5);
}

// Neither the dot-file nor the ".so" copy loads, and the environment folder is searched before the
// Susie folder, which puts "three" ahead of "mag".
TEST(SPIsSearch, SearchesTheFoldersInOrderAndSkipsHiddenFiles) {
    TempDir first, second;
    CopyFixtures(first, {"mag"});
    CopyFixtures(second, {"three"});
    fs::copy_file(Fixture("signed"), second.Path() / ".hidden.spi");
    fs::copy_file(Fixture("lower"), second.Path() / "lower.so");
    TSPIs host;
    host.EnvironmentDirs = {second.Path().string()};
    host.SusieDir = first.Path().string();
    host.Search();
    EXPECT_EQ(LoadedNames(host), (std::vector<std::string>{"three", "mag"}));

    // Without the Susie option its folder is not searched.
    host.Clear();
    // With only spsAppDir set, the Susie folder is dropped, but the environment folder is still
    // searched and "three" loads again after Clear.
    host.SearchOptions = {TSPISearchOption::spsAppDir};
    host.Search();
    EXPECT_EQ(LoadedNames(host), (std::vector<std::string>{"three"}));
}

// A mask with a folder part limits the search to that folder: AppDir's plug-ins are ignored and
// "three" fails the "m*.spi" pattern.
TEST(SPIsSearch, AMaskWithAFolderSearchesThatFolderAlone) {
    TempDir dir;
    CopyFixtures(dir, {"mag", "three"});
    TSPIs host;
    host.AppDir = GF_TEST_SPI_DIR;
    host.Search(dir.File("m*.spi"));
    EXPECT_EQ(LoadedNames(host), (std::vector<std::string>{"mag"}));
}

// OnSearching sees every ".spi" file in name order, including "nopicture", before any loading, and
// can refuse a file; OnSearch sees each loaded plug-in and here keeps only "00IN" ones, dropping
// "lower".
TEST(SPIsSearch, EventsCanRefuseAFileOrAPlugin) {
    TSPIs host;
    host.AppDir = GF_TEST_SPI_DIR;
    std::vector<std::string> seen;
    host.OnSearching = [&](const std::string& file, bool& accept) {
        seen.push_back(fs::path(file).stem().string());
        accept = file.find("three") == std::string::npos;
    };
    host.OnSearch = [](TSPI& spi, bool& accept) { accept = spi.APIVersion == "00IN"; };
    host.Search();
    EXPECT_EQ(seen, (std::vector<std::string>{"lower", "mag", "nopicture", "otherpng", "signed",
                                              "three"}));
    EXPECT_EQ(LoadedNames(host), (std::vector<std::string>{"mag", "otherpng", "signed"}));
}

// Parts are split on ':'; empty parts, "relative" and "." are dropped because they are not
// absolute; a null or empty path gives no folders.
TEST(SPIsSearch, PluginPathKeepsOnlyAbsoluteFolders) {
    EXPECT_EQ(SplitPluginPath("/a/b::relative:/c:."), (std::vector<std::string>{"/a/b", "/c"}));
    EXPECT_TRUE(SplitPluginPath(nullptr).empty());
    EXPECT_TRUE(SplitPluginPath("").empty());
}

// A file path loads that one plug-in; each "*.ext" pattern becomes one entry that carries its
// list's description, in the plug-in's order.
TEST(SPIsRegister, RegistersEachStarDotPatternInListOrder) {
    TSPIs host;
    host.Search(Fixture("three"));
    std::vector<std::pair<std::string, std::string>> formats;
    for (const SPIPictureFormat& f : host.PictureFormats())
        formats.emplace_back(f.Extension, f.Description);
    EXPECT_EQ(formats,
              (std::vector<std::pair<std::string, std::string>>{{"aaa", "Test format"},
                                                                {"bbb", "Test format"},
                                                                {"ccc", "Test format"},
                                                                {"ddd", "Second test format"}}));
}

// KeepPngForOwnReader refuses the png pattern, so "otherpng" still loads (count 2) but adds no
// format, leaving only "mag".
TEST(SPIsRegister, APngPatternRegistersNothingUnderTheProgramsRule) {
    TSPIs host;
    host.OnPictureRegister = KeepPngForOwnReader;
    host.Search(Fixture("otherpng"));
    host.Search(Fixture("mag"));
    ASSERT_EQ(host.Count(), 2);
    ASSERT_EQ(host.PictureFormats().size(), 1u);
    EXPECT_EQ(host.PictureFormats()[0].Extension, "mag");
}

// Clearing reg at "bbb" drops "bbb" and the "ccc" after it in the same list, while "ddd" from the
// next list still registers.
TEST(SPIsRegister, ClearingTheFlagSkipsTheRestOfThatListOnly) {
    TSPIs host;
    host.OnPictureRegister = [](TInSPI&, const std::string& ext, const std::string&, bool& reg) {
        if (ext == "bbb")
            reg = false;
    };
    host.Search(Fixture("three"));
    std::vector<std::string> extensions;
    for (const SPIPictureFormat& f : host.PictureFormats())
        extensions.push_back(f.Extension);
    EXPECT_EQ(extensions, (std::vector<std::string>{"aaa", "ddd"}));
}

// The plug-in naming the extension comes first, matched without regard to case ("MAG" against
// "mag"), and the rest follow in host order; only TInSPI entries appear, so "lower" is absent.
TEST(SPIsFind, PluginsNamingTheExtensionComeFirstIgnoringCase) {
    TSPIs host;
    host.AppDir = GF_TEST_SPI_DIR;
    host.Search();
    std::vector<std::string> order;
    for (TInSPI* spi : host.FindSPIs(".MAG"))
        order.push_back(fs::path(spi->FileName).stem().string());
    EXPECT_EQ(order, (std::vector<std::string>{"mag", "otherpng", "signed", "three"}));
    order.clear();
    // An empty extension names no plug-in, so the plain host order is left.
    for (TInSPI* spi : host.FindSPIs(""))
        order.push_back(fs::path(spi->FileName).stem().string());
    EXPECT_EQ(order, (std::vector<std::string>{"mag", "otherpng", "signed", "three"}));
}

// Constructing a TInSPI from a file without GetPicture throws ESPIInvalidAPI naming the canonical
// path; a missing file throws ESPIFOpenErrorSPI with the path as given.
TEST(SPIsErrors, LoadingDirectlyReportsWhatFailed) {
    try {
        TInSPI spi(Fixture("nopicture"));
        FAIL() << "loaded an import plug-in without GetPicture";
    } catch (const ESPIInvalidAPI& e) {
        EXPECT_EQ(std::string(e.what()), "GetPictureは[" +
                                             fs::canonical(Fixture("nopicture")).string() +
                                             "]では使えないSusie Plugin APIです");
    }
    try {
        TSPI spi("/nonexistent/x.spi");
        FAIL() << "loaded a missing file";
    } catch (const ESPIFOpenErrorSPI& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/x.spi:Susie Pluginがロードできませんでした");
    }
    // LoadSPI turns both failures into nullptr instead of throwing.
    EXPECT_EQ(LoadSPI("/nonexistent/x.spi"), nullptr);
    EXPECT_EQ(LoadSPI(Fixture("nopicture")), nullptr);
    // A plain TSPI does not need the reading calls, but calling one that is missing raises.
    TSPI plain(Fixture("nopicture"));
    // A plain TSPI loads the same file, and only the call to the missing export raises.
    EXPECT_THROW(plain.GetPicture(nullptr, 0, 1, nullptr, nullptr, nullptr, 0), ESPIInvalidAPI);
}

// Constructing a host makes it Instance(); a second construction throws and leaves Instance() on
// the first.
TEST(SPIsErrors, OnlyOneHostAtATime) {
    TSPIs host;
    EXPECT_EQ(TSPIs::Instance(), &host);
    try {
        TSPIs second;
        FAIL();
    } catch (const ESPIDupCreateSPIs& e) {
        EXPECT_STREQ(e.what(), "TSPIs は複数生成できません");
    }
    EXPECT_EQ(TSPIs::Instance(), &host);
}

// --- Trust ---------------------------------------------------------------------------------------

bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
    // A substring match lets a test check one phrase without depending on the rest of the message.
    for (const std::string& p : problems)
        if (p.find(part) != std::string::npos)
            return true;
    return false;
}

// One problem per line, for failure output.
std::string Joined(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& p : problems)
        all += p + "\n";
    return all;
}

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    // The old value is copied into old_ before setenv, so the destructor can restore it, or unset
    // the variable if there was none.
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
    // Only the pointer is kept, so the name must outlive the object; a string literal is passed
    // here.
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

// The file modes are 0644 and 0646, and P::all gives the folder 0777; the file mode is set before
// the folder's so the copy is made in a writable folder.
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
        // A non-empty Problem means nothing loads and that phrase is reported; otherwise one
        // plug-in loads with no problems at all.
        EXPECT_EQ(host.Count(), *c.Problem ? 0 : 1);
        if (*c.Problem)
            EXPECT_TRUE(Mentions(host.Problems, c.Problem)) << Joined(host.Problems);
        else
            EXPECT_TRUE(host.Problems.empty()) << Joined(host.Problems);
        // Each pass resets the folder to owner-only before its TempDir is destroyed.
        fs::permissions(folder, rwx);
    }
}

// A settings folder named "plugins" would mean the folder the program was started in.
TEST(HostTrust, ARelativeFolderIsNeverSearched) {
    TempDir dir;
    fs::create_directory(dir.Path() / "plugins");
    fs::copy_file(Fixture("signed"), dir.Path() / "plugins" / "signed.spi");
    const fs::path before = fs::current_path();
    // Changing the working directory makes "plugins" and "./plugins" point at a real folder
    // holding a valid plug-in, so Count() of 0 shows the refusal and not a missing folder.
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
    // The host lives in the inner scope and is gone before the working directory is restored.
    fs::current_path(before);
}

// The stray file does not stop "signed" from loading, and it produces exactly one problem.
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
    // LoadSPI fills the optional problem string with the same reason the search reports.
    EXPECT_EQ(LoadSPI(dir.File("notes.spi"), &problem), nullptr);
    EXPECT_NE(problem.find("not a loadable shared object"), std::string::npos);
}

// The fixture adds a line to the log each time its constructors run.
TEST(HostTrust, EachPluginIsLoadedOnce) {
    TempDir dir;
    const std::string log = dir.File("loads.log");
    // The fixture reads GF_TEST_LOAD_LOG to find its log; ScopedEnv restores the variable when the
    // test ends.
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
    // The host is destroyed above, so the log is complete; a single "SIGN" line means the search
    // and the TInSPI creation shared one load.
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "SIGN\n");
}

} // namespace
} // namespace gf
