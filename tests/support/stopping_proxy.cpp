#include "support/stopping_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace zubk::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A MySQL packet: three bytes of length (little-endian), a sequence number, the payload.
constexpr std::size_t kHeaderSize = 4;

std::system_error SystemError(const std::string& what) {
    return {errno, std::generic_category(), what};
}

void CloseSocket(int& socket) {
    if (socket >= 0) {
        ::close(socket);
        socket = -1;
    }
}

bool SendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Reads what the socket holds into buffer; false at its end or on an error.
bool ReadInto(int socket, std::string& buffer) {
    char chunk[16384];
    const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) {
        return true;
    }
    if (got <= 0) {
        return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

int ConnectToUnixSocket(const std::string& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        throw SystemError("socket");
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        ::close(socket);
        throw std::invalid_argument("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

}  // namespace

struct StoppingProxy::Connection {
    int number = 0;
    int client = -1;
    int server = -1;
    std::string fromClient;  // bytes of a packet not yet whole
    std::string prepared;    // the SQL of the statement prepared last
};

StoppingProxy::StoppingProxy(std::string serverSocket, FreezeRule rule,
                             std::chrono::seconds lifetime)
    : m_serverSocket(std::move(serverSocket)), m_rule(std::move(rule)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) {
        throw SystemError("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        const auto error = SystemError("listening on 127.0.0.1");
        ::close(m_listener);
        throw error;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, end = Clock::now() + lifetime] { Serve(end); });
}

StoppingProxy::~StoppingProxy() {
    m_stop = true;
    m_thread.join();
    CloseSocket(m_listener);
}

bool StoppingProxy::WaitUntilFrozen(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_frozenChanged.wait_for(lock, timeout, [this] { return m_frozen; });
}

std::vector<ProxiedRequest> StoppingProxy::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string StoppingProxy::Transcript() const {
    std::ostringstream lines;
    for (const ProxiedRequest& request : Requests()) {
        lines << "#" << request.connection << (request.reachedServer ? " " : " (held back) ");
        if (!request.text.empty()) {
            lines << (request.command == ProxiedRequest::kPrepare   ? "prepare "
                      : request.command == ProxiedRequest::kExecute ? "execute "
                                                                    : "")
                  << request.text.substr(0, 300);
        } else {
            lines << "command 0x" << std::hex << int{request.command} << std::dec;
        }
        lines << "\n";
    }
    return lines.str();
}

void StoppingProxy::Serve(Clock::time_point end) {
    std::vector<Connection> connections;
    while (!m_stop && Clock::now() < end) {
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
        for (const Connection& connection : connections) {
            watched.push_back({connection.client, POLLIN, 0});
            watched.push_back({connection.server, POLLIN, 0});  // -1: ignored by poll
        }
        if (::poll(watched.data(), watched.size(), 50) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            Accept(connections);
        }
        bool frozen = false;
        {
            std::lock_guard lock(m_mutex);
            frozen = m_frozen;
        }
        for (std::size_t i = 0; i < connections.size() && 1 + 2 * i < watched.size(); ++i) {
            Connection& connection = connections[i];
            const short fromClient = watched[1 + 2 * i].revents;
            const short fromServer = watched[2 + 2 * i].revents;
            if (fromClient != 0 && connection.client >= 0) {
                // Once frozen, a client that goes away leaves the server's side as it was:
                // a hung server does not see the client leave either.
                if (!ReadInto(connection.client, connection.fromClient)) {
                    CloseSocket(connection.client);
                    if (!frozen) {
                        CloseSocket(connection.server);
                    }
                } else if (!ForwardRequests(connection)) {
                    CloseSocket(connection.client);
                    CloseSocket(connection.server);
                }
            }
            if (fromServer != 0 && connection.server >= 0) {
                std::string answer;
                if (!ReadInto(connection.server, answer)) {
                    CloseSocket(connection.server);
                    CloseSocket(connection.client);
                    continue;
                }
                std::lock_guard lock(m_mutex);
                if (!m_frozen && connection.client >= 0 &&
                    !SendAll(connection.client, answer.data(), answer.size())) {
                    CloseSocket(connection.client);
                }
            }
        }
        std::erase_if(connections, [](const Connection& connection) {
            return connection.client < 0 && connection.server < 0;
        });
    }
    for (Connection& connection : connections) {
        CloseSocket(connection.client);
        CloseSocket(connection.server);
    }
}

void StoppingProxy::Accept(std::vector<Connection>& connections) {
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    Connection connection;
    connection.number = ++m_accepted;
    connection.client = client;
    bool frozen = false;
    {
        std::lock_guard lock(m_mutex);
        frozen = m_frozen;
    }
    // A frozen server accepts and says nothing; otherwise the server greets the client.
    if (!frozen) {
        connection.server = ConnectToUnixSocket(m_serverSocket);
        if (connection.server < 0) {
            ::close(client);
            return;
        }
    }
    connections.push_back(std::move(connection));
}

bool StoppingProxy::ForwardRequests(Connection& connection) {
    std::string& buffer = connection.fromClient;
    while (buffer.size() >= kHeaderSize) {
        const auto byte = [&buffer](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(buffer[i]));
        };
        const std::size_t payload = byte(0) | (byte(1) << 8U) | (byte(2) << 16U);
        if (buffer.size() < kHeaderSize + payload) {
            return true;
        }
        // The sequence number is read before the packet leaves the buffer.
        const bool startsCommand = byte(3) == 0 && payload > 0;
        const std::string packet = buffer.substr(0, kHeaderSize + payload);
        buffer.erase(0, packet.size());

        std::lock_guard lock(m_mutex);
        bool pass = !m_frozen;
        if (startsCommand) {
            ProxiedRequest request;
            request.connection = connection.number;
            request.command = static_cast<unsigned char>(packet[kHeaderSize]);
            request.at = Clock::now();
            if (request.command == ProxiedRequest::kQuery ||
                request.command == ProxiedRequest::kPrepare) {
                request.text = packet.substr(kHeaderSize + 1);
            }
            // The driver prepares a statement and executes it at once.
            if (request.command == ProxiedRequest::kPrepare) {
                connection.prepared = request.text;
            } else if (request.command == ProxiedRequest::kExecute) {
                request.text = connection.prepared;
            }
            if (!m_frozen && m_rule.matches && m_rule.matches(request)) {
                m_frozen = true;
                m_frozenChanged.notify_all();
                pass = m_rule.passMatching;
            }
            request.reachedServer = pass;
            m_requests.push_back(std::move(request));
        }
        if (pass && connection.server >= 0 &&
            !SendAll(connection.server, packet.data(), packet.size())) {
            return false;
        }
    }
    return true;
}

std::string ProxiedDataSource(const std::string& driverIni, const std::string& dataSource, int port,
                              bool oracleMode) {
    std::ifstream ini(driverIni);
    std::string line;
    std::string driver;
    while (std::getline(ini, line) && driver.empty()) {
        if (line.rfind("Driver=", 0) == 0) {
            driver = line.substr(7);
        }
    }
    if (driver.empty()) {
        throw std::runtime_error("no Driver= line in " + driverIni);
    }
    std::string section = "[" + dataSource + "]\nDriver=" + driver +
                          "\nSERVER=127.0.0.1\nPORT=" + std::to_string(port) +
                          "\nDATABASE=qxsystem\n";
    if (oracleMode) {
        section += "InitStmt=SET sql_mode='ORACLE,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES'\n";
    }
    return section;
}

}  // namespace zubk::testing
