#pragma once
// A tiny HTTP collector for the tests: listens on 127.0.0.1 on a free port,
// records every request and answers with a fixed status, or never answers.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tav::testing {

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class TestCollector {
 public:
  enum class Answer { ok, server_error, never };
  explicit TestCollector(Answer answer = Answer::ok, bool announce_on_stderr = false);
  ~TestCollector();
  TestCollector(const TestCollector&) = delete;
  TestCollector& operator=(const TestCollector&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const;

  // Waits until at least `count` requests arrived; returns what arrived.
  std::vector<ReceivedRequest> wait_for(
      std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::vector<ReceivedRequest> received();

 private:
  void serve();
  void handle(int client);

  Answer answer_;
  bool announce_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<ReceivedRequest> requests_;
  std::vector<int> held_;  // connections left unanswered
  std::thread thread_;
};

}  // namespace tav::testing
