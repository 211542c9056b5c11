#pragma once

// The base of the Generate TKE File pages without their windows: the
// source (a chain file or an SVF file) and the page's own copy of the chain
// project, the default output name, the chain written as one SVF or TKE 12.1
// file through the SVF generation engine, the overwrite question and the
// converter runner. The window layer holds the controls and calls these.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "programs/tarkon/generators/tke/ConverterRoad.h"

class XcfChainDev;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

// The source types of the pages, in list order.
inline constexpr const char* kTkeSourceTypes[] = {"*.XCF", "*.SVF"};

class CGenerateBasePage {
public:
    CGenerateBasePage(tarkon::ShellContext& context, int dialogId);
    CGenerateBasePage(const CGenerateBasePage&) = delete;
    CGenerateBasePage& operator=(const CGenerateBasePage&) = delete;
    virtual ~CGenerateBasePage();

    // Runs CheckChain and shows its message when it refuses.
    virtual bool GenerateFiles();
    // Whether the loaded chain fits the page's format; message says why not.
    virtual bool CheckChain(std::string& message) = 0;
    // Reads the source chain file into the page's own project.
    virtual bool LoadSource();

    // A null path empties the source; reload loads it at once.
    void SetSourceFile(const char* path, bool reload);
    void FreeProject();
    // The source path with its ".XCF" or ".SVF" (any case) replaced by ".tke".
    std::string DeriveTkeFileName() const;

    // Writes the chain of project into path (mode 0 SVF, 1 SVF Rev D, 2 to
    // 5 TKE 12.1: 3 and 5 compressed, 4 and 5 Rev D). Negative on failure,
    // also for a program mode that selects no build and an unknown mode.
    int WriteChainFile(XcfProject* project, const std::string& path, bool forceTurbo, bool turbo, int mode,
                       bool comments, const std::string& header, bool verifyUsercode, bool forceSequential,
                       int bytesPerRow);
    // Asks before an existing file is replaced and proves the place
    // writable; nothing is deleted here (the build replaces the file when it
    // has succeeded).
    bool ConfirmOverwrite(const std::string& path);
    // The files a chain's build writes, each asked about before it is
    // replaced: the algorithm devices' into `output` and the pass-through
    // devices' into `second`; both kinds take "<stem>1.TKE" and "<stem>2.TKE".
    bool NameOutputs(std::string& output, std::string& second, bool algorithm, bool passThrough);
    // Shows the command and runs the converter into a scratch file named as
    // target: that file, or empty when the converter failed.
    std::string ConvertToScratch(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& outputOption, const std::string& target);
    // Puts one generation's files in place together, or none. False when
    // they are not, with the failure's text in failure; it stays empty
    // where the run was stopped first (the stop is the user's, not a fault).
    bool PlaceGenerated(const std::vector<tarkon::tke::ConvertedFile>& files, std::string& failure);
    // "The file <target> generated successfully." for each file.
    static std::string GeneratedText(const std::vector<tarkon::tke::ConvertedFile>& files);
    // "Failed to generate the file <output>." and, on a line of its own,
    // the reason when there is one.
    static std::string FailedText(const std::string& output, const std::string& why);

    int GetDialogId() const { return m_nDialogId; }
    XcfProject* GetProject() const { return m_pProject.get(); }

    std::string m_strSourceType;
    std::unique_ptr<XcfProject> m_pProject;
    std::string m_strSourceFile;

protected:
    // A private folder for one generation's temporaries, made anew for each.
    const std::string& Scratch();
    void EndScratch() { m_scratch.reset(); }
    // Generate's road for the source type (the chain's or the SVF file's),
    // the scratch folder ended after it; false for another type.
    bool TakeRoad(const std::function<bool()>& chainRoad, const std::function<bool()>& svfRoad);
    // The chain file of the Verify USERCODE option on the converter roads:
    // a verify pass (every device of the first chain given operationOf's
    // operation, each verify marked for the player) before the program pass.
    bool WriteVerifyUsercodeChain(const std::string& chainFile, bool forceTurbo, bool turbo, int mode,
                                  const std::function<const char*(XcfChainDev*)>& operationOf);

    tarkon::ShellContext& m_context;

private:
    int m_nDialogId;
    std::unique_ptr<bkit::PrivateTempDir> m_scratch;
};

namespace tarkon::tke {

// The Run button as the TKE 12 and Slim TKE pages leave it, activated or
// left: the cable setting decides; leaving writes the defaults of an empty
// cable and port setting. enabled is the button's state before.
bool UpdateRunButton(ShellContext& context, bool activated, bool enabled);

// Trimmed of blanks, tabs and line ends at both ends.
std::string Trim(const std::string& text);
bool EqualNoCase(const std::string& a, const std::string& b);
// The path up to its last '.' when that stands after the first character,
// else the whole path.
std::string Stem(const std::string& path);

} // namespace tarkon::tke
