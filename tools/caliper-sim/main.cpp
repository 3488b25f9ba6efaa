// caliper-sim: plays the Kolvex caliper on a pseudo-terminal, so that the
// upload and the reception can be tried and tested without a caliper.
//
// The first line it prints is the device path (/dev/pts/N) to open as the
// serial port. Every later line starts with a keyword (OPENED, WAKE, LOADED, FLOODED,
// REJECTED, SENT, VANISHED, CLOSED) so that scripts and tests can follow it.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// ASCII control codes: CR and LF end lines, DC1 ends each frame of an upload, and DC3 ends a sent
// transfer.
constexpr char CR = 13, LF = 10, DC1 = 17, DC3 = 19;

// usage() prints this to stderr for bad arguments; --help or -h prints it to stdout.
const char *kUsage =
    "usage:\n"
    "  caliper-sim load [--mode normal|silent|no-ack|bad-ack|flood] [--wake-after N]\n"
    "                   [--split-wake] [--ack-after MS] [--vanish-after BYTES] [--capture FILE]\n"
    "                   [--save FILE] [--link PATH] [--once]\n"
    "  caliper-sim send FILE [--bitrate BPS] [--delay MS] [--chunk BYTES]\n"
    "                   [--cut-after BYTES] [--vanish] [--after-dc3 TEXT] [--flood]\n"
    "                   [--link PATH] [--once]\n"
    "\n"
    "load: waits in the caliper's LOAD mode. It answers the wake-up CR with\n"
    "  CR LF \"-\", checks every \"S\" line DC1 CR LF frame and the TSUM\n"
    "  checksum frame and answers \"**\" when the checksum is right.\n"
    "  --mode silent   never answers the wake-up\n"
    "  --mode no-ack   never acknowledges the checksum frame\n"
    "  --mode bad-ack  answers the checksum frame with \"??\" instead of \"**\"\n"
    "  --mode flood    answers the checksum frame with garbage that never ends\n"
    "  --wake-after N  answers only the N-th wake-up CR (default 1)\n"
    "  --split-wake    sends the wake-up answer in two pieces, 150 ms apart\n"
    "  --ack-after MS  answers the checksum frame MS milliseconds after it came\n"
    "  --vanish-after BYTES  the device disappears after that many bytes\n"
    "  --capture FILE  every byte received, as received\n"
    "  --save FILE     the program lines received, ended by CR LF\n"
    "send: sends FILE as the caliper's transfer, at the pace of the serial line,\n"
    "  then DC3, each time the program opens the port (after --delay, 300 ms).\n"
    "  --bitrate BPS       line speed (default 9600, ten bits per byte)\n"
    "  --chunk BYTES       bytes per write (default 8)\n"
    "  --cut-after BYTES   stops after that many bytes of FILE, without DC3\n"
    "  --vanish            with --cut-after: the device disappears at the cut\n"
    "  --after-dc3 TEXT    bytes sent in the same write right after DC3\n"
    "  --flood             sends FILE over and over, never DC3, until the port closes\n"
    "While it runs, the program's port lists show its device as\n"
    "\"/dev/pts/N - Caliper simulator\".\n"
    "--link PATH makes PATH a symbolic link to the device while it runs.\n"
    "--once ends after the first time the program closes the port.\n";

// Paths to remove when the simulator ends: the --link path and the registration link made by
// registerDevice. Both are globals so that the signal handler and the atexit handler can reach
// them.
std::string g_linkPath;
std::string g_registration;

void removeLink()
{
    // An empty path is skipped, so nothing is unlinked before the link exists.
    if (!g_linkPath.empty())
        ::unlink(g_linkPath.c_str());
    if (!g_registration.empty())
        ::unlink(g_registration.c_str());
}

