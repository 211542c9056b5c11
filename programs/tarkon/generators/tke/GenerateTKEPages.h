#pragma once

// The TKE 11, 10, 9 and 8 pages without their windows: the chain written as
// one SVF file and turned into the page's TKE version by its converter, the
// chain's pass-through SVF devices into a second file. One class serves the
// four; each version's differences are a row of its table.

#include <string>
#include <vector>

#include "programs/tarkon/generators/tke/GenerateBasePage.h"

// What sets one version's page apart.
struct TkePageVersion {
    int version; // 11, 10, 9, 8
    int dialogId;
    const char* caption;     // "TKE 11"
    const char* versionName; // "TarkonE V11"
    bool verifyUsercode;     // has the Verify USERCODE box
    bool loop;               // has "Loop TKE File"
    bool comment;            // has "Comment"
    bool turboFixed;         // Turbo always set and disabled
};
const TkePageVersion& TkePageVersionOf(int version);

class CGenerateTKEVersionPage : public CGenerateBasePage {
public:
    CGenerateTKEVersionPage(tarkon::ShellContext& context, int version);

    bool OnInitDialog();
    void OnTurboClicked();
    void OnSourceTypeChanged(const std::string& type);

    bool GenerateFiles() override;
    bool CheckChain(std::string& message) override;
    // The converter and its words before the output; false after "Error
    // running" when it is missing.
    bool BuildConverterCommand(const std::vector<std::string>& inputWords, std::string& program,
                               std::vector<std::string>& args);

    const TkePageVersion& Version() const { return m_version; }

    bool m_bCompress = true;
    bool m_bTurbo = true;
    bool m_bVerifyUsercode = false;
    bool m_bLoop = false;
    bool m_bComment = false;
    bool m_bVerifyEnabled = true;
    bool m_bTurboEnabled = true;
    std::string m_strModeLabel;
    std::string m_strSequentialLabel;
    std::string m_strSourceEdit;
    std::string m_strOutputEdit;

    std::string m_strLastFile;
    int m_nFileCount = 1;

private:
    bool SvfRoad();
    bool ChainRoad();
    bool ScanDevices(bool& algorithm, bool& passThrough, bool& skipVerify);
    bool Refuse(const std::string& text, bool toLog);
    // The converter's file for output, in the scratch folder; empty after
    // the failure's message.
    std::string ConvertApart(const std::vector<std::string>& inputWords, const std::string& output);
    // Puts a generation's files in place together and tells how it went.
    bool Place(const std::vector<tarkon::tke::ConvertedFile>& files);
    bool Convert(const std::vector<std::string>& inputWords, const std::string& output);
    void Say(const std::string& text);
    std::vector<std::string> InputWords(const std::string& file) const;

    const TkePageVersion& m_version;
};

class CGenerateTKE11Page : public CGenerateTKEVersionPage {
public:
    explicit CGenerateTKE11Page(tarkon::ShellContext& c) : CGenerateTKEVersionPage(c, 11) {}
};
class CGenerateTKE10Page : public CGenerateTKEVersionPage {
public:
    explicit CGenerateTKE10Page(tarkon::ShellContext& c) : CGenerateTKEVersionPage(c, 10) {}
};
class CGenerateTKE9Page : public CGenerateTKEVersionPage {
public:
    explicit CGenerateTKE9Page(tarkon::ShellContext& c) : CGenerateTKEVersionPage(c, 9) {}
};
class CGenerateTKE8Page : public CGenerateTKEVersionPage {
public:
    explicit CGenerateTKE8Page(tarkon::ShellContext& c) : CGenerateTKEVersionPage(c, 8) {}
};
