#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "algorithm/SvpOutputSink.h"
#include "algorithm/SvpTextFile.h"

namespace svpport {

// What the text outputs (SVF, STAPL) share: the named file, its opening and
// closing, and the writing of statements.
class TextFileSink : public OutputSink {
public:
    void SetFilename(const char* name);
    // The output opened next keeps nothing (until a file is named again):
    // for a load that sets pin levels where no cable takes them.
    void SetNowhere()
    {
        m_nowhere = true;
        m_hasName = false;
    }
    const char* GetFilename() const { return m_hasName ? m_name.c_str() : nullptr; }
    // Mode 0 closes; 2 appends to the named file; any other mode writes it
    // anew. The output is selected by any mode but 0, also when the file
    // cannot be opened. Result 0, or kSvpFailed when the file could not be
    // opened or (on closing) written.
    int Write(int mode);

    bool Enabled() const override { return m_enabled; }
    bool QuietsMessages() const override { return m_enabled; }
    // Why the file could not be opened or written; empty while all went
    // through.
    const std::string& WriteError() const { return m_file.Error(); }
    // Sees every text written to the file, in order (none while empty).
    void SetTap(std::function<void(std::string_view)> tap) { m_tap = std::move(tap); }

protected:
    // Writes the text: 0, or kSvpFailed when the file is not open or the
    // write failed.
    int Emit(std::string_view text);
    bool FileOpen() const { return m_file.IsOpen(); }
    const std::string& Name() const { return m_name; }
    // Called before the file is opened, and with every text written.
    virtual void Opening(bool /*append*/) {}
    virtual void Writing(std::string_view /*text*/) {}

private:
    TextFile m_file;
    std::function<void(std::string_view)> m_tap;
    std::string m_name;
    bool m_hasName = false;
    bool m_nowhere = false;
    bool m_enabled = false;
};

} // namespace svpport