// The program lists the devices of the simulators that run for the same
// user: each registers a link named after its process id in this folder.
void registerDevice(const std::string &device)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // A non-empty XDG_RUNTIME_DIR gives its tablovane-caliper-sim subfolder; otherwise a folder in
    // /tmp named with the user id is used.
    const std::string folder = runtime && *runtime ? std::string(runtime) + "/tablovane-caliper-sim"
                                                   : "/tmp/tablovane-caliper-sim-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st{};
    // mkdir may fail because the folder already exists, so the checks come after it. lstat does
    // not follow a symbolic link, and registration is skipped unless the path is a directory owned
    // by this user.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    // The link is named after this process id, and a leftover link of the same name is removed
    // first. g_registration is set only once symlink succeeds, so removeLink later deletes only
    // this link.
    const std::string link = folder + "/" + std::to_string(::getpid());
    ::unlink(link.c_str());
    if (::symlink(device.c_str(), link.c_str()) == 0)
        g_registration = link;
}

// Handles SIGINT, SIGTERM and SIGHUP. _exit skips the atexit handlers, so the links are removed
// here first.
void onSignal(int)
{
    removeLink();
    _exit(0);
}

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic milliseconds as a double, unaffected by changes to the wall clock.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Sleeps until an absolute monotonic time and restarts whenever a signal interrupts; 1234.5 ms
// becomes 1 s and 234500000 ns. Absolute deadlines let runSend pace its bytes without adding up
// sleep errors.
void sleepUntil(double ms)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1e3);
    ts.tv_nsec = static_cast<long>((ms - ts.tv_sec * 1e3) * 1e6);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void sleepMs(double ms)
{
    sleepUntil(nowMs() + ms);
}

void report(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The attribute lets the compiler check the arguments against the format; the result is cut to 511
// characters by the buffer size.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

// The master side of a pseudo-terminal whose slave is in raw mode. The
// slave keeps its settings while nobody has it open, and the master reports
// a hang-up exactly while the slave is closed: that is how the simulator
// sees the program open and close its port.
struct Pty
{
    // -1 until openPty succeeds, and non-blocking after that.
    int master = -1;
    std::string slavePath;
};

bool openPty(Pty &pty)
{
    // The master is non-blocking, so reads and writes return EAGAIN instead of waiting; readSome
    // and writeAll handle that.
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0)
        return false;
    const char *name = ptsname(pty.master);
    if (!name)
        return false;
    pty.slavePath = name;
    // The slave is opened only to set raw mode at 9600 bit/s and is then closed. Raw mode passes
    // every byte through unchanged, with no echo or line editing.
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0)
        return false;
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(slave, TCSANOW, &t);
    ::close(slave);
    return true;
}

// poll with no events and a zero timeout returns at once. POLLHUP is reported even when not asked
// for, so its absence means the program has the slave open.
bool peerOpen(int master)
{
    pollfd p{master, 0, 0};
    ::poll(&p, 1, 0);
    return (p.revents & POLLHUP) == 0;
}

// Waits in 5 ms steps until the program opens the port.
void waitForOpen(int master)
{
    while (!peerOpen(master))
        sleepMs(5);
}

enum class ReadResult { Data, Timeout, Closed };

// Reads whatever arrives within timeoutMs and appends it to out. It returns Data when bytes came;
// Timeout when nothing came, the poll was interrupted or the read found nothing yet; and Closed on
// a hang-up, an error or a read returning zero.
ReadResult readSome(int master, std::string &out, int timeoutMs)
{
    pollfd p{master, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r == 0)
        return ReadResult::Timeout;
    if (r < 0)
        return errno == EINTR ? ReadResult::Timeout : ReadResult::Closed;
    // POLLIN is checked before the hang-up bits, so bytes already waiting are read even when the
    // program has just closed the port.
    if (p.revents & POLLIN) {
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            return ReadResult::Data;
        }
        if (n < 0 && errno == EAGAIN)
            return ReadResult::Timeout;
        return ReadResult::Closed;
    }
    return (p.revents & (POLLHUP | POLLERR)) ? ReadResult::Closed : ReadResult::Timeout;
}

// Writes everything unless the program closes the port meanwhile.
bool writeAll(int master, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(master, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (!peerOpen(master))
            return false;
        pollfd p{master, POLLOUT, 0};
        ::poll(&p, 1, 50);
    }
    return true;
}

