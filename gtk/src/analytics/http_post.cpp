#include "http_post.hpp"

#include <curl/curl.h>

#include <mutex>

#if TAV_HAVE_LIBCRYPTO
#include <openssl/crypto.h>
#endif

namespace tav {
namespace {

std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

void ensure_http_ready() {
  static std::once_flag once;
  std::call_once(once, [] {
#if TAV_HAVE_LIBCRYPTO
    // A report thread may still be in a TLS exchange when the process exits;
    // OpenSSL's own exit handler would free its state under that thread.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
#endif
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

HttpAgent::HttpAgent(std::string user_agent, std::chrono::milliseconds timeout)
    : user_agent_(std::move(user_agent)), timeout_(timeout) {
  ensure_http_ready();
  handle_ = curl_easy_init();
}

HttpAgent::~HttpAgent() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

long HttpAgent::post(const std::string& url, const std::string& body,
                     const std::vector<std::string>& headers) {
  if (handle_ == nullptr) return 0;
  curl_slist* header_list = nullptr;
  for (const std::string& h : headers) {
    curl_slist* grown = curl_slist_append(header_list, h.c_str());
    if (grown == nullptr) break;
    header_list = grown;
  }
  // Without this curl waits for a "100 Continue" on larger bodies.
  if (curl_slist* grown = curl_slist_append(header_list, "Expect:")) header_list = grown;

  curl_easy_reset(handle_);
  curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle_, CURLOPT_POST, 1L);
  curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, header_list);
  curl_easy_setopt(handle_, CURLOPT_USERAGENT, user_agent_.c_str());
  curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  // Signals would reach whatever thread the toolkit runs; time-outs must not use them.
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, discard_body);

  long status = 0;
  if (curl_easy_perform(handle_) == CURLE_OK)
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(header_list);
  return status;
}

}  // namespace tav
