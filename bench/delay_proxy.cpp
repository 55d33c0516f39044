// A slow network on this machine, for the benchmarks: forwards TCP connections from a port of
// 127.0.0.1 to another, and releases the data of each direction a fixed time after it arrived.
// One thread waits for all sockets and for the next release at once (ppoll, with the
// kernel's timer slack at its least), and every chunk carries the time it arrived, so the
// delay stays what was asked when the machine is busy: a late wake-up releases what is due
// then, it does not push the following chunks further back.
//
// It also counts round trips: a turn is data from the client that arrives after data from
// the server (or as the client's first data), so a request sent in several pieces, or several
// requests sent before the first answer, count once, as they cost one wait. The counts, per
// connection and in all, go to a file (or standard error) when the proxy stops: on SIGTERM,
// SIGINT or SIGHUP, or when its lifetime is over. Before writing them it reads whatever the
// sockets still hold, so a client that has exited is counted whole.
//
// Usage: zubk_delay_proxy [options] LISTEN_PORT TARGET_PORT
//   --round-trip MS        time added to every round trip (default 0; fractions allowed)
//   --split half|to-server|to-client
//                          half of it each way (default), or all of it on one way
//   --lifetime SECONDS     stop after this long (default 3600)
//   --counts FILE          write the counts there (default: standard error)
//   --port-file FILE       write the listening port there once it listens
//   --trace FILE           write a line per chunk that arrives: milliseconds since the proxy
//                          started, the connection, ">" to the server or "<" to the client, its
//                          size, its first bytes in hex (for MySQL: the packet's length,
//                          sequence number and command), and "turn" where a turn begins
// LISTEN_PORT 0 takes a free port (see --port-file).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Duration = std::chrono::nanoseconds;

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;
constexpr std::size_t kReadSize = 64 * 1024;
// A direction stops reading while this much waits in its queue, so that a fast sender (a
// LOAD DATA) cannot fill the memory.
constexpr std::size_t kQueueLimit = 16 * 1024 * 1024;
// Releases later than this count as late in the counts, which shows a proxy that did not
// keep up.
constexpr Duration kLateAfter = std::chrono::microseconds(200);

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void NoteStopSignal(int signal) {
    g_stopSignal = signal;
}

[[noreturn]] void Fail(const std::string& what) {
    const int error = errno;
    std::fprintf(stderr, "zubk_delay_proxy: %s: %s\n", what.c_str(), std::strerror(error));
    std::exit(kExitFailed);
}

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Close();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int Fd() const { return m_fd; }
    void Close() noexcept {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
};

void SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        Fail("fcntl");
    }
}

// Every small request goes out at once; the delay is ours to add, not Nagle's.
void SetNoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

struct Chunk {
    Clock::time_point Due;
    std::string Bytes;
    std::size_t Sent = 0;
};

// One way of a connection: what arrived from one socket and waits to go out of the other.
struct Direction {
    Duration Delay{};
    std::deque<Chunk> Queue;
    std::size_t Queued = 0;
    std::uint64_t Bytes = 0;
    bool ReadClosed = false;     // the sender has finished (or failed)
    bool WriteShut = false;      // its end has been passed on to the receiver
    bool WaitsWritable = false;  // the receiver's buffer was full at the last try

    bool Finished() const { return ReadClosed && Queue.empty(); }
};

struct Connection {
    int Id = 0;
    Socket Client;
    Socket Server;
    Direction ToServer;
    Direction ToClient;
    std::uint64_t Turns = 0;
    bool ClientSpokeLast = false;
    bool Broken = false;
    Clock::time_point Opened;
};

struct Totals {
    int Connections = 0;
    std::uint64_t Turns = 0;
    std::uint64_t ToServerBytes = 0;
    std::uint64_t ToClientBytes = 0;
    std::uint64_t Chunks = 0;
    std::uint64_t LateChunks = 0;
    Duration MaxLateness{};
    Duration SumLateness{};
};

struct Options {
    std::uint16_t ListenPort = 0;
    std::uint16_t TargetPort = 0;
    Duration RoundTrip{};
    std::string Split = "half";
    std::chrono::seconds Lifetime{3600};
    std::string CountsFile;
    std::string PortFile;
    std::string TraceFile;
};

class Proxy {
public:
    explicit Proxy(const Options& options) : m_options(options) {
        if (options.Split == "half") {
            m_toServerDelay = options.RoundTrip / 2;
            m_toClientDelay = options.RoundTrip - m_toServerDelay;
        } else if (options.Split == "to-server") {
            m_toServerDelay = options.RoundTrip;
        } else {
            m_toClientDelay = options.RoundTrip;
        }
    }