// Used in REJECTED messages; DC1, for example, is printed as "0x11".
std::string hexByte(unsigned char b)
{
    return format("0x%02X", b);
}

// ---------------------------------------------------------------- load mode

enum class LoadMode { Normal, Silent, NoAck, BadAck, Flood };

// Filled from the load command line. vanishAfter −1 means never, wakeAfter 1 answers the first CR,
// ackAfterMs 0 acknowledges without delay, and an empty capture or save path writes no file.
struct LoadOptions
{
    LoadMode mode = LoadMode::Normal;
    int wakeAfter = 1;
    bool splitWake = false;
    long ackAfterMs = 0;
    long vanishAfter = -1;
    std::string capture;
    std::string save;
    bool once = false;
};

// One upload as the caliper sees it, fed byte by byte.
class LoadExchange
{
public:
    // The exchange keeps a reference to options, which must outlive it; runLoad makes a fresh
    // exchange each time the port is opened.
    LoadExchange(int master, const LoadOptions &options) : m_master(master), m_options(options) {}

    // Takes one byte and the time its read came in; every byte of one read shares that time.
    void feed(unsigned char b, double t)
    {
        switch (m_state) {
        // Before the wake-up answer only CRs count. The wakeAfter-th one is answered unless the
        // mode is silent, in which case the state never leaves WaitWake; --wake-after 3, for
        // example, ignores the first two CRs.
        case State::WaitWake:
            if (b != CR)
                return;
            if (m_firstCr < 0)
                m_firstCr = t;
            ++m_crCount;
            if (m_options.mode != LoadMode::Silent && m_crCount == m_options.wakeAfter)
                answerWake(t);
            return;
        case State::BetweenFrames:
            if (b == CR || b == LF)
                return; // wake-up CRs still on their way
            // Every frame must start with 'S'. The 'S' itself is not kept in the content, and the
            // frame's start time goes into the gap statistics.
            if (b != 'S')
                return reject(format("byte %s between frames", hexByte(b).c_str()));
            m_frameStarts.push_back(t);
            m_content.clear();
            m_state = State::InFrame;
            return;
        case State::InFrame:
            if (b == DC1) {
                // The content before DC1 decides the ending: a frame whose content starts with
                // "TSUM" is the checksum frame and must end with DC3, while any other line must
                // end with CR LF.
                m_state = m_content.rfind("TSUM", 0) == 0 ? State::ExpectDc3 : State::ExpectCr;
                return;
            }
            // Line breaks and DC3 inside a frame are rejected, and so is content that grows past
            // 4096 bytes without a DC1.
            if (b == CR || b == LF || b == DC3 || m_content.size() > 4096)
                return reject(format("line %zu: byte %s inside the frame", m_lines.size() + 1,
                                     hexByte(b).c_str()));
            m_content.push_back(static_cast<char>(b));
            return;
        case State::ExpectCr:
            if (b != CR)
                return reject(format("line %zu: %s after DC1 instead of CR", m_lines.size() + 1,
                                     hexByte(b).c_str()));
            m_state = State::ExpectLf;
            return;
        case State::ExpectLf:
            if (b != LF)
                return reject(format("line %zu: %s after CR instead of LF", m_lines.size() + 1,
                                     hexByte(b).c_str()));
            // A finished line adds its content bytes and the DC1, modulo 256, to the running
            // checksum; 'S', CR and LF are not counted. Content "AB" adds 65 + 66 + 17 = 148.
            m_lines.push_back(m_content);
            for (unsigned char c : m_content)
                m_checksum = (m_checksum + c) % 256;
            m_checksum = (m_checksum + DC1) % 256;
            m_state = State::BetweenFrames;
            return;
        case State::ExpectDc3:
            if (b != DC3)
                return reject(format("checksum frame ends with %s instead of DC3", hexByte(b).c_str()));
            checkSum(t);
            return;
        // After a rejection or the checksum frame, every further byte is ignored until the port
        // closes.
        case State::Done:
            return;
        }
    }

