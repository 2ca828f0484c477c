#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A static catalogue on a real server on 127.0.0.1: every file under `root` at its relative path,
// with faults a test can put on one path (an error status, a body that is not what it should be, a
// stall), a log of the paths asked for, and Stop()/Start() on the same port (a server that went down
// and came back).
class CatalogueServer {
public:
    // StatusWithFile: a 503 over the file's own body (a cache in front of the server that keeps a stale copy).
    enum class Fault { None, Status500, NotJson, Empty, Truncated, Stall, StatusWithFile };

    explicit CatalogueServer(std::filesystem::path root) : root(std::move(root)) { Start(); }
    ~CatalogueServer() { Stop(); }
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    // Listens on the port it had before (a new one the first time).
    void Start() {
        if (server) return;
        server = std::make_unique<httplib::Server>();
        server->set_keep_alive_max_count(1);
        server->Get(R"(/.*)", [this](const httplib::Request& q, httplib::Response& r) { Serve(q, r); });
        if (port == 0) {
            port = server->bind_to_any_port("127.0.0.1");
        } else {
            // The old socket may linger for a moment after Stop().
            for (int i = 0; i < 200 && !server->bind_to_port("127.0.0.1", port); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        thread = std::thread([s = server.get()] { s->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Connections are refused until Start().
    void Stop() {
        if (!server) return;
        stopping = true;
        server->stop();
        thread.join();
        server.reset();
        stopping = false;
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    int Port() const { return port; }

    // `path` as the server sees it, with its leading '/'.
    void SetFault(const std::string& path, Fault fault) {
        std::lock_guard<std::mutex> lock(mutex);
        faults[path] = fault;
    }
    void ClearFaults() {
        std::lock_guard<std::mutex> lock(mutex);
        faults.clear();
    }
    // How long a stalled path holds its answer back (the server's Stop() cuts it short).
    std::atomic<int> stallMs{30000};

    // Every path asked for, in order, as it reached the server (before any decoding of the path).
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
    int Requests(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& p : log) n += p == path;
        return n;
    }
    void ClearLog() {
        std::lock_guard<std::mutex> lock(mutex);
        log.clear();
    }

private:
    void Serve(const httplib::Request& q, httplib::Response& r) {
        Fault fault = Fault::None;
        {
            std::lock_guard<std::mutex> lock(mutex);
            log.push_back(q.target.substr(0, q.target.find('?')));
            if (auto it = faults.find(q.path); it != faults.end()) fault = it->second;
        }
        if (fault == Fault::Stall) {
            for (int waited = 0; waited < stallMs && !stopping; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        switch (fault) {
            case Fault::Status500:
                r.status = 500;
                r.set_content("<html><body>Internal Server Error</body></html>", "text/html");
                return;
            case Fault::NotJson: r.set_content("<html><body>Sign in to continue</body></html>", "text/html"); return;
            case Fault::Empty: r.set_content("", "application/json"); return;
            default: break;
        }
        // Only files under the root: the path is decoded by the server, so look at its parts.
        const std::filesystem::path relative = std::filesystem::path(q.path).relative_path().lexically_normal();
        if (relative.empty() || *relative.begin() == "..") {
            r.status = 404;
            return;
        }
        std::ifstream in(root / relative, std::ios::binary);
        if (!in || std::filesystem::is_directory(root / relative)) {
            r.status = 404;
            r.set_content("not found", "text/plain");
            return;
        }
        std::ostringstream body;
        body << in.rdbuf();
        std::string text = body.str();
        if (fault == Fault::Truncated) text.resize(text.size() / 2);
        if (fault == Fault::StatusWithFile) r.status = 503;
        r.set_content(text, relative.extension() == ".json" ? "application/json" : "application/octet-stream");
    }

    std::filesystem::path root;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::map<std::string, Fault> faults;
    std::vector<std::string> log;
};
