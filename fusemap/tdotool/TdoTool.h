#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fusemap/runtime/ScanChannel.h"

namespace tdo {

// Results of the two jobs.
enum ToolResult { kToolOk = 0, kToolIdMismatch = -3, kToolBadData = 6 };

using Prompter = std::function<char(const std::string& question, const std::string& allowed)>;
using MessageSink = std::function<void(int level, const std::string& text)>;

// One run of the TDO extraction tool over a player's results file.
class Tool : public fmap::rt::Reporter {
 public:
  Tool();
  ~Tool() override;

  void SetPrompter(Prompter p) { prompter_ = std::move(p); }
  void SetMessageSink(MessageSink s) { sink_ = std::move(s); }
  // An existing output file is replaced without a question.
  void SetOverwrite(bool on) { overwrite_ = on; }

  // Writes the read-back rows as a row file.
  int GetTdo(int argc, const char* const* argv, int rowLimit);
  // Compares the ID read back by a 32-bit scan with the expected one; texts are bit 0 first.
  int GetId(int argc, const char* const* argv, std::string* idRead, std::string* idExpected);

  const std::string& LastError() const { return lastError_; }

  void Report(int level, const std::string& text, fmap::rt::FileChannel* ch, bool pushBack) override;

 private:
  struct Stop {};
  bool Start(int argc, const char* const* argv);
  bool ReadHex(std::vector<int>* bits);
  void SkipTo(char c);
  void Finish();
  bool NextStatementToken();
  void WriteBits(const std::vector<int>& bits);

  fmap::rt::Scanner scanner_;
  Prompter prompter_;
  MessageSink sink_;
  bool overwrite_ = false;
  long debug_ = 0;
  std::string input_, output_;
  bool haveOutput_ = false;
  std::unique_ptr<fmap::rt::FileChannel> in_;
  std::FILE* out_ = nullptr;
  long scanLength_ = 0;
  long digits_ = 0;
  bool good_ = true;
  std::string lastError_;
};

}  // namespace tdo
