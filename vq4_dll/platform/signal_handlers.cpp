#include "platform/signal_handlers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <string>

#include "foundation/log_directory.h"

namespace SignalHandlers {

namespace {
constexpr int kSignals[] = {SIGFPE, SIGSEGV, SIGILL, SIGABRT};
constexpr int kCount = sizeof(kSignals) / sizeof(kSignals[0]);

std::mutex g_mutex;
bool g_installed = false;
struct sigaction g_previous[kCount];
// Local time offset taken when the handlers are installed: the handler may not call the
// time-zone functions.
volatile long g_utcOffset = 0;
// The exception log's full path, taken when the handlers are installed.
char g_logPath[4096] = "";

// Makes the log's missing directories, one level after the other; async-signal-safe.
void MakeLogDirectories() {
    char dir[sizeof g_logPath];
    std::size_t n = 0;
    for (; g_logPath[n] != 0 && n + 1 < sizeof dir; ++n) {
        if (g_logPath[n] == '/' && n > 0) {
            dir[n] = 0;
            mkdir(dir, 0700);
        }
        dir[n] = g_logPath[n];
    }
}

// Appends text to buf without overrunning it; async-signal-safe.
void Put(char* buf, std::size_t size, std::size_t& pos, const char* text) {
    while (*text && pos + 1 < size) buf[pos++] = *text++;
}

void Put2(char* buf, std::size_t size, std::size_t& pos, long v) {
    char t[3] = {static_cast<char>('0' + (v / 10) % 10), static_cast<char>('0' + v % 10), 0};
    Put(buf, size, pos, t);
}

void PutNumber(char* buf, std::size_t size, std::size_t& pos, long long v) {
    char t[24];
    int n = 0;
    bool neg = v < 0;
    unsigned long long u =
        neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        t[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u && n < 22);
    if (neg) t[n++] = '-';
    char r[24];
    for (int i = 0; i < n; ++i) r[i] = t[n - 1 - i];
    r[n] = 0;
    Put(buf, size, pos, r);
}

void Handler(int sig) {
    int saved = errno;
    char line[160];
    std::size_t len =
        FormatLine(line, sizeof line, static_cast<long long>(time(nullptr)), g_utcOffset, sig);
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    int fd = open(g_logPath, flags, 0644);
    if (fd < 0 && errno == ENOENT) {
        MakeLogDirectories();
        fd = open(g_logPath, flags, 0644);
    }
    if (fd >= 0) {
        ssize_t unused = write(fd, line, len);
        (void)unused;
        close(fd);
    }
    errno = saved;
    // The handler was installed with SA_RESETHAND: the default action is in force again. A
    // raised signal stays pending until the handler returns; a processor fault recurs at once.
    raise(sig);
}
}  // namespace

const char* SignalText(int sig) {
    switch (sig) {
        case SIGFPE:
            return "arithmetic error";
        case SIGSEGV:
            return "memory storage error";
        case SIGILL:
            return "illegal operation";
        case SIGABRT:
            return "abnormal termination";
        default:
            return nullptr;
    }
}

std::size_t FormatLine(char* buf, std::size_t size, long long unixTime, long utcOffsetSeconds,
                       int sig) {
    if (!buf || size == 0) return 0;
    std::size_t pos = 0;
    long long t = unixTime + utcOffsetSeconds;
    long long days = t / 86400;
    long long secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil date from a day count (proleptic Gregorian calendar).
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    Put2(buf, size, pos, static_cast<long>(d));
    Put(buf, size, pos, ".");
    Put2(buf, size, pos, static_cast<long>(m));
    Put(buf, size, pos, ".");
    PutNumber(buf, size, pos, y);
    Put(buf, size, pos, " ");
    Put2(buf, size, pos, static_cast<long>(secs / 3600));
    Put(buf, size, pos, ":");
    Put2(buf, size, pos, static_cast<long>((secs / 60) % 60));
    Put(buf, size, pos, ": <EX_SignalReceived> OS-signal: <");
    const char* text = SignalText(sig);
    if (text) {
        Put(buf, size, pos, text);
    } else {
        Put(buf, size, pos, "signal ");
        PutNumber(buf, size, pos, sig);
    }
    Put(buf, size, pos, ">\n");
    buf[pos] = 0;
    return pos;
}

bool Install() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_installed) return false;
    time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local)) g_utcOffset = local.tm_gmtoff;
    // A path too long for the buffer leaves it empty: the fault then goes unlogged.
    const std::string log = (MscLogDirectory::Path() / "exception.log").string();
    const std::size_t n = log.size() < sizeof g_logPath ? log.size() : 0;
    log.copy(g_logPath, n);
    g_logPath[n] = 0;
    struct sigaction sa {};
    sa.sa_handler = Handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
    return true;
}

bool Restore() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_installed) return false;
    for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
    return true;
}

bool IsInstalled() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_installed;
}

}  // namespace SignalHandlers
