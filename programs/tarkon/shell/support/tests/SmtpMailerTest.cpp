#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "programs/tarkon/shell/support/SmtpMailer.h"
#include "programs/tarkon/shell/support/SupportReport.h"
#include "programs/tarkon/shell/support/ZipArchive.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A server that answers from a script and records what it is sent.
class ScriptedServer : public SmtpTransport {
public:
    explicit ScriptedServer(std::deque<std::string> replies, std::string* sent)
        : m_replies(std::move(replies)), m_sent(sent)
    {
    }
    bool Send(const std::string& data) override
    {
        *m_sent += data;
        return true;
    }
    long Receive(char* into, std::size_t n) override
    {
        if (m_replies.empty())
            return 0;
        std::string& r = m_replies.front();
        const std::size_t k = std::min(n, r.size());
        std::memcpy(into, r.data(), k);
        r.erase(0, k);
        if (r.empty())
            m_replies.pop_front();
        return static_cast<long>(k);
    }

private:
    std::deque<std::string> m_replies;
    std::string* m_sent;
};

TEST(MailRecipients, ItemsWithNamesAddressesAndEmptyOnes)
{
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::pair<std::string, std::string>> recipients; // address, name
    };
    const std::vector<Case> cases = {
        {"support@example.com", true, {{"support@example.com", ""}}},
        {"Help Desk <help@example.com>;a@b.c;", true, {{"help@example.com", "Help Desk"}, {"a@b.c", ""}}},
        {" ; ;", true, {}},
        {"a@b.c;Broken <x@y.z", false, {{"a@b.c", ""}}},
        {"a@b.c\r\nRCPT TO: <evil@x>", false, {}},
        {"Name <>", true, {}},
    };
    for (const Case& c : cases) {
        CMimeMail mail;
        EXPECT_EQ(mail.ParseRecipientList(c.text), c.ok) << c.text;
        ASSERT_EQ(mail.GetRecipientCount(), static_cast<int>(c.recipients.size())) << c.text;
        for (int i = 0; i < mail.GetRecipientCount(); ++i) {
            std::string address, name;
            mail.GetRecipientAt(i, address, name);
            EXPECT_EQ(address, c.recipients[i].first) << c.text;
            EXPECT_EQ(name, c.recipients[i].second) << c.text;
        }
    }
}

TEST(MailText, DotsWrappingAndBase64)
{
    EXPECT_EQ(StuffDots(".\r\nline\r\n.hidden\r\nend.\r\n"), "..\r\nline\r\n..hidden\r\nend.\r\n");
    const std::string longWord(80, 'x');
    EXPECT_EQ(WrapLines(longWord, 76), "\r\n" + longWord);
    EXPECT_EQ(WrapLines("short text", 76), "short text");
    const std::string words = std::string(70, 'a') + " " + std::string(10, 'b');
    EXPECT_EQ(WrapLines(words, 76), std::string(70, 'a') + "\r\n" + std::string(10, 'b'));
    const unsigned char bytes[] = {'M', 'a', 'n', 'M', 'a'};
    EXPECT_EQ(Base64Encode(bytes, 3), "TWFu");
    EXPECT_EQ(Base64Encode(bytes, 5), "TWFuTWE=");
    EXPECT_EQ(Base64Encode(bytes, 4), "TWFuTQ==");
}

