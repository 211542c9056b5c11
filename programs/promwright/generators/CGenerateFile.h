#pragma once

#include <string>
#include <vector>

#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/formats/CFGBase.h"
#include "programs/promwright/formats/CInputFileEnforcer.h"

class CSettingDevice;
class CSettings;
class CTextDoc;

// The base of the generators: owns the documents (inputs and outputs in
// one ordered list), keeps the input and output file rules, checks every
// file added and ends a command-line run.
class CGenerateFile : public CFGBase {
public:
    explicit CGenerateFile(PromwrightMainWindow* owner);
    ~CGenerateFile() override;

    virtual const char* GetFormatName() const = 0;
    virtual void CreateSettings() = 0;
    virtual int Generate() = 0;
    virtual void SetInputFileRules() = 0;
    virtual void SetOutputFileRules() = 0;
    virtual bool AcceptDevice(CSettingDevice* setting) = 0;
    virtual void RunCommandLine() = 0;
    virtual void CloseFile(CTextDoc*& doc);
    virtual void GetOperationList(std::vector<std::string>& list);
    virtual void InputFileAdded(CTextDoc* doc);
    virtual void AddDocument(CTextDoc* doc);
    virtual void RemoveDocument(CTextDoc* doc);
    // Adds an input file; null when refused (the reason has been reported).
    virtual CTextDoc* OpenInputFile(const char* path);
    virtual bool ValidateFiles();
    virtual void GenerateForCommandLine();
    // An input being opened was closed again while its device was accepted
    // (the rules it brought did not take it).
    virtual void InputDroppedWhileOpening() {}

    // Adds an output file; false when refused. A null path asks the user.
    bool AddFile(const char* path);
    // Closes every document; false when a window refused to close (the
    // documents from it on stay).
    bool CloseAllFiles();
    // Another file for a document (the file list's "Browse").
    void BrowseDataFile(CTextDoc* doc);
    // The file list's moves: an input swaps with its neighbour when the
    // generator accepts the new order (false and undone otherwise); an
    // output moves in the list only.
    virtual bool MoveUp(CTextDoc* doc);
    virtual bool MoveDown(CTextDoc* doc);
    CTextDoc* FindFileByItem(const CSettings* entry) const;
    int IndexOfItem(const CSettings* entry) const;
    // After a generation: every shown document whose file changed is shown
    // again, inputs first.
    void ReshowChangedFiles();
    bool IsFileSelected(const std::string& path, bool input) const;
    int GetInputFileCount() const;
    int GetOutputFileCount() const;
    CTextDoc* GetInputFile(int index) const;
    CTextDoc* GetOutputFile(int index) const;
    void GetInputFileNames(std::vector<std::string>& names) const;
    void FillExtensionRules(CInputFileEnforcer& rules) const;
    void SortDocuments();
    void ChangeOutputExtensions();
    CTextDoc* CreateDocument(const std::string& path, bool input);
    // The output name of a command-line run: "-of"/"-outfile", else the
    // input with ext in place of its extension; a name of another extension
    // gets ext with a warning.
    std::string CommandLineOutputName(const std::string& input, const std::string& ext);

protected:
    bool Move(CTextDoc* doc, int step);
    // Deletes every document (each leaves the list itself); a generator calls
    // it first in its destructor, while its own items still stand.
    void DeleteDocuments();
    // The steps every command-line run shares. Each failure has been
    // reported and has set the exit status when they return false (or null).
    bool CommandLineError(const std::string& text, int code);
    // "-dev"/"-device", announced when given.
    std::string CommandLineDevice();
    // The "-if" records; false also when there is none.
    bool CommandLineRecords(std::vector<CCommandLineFile>& records);
    // The output named by "-of" (or made from input) as the output file.
    bool AddCommandLineOutput(const std::string& input, const std::string& ext);

public:
    // Reads one input file of the command line (announced when asked); the
    // formats that take several inputs read the later ones with it.
    CTextDoc* OpenCommandLineInput(const std::string& path, bool announce);

    CInputFileEnforcer& GetOutputFileEnforcer() { return m_outputRules; }
    CInputFileEnforcer& GetInputFileEnforcer() { return m_inputRules; }
    const std::vector<CTextDoc*>& GetDocuments() const { return m_documents; }
    // The documents as the file list shows them: the inputs in the order of
    // the document list, then the outputs in the order the user gave their
    // entries.
    std::vector<CTextDoc*> GetFileListOrder() const;

protected:
    CInputFileEnforcer m_outputRules;
    CInputFileEnforcer m_inputRules;
    std::vector<std::string> m_knownExtensions;
    std::vector<CTextDoc*> m_documents;

private:
    // AcceptDevice for an input just made; false when the rules that brought
    // dropped it again, and the document is gone.
    bool KeptWhileAccepting(CTextDoc* doc, bool& accepted);

    // The outputs' entries in the file list, which their moves reorder
    // without touching the document list.
    std::vector<CTextDoc*> m_outputEntries;
    // The input being added; cleared when that document goes.
    CTextDoc* m_opening = nullptr;
};

// Before a file is written: true when nothing is there or the user agrees
// to overwrite it.
bool ConfirmOverwrite(const char* path);
// True when a file can be made beside the target (probed with a private
// file that is removed again; an existing file is never touched).
bool CheckWriteLocation(const char* path);
