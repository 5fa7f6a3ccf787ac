#pragma once
// Plain HTTP GET over libcurl with the request settings of the updater:
// HTTP/1.1, its own User-Agent and Accept headers, no proxy, redirects not
// followed, cookies kept for the run. Any answer but a success is a failure.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/localisation/message.h"

namespace vantrell::update {

inline constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr std::string_view kAccept = "text/html, */*";

class HttpError : public Message {
 public:
  using Message::Message;
};

struct TransferLimits {
  // A longer answer fails the transfer.
  std::uint64_t maxBytes = 0;
  // A transfer that receives nothing, or less than 1 KiB a second, for this
  // long fails.
  std::chrono::seconds stall{60};
};

// Told about each transfer: its expected length when the answer begins (0 when
// the server does not say), then the running count after every block.
class TransferObserver {
 public:
  virtual ~TransferObserver() = default;
  virtual void transferBegins(std::int64_t expectedBytes) = 0;
  virtual void transferAdvanced(std::int64_t receivedBytes) = 0;
};

// A file's name as the path part of an address: the parts between the
// separators ("/" and the "\\" of names listed for Windows servers, both sent
// as they are) percent-encoded, so that a blank, "#" or "?" in a name is
// asked for as such.
std::string urlPathOf(std::string_view name);

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Fetches `url` and hands the body to `receive` block by block, in order.
  // Throws HttpError with the address and the reason on any failure; an
  // exception thrown by `receive` or the observer ends the transfer and is
  // passed on.
  void get(const std::string& url, const TransferLimits& limits, const std::function<void(std::string_view)>& receive,
           TransferObserver* observer);

 private:
  struct Transfer;
  void* curl_;
};

}  // namespace vantrell::update