    void Listen() {
        m_listener = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (m_listener.Fd() < 0) {
            Fail("socket");
        }
        const int on = 1;
        ::setsockopt(m_listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = Loopback(m_options.ListenPort);
        if (::bind(m_listener.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
            Fail("cannot listen on 127.0.0.1:" + std::to_string(m_options.ListenPort));
        }
        if (::listen(m_listener.Fd(), 64) < 0) {
            Fail("listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(m_listener.Fd(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (!m_options.TraceFile.empty()) {
            m_trace = std::fopen(m_options.TraceFile.c_str(), "w");
            if (m_trace == nullptr) {
                Fail("cannot write " + m_options.TraceFile);
            }
        }
        if (!m_options.PortFile.empty()) {
            WriteFileAtomically(m_options.PortFile, std::to_string(m_port) + "\n");
        }
    }

    // Runs until a stop signal or the end of the lifetime; the signals are blocked outside
    // ppoll, so none is lost between a check and the wait.
    void Run(const sigset_t& waitMask) {
        const Clock::time_point end = Clock::now() + m_options.Lifetime;
        while (g_stopSignal == 0) {
            Clock::time_point now = Clock::now();
            if (now >= end) {
                break;
            }
            ReleaseDue(now);
            Reap();

            std::vector<pollfd> fds;
            std::vector<std::pair<Connection*, bool>> owners;  // (connection, is the client)
            fds.push_back({m_listener.Fd(), POLLIN, 0});
            owners.emplace_back(nullptr, false);
            std::optional<Clock::time_point> wake = end;
            for (Connection& connection : m_connections) {
                AddPoll(connection, true, fds, owners, wake);
                AddPoll(connection, false, fds, owners, wake);
            }

            now = Clock::now();
            const Duration wait = std::max(Duration::zero(), *wake - now);
            timespec timeout{};
            timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
            const int ready = ::ppoll(fds.data(), fds.size(), &timeout, &waitMask);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                Fail("ppoll");
            }
            if (ready == 0) {
                continue;
            }
            if (fds[0].revents & POLLIN) {
                Accept();
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents == 0) {
                    continue;
                }
                Connection& connection = *owners[i].first;
                const bool isClient = owners[i].second;
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    ReadFrom(connection, isClient);
                }
                // A peer that has gone makes the next send fail, which ends the connection.
                if (fds[i].revents & (POLLOUT | POLLHUP | POLLERR)) {
                    (isClient ? connection.ToClient : connection.ToServer).WaitsWritable = false;
                }
            }
        }
        // What a finished client sent last is still in the sockets: count it too.
        for (Connection& connection : m_connections) {
            while (!connection.Broken && !connection.ToServer.ReadClosed &&
                   ReadFrom(connection, true)) {
            }
            while (!connection.Broken && !connection.ToClient.ReadClosed &&
                   ReadFrom(connection, false)) {
            }
        }
        while (!m_connections.empty()) {
            Retire(m_connections.front());
            m_connections.pop_front();
        }
    }

    std::string CountsText() const {
        std::string text = "connection\tturns\tto_server_bytes\tto_client_bytes\tseconds\n";
        text += m_perConnection;
        char line[512];
        const double lateMax =
            std::chrono::duration<double, std::micro>(m_totals.MaxLateness).count();
        const double lateMean =
            m_totals.Chunks == 0
                ? 0.0
                : std::chrono::duration<double, std::micro>(m_totals.SumLateness).count() /
                      static_cast<double>(m_totals.Chunks);
        std::snprintf(
            line, sizeof line,
            "all\t%llu\t%llu\t%llu\t-\n"
            "# connections %d, releases %llu, late %llu (more than %lld us), "
            "lateness mean %.1f us, max %.1f us, round trip added %.3f ms (%s)\n",
            static_cast<unsigned long long>(m_totals.Turns),
            static_cast<unsigned long long>(m_totals.ToServerBytes),
            static_cast<unsigned long long>(m_totals.ToClientBytes), m_totals.Connections,
            static_cast<unsigned long long>(m_totals.Chunks),
            static_cast<unsigned long long>(m_totals.LateChunks),
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::microseconds>(kLateAfter).count()),
            lateMean, lateMax,
            std::chrono::duration<double, std::milli>(m_options.RoundTrip).count(),
            m_options.Split.c_str());
        text += line;
        return text;
    }

    static void WriteFileAtomically(const std::string& path, const std::string& text) {
        const std::string temporary = path + ".tmp";
        std::FILE* file = std::fopen(temporary.c_str(), "w");
        if (file == nullptr) {
            Fail("cannot write " + temporary);
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str())) {
            Fail("cannot write " + path);
        }
    }