    // loaded() becomes true only after a checksum that matched.
    bool finished() const { return m_state == State::Done; }
    bool loaded() const { return m_loaded; }
    const std::vector<std::string> &lines() const { return m_lines; }

private:
    enum class State { WaitWake, BetweenFrames, InFrame, ExpectCr, ExpectLf, ExpectDc3, Done };

    // Sends CR LF "-" in one write, or, with --split-wake, CR LF and then "-" 150 ms later. From
    // then on 'S' frames are expected.
    void answerWake(double t)
    {
        if (m_options.splitWake) {
            writeAll(m_master, std::string{CR, LF});
            sleepMs(150);
            writeAll(m_master, "-");
        } else {
            writeAll(m_master, std::string{CR, LF, '-'});
        }
        m_wakeAnswered = t;
        m_state = State::BetweenFrames;
        report(format("WAKE answered CR number %d after %.1f ms", m_crCount, t - m_firstCr));
    }

    void checkSum(double t)
    {
        // The state becomes Done first, so bytes after the checksum frame are ignored whatever the
        // outcome.
        m_state = State::Done;
        const std::string digits = m_content.substr(4);
        // The text after "TSUM" must be exactly three decimal digits; otherwise sent is −1, which
        // never equals a checksum in the range 0 to 255. With the "AB" line alone, "TSUM148" is
        // accepted, while "TSUM0148" and "TSUM14" are rejected.
        const bool wellFormed = digits.size() == 3 && digits.find_first_not_of("0123456789") == std::string::npos;
        const int sent = wellFormed ? std::atoi(digits.c_str()) : -1;
        if (sent != m_checksum) {
            report(format("REJECTED checksum frame \"%s\", expected TSUM%03d", m_content.c_str(), m_checksum));
            return;
        }
        // The gaps lie between consecutive frame starts, the checksum frame's own start included,
        // so m_frameStarts is never empty here. Gaps of 10, 30, 12 and 14 ms sort to 10, 12, 14,
        // 30, giving a median of 13 and a maximum of 30.
        std::vector<double> gaps;
        for (size_t i = 1; i < m_frameStarts.size(); ++i)
            gaps.push_back(m_frameStarts[i] - m_frameStarts[i - 1]);
        double median = 0, maxGap = 0;
        if (!gaps.empty()) {
            std::vector<double> sorted = gaps;
            std::sort(sorted.begin(), sorted.end());
            const size_t n = sorted.size();
            median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
            maxGap = sorted.back();
        }
        m_loaded = true;
        // wake-ms runs from the first CR to the wake-up answer, lines-ms from the first frame
        // start to the checksum frame's read, and total-ms from the first CR.
        report(format("LOADED lines=%zu checksum=%03d wake-ms=%.1f lines-ms=%.1f total-ms=%.1f "
                      "median-gap-ms=%.2f max-gap-ms=%.2f",
                      m_lines.size(), m_checksum, m_wakeAnswered - m_firstCr, t - m_frameStarts.front(),
                      t - m_firstCr, median, maxGap));
        if (!m_options.save.empty()) {
            // The saved file holds the lines without their 'S', each ended by CR LF; a file that
            // cannot be opened is skipped without a message.
            if (FILE *f = std::fopen(m_options.save.c_str(), "wb")) {
                for (const std::string &line : m_lines) {
                    std::fwrite(line.data(), 1, line.size(), f);
                    std::fputs("\r\n", f);
                }
                std::fclose(f);
            }
        }
        if (m_options.ackAfterMs > 0 && m_options.mode != LoadMode::NoAck) {
            // A slow caliper: the answer comes late, timed from the frame's arrival.
            const double wait = double(m_options.ackAfterMs) - (nowMs() - t);
            if (wait > 0)
                sleepMs(wait);
            report(format("ACK after %.1f ms", nowMs() - t));
        }
        switch (m_options.mode) {
        case LoadMode::Normal:
        case LoadMode::Silent:
            writeAll(m_master, "**");
            break;
        case LoadMode::BadAck:
            writeAll(m_master, "??");
            break;
        case LoadMode::NoAck:
        case LoadMode::Flood: // the garbage follows from runLoad
            break;
        }
    }

