// The benchmarks' delay proxy between two sockets of this test: an echo server that greets
// first, as a database server does, and a client that waits for each answer. Timing is only
// checked from below (a round trip through the proxy takes at least the delay asked for) and
// against a generous ceiling, so that a busy machine cannot fail the test; the turn counts are
// exact.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// However busy the machine, a round trip through the proxy should not come this much later
// than the delay plus the same round trip without the proxy.
constexpr Milliseconds kGenerousSlack{400.0};

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool ReceiveExactly(int fd, std::size_t size, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    while (bytes.size() < size) {
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, size - bytes.size()), 0);
        if (got <= 0) {
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Greets every connection with "hi!" and sends back whatever it receives, until the client
// closes.
class EchoServer {
public:
    EchoServer() : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = Loopback(0);
        EXPECT_EQ(::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address),
                  0);
        EXPECT_EQ(::listen(m_listener.Get(), 8), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~EchoServer() {
        ::shutdown(m_listener.Get(), SHUT_RDWR);
        m_thread.join();
    }
    std::uint16_t Port() const { return m_port; }

private:
    void Serve() {
        for (;;) {
            Fd connection(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection.Get() < 0) {
                return;
            }
            const int on = 1;
            ::setsockopt(connection.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            SendAll(connection.Get(), "hi!");
            char buffer[65536];
            ssize_t got;
            while ((got = ::recv(connection.Get(), buffer, sizeof buffer, 0)) > 0) {
                if (!SendAll(connection.Get(), {buffer, static_cast<std::size_t>(got)})) {
                    break;
                }
            }
        }
    }

    Fd m_listener;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

Fd Connect(std::uint16_t port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = Loopback(port);
    EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int on = 1;
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// A client session: reads the greeting, then times each of `exchanges` one-byte requests.
std::vector<Milliseconds> TimeExchanges(std::uint16_t port, int exchanges) {
    Fd client = Connect(port);
    std::string bytes;
    EXPECT_TRUE(ReceiveExactly(client.Get(), 3, bytes));
    EXPECT_EQ(bytes, "hi!");
    std::vector<Milliseconds> times;
    for (int i = 0; i < exchanges; ++i) {
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(SendAll(client.Get(), "x"));
        EXPECT_TRUE(ReceiveExactly(client.Get(), 1, bytes));
        times.push_back(Clock::now() - start);
    }
    return times;
}

Milliseconds Median(std::vector<Milliseconds> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The proxy as a child process, listening on a free port; Stop() ends it as the benchmarks
// do and answers its counts file.
class ProxyProcess {
public:
    explicit ProxyProcess(std::uint16_t target, std::vector<std::string> options) {
        char pattern[] = "/tmp/zubkproxytest.XXXXXX";
        m_folder = ::mkdtemp(pattern);
        std::vector<std::string> arguments{ZUBK_DELAY_PROXY, "--port-file", PortFile(), "--counts",
                                           CountsFile()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("0");
        arguments.push_back(std::to_string(target));
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&m_pid, ZUBK_DELAY_PROXY, nullptr, nullptr, argv.data(), environ),
                  0);
        const Clock::time_point deadline = Clock::now() + 20s;
        while (!std::filesystem::exists(PortFile()) && Clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        std::ifstream portFile(PortFile());
        int port = 0;
        portFile >> port;
        EXPECT_GT(port, 0) << "the proxy wrote no port";
        m_port = static_cast<std::uint16_t>(port);
    }
    ~ProxyProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::filesystem::remove_all(m_folder);
    }

    std::uint16_t Port() const { return m_port; }

    // Ends the proxy with SIGTERM (or waits for it to end by itself) and answers the counts.
    std::string Stop(bool signal = true) {
        if (signal) {
            ::kill(m_pid, SIGTERM);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(m_pid, &status, 0), m_pid);
        m_pid = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        std::ifstream file(CountsFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::string PortFile() const { return m_folder + "/port"; }
    std::string CountsFile() const { return m_folder + "/counts"; }

    std::string m_folder;
    pid_t m_pid = 0;
    std::uint16_t m_port = 0;
};

// The "all" line of the counts: turns, bytes to the server, bytes to the client.
std::string AllLine(const std::string& counts) {
    std::istringstream lines(counts);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("all\t")) {
            return line;
        }
    }
    return "(no all line in: " + counts + ")";
}

struct DelayCase {
    const char* Split;
    double RoundTripMs;
};

void PrintTo(const DelayCase& param, std::ostream* out) {
    *out << param.Split << ", " << param.RoundTripMs << " ms";
}

class DelayProxyDelay : public testing::TestWithParam<DelayCase> {};

TEST_P(DelayProxyDelay, AddsAtLeastTheAskedRoundTripAndCountsEachRequestAsATurn) {
    const DelayCase& param = GetParam();
    EchoServer server;
    const Milliseconds direct = Median(TimeExchanges(server.Port(), 5));

    ProxyProcess proxy(server.Port(),
                       {"--round-trip", std::to_string(param.RoundTripMs), "--split", param.Split});
    const std::vector<Milliseconds> delayed = TimeExchanges(proxy.Port(), 5);
    const std::string counts = proxy.Stop();

    const Milliseconds asked{param.RoundTripMs};
    for (const Milliseconds& time : delayed) {
        EXPECT_GE(time.count(), asked.count());
    }
    EXPECT_LE(Median(delayed).count(), (asked + direct + kGenerousSlack).count());
    // Five one-byte requests, five one-byte answers and the three bytes of the greeting.
    EXPECT_EQ(AllLine(counts), "all\t5\t5\t8\t-") << counts;
}

INSTANTIATE_TEST_SUITE_P(Splits, DelayProxyDelay,
                         testing::Values(DelayCase{"half", 30}, DelayCase{"to-server", 20},
                                         DelayCase{"to-client", 20}, DelayCase{"half", 0}),
                         [](const testing::TestParamInfo<DelayCase>& param) {
                             std::string name = param.param.Split;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_" +
                                    std::to_string(static_cast<int>(param.param.RoundTripMs)) +
                                    "ms";
                         });

TEST(DelayProxy, CountsRequestsSentBeforeTheFirstAnswerAsOneTurn) {
    EchoServer server;
    ProxyProcess proxy(server.Port(), {"--round-trip", "600"});
    {
        Fd client = Connect(proxy.Port());
        std::string bytes;
        ASSERT_TRUE(ReceiveExactly(client.Get(), 3, bytes));
        // Three requests in a row, then their three answers: one wait, one turn.
        for (const char* request : {"a", "b", "c"}) {
            ASSERT_TRUE(SendAll(client.Get(), request));
        }
        ASSERT_TRUE(ReceiveExactly(client.Get(), 3, bytes));
        EXPECT_EQ(bytes, "abc");
        ASSERT_TRUE(SendAll(client.Get(), "d"));
        ASSERT_TRUE(ReceiveExactly(client.Get(), 1, bytes));
    }
    EXPECT_EQ(AllLine(proxy.Stop()), "all\t2\t4\t7\t-");
}

TEST(DelayProxy, PassesALargeTransferUnchangedBothWays) {
    EchoServer server;
    ProxyProcess proxy(server.Port(), {"--round-trip", "10"});
    std::string sent(3 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<char>((i * 7919) % 251);
    }
    {
        Fd client = Connect(proxy.Port());
        std::string bytes;
        ASSERT_TRUE(ReceiveExactly(client.Get(), 3, bytes));
        // The echo comes back while the rest is still being sent: send from a thread of its own.
        std::thread sender([&] { EXPECT_TRUE(SendAll(client.Get(), sent)); });
        const bool received = ReceiveExactly(client.Get(), sent.size(), bytes);
        sender.join();
        ASSERT_TRUE(received);
        EXPECT_TRUE(bytes == sent);
    }
    // The echo comes back while the client still sends, so the turns are many; the bytes are
    // what counts here.
    std::istringstream all(AllLine(proxy.Stop()));
    std::string name;
    std::uint64_t turns = 0, toServer = 0, toClient = 0;
    all >> name >> turns >> toServer >> toClient;
    EXPECT_EQ(toServer, sent.size());
    EXPECT_EQ(toClient, sent.size() + 3);
}

TEST(DelayProxy, EndsByItselfWhenItsLifetimeIsOverAndWritesItsCounts) {
    EchoServer server;
    ProxyProcess proxy(server.Port(), {"--lifetime", "1"});
    EXPECT_EQ(AllLine(proxy.Stop(false)), "all\t0\t0\t0\t-");
}

}  // namespace
