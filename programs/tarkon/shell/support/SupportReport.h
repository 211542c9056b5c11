#pragma once

#include <string>
#include <vector>

namespace tarkon {

struct ShellContext;

// The report files of a support request, in the order they are packed: the
// chain file, the log (closed first, so the archive reads all of it; the
// sinks open it again), the history log and the settings file when it
// exists.
std::vector<std::string> ReportAttachments(ShellContext& context, const std::string& chainFile);

// The mail text: the description, then the user's greeting lines.
std::string ReportMailText(const std::string& description, const std::string& name, const std::string& company,
                           const std::string& phone);

// Why target may not take the archive of files: it is one of them ("output
// file <target> is the input file <file>") or another file in use (the
// chain, the settings, a log); empty when it may.
std::string ReportTargetInUse(const std::vector<std::string>& files, const std::string& target);

// Packs the files, each under its bare name, into target: replaced only
// when the whole archive is written (a FIFO or device is written in place).
// A file that cannot be read is left out and named in missing. False with
// error when the archive cannot be written, or with the refusal when target
// is in use (ReportTargetInUse).
bool PackReport(const std::vector<std::string>& files, const std::string& target, std::vector<std::string>& missing,
                std::string& error);

// The mail client link: xdg-email on PATH with a display. SendWithMailClient
// hands the mail to it (recipient, copy, subject, body, attachment) and waits
// for it; false when it cannot be started or no mail client took the mail.
// True says only that a mail client opened the mail: xdg-email returns as
// soon as the compose window shows, before the user sends or discards it.
bool HasMailClient();
bool SendWithMailClient(const std::string& to, const std::string& cc, const std::string& subject,
                        const std::string& body, const std::string& attachment);

} // namespace tarkon