    void reject(const std::string &why)
    {
        // A rejection ends the exchange; Done then ignores the rest of the upload.
        m_state = State::Done;
        report("REJECTED " + why);
    }

    int m_master;
    const LoadOptions &m_options;
    State m_state = State::WaitWake;
    int m_crCount = 0;
    double m_firstCr = -1;
    double m_wakeAnswered = 0;
    std::string m_content;
    std::vector<std::string> m_lines;
    std::vector<double> m_frameStarts;
    // The sum over all finished lines so far, kept between 0 and 255.
    int m_checksum = 0;
    bool m_loaded = false;
};

// Garbage instead of the acknowledgement, as fast as the line takes it,
// until the program closes the port: no two stars ever make "**".
void floodUntilClosed(int master)
{
    // The block is 2048 bytes. Writing repeats until writeAll fails because the port closed, and
    // sent counts only the whole blocks that went out.
    std::string garbage;
    for (int i = 0; i < 512; ++i)
        garbage += "?*#!";
    size_t sent = 0;
    while (writeAll(master, garbage))
        sent += garbage.size();
    report(format("FLOODED bytes=%zu", sent));
}

int runLoad(Pty &pty, const LoadOptions &options)
{
    // One capture file serves every opening of the port. If it cannot be created, the simulator
    // stops with exit code 2 before waiting for the program.
    FILE *capture = options.capture.empty() ? nullptr : std::fopen(options.capture.c_str(), "wb");
    if (!options.capture.empty() && !capture) {
        std::fprintf(stderr, "caliper-sim: cannot write %s\n", options.capture.c_str());
        return 2;
    }
    // received counts bytes over all openings, so --vanish-after is reached even across several
    // uploads.
    long received = 0;
    for (;;) {
        waitForOpen(pty.master);
        report("OPENED");
        LoadExchange exchange(pty.master, options);
        for (;;) {
            std::string in;
            // The 200 ms timeout keeps the loop coming back to check for a closed port when no
            // bytes arrive.
            const ReadResult r = readSome(pty.master, in, 200);
            if (r == ReadResult::Closed)
                break;
            if (r == ReadResult::Timeout)
                continue;
            // Bytes are captured before they are parsed, so the capture also holds whatever
            // follows a rejection.
            if (capture) {
                std::fwrite(in.data(), 1, in.size(), capture);
                std::fflush(capture);
            }
            const double t = nowMs();
            for (unsigned char b : in) {
                exchange.feed(b, t);
                // In flood mode the garbage starts as soon as a checksum matched. The rest of this
                // read is dropped, and the next read sees the closed port.
                if (options.mode == LoadMode::Flood && exchange.loaded()) {
                    floodUntilClosed(pty.master);
                    break;
                }
                // The count includes the byte just fed, so --vanish-after 0 vanishes at the first
                // byte. Closing the master takes the device away, and the simulator ends with 0.
                if (options.vanishAfter >= 0 && ++received >= options.vanishAfter) {
                    report("VANISHED");
                    ::close(pty.master);
                    return 0;
                }
            }
        }
        report("CLOSED");
        // Without --once the simulator waits for the next opening, with a fresh exchange.
        if (options.once)
            return 0;
    }
}

// ---------------------------------------------------------------- send mode

struct SendOptions
{
    std::string file;
    int bitrate = 9600;
    int delayMs = 300;
    int chunk = 8;
    // cutAfter −1 sends the whole file.
    long cutAfter = -1;
    bool vanish = false;
    std::string afterDc3;
    bool flood = false;
    bool once = false;
};

