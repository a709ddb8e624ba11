/*
 * Loads shared-object plug-ins, resolves their entry points, and keeps the host's list of them.
 * LoadSPI opens a file once, a probe object reads its version text, and the matching class takes
 * over the open handle; each class's CheckAPI names the entry points it cannot do without. TSPIs
 * owns the plug-ins plus a table of extension, description and plug-in entries built as picture
 * plug-ins are inserted. Search and SearchFolder find files by mask in absolute folders, passing
 * over files and folders whose owner or permissions fail UnsafePathReason, and FindSPIs orders
 * picture plug-ins for an extension. One TSPIs may exist at a time, reachable through Instance.
 */
#include "plugins/SPIs.h"

#include "formats/PictureLimits.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gf {

namespace {

// Set by the TSPIs constructor, cleared by its destructor.
TSPIs* instance = nullptr;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An empty path is false without calling stat; stat follows links.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/opt/p" becomes "/opt/p/"; a path already ending in "/" is kept.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

// --- TSPI ---------------------------------------------------------------------------------------

TSPI::TSPI(const std::string& fileName, void* openHandle)
    : TSPI(fileName, Deferred{openHandle}) {
    // The object counts as built once the delegated constructor returns, so its destructor also
    // runs when Load throws; Handle is nulled first so the library is closed only once.
    try {
        Load();
    } catch (...) {
        if (Handle)
            dlclose(Handle);
        Handle = nullptr;
        throw;
    }
}

// This form resolves the entry points but does not run Load.
TSPI::TSPI(const std::string& fileName, Deferred d) : FileName(fileName) {
    // RTLD_LOCAL keeps each plug-in's symbols to itself: every one exports the same names.
    Handle = d.Handle ? d.Handle : dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle)
        throw ESPIFOpenErrorSPI(fileName + ":Susie Pluginがロードできませんでした");
    char real[PATH_MAX];
    // The resolved path becomes the name that IndexOf compares, unless it is longer than 255
    // characters.
    if (realpath(fileName.c_str(), real) && std::strlen(real) <= 255)
        FileName = real;
    // Missing symbols stay null; CheckAPI or the wrapper that calls them refuses them later.
    GetPluginInfoProc = reinterpret_cast<GfSpiGetPluginInfoProc>(GetProc("GetPluginInfo"));
    IsSupportedProc = reinterpret_cast<GfSpiIsSupportedProc>(GetProc("IsSupported"));
    GetPictureInfoProc = reinterpret_cast<GfSpiGetPictureInfoProc>(GetProc("GetPictureInfo"));
    GetPictureProc = reinterpret_cast<GfSpiGetPictureProc>(GetProc("GetPicture"));
    // Kept untyped: this code only checks that these entry points exist.
    GetPreviewProc = GetProc("GetPreview");
    GetArchiveInfoProc = GetProc("GetArchiveInfo");
    GetFileInfoProc = GetProc("GetFileInfo");
    GetFileProc = GetProc("GetFile");
    ConfigurationDlgProc = GetProc("ConfigurationDlg");
    SetPixelLimitProc = reinterpret_cast<GfSpiSetPixelLimitProc>(GetProc("SetPixelLimit"));
    GetErrorTextProc = reinterpret_cast<GfSpiGetErrorTextProc>(GetProc("GetErrorText"));
    GetTransparentIndexProc =
        reinterpret_cast<GfSpiGetTransparentIndexProc>(GetProc("GetTransparentIndex"));
}

// CheckAPI is virtual and Load runs from constructors, so it resolves to the class whose
// constructor is running.
void TSPI::Load() {
    CheckAPI();
    // Info 0 is the version text, 1 the name; from 2 on they come in pairs of pattern list and
    // description.
    APIVersion = InfoText(0);
    PluginName = InfoText(1);
    // Stops at the first empty pattern list or description; a pattern list without description is
    // dropped.
    for (int n = 2;; n += 2) {
        std::string patterns = InfoText(n);
        if (patterns.empty())
            break;
        std::string description = InfoText(n + 1);
        if (description.empty())
            break;
        Extensions.push_back(std::move(patterns));
        FileTypeNames.push_back(std::move(description));
        // The break comes after the pair at 514 is stored, so at most 257 pairs are kept.
        if (n > 2 * 256) // a plug-in that never stops listing formats
            break;
    }
}

