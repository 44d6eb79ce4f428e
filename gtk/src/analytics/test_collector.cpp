/*
 * A small HTTP server on the loopback address that records requests for the tests. The constructor
 * binds a free port and starts one thread running serve, which accepts connections one at a time
 * and hands each to handle. handle reads a single request, stores it in requests_ under mutex_,
 * wakes waiters on arrived_ and then answers according to answer_. received and wait_for copy the
 * list under the same mutex. The destructor writes to the wake pipe so that serve returns, joins
 * the thread, and only then closes held connections and the sockets.
 */
#include "test_collector.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace tav::testing {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE; on any error the
    // rest of the text is dropped.
    ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

TestCollector::TestCollector(Answer answer, bool announce_on_stderr)
    : answer_(answer), announce_(announce_on_stderr) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 || ::pipe(wake_) != 0)
    throw std::runtime_error("test collector: cannot listen");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

TestCollector::~TestCollector() {
  char byte = 0;
  // The byte makes the wake end readable, which serve takes as the signal to stop.
  if (::write(wake_[1], &byte, 1) < 0) std::perror("test collector");
  thread_.join();
  for (int fd : held_) ::close(fd);
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string TestCollector::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<ReceivedRequest> TestCollector::wait_for(std::size_t count,
                                                     std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Returns whatever has arrived once the count is met or the timeout passes, so callers check the
  // size themselves.
  arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
  return requests_;
}

std::vector<ReceivedRequest> TestCollector::received() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TestCollector::serve() {
  while (true) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // An interrupted poll is retried.
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) handle(client);
  }
}

void TestCollector::handle(int client) {
  std::string data;
  std::size_t header_end = std::string::npos;
  std::size_t body_length = 0;
  char buffer[4096];
  while (true) {
    // Stops once the head and Content-Length bytes of body are in; without a Content-Length the
    // body length stays 0.
    if (header_end != std::string::npos && data.size() >= header_end + 4 + body_length) break;
    pollfd fd = {client, POLLIN, 0};
    // Each read waits at most 5 s, so a silent client cannot hold the thread forever.
    if (::poll(&fd, 1, 5000) <= 0) break;
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    if (header_end == std::string::npos &&
        (header_end = data.find("\r\n\r\n")) != std::string::npos) {
      std::string head = lower(data.substr(0, header_end));
      // The head is lowercased and the match needs a preceding CRLF, so any spelling of the header
      // matches but the request line cannot. 17 is the length of the searched text, and stoul
      // skips the space after the colon.
      if (auto at = head.find("\r\ncontent-length:"); at != std::string::npos)
        body_length = std::stoul(head.substr(at + 17));
    }
  }
  // A connection that closed or went quiet before a complete head is dropped without being
  // recorded.
  if (header_end == std::string::npos) {
    ::close(client);
    return;
  }

  ReceivedRequest request;
  std::string head = data.substr(0, header_end);
  std::size_t line_end = head.find("\r\n");
  std::string request_line = head.substr(0, line_end);
  request.method = request_line.substr(0, request_line.find(' '));
  std::size_t path_start = request.method.size() + 1;
  request.path = request_line.substr(path_start, request_line.find(' ', path_start) - path_start);
  std::size_t pos = line_end;
  // Each pass takes the line after the CRLF at pos. Names are lowercased, and a repeated header
  // keeps its last value.
  while (pos != std::string::npos && pos < head.size()) {
    std::size_t next = head.find("\r\n", pos + 2);
    std::string line =
        head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
    if (auto colon = line.find(':'); colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      request.headers[lower(line.substr(0, colon))] = value;
    }
    pos = next;
  }
  request.body = data.substr(header_end + 4, body_length);

  if (announce_) {
    // Death tests see only the child's standard error.
    std::fprintf(stderr, "collector received: %s\n", request.body.c_str());
    std::fflush(stderr);
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  arrived_.notify_all();

  if (answer_ == Answer::never) {
    // The connection stays open without a reply until the destructor, so the client waits until
    // its own timeout.
    held_.push_back(client);
    return;
  }
  std::string status = answer_ == Answer::ok ? "200 OK" : "500 Internal Server Error";
  write_all(client, "HTTP/1.1 " + status + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  ::close(client);
}

}  // namespace tav::testing