// Sends at the pace of the line: a byte takes ten bit times (start, eight
// data bits, stop).
int runSend(Pty &pty, const SendOptions &options)
{
    std::string content;
    if (FILE *f = std::fopen(options.file.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            content.append(buf, n);
        std::fclose(f);
    } else {
        std::fprintf(stderr, "caliper-sim: cannot read %s\n", options.file.c_str());
        return 2;
    }
    // A cut applies only when cutAfter is below the file size: --cut-after 100 on an 80-byte file
    // sends the whole file, DC3 included.
    const bool cut = options.cutAfter >= 0 && static_cast<size_t>(options.cutAfter) < content.size();
    const std::string body = cut ? content.substr(0, static_cast<size_t>(options.cutAfter)) : content;
    // No DC3 is sent after a cut or in flood mode; otherwise the tail is DC3 followed by the
    // --after-dc3 text.
    const std::string tail = cut || options.flood ? std::string() : std::string(1, DC3) + options.afterDc3;
    // Ten bit times per byte: 9600 bit/s gives about 1.042 ms per byte, and 115200 about 0.087 ms.
    const double msPerByte = 10000.0 / options.bitrate;

    for (;;) {
        waitForOpen(pty.master);
        report("OPENED");
        // The user starts the sending on the caliper a moment after the
        // program opened its port, unless the program gives up first.
        const double sendAt = nowMs() + options.delayMs;
        // The delay passes in 5 ms steps and ends early if the program closes the port again.
        while (nowMs() < sendAt && peerOpen(pty.master))
            sleepMs(5);
        if (!peerOpen(pty.master)) {
            report("CLOSED");
            if (options.once)
                return 0;
            continue;
        }
        // The last piece of the body travels in one write with DC3 and the
        // bytes after it, so the end mark lands in the middle of a read.
        std::vector<std::string> writes;
        // The body is split into chunks of --chunk bytes: 20 bytes with chunk 8 become writes of
        // 8, 8 and 4 + tail. An empty body sends the tail alone.
        size_t pos = 0;
        while (pos < body.size()) {
            const size_t n = std::min(static_cast<size_t>(options.chunk), body.size() - pos);
            writes.push_back(body.substr(pos, n));
            pos += n;
        }
        if (!tail.empty()) {
            if (writes.empty())
                writes.push_back(tail);
            else
                writes.back() += tail;
        }
        const double start = nowMs();
        size_t sent = 0;
        bool open = true;
        do {
            for (const std::string &piece : writes) {
                // Each write waits for its absolute slot, start + bytes already sent × msPerByte,
                // so the pace follows the line speed, and the tail bytes count too.
                sleepUntil(start + sent * msPerByte);
                if (!peerOpen(pty.master) || !writeAll(pty.master, piece)) {
                    open = false;
                    break;
                }
                sent += piece.size();
            }
        } while (open && options.flood && !writes.empty());
        if (options.flood)
            report(format("FLOODED bytes=%zu", sent));
        // open is false whenever the program closed the port during sending. A flood of a
        // non-empty file ends only that way, so it never reports SENT.
        if (open) {
            // Let the last byte leave the line before saying so.
            sleepUntil(start + sent * msPerByte);
            report(format("SENT bytes=%zu dc3=%s ms=%.1f", sent, tail.empty() ? "no" : "yes", nowMs() - start));
            // Only a cut combined with --vanish closes the master here.
            if (cut && options.vanish) {
                // The cable is pulled after the bytes have reached the
                // program; a pseudo-terminal would discard unread ones.
                sleepMs(200);
                report("VANISHED");
                ::close(pty.master);
                return 0;
            }
            std::string ignored;
            // Afterwards, input is read and thrown away until the program closes the port.
            while (readSome(pty.master, ignored, 200) != ReadResult::Closed)
                ignored.clear();
        }
        report("CLOSED");
        if (options.once)
            return 0;
    }
}

// Moves i onto the value after the option. It returns false when the option is the last argument,
// and main turns that into the usage message.
bool takeValue(int &i, int argc, char **argv, std::string &out)
{
    if (i + 1 >= argc)
        return false;
    out = argv[++i];
    return true;
}

// Accepts only a whole, non-empty decimal number of at least 0, so "12x" and "-5" fail.
bool takeNumber(int &i, int argc, char **argv, long &out)
{
    std::string text;
    if (!takeValue(i, argc, argv, text))
        return false;
    char *end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && out >= 0;
}

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    LoadOptions load;
    SendOptions send;
    // first is the index of the first option: 2 after load, 3 after send FILE.
    int first = 2;
    if (command == "send") {
        if (argc < 3)
            return usage();
        send.file = argv[2];
        first = 3;
    } else if (command != "load") {
        return usage();
    }
    // Each option is accepted only for its own command. A value that is missing, malformed or out
    // of range falls through to the usage message with exit code 2, so --wake-after 0 is refused,
    // and so is --bitrate 9.
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        long n = 0;
        std::string text;
        if (a == "--once") {
            // --once and --link apply to both commands.
            load.once = send.once = true;
        } else if (a == "--link" && takeValue(i, argc, argv, text)) {
            g_linkPath = text;
        } else if (command == "load" && a == "--mode" && takeValue(i, argc, argv, text)) {
            if (text == "normal")
                load.mode = LoadMode::Normal;
            else if (text == "silent")
                load.mode = LoadMode::Silent;
            else if (text == "no-ack")
                load.mode = LoadMode::NoAck;
            else if (text == "bad-ack")
                load.mode = LoadMode::BadAck;
            else if (text == "flood")
                load.mode = LoadMode::Flood;
            else
                return usage();
        } else if (command == "load" && a == "--wake-after" && takeNumber(i, argc, argv, n) && n >= 1) {
            load.wakeAfter = static_cast<int>(n);
        } else if (command == "load" && a == "--ack-after" && takeNumber(i, argc, argv, n) && n >= 0) {
            load.ackAfterMs = n;
        } else if (command == "load" && a == "--split-wake") {
            load.splitWake = true;
        } else if (command == "load" && a == "--vanish-after" && takeNumber(i, argc, argv, n)) {
            load.vanishAfter = n;
        } else if (command == "load" && a == "--capture" && takeValue(i, argc, argv, text)) {
            load.capture = text;
        } else if (command == "load" && a == "--save" && takeValue(i, argc, argv, text)) {
            load.save = text;
        } else if (command == "send" && a == "--bitrate" && takeNumber(i, argc, argv, n) && n >= 10) {
            send.bitrate = static_cast<int>(n);
        } else if (command == "send" && a == "--delay" && takeNumber(i, argc, argv, n)) {
            send.delayMs = static_cast<int>(n);
        } else if (command == "send" && a == "--chunk" && takeNumber(i, argc, argv, n) && n >= 1) {
            send.chunk = static_cast<int>(n);
        } else if (command == "send" && a == "--cut-after" && takeNumber(i, argc, argv, n)) {
            send.cutAfter = n;
        } else if (command == "send" && a == "--vanish") {
            send.vanish = true;
        } else if (command == "send" && a == "--flood") {
            send.flood = true;
        } else if (command == "send" && a == "--after-dc3" && takeValue(i, argc, argv, text)) {
            send.afterDc3 = text;
        } else {
            return usage();
        }
    }

    Pty pty;
    if (!openPty(pty)) {
        std::fprintf(stderr, "caliper-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // From here on, a signal removes the links before the process exits. SIGPIPE is ignored, so a
    // failing write returns an error instead of ending the process.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (!g_linkPath.empty()) {
        struct stat st{};
        // Only an existing symbolic link at the path is replaced; any other file there makes
        // symlink fail, and the simulator ends with 1.
        if (::lstat(g_linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(g_linkPath.c_str());
        if (::symlink(pty.slavePath.c_str(), g_linkPath.c_str()) != 0) {
            std::fprintf(stderr, "caliper-sim: cannot create %s: %s\n", g_linkPath.c_str(), std::strerror(errno));
            // Cleared so that removeLink never deletes a path this process did not create.
            g_linkPath.clear();
            return 1;
        }
    }
    // A failed registration is silent; the simulator still runs.
    registerDevice(pty.slavePath);
    // From here on, a normal exit removes the links too.
    std::atexit(removeLink);
    // The device path must be the first output line, because archive-screenshots reads that line
    // before it starts the reception.
    report(pty.slavePath);
    return command == "load" ? runLoad(pty, load) : runSend(pty, send);
}