// A handle handed on to another object has been nulled and stays open.
TSPI::~TSPI() {
    if (Handle)
        dlclose(Handle);
}

// The plug-in is given 255 of the 256 bytes; a result of 0 or less gives "".
std::string TSPI::InfoText(int number) const {
    char buffer[256] = {};
    if (GetPluginInfo(number, buffer, 255) <= 0)
        return {};
    buffer[255] = 0; // whatever the plug-in wrote, the text ends inside the buffer
    return std::string(buffer, strnlen(buffer, 255));
}

// Any plug-in must have GetPluginInfo; the classes below each add their own needs.
void TSPI::CheckAPI() {
    RequireProc(reinterpret_cast<const void*>(GetPluginInfoProc), "GetPluginInfo");
}

// No handle means every entry point reads as missing.
void* TSPI::GetProc(const char* name) const {
    return Handle ? dlsym(Handle, name) : nullptr;
}

// Raises ESPIInvalidAPI naming both the entry point and the file.
void TSPI::RequireProc(const void* proc, const char* name) const {
    if (!proc)
        throw ESPIInvalidAPI(std::string(name) + "は[" + FileName +
                             "]では使えないSusie Plugin APIです");
}

// Each wrapper checks its entry point before the call, so a missing one raises ESPIInvalidAPI
// instead of calling through null.
int TSPI::GetPluginInfo(int number, char* buffer, int size) const {
    RequireProc(reinterpret_cast<const void*>(GetPluginInfoProc), "GetPluginInfo");
    return GetPluginInfoProc(number, buffer, size);
}

int TSPI::IsSupported(const char* fileName, const void* data) const {
    RequireProc(reinterpret_cast<const void*>(IsSupportedProc), "IsSupported");
    return IsSupportedProc(fileName, data);
}

int TSPI::GetPictureInfo(const void* buffer, long length, unsigned flag,
                         GfSpiPictureInfo* info) const {
    RequireProc(reinterpret_cast<const void*>(GetPictureInfoProc), "GetPictureInfo");
    return GetPictureInfoProc(buffer, length, flag, info);
}

int TSPI::GetPicture(const void* buffer, long length, unsigned flag, GfSpiBlock** info,
                     GfSpiBlock** bits, GfSpiProgress progress, intptr_t value) const {
    RequireProc(reinterpret_cast<const void*>(GetPictureProc), "GetPicture");
    return GetPictureProc(buffer, length, flag, info, bits, progress, value);
}

// Optional: a plug-in without SetPixelLimit is simply not told.
void TSPI::TellPixelLimit() const {
    if (SetPixelLimitProc)
        SetPixelLimitProc(MaxPixels());
}

// Optional: no entry point, or a result of 0 or less, gives "".
std::string TSPI::ErrorText() const {
    if (!GetErrorTextProc)
        return {};
    char buffer[256] = {};
    if (GetErrorTextProc(buffer, 255) <= 0)
        return {};
    buffer[255] = 0;
    return std::string(buffer, strnlen(buffer, 255));
}

// The index must fit the colour table: at 8 bits 0..255 passes and 300 gives -1.
int TSPI::TransparentIndex(int bitCount) const {
    if (!GetTransparentIndexProc || bitCount < 1 || bitCount > 8)
        return -1;
    const int index = GetTransparentIndexProc();
    return index >= 0 && index < (1 << bitCount) ? index : -1;
}

// With no slash, npos + 1 wraps to 0 and the whole name is returned.
std::string TSPI::ShortName() const {
    return FileName.substr(FileName.find_last_of('/') + 1);
}

// If Load throws here, the already built TSPI base is destroyed and its destructor closes the
// handle.
TLoaderSPI::TLoaderSPI(const std::string& fileName, void* openHandle)
    : TSPI(fileName, Deferred{openHandle}) {
    Load();
}

