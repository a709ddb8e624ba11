#pragma once
// The import plug-in host: finds "*.spi" shared objects, loads them with dlopen, sorts them by
// the interface version they declare and keeps the picture formats the import plug-ins read.
#include "formats/Exceptions.h"

#include <glyphforge/spi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gf {

class ESPIInvalidAPI : public Exception {
public:
    using Exception::Exception;
};
class ESPIFOpenErrorSPI : public Exception {
public:
    using Exception::Exception;
};
class ESPIDupCreateSPIs : public Exception {
public:
    using Exception::Exception;
};

// One loaded plug-in. Plain TSPI is any plug-in whose version text is not one we know.
class TSPI {
public:
    // Opens the shared object, or takes over openHandle when the caller opened it already.
    explicit TSPI(const std::string& fileName, void* openHandle = nullptr);
    virtual ~TSPI();
    TSPI(const TSPI&) = delete;
    TSPI& operator=(const TSPI&) = delete;

    void* Handle = nullptr;
    std::string FileName;
    std::string APIVersion;
    std::string PluginName;
    std::vector<std::string> Extensions;    // pattern lists, "*.gif;*.giff"
    std::vector<std::string> FileTypeNames; // their descriptions

    // Entry points, nullptr when the plug-in does not export them.
    GfSpiGetPluginInfoProc GetPluginInfoProc = nullptr;
    GfSpiIsSupportedProc IsSupportedProc = nullptr;
    GfSpiGetPictureInfoProc GetPictureInfoProc = nullptr;
    GfSpiGetPictureProc GetPictureProc = nullptr;
    void* GetPreviewProc = nullptr;
    void* GetArchiveInfoProc = nullptr;
    void* GetFileInfoProc = nullptr;
    void* GetFileProc = nullptr;
    void* ConfigurationDlgProc = nullptr;
    GfSpiSetPixelLimitProc SetPixelLimitProc = nullptr;
    GfSpiGetErrorTextProc GetErrorTextProc = nullptr;
    GfSpiGetTransparentIndexProc GetTransparentIndexProc = nullptr;

    // Raises ESPIInvalidAPI unless the entry points this class calls exist.
    virtual void CheckAPI();
    // True for the plug-ins that read files (import and archive plug-ins).
    virtual bool IsLoader() const { return false; }

    void* GetProc(const char* name) const;
    void RequireProc(const void* proc, const char* name) const;

    int GetPluginInfo(int number, char* buffer, int size) const;
    int IsSupported(const char* fileName, const void* data) const;
    int GetPictureInfo(const void* buffer, long length, unsigned flag,
                       GfSpiPictureInfo* info) const;
    int GetPicture(const void* buffer, long length, unsigned flag, GfSpiBlock** info,
                   GfSpiBlock** bits, GfSpiProgress progress, intptr_t value) const;
    // Tells the plug-in the process's pixel limit, when it takes one.
    void TellPixelLimit() const;
    // Why the plug-in's last reading call failed, in its words; "" when it does not say.
    std::string ErrorText() const;
    // The colour table index the last picture read marks transparent, when the plug-in tells one
    // inside the 2^bitCount entries of that picture; otherwise -1.
    int TransparentIndex(int bitCount) const;
    // The file's name without its folder, to name the plug-in in messages.
    std::string ShortName() const;

protected:
    // The derived constructors run CheckAPI for their own class through this.
    struct Deferred {
        void* Handle = nullptr; // already opened by the caller
    };
    TSPI(const std::string& fileName, Deferred);
    void Load();

private:
    std::string InfoText(int number) const;
};

class TLoaderSPI : public TSPI {
public:
    explicit TLoaderSPI(const std::string& fileName, void* openHandle = nullptr);
    void CheckAPI() override;
    bool IsLoader() const override { return true; }

protected:
    TLoaderSPI(const std::string& fileName, Deferred d) : TSPI(fileName, d) {}
};

// "00IN": an import plug-in, the only kind used for reading pictures.
class TInSPI : public TLoaderSPI {
public:
    explicit TInSPI(const std::string& fileName, void* openHandle = nullptr);
    void CheckAPI() override;
};

// "00AM": an archive plug-in; listed, never called.
class TAmSPI : public TLoaderSPI {
public:
    explicit TAmSPI(const std::string& fileName, void* openHandle = nullptr);
    void CheckAPI() override;
};

