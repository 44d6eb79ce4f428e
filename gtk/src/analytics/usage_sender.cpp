/*
 * Delivers usage events through a one-way in-process channel. A StatsSender and a StatsReceiver
 * share a StatsQueue, and a single detached worker drains it, batches events and posts them.
 * start_usage_reports writes the install record, starts the worker, publishes the sender and the
 * common properties in analytics_state, and then queues the lifecycle events. analytics_shutdown
 * takes the content out, sends a FlushRequest and waits at most shutdown_wait for the worker's
 * reply. Each end's destructor marks that end gone so the other end stops.
 */
#include "usage_sender.hpp"

#include "analytics_config.h"
#include "http_post.hpp"
#include "install_record.hpp"
#include "usage_events.hpp"

#include <pthread.h>

#include <thread>

namespace tav {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// A batch is posted as soon as it holds this many events, without waiting for the interval.
constexpr std::size_t kBatchLimit = 20;

void flush_batch(HttpAgent& agent, std::vector<Json>& batch, const UsageConfig& config) {
  if (batch.empty()) return;
  std::vector<Json> events;
  // The batch is swapped out before posting, so it is already empty even if the post throws.
  events.swap(batch);
  // Delivery is best effort: whatever the answer, the batch is gone.
  agent.post(config.endpoint, batch_body(config.project_key, events),
             {"Content-Type: application/json; charset=utf-8"});
}

}  // namespace

// Wakes the receiver. It still drains the queued messages first and reports closed only when the
// queue is empty.
StatsSender::~StatsSender() {
  if (!queue_) return;
  std::lock_guard lock(queue_->mutex);
  queue_->sender_gone = true;
  queue_->arrived.notify_all();
}

// Unbounded, and holds the mutex only briefly. Returns false after the receiver is gone, or for a
// moved-from sender whose queue_ is null.
bool StatsSender::send(StatsMessage message) {
  if (!queue_) return false;
  std::lock_guard lock(queue_->mutex);
  if (queue_->receiver_gone) return false;
  queue_->messages.push_back(std::move(message));
  queue_->arrived.notify_all();
  return true;
}

StatsReceiver::~StatsReceiver() {
  if (!queue_) return;
  // dropped is declared before the lock, so the discarded messages are destroyed after the mutex
  // is released. A discarded FlushRequest destroys its promise, which makes a future still waiting
  // in analytics_shutdown ready early.
  std::deque<StatsMessage> dropped;
  std::lock_guard lock(queue_->mutex);
  queue_->receiver_gone = true;
  dropped.swap(queue_->messages);
}

StatsReceiver::Wait StatsReceiver::receive_until(Clock::time_point deadline, StatsMessage& out) {
  std::unique_lock lock(queue_->mutex);
  // The predicate guards against spurious wakeups. A queued message is taken ahead of both the
  // deadline and the sender being gone.
  queue_->arrived.wait_until(lock, deadline,
                             [&] { return !queue_->messages.empty() || queue_->sender_gone; });
  if (!queue_->messages.empty()) {
    out = std::move(queue_->messages.front());
    queue_->messages.pop_front();
    return Wait::message;
  }
  return queue_->sender_gone ? Wait::closed : Wait::timeout;
}

StatsChannel make_stats_channel() {
  auto queue = std::make_shared<StatsQueue>();
  return {StatsSender(queue), StatsReceiver(queue)};
}

UsageConfig default_usage_config(std::filesystem::path install_path) {
  UsageConfig config;
  config.endpoint = TAV_USAGE_ENDPOINT;
  config.project_key = TAV_USAGE_PROJECT_KEY;
  config.install_path = std::move(install_path);
  return config;
}

AnalyticsState& analytics_state() {
  // Never freed: the sender thread may outlive main and statics.
  static AnalyticsState* instance = new AnalyticsState;
  return *instance;
}

std::string batch_body(const std::string& project_key, const std::vector<Json>& batch) {
  Json body = Json::object();
  body["api_key"] = project_key;
  body["batch"] = batch;
  // Compact output. Invalid UTF-8 in strings is replaced rather than making dump throw.
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void run_stats_thread(StatsReceiver receiver, UsageConfig config) {
  pthread_setname_np(pthread_self(), "tavimoren-stats");
  try {
    HttpAgent agent("Tavimoren-Linux/" TAV_VERSION, config.request_timeout);
    std::vector<Json> batch;
    // The deadline is reset only on timeout, not after each message, so timed flushes stay
    // send_interval apart however many events arrive.
    auto deadline = Clock::now() + config.send_interval;
    while (true) {
      StatsMessage message;
      switch (receiver.receive_until(deadline, message)) {
        case StatsReceiver::Wait::message:
          if (auto* event = std::get_if<Json>(&message)) {
            batch.push_back(std::move(*event));
            if (batch.size() >= kBatchLimit) flush_batch(agent, batch, config);
          } else {
            flush_batch(agent, batch, config);
            // The reply comes only after the post returns, so analytics_shutdown waits for the
            // final delivery itself.
            std::get<FlushRequest>(message).reply->set_value();
            return;
          }
          break;
        case StatsReceiver::Wait::timeout:
          flush_batch(agent, batch, config);
          deadline = Clock::now() + config.send_interval;
          break;
        case StatsReceiver::Wait::closed:
          return;
      }
    }
  } catch (...) {
    // The thread ends quietly; its receiver goes with it and later sends fail.
  }
}

void start_usage_reports(const UsageConfig& config) {
  // The previous version comes from the read before the write; the write keeps the same distinct
  // id.
  InstallRecord record = read_install_state(config.install_path);
  write_install_state(config.install_path, record.distinct_id);

  ensure_http_ready();
  StatsChannel channel = make_stats_channel();
  try {
    // The receiver and a copy of config move into the thread. If creating the thread throws, the
    // lambda and its receiver are destroyed, which marks the receiver gone, so every later send
    // returns false.
    std::thread([receiver = std::move(channel.receiver), config]() mutable {
      run_stats_thread(std::move(receiver), std::move(config));
    }).detach();
  } catch (...) {
    // Without the thread the receiving end is gone and every event is dropped.
  }

  // Built outside the state lock; the content is published before the lifecycle events so that
  // track_event finds it.
  Json common = build_common_properties();
  {
    AnalyticsState& state = analytics_state();
    std::lock_guard lock(state.mutex);
    state.content.emplace(AnalyticsContent{std::move(channel.sender), record.distinct_id,
                                           std::move(common), config.shutdown_wait});
  }
  // track_event takes the state mutex itself, so this loop must run after the scope above has
  // released it.
  for (auto& [name, properties] : lifecycle_events(record.previous_version))
    track_event(name, std::move(properties));
}

void analytics_shutdown() {
  // Moving the content out under the lock makes later track_event calls drop their events. The
  // wait below runs without the state lock, so other threads are not blocked.
  std::optional<AnalyticsContent> content;
  {
    AnalyticsState& state = analytics_state();
    std::lock_guard lock(state.mutex);
    if (state.content) {
      content.emplace(std::move(*state.content));
      state.content.reset();
    }
  }
  if (!content) return;
  auto reply = std::make_shared<std::promise<void>>();
  std::future<void> answered = reply->get_future();
  // A failed send means the worker is gone, so there is nothing to wait for. On timeout the
  // detached thread keeps running.
  if (content->sender.send(FlushRequest{std::move(reply)}))
    answered.wait_for(content->shutdown_wait);
  // `content` goes here, and with it the last sending end of the channel.
}

}  // namespace tav
