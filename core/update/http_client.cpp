/*
 * Fetches an address with libcurl and streams the body to the caller's function, turning each kind
 * of failure into its own error text. One curl handle serves all calls of an HttpClient, while the
 * state of a single request lives in a Transfer on the stack of get. During curl_easy_perform,
 * libcurl calls onHeader and onBody, which record the status line, the byte count and any
 * exception. Afterwards get reads that record to tell why a transfer ended.
 */
#include "core/update/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>

namespace vantrell::update {
namespace {

// A request to libcurl, not a promise: blocks may be of any smaller size. The constant is a long
// because curl_easy_setopt is variadic and reads a long for this option.
constexpr long kBlockSize = 256 * 1024;
// A server that sends a few bytes now and then would keep a transfer, and the
// window that cannot be closed meanwhile, going for days: an answer that
// arrives slower than this for the stall time fails like one that stopped.
constexpr long kSlowestRate = 1024;

// The static runs the global initialisation once, even with several threads, and keeps its result,
// so after a failure every further HttpClient throws as well.
void ensureCurl() {
  static const CURLcode ready = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (ready != CURLE_OK) throw HttpError(res::kHttpLibraryFailed, {curl_easy_strerror(ready)});
}

bool isSuccess(long status) { return status >= 200 && status < 300; }

class HeaderList {
 public:
  void add(const std::string& line) { list_ = curl_slist_append(list_, line.c_str()); }
  curl_slist* get() const { return list_; }
  ~HeaderList() { curl_slist_free_all(list_); }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace

// Holds references to the arguments of get, so it must not outlive that call. It is filled by
// position there, so a new or moved field needs the same change in that initialiser.
struct HttpClient::Transfer {
  CURL* curl;
  const TransferLimits& limits;
  const std::function<void(std::string_view)>& receive;
  TransferObserver* observer;
  std::string statusLine;
  std::uint64_t received = 0;
  std::chrono::steady_clock::time_point lastBlockAt{};
  bool begun = false;
  bool tooLong = false;
  // An exception caught in onBody, kept until get can throw it again outside libcurl.
  std::exception_ptr failure;