private:
    void Accept() {
        for (;;) {
            Socket client(::accept4(m_listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.Fd() < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    std::perror("zubk_delay_proxy: accept");
                }
                return;
            }
            // A blocking connect: on 127.0.0.1 it is answered at once.
            Socket server(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_in target = Loopback(m_options.TargetPort);
            if (server.Fd() < 0 ||
                ::connect(server.Fd(), reinterpret_cast<sockaddr*>(&target), sizeof target) < 0) {
                std::fprintf(stderr, "zubk_delay_proxy: cannot connect to 127.0.0.1:%u: %s\n",
                             m_options.TargetPort, std::strerror(errno));
                continue;  // the client sees its connection closed
            }
            SetNonBlocking(client.Fd());
            SetNonBlocking(server.Fd());
            SetNoDelay(client.Fd());
            SetNoDelay(server.Fd());
            Connection& connection = m_connections.emplace_back();
            connection.Id = ++m_totals.Connections;
            connection.Client = std::move(client);
            connection.Server = std::move(server);
            connection.ToServer.Delay = m_toServerDelay;
            connection.ToClient.Delay = m_toClientDelay;
            connection.Opened = Clock::now();
        }
    }

    // Reads once from one side; answers whether there may be more to read at once.
    bool ReadFrom(Connection& connection, bool fromClient) {
        Direction& direction = fromClient ? connection.ToServer : connection.ToClient;
        const int fd = fromClient ? connection.Client.Fd() : connection.Server.Fd();
        std::string bytes(kReadSize, '\0');
        const ssize_t got = ::recv(fd, bytes.data(), bytes.size(), 0);
        const Clock::time_point arrived = Clock::now();
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                return false;
            }
            direction.ReadClosed = true;  // a reset ends this way as an end of data would
            return false;
        }
        if (got == 0) {
            direction.ReadClosed = true;
            return false;
        }
        bytes.resize(static_cast<std::size_t>(got));
        const bool turn = fromClient && !connection.ClientSpokeLast;
        if (turn) {
            ++connection.Turns;
        }
        connection.ClientSpokeLast = fromClient;
        if (m_trace != nullptr) {
            Trace(connection, fromClient, arrived, bytes, turn);
        }
        direction.Bytes += bytes.size();
        direction.Queued += bytes.size();
        direction.Queue.push_back({arrived + direction.Delay, std::move(bytes), 0});
        return true;
    }

    void Trace(const Connection& connection, bool fromClient, Clock::time_point arrived,
               const std::string& bytes, bool turn) {
        std::fprintf(m_trace, "%.3f\t%d\t%c\t%zu\t",
                     std::chrono::duration<double, std::milli>(arrived - m_started).count(),
                     connection.Id, fromClient ? '>' : '<', bytes.size());
        for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 5); ++i) {
            std::fprintf(m_trace, "%02x", static_cast<unsigned char>(bytes[i]));
        }
        std::fputs(turn ? "\tturn\n" : "\n", m_trace);
    }

    void AddPoll(Connection& connection, bool client, std::vector<pollfd>& fds,
                 std::vector<std::pair<Connection*, bool>>& owners,
                 std::optional<Clock::time_point>& wake) {
        if (connection.Broken) {
            return;
        }
        Direction& incoming = client ? connection.ToServer : connection.ToClient;
        Direction& outgoing = client ? connection.ToClient : connection.ToServer;
        short events = 0;
        if (!incoming.ReadClosed && incoming.Queued < kQueueLimit) {
            events |= POLLIN;
        }
        if (!outgoing.Queue.empty()) {
            if (outgoing.WaitsWritable) {
                events |= POLLOUT;
            } else {
                wake = std::min(*wake, outgoing.Queue.front().Due);
            }
        }
        if (events != 0) {
            fds.push_back({client ? connection.Client.Fd() : connection.Server.Fd(), events, 0});
            owners.emplace_back(&connection, client);
        }
    }

    void ReleaseDue(Clock::time_point now) {
        for (Connection& connection : m_connections) {
            Release(connection, connection.ToServer, connection.Server.Fd(), now);
            Release(connection, connection.ToClient, connection.Client.Fd(), now);
        }
    }

    void Release(Connection& connection, Direction& direction, int fd, Clock::time_point now) {
        if (connection.Broken) {
            return;
        }
        while (!direction.Queue.empty() && !direction.WaitsWritable &&
               direction.Queue.front().Due <= now) {
            Chunk& chunk = direction.Queue.front();
            if (chunk.Sent == 0) {
                const Duration late = now - chunk.Due;
                ++m_totals.Chunks;
                m_totals.SumLateness += late;
                m_totals.MaxLateness = std::max(m_totals.MaxLateness, late);
                if (late > kLateAfter) {
                    ++m_totals.LateChunks;
                }
            }
            const ssize_t sent = ::send(fd, chunk.Bytes.data() + chunk.Sent,
                                        chunk.Bytes.size() - chunk.Sent, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    direction.WaitsWritable = true;
                    return;
                }
                if (errno == EINTR) {
                    continue;
                }
                connection.Broken = true;
                return;
            }
            chunk.Sent += static_cast<std::size_t>(sent);
            direction.Queued -= static_cast<std::size_t>(sent);
            if (chunk.Sent == chunk.Bytes.size()) {
                direction.Queue.pop_front();
            }
        }
        if (direction.Finished() && !direction.WriteShut) {
            ::shutdown(fd, SHUT_WR);
            direction.WriteShut = true;
        }
    }

    void Reap() {
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->Broken || (it->ToServer.Finished() && it->ToClient.Finished())) {
                Retire(*it);
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Retire(const Connection& connection) {
        m_totals.Turns += connection.Turns;
        m_totals.ToServerBytes += connection.ToServer.Bytes;
        m_totals.ToClientBytes += connection.ToClient.Bytes;
        char line[256];
        std::snprintf(line, sizeof line, "%d\t%llu\t%llu\t%llu\t%.3f\n", connection.Id,
                      static_cast<unsigned long long>(connection.Turns),
                      static_cast<unsigned long long>(connection.ToServer.Bytes),
                      static_cast<unsigned long long>(connection.ToClient.Bytes),
                      std::chrono::duration<double>(Clock::now() - connection.Opened).count());
        m_perConnection += line;
    }

    Options m_options;
    Duration m_toServerDelay{};
    Duration m_toClientDelay{};
    Socket m_listener;
    std::uint16_t m_port = 0;
    std::list<Connection> m_connections;
    Totals m_totals;
    Clock::time_point m_started = Clock::now();
    std::FILE* m_trace = nullptr;  // flushed and closed when the process ends
    std::string m_perConnection;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: zubk_delay_proxy [--round-trip MS] [--split half|to-server|to-client]\n"
                 "                        [--lifetime SECONDS] [--counts FILE] [--port-file FILE]\n"
                 "                        [--trace FILE]\n"
                 "                        LISTEN_PORT TARGET_PORT\n");
    return kExitUsage;
}