// Line ends of every kind become CR-LF, and a line is broken only at a
// blank of its own.
TEST(MailText, LineEndsBecomeCrLfAndShortLinesStayWhole)
{
    const std::string longWord(80, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::string wrapped;
    };
    const Case cases[] = {
        {"line feeds", "Attached Files:\nTarkon.log\n", "Attached Files:\r\nTarkon.log\r\n"},
        {"carriage returns", "one\rtwo\r\nthree", "one\r\ntwo\r\nthree"},
        {"many short lines", std::string(40, 'a') + " b\n" + std::string(40, 'c') + " d\n" + std::string(40, 'e'),
         std::string(40, 'a') + " b\r\n" + std::string(40, 'c') + " d\r\n" + std::string(40, 'e')},
        {"a long word after a short line", "Attached Files:\r\n" + longWord, "Attached Files:\r\n" + longWord},
        {"a long line after a line feed", "Hello\n" + std::string(70, 'a') + " " + std::string(10, 'b'),
         "Hello\r\n" + std::string(70, 'a') + "\r\n" + std::string(10, 'b')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapLines(c.text, 76), c.wrapped) << c.name;
}

// The support mail as the dialog composes it: the edit box's text and the
// closing lines, every line of its data ending in CR-LF.
TEST(MailMessage, TheSupportMailHasNoBareLineFeed)
{
    CMimeMail mail;
    mail.m_strFrom = "user@example.com";
    ASSERT_TRUE(mail.ParseRecipientList("support@example.com"));
    mail.m_strSubject = "Help";
    mail.m_strBody = tarkon::ReportMailText("The chain does not program.\nAttached Files:\nTarkon.log", "Ann",
                                            "ACME", "123");
    mail.BuildMessage();
    const std::string data = mail.m_strHeader + mail.m_strBody;
    for (std::size_t i = data.find('\n'); i != std::string::npos; i = data.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && data[i - 1] == '\r') << "bare line feed at " << i << ":\n" << data;
    EXPECT_NE(mail.m_strBody.find("\r\n\r\nThe chain does not program.\r\nAttached Files:\r\nTarkon.log\r\n"
                                  "Regards,\r\nAnn\r\nACME\r\n123\r\n--"),
              std::string::npos)
        << mail.m_strBody;
}

TEST(MailMessage, HeaderFieldsStayOnTheirLinesAndTheDateIsRfc5322)
{
    CMimeMail mail;
    mail.m_strFrom = "user@example.com";
    mail.m_strSubject = "Help\r\nBcc: evil@example.com";
    ASSERT_TRUE(mail.ParseRecipientList("Help Desk <help@example.com>"));
    mail.m_strBody = "The chain does not program.";
    mail.BuildMessage();
    EXPECT_NE(mail.m_strHeader.find("Subject: Help  Bcc: evil@example.com\r\n"), std::string::npos)
        << mail.m_strHeader;
    EXPECT_EQ(mail.m_strHeader.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(mail.m_strHeader.find("To: Help Desk <help@example.com>\r\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(mail.m_strHeader,
                                  std::regex("\r\nDate: [A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} "
                                             "\\d{2}:\\d{2}:\\d{2} [+-]\\d{4}\r\n")))
        << mail.m_strHeader;
    EXPECT_NE(mail.m_strBody.find("Content-Type: text/plain\r\nContent-Transfer-Encoding: 7Bit\r\n\r\n"
                                  "The chain does not program.\r\n--RZ_MAIL_PaRt_BoUnDaRy_05151998--\r\n"),
              std::string::npos)
        << mail.m_strBody;
}

TEST(SmtpDialogue, RepliesAreReadToTheirLastLineAndFailuresNamed)
{
    struct Case {
        const char* name;
        std::deque<std::string> replies;
        bool delivered;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"multi-line replies", {"220-first\r\n220 ready\r\n", "250-hello\r\n250-SIZE 1000\r\n250 OK\r\n", "250 OK\r\n",
                                "250 OK\r\n", "354 go\r\n", "250 queued\r\n", "221 bye\r\n"},
         true, "OK"},
        {"replies split in pieces", {"22", "0 ready\r", "\n250 OK\r\n250 OK\r\n250 OK\r\n35", "4 go\r\n250 OK\r\n221 bye\r\n"},
         true, "OK"},
        {"mail refused", {"220 ready\r\n", "250 OK\r\n", "550 no\r\n"}, false, "550:SMTP server error"},
        {"every recipient refused", {"220 ready\r\n", "250 OK\r\n", "250 OK\r\n", "550 unknown\r\n"}, false,
         "550:SMTP server error"},
        {"data refused", {"220 ready\r\n250 OK\r\n250 OK\r\n250 OK\r\n451 later\r\n"}, false,
         "451:SMTP server not ready for data"},
    };
    for (const Case& c : cases) {
        std::string sent;
        CSmtpMailer mailer("mail.example.com", 25);
        ASSERT_TRUE(mailer.OpenConnection(std::make_unique<ScriptedServer>(c.replies, &sent))) << c.name;
        CMimeMail mail;
        mail.m_strFrom = "user@example.com";
        mail.ParseRecipientList("help@example.com");
        mail.m_strBody = ".\r\nsecond line";
        EXPECT_EQ(mailer.Deliver(mail), c.delivered) << c.name;
        EXPECT_EQ(mailer.GetErrorText(), c.error) << c.name;
        if (c.delivered) {
            EXPECT_NE(sent.find("RCPT TO: <help@example.com>\r\n"), std::string::npos) << c.name;
            EXPECT_NE(sent.find("\r\n..\r\nsecond line"), std::string::npos) << c.name;
            EXPECT_TRUE(mailer.CloseConnection()) << c.name;
        }
    }
}

TEST(SmtpDialogue, AGreetingOtherThan220IsNoServer)
{
    std::string sent;
    CSmtpMailer mailer("mail.example.com", 25);
    EXPECT_FALSE(mailer.OpenConnection(std::make_unique<ScriptedServer>(std::deque<std::string>{"421 busy\r\n"}, &sent)));
    EXPECT_EQ(mailer.GetErrorText(), "Server didn't respond.");
    CMimeMail mail;
    mail.ParseRecipientList("a@b.c");
    EXPECT_FALSE(mailer.Deliver(mail));
    EXPECT_EQ(mailer.GetErrorText(), "Cannot connect to Mail Server.\nPlease check your Mail Server settings.");
}

// A port on the loopback that nobody listens on.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), len), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(SmtpOnLoopback, NoSocketAndNoServerAreToldApart)
{
    const int port = ClosedPort();
    CSmtpMailer mailer("127.0.0.1", port);
    mailer.SetTimeout(5);
    EXPECT_FALSE(mailer.OpenConnection());
    EXPECT_EQ(mailer.GetErrorText(), "Unable to connect to server");

    // Out of descriptors: the lowest free one is the limit, so no new one
    // can be made.
    const int lowest = ::dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool opened = mailer.OpenConnection();
    const std::string error = mailer.GetErrorText();
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, "Unable to create the socket.");
}

