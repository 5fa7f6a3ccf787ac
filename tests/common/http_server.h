/*
 * Runs the script as a child process, learns its port from the first line it prints, and turns its
 * request log into values a test can compare. The constructor returns only once that line has
 * arrived, so url() can be used at once. The log is read afresh on each call of requests(). The
 * destructor stops the child and waits for it before the folder with the log is removed.
 */
#pragma once
// A real HTTP server on 127.0.0.1 for the updater's tests: tests/common/http_server.py
// serving a folder, started for the test and stopped with it. See the script
// for the paths that misbehave on purpose (/redirect/, /cut/, /stall/, /endless/).

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

extern char** environ;

namespace vantrell::test {

struct ServedRequest {
  std::string path;
  std::string userAgent;
  std::string accept;
};

class HttpServer {
 public:
  explicit HttpServer(std::filesystem::path root) : root_(std::move(root)) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{VANTRELL_PYTHON, VANTRELL_HTTP_SERVER_SCRIPT, root_.string(), log_.string()};
    // posix_spawn wants writable strings and a closing null. The pointers lead into args, which
    // must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      throw std::runtime_error("cannot start the test HTTP server");
    }
    std::string line;
    // The parent's copy of the write end is closed by now, so if the child ends without printing a
    // port the read returns 0 instead of blocking. The line is then empty, atoi gives 0 and the
    // check below throws.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) throw std::runtime_error("the test HTTP server did not start");
  }
  ~HttpServer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would stop and wait for the same child twice.
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // "http://127.0.0.1:PORT/" followed by `path`.
  std::string url(std::string_view path = {}) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::string(path);
  }

  std::vector<ServedRequest> requests() const {
    std::vector<ServedRequest> served;
    std::istringstream lines(readFile(log_));
    std::string line;
    while (std::getline(lines, line)) {
      // One line is one request, its fields separated by tabs; a field missing at the end stays
      // empty.
      ServedRequest r;
      std::istringstream fields(line);
      std::getline(fields, r.path, '\t');
      std::getline(fields, r.userAgent, '\t');
      std::getline(fields, r.accept, '\t');
      served.push_back(r);
    }
    return served;
  }
  std::vector<std::string> requestedPaths() const {
    std::vector<std::string> paths;
    for (const auto& r : requests()) paths.push_back(r.path);
    return paths;
  }

 private:
  std::filesystem::path root_;
  // Must stay above log_, whose initializer uses it: members are initialized in the order of
  // declaration.
  TempDir logDir_;
  std::filesystem::path log_ = logDir_ / "requests.log";
  pid_t pid_ = 0;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
inline int closedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which makes bind pick a free one; getsockname then tells which. The socket
  // never listens.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

}  // namespace vantrell::test