// "00XN"; listed, never called.
class TXnSPI : public TSPI {
public:
    explicit TXnSPI(const std::string& fileName, void* openHandle = nullptr);
};

enum class TSPISearchOption { spsSusieDir, spsAppDir, spsCurrentDir, spsSystemDir, spsWindowsDir };

// A picture format an import plug-in declared, as registered for the open dialog and the preview.
struct SPIPictureFormat {
    std::string Extension; // without its dot, as the pattern gives it ("gif")
    std::string Description;
    TInSPI* SPI = nullptr;
};

// The plug-ins of the program. Only one exists at a time.
class TSPIs {
public:
    using SearchingEvent = std::function<void(const std::string& fileName, bool& accept)>;
    using SearchEvent = std::function<void(TSPI& spi, bool& accept)>;
    // Before a format is registered; clearing `registerIt` skips it and the rest of its list.
    using PictureRegisterEvent =
        std::function<void(TInSPI& spi, const std::string& extension,
                           const std::string& description, bool& registerIt)>;

    TSPIs();
    ~TSPIs();
    TSPIs(const TSPIs&) = delete;
    TSPIs& operator=(const TSPIs&) = delete;

    std::vector<TSPISearchOption> SearchOptions{TSPISearchOption::spsSusieDir,
                                                TSPISearchOption::spsAppDir};
    SearchingEvent OnSearching;
    SearchEvent OnSearch;
    PictureRegisterEvent OnPictureRegister;

    // Folders searched before the options' ones (from GLYPHFORGE_PLUGIN_PATH), the Susie folder
    // (from the settings store) and the program's own plug-in folder. Only absolute folders are
    // searched, and only those no other user may write.
    std::vector<std::string> EnvironmentDirs;
    std::string SusieDir;
    std::string AppDir;
    // What the searches skipped and why: folders that are relative or that other users may
    // write, files others may write, files that are no plug-in.
    std::vector<std::string> Problems;

    int Count() const { return static_cast<int>(list_.size()); }
    TSPI& Items(int index) const { return *list_.at(index); }
    void Add(std::unique_ptr<TSPI> spi) { Insert(Count(), std::move(spi)); }
    void Insert(int index, std::unique_ptr<TSPI> spi);
    void Delete(int index);
    void Clear();
    int IndexOf(const std::string& fileName) const;

    // Searches the folders for files matching mask ("*.spi"), or only the folder mask names.
    void Search(const std::string& mask = "*.spi");
    // Import plug-ins in the order to try them for a file with this extension (with its dot).
    std::vector<TInSPI*> FindSPIs(const std::string& fileExt) const;

    const std::vector<SPIPictureFormat>& PictureFormats() const { return formats_; }

    // The running host, or nullptr.
    static TSPIs* Instance();

private:
    void SearchFolder(const std::string& folder, const std::string& mask);
    std::vector<std::unique_ptr<TSPI>> list_;
    std::vector<SPIPictureFormat> formats_;
};

// Creates the class the plug-in's version text selects, opening the file once; nullptr on any
// failure, with the reason in *problem when given.
std::unique_ptr<TSPI> LoadSPI(const std::string& fileName, std::string* problem = nullptr);

// "" when code may be loaded from this path: it is owned by the user or root and no other user
// may write it (group-writable counts only for a group other than the user's own); otherwise
// the reason.
std::string UnsafePathReason(const std::string& path);

// The folders in a colon-separated list (GLYPHFORGE_PLUGIN_PATH); relative and empty entries are
// left out, so the current folder is never searched by accident.
std::vector<std::string> SplitPluginPath(const char* value);
// The program's own plug-in folder: "plugins" beside the executable, else
// "../lib/glyphforge/plugins" from it; "" when neither exists.
std::string ProgramPluginDir();
// The registration rule of both programs: a plug-in's "png" pattern registers nothing, so PNG files
// stay with the program's own reader.
void KeepPngForOwnReader(TInSPI& spi, const std::string& extension, const std::string& description,
                         bool& registerIt);
// Sets up the host the way both programs use it: environment folders, the given Susie folder,
// the program folder, and PNG left to the program's own reader. Then searches.
void SetUpStandardHost(TSPIs& host, const std::string& susieDir);

} // namespace gf
