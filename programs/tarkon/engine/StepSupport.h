#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "base/FileDoor.h"
#include "programs/tarkon/chainview/DataFileSupport.h"

class XcfProject;

namespace chainview {
class CMyListView;
}

// Small helpers the engine's step files share.
namespace engine {

// The device results' closing lines, and the frame failure of a device step.
inline constexpr const char* kTextNoErrors = "\r\n\tOperation Done. No errors.\r\n";
inline constexpr const char* kTextErrors =
    "\r\n\tOperation Done.\r\nThere are errors (see log file for more details).\r\n";
inline constexpr const char* kTextIgnored = "\r\n\tOperation Done. Ignored errors.\r\n";
inline constexpr const char* kTextHeaderTrailerFailed = "\r\n\tFailed to get header and trailer information.\r\n";
inline constexpr const char* kTextAborted = "\r\nProcess aborted by user.\r\n";
// The run's word when a flash read has nowhere to go.
inline constexpr const char* kTextNoReadBackFile = "Please enter the readback file in Flash Device Setup Dialog.";
inline constexpr const char* kTextUnsuccessful = "\r\n\t\tOperation: Unsuccessful.\r\n";

// The suite's texts are null while never set.
inline std::string Text(const char* text)
{
    return text ? text : "";
}

// The algorithm template of a device record on a chain of the given
// interface: a part with both interfaces has one for each; a part of the
// older protocol alone may name only the older protocol's.
inline std::string TemplateName(const char* recordComm, const char* algTemplate, const char* zevTemplate,
                                const char* chainComm)
{
    const std::string record = Text(recordComm);
    const bool zevChain = Text(chainComm) == "ZEV";
    const bool zev = zevChain && (record == "DUAL" || (record == "ZEV" && Text(algTemplate).empty()));
    return Text(zev ? zevTemplate : algTemplate);
}

// A temporary file of a step; one that is already gone is no error.
inline void RemoveFile(const std::string& path)
{
    bkit::RemoveFile(path, {});
}

// A temporary file of a step by its name: in the program's private folder,
// or the working folder where there is none.
inline std::string TempPath(const std::string& workingDir, const char* name)
{
    const std::string& folder = chainview::PrivateTempFolder();
    return (folder.empty() ? workingDir : folder) + "/" + name;
}

// The flash image a hex data file is converted into: private to the
// process, so a stop removes it and the working folder never holds it. The
// name keeps "tmpBitstream", by which the script's loader knows an image of
// the suite's own and loads it without blanking its first bytes.
inline std::string FlashImagePath(const std::string& workingDir)
{
    return TempPath(workingDir, "tmpBitstream.bit");
}

// The file's modification time as the chain device stores it; empty when
// the file's status cannot be read.
std::string FileTime(const std::string& path);

using chainview::TakeFirstFileTime;

// A step that works on a copy of the project swaps it in for the steps
// that read the view's project (frames, files), and always puts the
// project back.
class ProjectSwap {
public:
    ProjectSwap(chainview::CMyListView& view, XcfProject* copy);
    ~ProjectSwap();
    ProjectSwap(const ProjectSwap&) = delete;
    ProjectSwap& operator=(const ProjectSwap&) = delete;

private:
    chainview::CMyListView& m_view;
    XcfProject* m_kept;
};

} // namespace engine
