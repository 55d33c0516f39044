#include "support/scripted_server.h"

#include "db/database_error.h"

namespace zubk::testing {

namespace {

const char* NameOf(ServerCall call) {
    switch (call) {
        case ServerCall::Connect:
            return "connect";
        case ServerCall::Execute:
            return "execute";
        case ServerCall::Query:
            return "query";
        case ServerCall::AutoCommit:
            return "autocommit";
        case ServerCall::Commit:
            return "commit";
        case ServerCall::Rollback:
            return "rollback";
        case ServerCall::Disconnect:
            break;
    }
    return "disconnect";
}

class ScriptedConnection final : public ServerConnection {
public:
    explicit ScriptedConnection(ScriptedServer& server) : m_server(server) {}
    ~ScriptedConnection() override { m_server.Enter(ServerCall::Disconnect); }

    std::optional<std::int64_t> Execute(std::string_view) override {
        m_server.Enter(ServerCall::Execute);
        return 1;
    }
    std::optional<std::string> QueryText(std::string_view sql) override {
        m_server.Enter(ServerCall::Query);
        std::string answer;
        for (std::size_t at = sql.find("INSERT INTO"); at != std::string_view::npos;
             at = sql.find("INSERT INTO", at + 1)) {
            answer += "1,";
        }
        return answer.empty() ? "1" : answer;
    }
    void SetAutoCommit(bool) override { m_server.Enter(ServerCall::AutoCommit); }
    void Commit() override { m_server.Enter(ServerCall::Commit); }
    void Rollback() override { m_server.Enter(ServerCall::Rollback); }
    void Cancel() noexcept override { m_server.Cancel(); }
    ServerEngine Engine() const override { return ServerEngine::MariaDb; }

private:
    ScriptedServer& m_server;
};

}  // namespace

void ScriptedServer::FailAt(ServerCall call, int occurrence, FailureKind kind) {
    const std::lock_guard lock(m_mutex);
    m_failures[{call, occurrence}] = kind;
}

void ScriptedServer::HangAt(ServerCall call, int occurrence) {
    const std::lock_guard lock(m_mutex);
    m_hang = {call, occurrence};
}

bool ScriptedServer::AwaitHang() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_hanging || m_ended; });
    return m_hanging;
}

void ScriptedServer::NoteTheEnd() {
    const std::lock_guard lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

void ScriptedServer::Release() {
    const std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

std::vector<std::string> ScriptedServer::Log() const {
    const std::lock_guard lock(m_mutex);
    return m_log;
}

int ScriptedServer::Cancels() const {
    const std::lock_guard lock(m_mutex);
    return m_cancels;
}

std::unique_ptr<ServerConnection> ScriptedServer::Connect(const OdbcLogin&, const OdbcTimeouts&) {
    Enter(ServerCall::Connect);
    return std::make_unique<ScriptedConnection>(*this);
}

void ScriptedServer::Enter(ServerCall call) {
    std::unique_lock lock(m_mutex);
    const int occurrence = ++m_calls[call];
    m_log.emplace_back(NameOf(call));
    if (m_hang == std::pair{call, occurrence}) {
        m_hanging = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        m_hanging = false;
        if (call != ServerCall::Disconnect) {
            throw EDatabaseError(FailureKind::ConnectionLost, "", {{"08S01", 2013, "lost"}});
        }
        return;
    }
    if (const auto failure = m_failures.find({call, occurrence}); failure != m_failures.end()) {
        const FailureKind kind = failure->second;
        lock.unlock();
        throw EDatabaseError(kind, "", {{"HY000", 1, "scripted failure"}});
    }
}

void ScriptedServer::Cancel() {
    const std::lock_guard lock(m_mutex);
    ++m_cancels;
}

}  // namespace zubk::testing