// Adds IsSupported to what TSPI requires.
void TLoaderSPI::CheckAPI() {
    TSPI::CheckAPI();
    RequireProc(reinterpret_cast<const void*>(IsSupportedProc), "IsSupported");
}

TInSPI::TInSPI(const std::string& fileName, void* openHandle)
    : TLoaderSPI(fileName, Deferred{openHandle}) {
    Load();
}

// Adds the two picture calls that TryLoad depends on.
void TInSPI::CheckAPI() {
    TLoaderSPI::CheckAPI();
    RequireProc(reinterpret_cast<const void*>(GetPictureInfoProc), "GetPictureInfo");
    RequireProc(reinterpret_cast<const void*>(GetPictureProc), "GetPicture");
}

TAmSPI::TAmSPI(const std::string& fileName, void* openHandle)
    : TLoaderSPI(fileName, Deferred{openHandle}) {
    Load();
}

// These entry points are kept untyped and passed as they are.
void TAmSPI::CheckAPI() {
    TLoaderSPI::CheckAPI();
    RequireProc(GetArchiveInfoProc, "GetArchiveInfo");
    RequireProc(GetFileInfoProc, "GetFileInfo");
    RequireProc(GetFileProc, "GetFile");
}

// Takes over the open handle and runs Load.
TXnSPI::TXnSPI(const std::string& fileName, void* openHandle)
    : TSPI(fileName, Deferred{openHandle}) {
    Load();
}

std::unique_ptr<TSPI> LoadSPI(const std::string& fileName, std::string* problem) {
    // Opened once: the version text picks the class, which takes over the open handle, so the
    // plug-in's constructors run once.
    void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (problem) {
            const char* why = dlerror();
            *problem = std::string("not a loadable shared object (") + (why ? why : "?") + ")";
        }
        return nullptr;
    }
    try {
        std::string version;
        {
            // The probe's Load reads the version text; if it throws, the probe has already closed
            // the handle.
            TSPI probe(fileName, handle);
            version = probe.APIVersion;
            // Nulled so the probe's destructor leaves the library open for the object below.
            probe.Handle = nullptr; // kept open for the class below
        }
        // An unknown version still loads as a plain TSPI, which FindSPIs and Insert pass over
        // because it is no TInSPI.
        if (version == "00IN")
            return std::make_unique<TInSPI>(fileName, handle);
        if (version == "00AM")
            return std::make_unique<TAmSPI>(fileName, handle);
        if (version == "00XN")
            return std::make_unique<TXnSPI>(fileName, handle);
        return std::make_unique<TSPI>(fileName, handle);
    } catch (const std::exception& e) {
        // The constructor that failed closed the handle.
        if (problem)
            *problem = e.what();
        return nullptr;
    }
}

// "" means the path passes: owned by the user or root, not writable by every user, and
// group-writable only when the group is the user's own.
std::string UnsafePathReason(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link is judged by what it names.
    if (stat(path.c_str(), &st) != 0)
        return "cannot be examined";
    if (st.st_uid != getuid() && st.st_uid != 0)
        return "owned by another user";
    if (st.st_mode & S_IWOTH)
        return "writable by every user";
    if ((st.st_mode & S_IWGRP) && st.st_gid != getgid())
        return "writable by its group";
    return {};
}

// --- TSPIs --------------------------------------------------------------------------------------

TSPIs::TSPIs() {
    // A second host throws; the first stays the one Instance returns.
    if (instance)
        throw ESPIDupCreateSPIs("TSPIs は複数生成できません");
    instance = this;
}

TSPIs::~TSPIs() {
    if (instance == this)
        instance = nullptr;
    // The table is emptied before the plug-ins are deleted.
    formats_.clear();
    Clear();
}

TSPIs* TSPIs::Instance() {
    return instance;
}

