#pragma once
// One JSON POST at a time over libcurl, for the report threads. Each thread
// keeps its own agent; nothing here is shared between threads.
#include <chrono>
#include <string>
#include <vector>

typedef void CURL;

namespace tav {

class HttpAgent {
 public:
  HttpAgent(std::string user_agent, std::chrono::milliseconds timeout);
  ~HttpAgent();
  HttpAgent(const HttpAgent&) = delete;
  HttpAgent& operator=(const HttpAgent&) = delete;

  // Returns the response status, or 0 when no response came (network, TLS,
  // timeout). The body of the response is read and dropped.
  long post(const std::string& url, const std::string& body,
            const std::vector<std::string>& headers);

 private:
  CURL* handle_ = nullptr;
  std::string user_agent_;
  std::chrono::milliseconds timeout_;
};

// libcurl's global set-up is not thread-safe: run it once before any report
// thread starts. It is never undone, so threads still sending at exit are safe.
void ensure_http_ready();

}  // namespace tav
