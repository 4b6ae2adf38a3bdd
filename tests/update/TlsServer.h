#pragma once

// An https server of a test's own: a self-signed certificate for 127.0.0.1
// made with the openssl command, served by python3's ssl module on a free
// port. Trusted only by a fetch that is given the certificate.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace update_test {

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A program run from PATH with its output in `log`; killed when the object
// goes, and by the kernel if the test dies first.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ChildProcess() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for its end; its exit status (-1 when it did not exit normally).
  int Wait() {
    int status = 0;
    if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid) return -1;
    m_pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
};

class TlsServer {
 public:
  // Serves "/version" (the text "1.0.6") and "/to-http", a redirect to
  // `redirectTarget`. Port() is 0 when openssl or python3 could not be run.
  TlsServer(const TempDir& dir, const std::string& redirectTarget) : m_dir(dir) {
    const std::string log = dir.File("tls.log");
    if (ChildProcess({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.File("key.pem"),
                      "-out", Certificate()},
                     log)
            .Wait() != 0) {
      return;
    }
    dir.Write("serve.py", kScript);
    m_server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"python3", dir.File("serve.py"), Certificate(), dir.File("key.pem"), redirectTarget,
                                 dir.File("port")},
        log);
    if (WaitUntil([&] { return !dir.Read("port").empty(); })) m_port = std::stoi(dir.Read("port"));
  }

  int Port() const { return m_port; }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }
  std::string Certificate() const { return m_dir.File("cert.pem"); }
  std::string Log() const { return m_dir.Read("tls.log"); }

 private:
  static constexpr const char* kScript = R"(import http.server, os, ssl, sys
cert, key, target, port_file = sys.argv[1:5]

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == '/to-http':
            self.send_response(301)
            self.send_header('Location', target)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        body = b'1.0.6'
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass

server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + '.tmp', 'w') as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + '.tmp', port_file)
server.serve_forever()
)";

  const TempDir& m_dir;
  std::unique_ptr<ChildProcess> m_server;
  int m_port = 0;
};

}  // namespace update_test