// A loopback SMTP server (Python's aiosmtpd) keeps the one mail it takes;
// Python's email reads it back and writes the attachment out.
const char* kServer = R"(
import sys, time, asyncio
from aiosmtpd.controller import Controller
class Keep:
    async def handle_DATA(self, server, session, envelope):
        open(sys.argv[2], 'wb').write(envelope.original_content)
        open(sys.argv[2] + '.rcpt', 'w').write(','.join(envelope.rcpt_tos))
        return '250 OK'
c = Controller(Keep(), hostname='127.0.0.1', port=int(sys.argv[1]))
c.start()
open(sys.argv[3], 'w').write('ready')
for _ in range(600):
    time.sleep(0.1)
    import os
    if os.path.exists(sys.argv[2] + '.rcpt'):
        break
time.sleep(0.2)
c.stop()
)";

const char* kReader = R"(
import sys, email
from email import policy
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=policy.default)
print(m['Subject'])
for part in m.iter_attachments():
    open(sys.argv[2], 'wb').write(part.get_content())
    print(part.get_filename())
print(m.get_body(('plain',)).get_content().strip())
)";

TEST(SmtpOnLoopback, TheSupportMailArrivesWithItsArchiveIntact)
{
    char dir[] = "/tmp/tarkon_smtp_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string folder = dir;
    const std::string archive = folder + "/Tarkon Support.zip";
    ZipArchiveHandle* z = ZipArchiveCreate(archive.c_str(), 0, eZipFileName);
    std::string log;
    for (int i = 0; i < 3000; ++i)
        log += "line " + std::to_string(i) + "\r\n.\r\n";
    ASSERT_EQ(ZipArchiveAdd(z, "Tarkon.log", log.data(), log.size(), eZipMemory), 0u);
    ASSERT_EQ(ZipArchiveClose(z), 0u);

    std::ofstream(folder + "/server.py") << kServer;
    std::ofstream(folder + "/reader.py") << kReader;
    const int port = 20000 + getpid() % 20000;
    const pid_t server = fork();
    if (server == 0) {
        // Debian's Python, which has the python3-aiosmtpd package.
        execl("/usr/bin/python3", "python3", (folder + "/server.py").c_str(), std::to_string(port).c_str(),
               (folder + "/mail.eml").c_str(), (folder + "/ready").c_str(), nullptr);
        _exit(127);
    }
    // The server goes with the test, whatever its end.
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{server};
    for (int i = 0; i < 200 && !fs::exists(folder + "/ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(folder + "/ready")) << "aiosmtpd did not start";

    CSmtpMailer mailer;
    mailer.SetServer("127.0.0.1", port);
    mailer.SetTimeout(10);
    CMimeMail mail;
    mail.m_strFrom = "user@example.com";
    ASSERT_TRUE(mail.ParseRecipientList("Support <support@example.com>;second@example.com"));
    mail.m_strSubject = "Tarkon support request";
    mail.m_strBody = "The chain does not program.\r\n.\r\nThanks";
    mail.AddPart(archive, kMimeOctetStream, std::string(), 0, 0);
    ASSERT_TRUE(mailer.OpenConnection()) << mailer.GetErrorText();
    EXPECT_TRUE(mailer.Deliver(mail)) << mailer.GetErrorText();
    EXPECT_TRUE(mailer.CloseConnection()) << mailer.GetErrorText();
    waitpid(server, nullptr, 0);
    reaper.pid = 0;

    EXPECT_EQ(ReadFile(folder + "/mail.eml.rcpt"), "support@example.com,second@example.com");
    const std::string out = folder + "/out.txt";
    ASSERT_EQ(std::system(("python3 " + folder + "/reader.py " + folder + "/mail.eml " + folder + "/got.zip >" + out)
                              .c_str()),
              0);
    // The line of a lone full stop arrives as the user wrote it.
    EXPECT_EQ(ReadFile(out), "Tarkon support request\nTarkon Support.zip\nThe chain does not program.\r\n.\r\nThanks\n");
    EXPECT_EQ(ReadFile(folder + "/got.zip"), ReadFile(archive));
    EXPECT_EQ(std::system(("python3 -m zipfile -t " + folder + "/got.zip >/dev/null").c_str()), 0);
    fs::remove_all(folder);
}

} // namespace
