// Linked into every library and program of the sanitize build. Where the
// undefined-behaviour sanitizer runs beside the address sanitizer, its
// log_path does not reach its reports, which go to the program's stderr
// alone; a test that reads no stderr of the program would miss them. Each
// report is therefore also written to the folder that
// TARKON_SANITIZER_REPORTS names (scripts/sanitizer-watch sets it).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" void __ubsan_get_current_report_data(const char** kind, const char** message, const char** file,
                                                unsigned* line, unsigned* column, char** address);

extern "C" void __ubsan_on_report()
{
    const char* folder = std::getenv("TARKON_SANITIZER_REPORTS");
    if (!folder || !*folder)
        return;
    const char* kind = "";
    const char* message = "";
    const char* file = "";
    unsigned line = 0;
    unsigned column = 0;
    char* address = nullptr;
    __ubsan_get_current_report_data(&kind, &message, &file, &line, &column, &address);

    char path[4096];
    std::snprintf(path, sizeof path, "%s/ubsan.%d", folder, static_cast<int>(getpid()));
    char text[8192];
    const int length = std::snprintf(text, sizeof text, "%s:%u:%u: runtime error: %s (%s)\n",
                                     *file ? file : "<unknown>", line, column, message, kind);
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (length > 0) {
        const size_t size = static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
        [[maybe_unused]] ssize_t written = write(fd, text, size);
    }
    close(fd);
}