void TSPIs::Insert(int index, std::unique_ptr<TSPI> spi) {
    // The index is clamped into 0..Count(), so -3 inserts first and 99 appends.
    index = std::clamp(index, 0, Count());
    TSPI* added = spi.get();
    list_.insert(list_.begin() + index, std::move(spi));
    // Only picture plug-ins contribute formats.
    auto* in = dynamic_cast<TInSPI*>(added);
    if (!in)
        return;
    // When the two lists differ in length, the extra entries are ignored.
    const std::size_t pairs = std::min(in->Extensions.size(), in->FileTypeNames.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        // A handler that sets it false also skips later patterns of the same list unless it sets
        // it back to true.
        bool registerIt = true; // starts afresh for each pattern list
        const std::string& list = in->Extensions[i];
        const std::string& description = in->FileTypeNames[i];
        std::size_t start = 0;
        // Splits on ";" and skips empty pieces, so "*.gif;*.GIF;" gives two patterns.
        while (start <= list.size()) {
            std::size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            std::string pattern = list.substr(start, end - start);
            start = end + 1;
            if (pattern.empty())
                continue;
            // The extension is everything after the first dot: "*.tar.gz" gives "tar.gz", and
            // "README" stays whole.
            const auto dot = pattern.find('.');
            std::string extension = dot == std::string::npos ? pattern : pattern.substr(dot + 1);
            if (OnPictureRegister)
                OnPictureRegister(*in, extension, description, registerIt);
            if (registerIt)
                formats_.push_back({extension, description, in});
        }
    }
}

void TSPIs::Delete(int index) {
    // at() throws for an index out of range; the plug-in's table entries go before the plug-in
    // itself, so none is left pointing at it.
    TSPI* doomed = list_.at(index).get();
    std::erase_if(formats_, [doomed](const SPIPictureFormat& f) { return f.SPI == doomed; });
    list_.erase(list_.begin() + index);
}

void TSPIs::Clear() {
    while (!list_.empty())
        Delete(0);
}

int TSPIs::IndexOf(const std::string& fileName) const {
    // File names are compared exactly: two names that differ in case are two files here.
    for (int i = 0; i < Count(); ++i)
        if (list_[i]->FileName == fileName)
            return i;
    return -1;
}

void TSPIs::Search(const std::string& mask) {
    const auto slash = mask.find_last_of('/');
    if (slash != std::string::npos) {
        SearchFolder(mask.substr(0, slash + 1), mask.substr(slash + 1));
        return;
    }
    // Environment folders come first, then the two chosen folders in SearchOptions order.
    for (const std::string& dir : EnvironmentDirs)
        SearchFolder(dir, mask);
    for (TSPISearchOption option : SearchOptions) {
        // The current, system and Windows folders have no counterpart that is safe to search
        // here: plug-ins are code, and only folders the user or the installation chose count.
        if (option == TSPISearchOption::spsSusieDir && !SusieDir.empty())
            SearchFolder(SusieDir, mask);
        else if (option == TSPISearchOption::spsAppDir && !AppDir.empty())
            SearchFolder(AppDir, mask);
    }
}

