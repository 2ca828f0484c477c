/*
 * Runs a real nginx as a child process so that tests can make HTTP requests to it and read back
 * its logs. The constructor fills in the configuration for a free port, writes it to the temporary
 * prefix and launches the binary, trying up to five ports. Success shows only in Running(), which
 * tests have to ask before they use Base(), since a missing binary or a failed start leaves pid at
 * -1 without an error. The destructor stops the child before the prefix folder with its logs is
 * removed.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

// The system's nginx with the repository's configuration (tools/nginx/shardlume.conf), serving
// `root` on 127.0.0.1 from a temporary prefix, as ./x serve runs it. `edit` may change the
// configuration's text first (a server that ignores conditional requests).
class NginxServer {
public:
    // Where nginx is; empty when it is not installed.
    static std::string Binary() {
        for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
            if (access(candidate, X_OK) == 0) return candidate;
        return {};
    }

    explicit NginxServer(const std::filesystem::path& root, const std::function<void(std::string&)>& edit = {}) {
        std::ifstream in(SHARDLUME_NGINX_CONF);
        std::stringstream text;
        text << in.rdbuf();
        const std::string binary = Binary();
        if (binary.empty() || text.str().empty()) return;
        // A port found free may be taken before nginx binds it: another one then.
        for (int attempt = 0; attempt < 5 && pid <= 0; ++attempt) {
            port = FreePort();
            // A new copy of the template each time: the last attempt's copy has its port already
            // written in.
            std::string conf = text.str();
            Replace(conf, "@PORT@", std::to_string(port));
            Replace(conf, "@ROOT@", std::filesystem::absolute(root).string());
            // Runs after the placeholders are filled, and again on every attempt.
            if (edit) edit(conf);
            // The unnamed stream closes at the end of this statement, so the file is complete
            // before nginx reads it.
            std::ofstream(prefix.path / "nginx.conf") << conf;
            Launch(binary);
        }
    }
    ~NginxServer() {
        // kill with -1 would signal every process the user may signal.
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool Running() const { return pid > 0; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    std::string ErrorLog() const {
        std::ifstream in(prefix.path / "error.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The status of every request logged since the last ClearLog, in order, with its path.
    struct Logged {
        std::string path;
        int status = 0;
    };
    std::vector<Logged> Log() const {
        std::vector<Logged> out;
        std::ifstream in(prefix.path / "access.log");
        for (std::string line; std::getline(in, line);) {
            // 127.0.0.1 - - [time] "GET /path HTTP/1.1" 304 0 "-" "-"
            const size_t get = line.find("\"GET ");
            // In the sample line `get` is at the opening quote; the path starts 5 characters on,
            // and the status 2 past the closing quote, which gives /path and 304. Requests other
            // than GET are left out.
            if (get == std::string::npos) continue;
            const size_t space = line.find(' ', get + 5);
            const size_t status = line.find("\" ", space);
            if (space == std::string::npos || status == std::string::npos) continue;
            out.push_back({line.substr(get + 5, space - get - 5), std::atoi(line.c_str() + status + 2)});
        }
        return out;
    }
    void ClearLog() const { std::ofstream(prefix.path / "access.log", std::ios::trunc); }

private:
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        // Goes on after the inserted text, so a replacement that contains `from` cannot loop for
        // ever.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    // Port 0 lets the kernel choose; getsockname then tells which one it took.
    static int FreePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        close(s);
        return ntohs(address.sin_port);
    }
    static bool Accepts(int port) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return connected;
    }
    void Launch(const std::string& binary) {
        const std::string p = prefix.path.string();
        const std::string conf = p + "/nginx.conf", errors = p + "/error.log";
        const pid_t child = fork();
        if (child == 0) {
            execl(binary.c_str(), binary.c_str(), "-p", p.c_str(), "-e", errors.c_str(), "-c", conf.c_str(),
                  static_cast<char*>(nullptr));
            // _exit skips the exit handlers and stdio buffers copied from the test process.
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // WNOHANG gives 0 while the child runs. An exit here leaves pid at -1, and the
            // constructor goes on to its next attempt.
            if (waitpid(child, nullptr, WNOHANG) == child) return;  // it could not start
            if (Accepts(port)) {
                // Signalled and reaped later by this number, so the configuration must keep nginx
                // in the foreground.
                pid = child;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }

    TempFolder prefix;
    int port = 0;
    pid_t pid = -1;
};
