#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Inifile.h"
#include "programs/promwright/formats/FormatContext.h"

class CGenerateFile;
class CSettings;
class DeviceList;

namespace promwright {
class PromwrightUi;
}

// The program's shared state without any window: ini file, log, device
// database, the argument store with its used flags, exit status, the
// command-line flag, the settings root and the one current generator.
// Every part reaches it through its owner pointer or Instance().
class PromwrightMainWindow {
public:
    explicit PromwrightMainWindow(promwright::PromwrightUi& ui);
    PromwrightMainWindow(const PromwrightMainWindow&) = delete;
    PromwrightMainWindow& operator=(const PromwrightMainWindow&) = delete;
    ~PromwrightMainWindow();

    // The window the message sinks report through (the latest one made).
    static PromwrightMainWindow* Instance();
    promwright::PromwrightUi& Ui() { return m_ui; }

    static const char* GetTitle() { return "Promwright V2.48 Encryption"; }
    static const char* GetCaption() { return "Promwright V2.48"; }

    // Settings and locations.
    Inifile& GetIniFile() { return m_ini; }
    std::string GetStartDirectory();
    void SetStartDirectory(const std::string& dir);
    std::string GetDatabaseDirectory();
    void SetDatabaseDirectory(const std::string& dir);
    std::string GetWorkingDirectory();
    void SetWorkingDirectory(const std::string& dir);
    std::string GetLastKnownDirectory();
    void SetLastKnownDirectory(const std::string& dir);
    // A file chosen: the next file dialog opens in its folder.
    void SetLastKnownDirectoryOf(const std::string& file);
    BLog& GetLogFile() { return m_log; }
    // The log's file: the one open, else the ini's "Log File"; the setter
    // stores the ini value and writes the ini file.
    std::string GetLogFileName();
    void SetLogFileName(const std::string& path);
    // The log's length after the program's own last line: what the libraries
    // write after it is their account of the step since.
    void MarkLogEnd();
    // Those lines, their time stamps dropped (the last ones of many).
    std::string LogLinesSinceMark() const;
    const DeviceList& GetDeviceList() const { return *m_devices; }
    void SetDeviceList(std::shared_ptr<const DeviceList> devices);
    CSettings* GetSettingsItem() { return m_settingsRoot.get(); }
    // The family handlers' template lists, filled from the database on
    // first use and kept for this window's life.
    CTemplateFamilies& GetTemplateFamilies();
    // The output formats' shared state for this window.
    CFormatContext& GetFormatContext() { return m_formats; }

    // Command line.
    bool IsCommandLineMode() const { return m_commandLine; }
    void SetCommandLineMode(bool on) { m_commandLine = on; }
    void StoreArguments(const std::vector<std::string>& args);
    int FindCommandLineOption(const char* name);
    // Without marking anything: whether the option is present.
    bool HasCommandLineOption(const char* name) const;
    void GetCommandLineValue(std::string& out, const char* name, const char* alias, bool cutToDir = false,
                             bool native = false);
    bool ParseEncryptionOptions(std::vector<CCommandLineFile>& files);
    // The argument, the value of "-of" left out, that names the file at
    // path (an input that writing path would replace); empty when none.
    std::string ArgumentNamingFile(const std::string& path) const;
    void ReportUnusedArguments();
    void SetExitCode(int code) { m_exitCode = code; }
    int GetExitCode() const { return m_exitCode; }
    int GetConsoleMode();
    void OpenConsole();
    void WaitForKey();
    void PrintBanner();
    void PrintUsage();
    void RunCommandLine();

    // The output types and their generator.
    static const std::vector<std::string>& FileTypeNames();
    bool SelectFileType(const std::string& typeName);
    // The window's choice of an output type: the documents of the present
    // generator close first (false, and the generator kept, when one
    // refuses); then the new generator, its settings root named
    // "<type without its extensions> Settings". The prompt entry leaves no
    // generator.
    static const char* SelectPrompt() { return "Please Select Output File Format..."; }
    bool ChooseOutputType(const std::string& typeName);
    CGenerateFile* GetGenerator() { return m_generator.get(); }
    void DeleteGenerator();

private:
    struct Argument {
        std::string text;
        bool used = false;
    };
    bool ParseOneRecord(size_t& i, std::vector<CCommandLineFile>& files, bool& done);
    bool EncryptionOptions(size_t& i, CCommandLineFile& record);
    bool ArgumentError(const std::string& text);

    promwright::PromwrightUi& m_ui;
    Inifile m_ini;
    BLog m_log;
    std::shared_ptr<const DeviceList> m_devices;
    CFormatContext m_formats;
    std::unique_ptr<CSettings> m_settingsRoot;
    std::unique_ptr<CGenerateFile> m_generator;
    std::vector<Argument> m_args;
    bool m_commandLine = false;
    int m_exitCode = 0;
    std::uintmax_t m_logMark = 0;
    PromwrightMainWindow* m_previous = nullptr;
};
