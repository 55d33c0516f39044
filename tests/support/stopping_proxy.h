#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zubk::testing {

// One request of the client, as the MySQL protocol frames it: a packet that starts a command
// (sequence number 0), sent after the login.
struct ProxiedRequest {
    static constexpr unsigned char kQuit = 0x01;
    static constexpr unsigned char kQuery = 0x03;
    static constexpr unsigned char kPrepare = 0x16;
    static constexpr unsigned char kExecute = 0x17;

    // Whether the server carries out SQL for it: a query, or a prepared statement's execution.
    bool Executes() const { return command == kQuery || command == kExecute; }

    int connection = 0;  // 1 for the first connection accepted, 2 for the next, ...
    unsigned char command = 0;
    // The SQL of a query, of a statement prepared, or of the statement executed (the one last
    // prepared on the connection); empty for the other commands.
    std::string text;
    bool reachedServer = false;
    std::chrono::steady_clock::time_point at;
};

// Where the server stops answering: the first request for which matches is true (asked for
// every request in the order they come, until one matches). Then, with passMatching, the
// server gets that request and carries it out, but its answer never comes back; without, the
// request never reaches the server. From then on nothing passes in either direction, on any
// connection: a new one is accepted (the kernel does that for a frozen server too) and never
// greeted. The sockets stay open until the proxy ends.
struct FreezeRule {
    std::function<bool(const ProxiedRequest&)> matches;
    bool passMatching = true;
};

// A loopback TCP port in front of the private server's Unix socket that stops forwarding at
// a chosen request, as a server that hangs or a network path that breaks in the middle of a
// session. Its one thread ends with it, and at the latest after lifetime, closing every socket;
// the server then ends the sessions and rolls back what they left open.
class StoppingProxy {
public:
    StoppingProxy(std::string serverSocket, FreezeRule rule,
                  std::chrono::seconds lifetime = std::chrono::seconds(300));
    ~StoppingProxy();
    StoppingProxy(const StoppingProxy&) = delete;
    StoppingProxy& operator=(const StoppingProxy&) = delete;

    int Port() const { return m_port; }

    // Whether the proxy stopped forwarding, waiting up to timeout for it.
    bool WaitUntilFrozen(std::chrono::milliseconds timeout);
    // The requests seen so far, in their order, and the same as lines for a failure message.
    std::vector<ProxiedRequest> Requests() const;
    std::string Transcript() const;

private:
    struct Connection;

    void Serve(std::chrono::steady_clock::time_point end);
    void Accept(std::vector<Connection>& connections);
    // Forwards the whole packets that the client's buffer holds, or holds them back once
    // frozen; false when the server side failed.
    bool ForwardRequests(Connection& connection);

    std::string m_serverSocket;
    FreezeRule m_rule;
    int m_listener = -1;
    int m_port = 0;
    int m_accepted = 0;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_frozenChanged;
    bool m_frozen = false;
    std::vector<ProxiedRequest> m_requests;

    std::thread m_thread;
};

// An odbc.ini with one data source, named dataSource, that reaches the server through the
// proxy's port over TCP with the driver that driverIni names, in the server's Oracle mode
// when oracleMode (as the tests' zubk_oracle).
std::string ProxiedDataSource(const std::string& driverIni, const std::string& dataSource, int port,
                              bool oracleMode);

}  // namespace zubk::testing