void TSPIs::SearchFolder(const std::string& folderIn, const std::string& mask) {
    // A relative folder would be resolved against wherever the program was started.
    if (folderIn.empty() || folderIn[0] != '/') {
        Problems.push_back("plug-in folder '" + folderIn + "' is not absolute: not searched");
        return;
    }
    const std::string folder = WithSlash(folderIn);
    // Only an existing folder is checked; a missing one just yields no files from opendir.
    if (IsDirectory(folder)) {
        const std::string unsafe = UnsafePathReason(folder);
        if (!unsafe.empty()) {
            Problems.push_back("plug-in folder '" + folder + "' is " + unsafe + ": not searched");
            return;
        }
    }
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            // Hidden names are skipped, and fnmatch without flags matches case-sensitively.
            if (name[0] == '.' || fnmatch(mask.c_str(), name, 0) != 0)
                continue;
            std::string path = folder + name;
            struct stat st {};
            // Only regular files, judged after following links.
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            char real[PATH_MAX];
            // If the path cannot be resolved, the name as found is used.
            const std::string full = realpath(path.c_str(), real) ? std::string(real) : path;
            // A link may lead elsewhere: the file it names and that file's folder count.
            std::string unsafe = UnsafePathReason(full);
            if (unsafe.empty() && full != path)
                unsafe = UnsafePathReason(full.substr(0, full.find_last_of('/') + 1));
            if (!unsafe.empty()) {
                Problems.push_back("'" + path + "' is " + unsafe + ": not loaded");
                continue;
            }
            // Skipped when already loaded under either its resolved or its found name.
            if (IndexOf(full) < 0 && IndexOf(path) < 0)
                found.push_back(path);
        }
        closedir(dir);
    }
    // Sorted, so files in one folder load in byte order of their paths.
    std::sort(found.begin(), found.end());
    for (const std::string& path : found) {
        try {
            bool accept = true;
            // OnSearching can refuse a file before it is opened.
            if (OnSearching)
                OnSearching(path, accept);
            if (!accept)
                continue;
            std::string problem;
            std::unique_ptr<TSPI> spi = LoadSPI(path, &problem);
            if (!spi) {
                Problems.push_back("'" + path + "': " + problem + ": not loaded");
                continue;
            }
            // Checks again with the resolved name the plug-in keeps, catching a second link to a
            // file already loaded.
            if (IndexOf(spi->FileName) >= 0)
                continue;
            accept = true;
            // OnSearch can refuse a loaded plug-in; a refused one is destroyed, closing its
            // library.
            if (OnSearch)
                OnSearch(*spi, accept);
            if (accept)
                Add(std::move(spi));
        } catch (...) {
            // One plug-in's failure never stops the search.
        }
    }
}

// Every picture plug-in appears once; those naming the extension move to the front in reverse list
// order, so with A, B, C where B and C name ".gif" the result is C, B, A.
std::vector<TInSPI*> TSPIs::FindSPIs(const std::string& fileExt) const {
    std::vector<TInSPI*> result;
    // Compared with the pattern's tail from its last dot, lowercased: "*.GIF" matches ".gif". An
    // empty extension matches nothing and keeps list order.
    const std::string wanted = Lower(fileExt);
    for (const auto& spi : list_) {
        auto* in = dynamic_cast<TInSPI*>(spi.get());
        if (!in)
            continue;
        bool names = false;
        for (const std::string& pattern : in->Extensions) {
            const auto dot = pattern.find_last_of('.');
            if (dot != std::string::npos && !wanted.empty() && Lower(pattern.substr(dot)) == wanted)
                names = true;
        }
        if (names)
            result.insert(result.begin(), in);
        else
            result.push_back(in);
    }
    return result;
}

// --- Standard set-up ----------------------------------------------------------------------------

std::vector<std::string> SplitPluginPath(const char* value) {
    // Keeps only absolute entries: "/a::rel:/b" gives "/a" and "/b"; null gives none.
    std::vector<std::string> dirs;
    if (!value)
        return dirs;
    std::string all(value);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(dir);
        start = end + 1;
    }
    return dirs;
}

std::string ProgramPluginDir() {
    char exe[PATH_MAX];
    // readlink does not terminate the text, so n is used as its length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string dir(exe, static_cast<std::size_t>(n));
    // The folder keeps its trailing slash.
    dir.erase(dir.find_last_of('/') + 1);
    // The plugins folder beside the program comes first, then the library folder relative to it;
    // "" when neither exists.
    if (IsDirectory(dir + "plugins"))
        return dir + "plugins";
    if (IsDirectory(dir + "../lib/glyphforge/plugins"))
        return dir + "../lib/glyphforge/plugins";
    return {};
}

void KeepPngForOwnReader(TInSPI&, const std::string& extension, const std::string&,
                         bool& registerIt) {
    // Keeps any case of "png" out of the table.
    if (Lower(extension) == "png")
        registerIt = false;
}

void SetUpStandardHost(TSPIs& host, const std::string& susieDir) {
    // An unset variable gives no environment folders.
    host.EnvironmentDirs = SplitPluginPath(std::getenv("GLYPHFORGE_PLUGIN_PATH"));
    host.SusieDir = susieDir;
    host.AppDir = ProgramPluginDir();
    host.OnPictureRegister = KeepPngForOwnReader;
    host.Search("*.spi");
}

} // namespace gf