std::optional<double> Number(std::string_view text) {
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || *end != '\0' || errno != 0 || !(value >= 0)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint16_t> Port(std::string_view text) {
    const std::optional<double> value = Number(text);
    if (!value || *value > 65535 || *value != static_cast<double>(static_cast<int>(*value))) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

std::optional<Options> ParseOptions(int argc, char* argv[]) {
    Options options;
    std::vector<std::string_view> ports;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--round-trip" && hasValue) {
            const std::optional<double> ms = Number(argv[++i]);
            if (!ms || *ms > 60'000) {
                return std::nullopt;
            }
            options.RoundTrip = std::chrono::duration_cast<Duration>(
                std::chrono::duration<double, std::milli>(*ms));
        } else if (argument == "--split" && hasValue) {
            options.Split = argv[++i];
            if (options.Split != "half" && options.Split != "to-server" &&
                options.Split != "to-client") {
                return std::nullopt;
            }
        } else if (argument == "--lifetime" && hasValue) {
            const std::optional<double> seconds = Number(argv[++i]);
            if (!seconds || *seconds < 1 || *seconds > 86'400) {
                return std::nullopt;
            }
            options.Lifetime = std::chrono::seconds(static_cast<long>(*seconds));
        } else if (argument == "--counts" && hasValue) {
            options.CountsFile = argv[++i];
        } else if (argument == "--port-file" && hasValue) {
            options.PortFile = argv[++i];
        } else if (argument == "--trace" && hasValue) {
            options.TraceFile = argv[++i];
        } else if (!argument.starts_with("--")) {
            ports.push_back(argument);
        } else {
            return std::nullopt;
        }
    }
    if (ports.size() != 2) {
        return std::nullopt;
    }
    const std::optional<std::uint16_t> listen = Port(ports[0]);
    const std::optional<std::uint16_t> target = Port(ports[1]);
    if (!listen || !target || *target == 0) {
        return std::nullopt;
    }
    options.ListenPort = *listen;
    options.TargetPort = *target;
    return options;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        return Usage();
    }
    // The kernel may otherwise round a wake-up up by 50 us, a twentieth of a 1 ms round trip.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&stopSignals, signal);
        struct sigaction action {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    sigset_t waitMask;
    ::sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);

    Proxy proxy(*options);
    proxy.Listen();
    proxy.Run(waitMask);
    const std::string counts = proxy.CountsText();
    if (options->CountsFile.empty()) {
        std::fputs(counts.c_str(), stderr);
    } else {
        Proxy::WriteFileAtomically(options->CountsFile, counts);
    }
    return 0;
}
