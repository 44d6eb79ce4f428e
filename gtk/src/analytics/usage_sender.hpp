#pragma once
// The usage sender: one detached thread that receives events over an
// in-process channel and posts them in batches of at most 20.
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tav {

struct FlushRequest {
  std::shared_ptr<std::promise<void>> reply;
};
using StatsMessage = std::variant<nlohmann::ordered_json, FlushRequest>;

struct StatsQueue {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<StatsMessage> messages;
  bool sender_gone = false;
  bool receiver_gone = false;
};

// Sending end: unbounded, never blocks; send fails once the receiver is gone.
class StatsSender {
 public:
  explicit StatsSender(std::shared_ptr<StatsQueue> queue) : queue_(std::move(queue)) {}
  ~StatsSender();
  StatsSender(StatsSender&&) noexcept = default;
  StatsSender& operator=(StatsSender&&) = delete;
  bool send(StatsMessage message);

 private:
  std::shared_ptr<StatsQueue> queue_;
};

class StatsReceiver {
 public:
  enum class Wait { message, timeout, closed };
  explicit StatsReceiver(std::shared_ptr<StatsQueue> queue) : queue_(std::move(queue)) {}
  ~StatsReceiver();
  StatsReceiver(StatsReceiver&&) noexcept = default;
  StatsReceiver& operator=(StatsReceiver&&) = delete;
  // A waiting message is taken even when the deadline has passed.
  Wait receive_until(std::chrono::steady_clock::time_point deadline, StatsMessage& out);

 private:
  std::shared_ptr<StatsQueue> queue_;
};

struct StatsChannel {
  StatsSender sender;
  StatsReceiver receiver;
};
StatsChannel make_stats_channel();

struct UsageConfig {
  std::string endpoint;
  std::string project_key;
  std::chrono::milliseconds send_interval{30'000};
  std::chrono::milliseconds request_timeout{10'000};
  std::chrono::milliseconds shutdown_wait{3'000};
  std::filesystem::path install_path;
};

// The built-in endpoint and key with the fixed intervals.
UsageConfig default_usage_config(std::filesystem::path install_path);

struct AnalyticsContent {
  StatsSender sender;
  std::string distinct_id;
  nlohmann::ordered_json common;
  std::chrono::milliseconds shutdown_wait;
};

// The process-wide usage-report record: empty before start and after shutdown.
struct AnalyticsState {
  std::mutex mutex;
  std::optional<AnalyticsContent> content;
};
AnalyticsState& analytics_state();

// Install record, sender thread, common properties and the lifecycle events.
void start_usage_reports(const UsageConfig& config);

// Asks the thread to send what is pending and waits for it, at most the
// configured shutdown wait. Later events are dropped.
void analytics_shutdown();

// The compact body of one POST.
std::string batch_body(const std::string& project_key,
                       const std::vector<nlohmann::ordered_json>& batch);

void run_stats_thread(StatsReceiver receiver, UsageConfig config);

}  // namespace tav