  // Gives 0 as long as no answer has come, for example when the connection failed.
  long status() const {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  // Body bytes of an answer that is no success are never handed on.
  bool accept(std::string_view block) {
    if (!begun) {
      // The headers are complete before the first body block, so the status is final here and
      // needs checking only once.
      if (!isSuccess(status())) return false;
      begun = true;
      // libcurl reports -1 for an unknown length, which the observer is told as 0.
      curl_off_t expected = -1;
      curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
      if (observer) observer->transferBegins(expected > 0 ? expected : 0);
    }
    // Since received never exceeds maxBytes, the subtraction cannot wrap, while adding the block
    // size to received could. With a limit of 1000 and 900 received, a block of 100 passes and one
    // of 101 is refused whole.
    if (block.size() > limits.maxBytes - received) {
      tooLong = true;
      return false;
    }
    received += block.size();
    // Lets get tell a slow transfer from one that stopped.
    lastBlockAt = std::chrono::steady_clock::now();
    receive(block);
    if (observer) observer->transferAdvanced(static_cast<std::int64_t>(received));
    return true;
  }

  // libcurl passes 1 as the unnamed size, so the last count is the number of bytes. Returning less
  // than that makes it abort. Exceptions are caught because they must not pass through the C code
  // of libcurl.
  static std::size_t onBody(char* data, std::size_t, std::size_t size, void* self) {
    auto* t = static_cast<Transfer*>(self);
    try {
      return t->accept(std::string_view(data, size)) ? size : 0;
    } catch (...) {
      t->failure = std::current_exception();
      return 0;
    }
  }

  // One answer may have several status lines, such as an interim 100 before the 200; each replaces
  // the one before, so the last remains. The line comes with its line end, which is cut off for
  // use in error texts.
  static std::size_t onHeader(char* data, std::size_t, std::size_t size, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string_view line(data, size);
    if (line.starts_with("HTTP/")) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      t->statusLine = line;
    }
    return size;
  }
};

HttpClient::HttpClient() {
  ensureCurl();
  curl_ = curl_easy_init();
  if (!curl_) throw HttpError(res::kHttpLibraryFailed, {curl_easy_strerror(CURLE_FAILED_INIT)});
  // Cookies live in memory for the run; every transfer sets all its other options anew.
  curl_easy_setopt(static_cast<CURL*>(curl_), CURLOPT_COOKIEFILE, "");
}

// Encodes part by part and copies the separators unchanged: "my files/a#1.txt" becomes
// "my%20files/a%231.txt". When no separator is left, the minimum turns npos into the length of the
// name, which ends the loop after the last part.
std::string urlPathOf(std::string_view name) {
  std::string path;
  for (std::size_t start = 0;;) {
    const std::size_t slash = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    char* escaped = curl_easy_escape(nullptr, part.data(), static_cast<int>(part.size()));
    if (!escaped) throw std::bad_alloc();
    path += escaped;
    curl_free(escaped);
    if (slash == name.size()) return path;
    path += name[slash];
    start = slash + 1;
  }
}

HttpClient::~HttpClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

void HttpClient::get(const std::string& url, const TransferLimits& limits,
                     const std::function<void(std::string_view)>& receive, TransferObserver* observer) {
  CURL* curl = static_cast<CURL*>(curl_);
  Transfer transfer{curl, limits, receive, observer, {}, 0, {}, false, false, {}};
  char error[CURL_ERROR_SIZE] = "";
  HeaderList headers;
  headers.add("Accept: " + std::string(kAccept));
  headers.add("Content-Type: text/html");

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  // The temporary string may go at once, as libcurl copies string options. It does not copy the
  // header list or the error buffer, which is why both are detached after the transfer.
  curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  // A redirect thus ends as a 3xx status, which is reported below.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Turns off automatic decompression, so the bytes counted in accept are those sent and agree
  // with the announced length.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, nullptr);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.stall.count()));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kSlowestRate);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
  // Ends the transfer early when the announced length is too large; accept catches answers that
  // announce none.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kBlockSize);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);

  const CURLcode result = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  // The order of the checks matters. A refused block makes libcurl report only a write error, so
  // the recorded exception, the status and the length limit are looked at before the result code.
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  const long status = transfer.status();
  if (status != 0 && !isSuccess(status)) {
    if (status >= 300 && status < 400)
      throw HttpError(res::kHttpRedirect,
                      {url, transfer.statusLine.empty() ? std::to_string(status) : transfer.statusLine});
    if (transfer.statusLine.empty()) throw HttpError(res::kHttpStatus, {url, std::to_string(status)});
    throw HttpError(res::kTransferFailed, {url, transfer.statusLine});
  }
  if (transfer.tooLong || result == CURLE_FILESIZE_EXCEEDED)
    throw HttpError(res::kAnswerTooLong, {url, std::to_string(limits.maxBytes)});
  if (result == CURLE_OPERATION_TIMEDOUT) {
    // Both cases end in the same timeout code. With a stall time of 60 seconds, a last block 5
    // seconds ago means too slow; one 60 seconds ago, or none at all, means nothing was received.
    if (transfer.received > 0 && std::chrono::steady_clock::now() - transfer.lastBlockAt < limits.stall)
      throw HttpError(res::kTooSlow, {url, std::to_string(kSlowestRate), std::to_string(limits.stall.count())});
    throw HttpError(res::kNothingReceived, {url, std::to_string(limits.stall.count())});
  }
  // The error buffer has the more exact text but may stay empty, and then the general text for the
  // code is used.
  if (result != CURLE_OK)
    throw HttpError(res::kTransferFailed, {url, *error ? std::string(error) : curl_easy_strerror(result)});
  // A successful answer without a body may never reach accept, so the observer is told of the
  // beginning here.
  if (!transfer.begun && observer) observer->transferBegins(0);
}

}  // namespace vantrell::update
