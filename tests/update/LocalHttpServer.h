#pragma once

// A small HTTP/1.1 server of a test's own on 127.0.0.1 (a free port), one
// request per connection, serving a table of paths: fixed bodies, redirects,
// and the ways a real server goes wrong (a body that stops midway, a slow
// or stalled one). Unknown paths answer 404.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace update_test {

struct Route {
  int status = 200;
  std::string body;
  std::string location;             // for a redirect
  bool announceLength = true;       // false: no Content-Length, the body ends with the connection
  size_t announcedLength = 0;       // when set, announced instead of the body's own length
  size_t sendBytes = std::string::npos;  // stop after this many body bytes and close
  std::chrono::milliseconds byteDelay{0};   // a pause before every body byte
  std::chrono::milliseconds stallAfterHeaders{0};  // silence after the headers
};

inline Route Body(std::string body) {
  Route route;
  route.body = std::move(body);
  return route;
}
inline Route Status(int status) {
  Route route;
  route.status = status;
  route.body = "status " + std::to_string(status);
  return route;
}
inline Route Redirect(std::string location) {
  Route route = Status(301);
  route.location = std::move(location);
  return route;
}

class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::map<std::string, Route> routes) : m_routes(std::move(routes)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
  }

  ~LocalHttpServer() {
    m_stop = true;
    if (m_acceptor.joinable()) m_acceptor.join();
    for (auto& connection : m_connections) connection.join();
    if (m_listener >= 0) close(m_listener);
  }

  int Port() const { return m_port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

  void Set(const std::string& path, Route route) {
    std::lock_guard lock(m_lock);
    m_routes[path] = std::move(route);
  }
  int Requests(const std::string& path) {
    std::lock_guard lock(m_lock);
    return m_requests[path];
  }
  // The request line and headers of the last request for `path`.
  std::string LastRequest(const std::string& path) {
    std::lock_guard lock(m_lock);
    return m_lastRequest[path];
  }

 private:
  void AcceptLoop() {
    while (!m_stop) {
      pollfd waiting{m_listener, POLLIN, 0};
      if (poll(&waiting, 1, 20) <= 0) continue;
      const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) m_connections.emplace_back([this, client] { Serve(client); });
    }
  }

  // Sleeps `time` in short steps, false when the server is stopping.
  bool Pause(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      if (m_stop) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !m_stop;
  }

  static bool Send(int client, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  void Serve(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
      pollfd waiting{client, POLLIN, 0};
      if (poll(&waiting, 1, 20) <= 0) continue;
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    const size_t start = request.find(' ') + 1, end = request.find(' ', start);
    const std::string path = start > 0 && end != std::string::npos ? request.substr(start, end - start) : "";
    Route route;
    {
      std::lock_guard lock(m_lock);
      ++m_requests[path];
      m_lastRequest[path] = request;
      auto found = m_routes.find(path);
      if (found != m_routes.end()) {
        route = found->second;
      } else {
        route.status = 404;
        route.body = "not found";
      }
    }
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + (route.status < 400 ? " OK" : " Error") + "\r\n";
    if (!route.location.empty()) head += "Location: " + route.location + "\r\n";
    if (route.announceLength) {
      head += "Content-Length: " +
              std::to_string(route.announcedLength ? route.announcedLength : route.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (Send(client, head) && Pause(route.stallAfterHeaders)) {
      const std::string body = route.body.substr(0, route.sendBytes);
      if (route.byteDelay.count() == 0) {
        Send(client, body);
      } else {
        for (const char byte : body) {
          if (!Pause(route.byteDelay) || !Send(client, std::string(1, byte))) break;
        }
      }
    }
    shutdown(client, SHUT_RDWR);
    close(client);
  }

  std::mutex m_lock;
  std::map<std::string, Route> m_routes;
  std::map<std::string, int> m_requests;
  std::map<std::string, std::string> m_lastRequest;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_acceptor;
  std::vector<std::thread> m_connections;  // touched by the acceptor only, joined after it
};

}  // namespace update_test
