// A 200 MB download from a local HTTP server through the update window (its
// progress bar and event pump included), in the same run as its floors.
//
// `x_floor` is against the fair floor: the curl command-line program fetching
// the same file from the same server, and the file then installed durably as
// any updater must before it counts on the file (flushed, renamed into place,
// the folder flushed); where the download is checked, the floor also hashes
// the fetched file with OpenSSL's SHA-256 (the processor's SHA instructions).
// `x_curl` is against curl alone, which flushes and hashes nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/qt_application.h"
#include "bench/common/ratio.h"
#include "core/update/update_flow.h"
#include "gui/update/update_window.h"
#include "tests/common/http_server.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"

namespace {

constexpr std::size_t kFileSize = 200u * 1024 * 1024;

void runCurl(const std::string& url, const std::filesystem::path& out) {
  std::vector<std::string> args{"curl", "--silent", "--fail", "--noproxy", "*", "--output", out.string(), url};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start curl");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
}

// What the floor adds to curl's download: the file flushed, renamed into
// place and the folder flushed.
void installDurably(const std::filesystem::path& downloaded, const std::filesystem::path& target) {
  const int fd = ::open(downloaded.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot flush " + downloaded.string());
  ::close(fd);
  std::filesystem::rename(downloaded, target);
  const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || ::fsync(folder) != 0) throw std::runtime_error("cannot flush " + target.parent_path().string());
  ::close(folder);
}

// The fetched file's digest, read in 1 MB pieces.
void hashFile(const std::filesystem::path& path) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(1 << 20);
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
    EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(got));
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest, &length);
  EVP_MD_CTX_free(context);
  benchmark::DoNotOptimize(digest);
}

struct Site {
  vantrell::test::TempDir root;
  vantrell::test::TempDir program;
  std::unique_ptr<vantrell::test::HttpServer> server;
  vantrell::update::Digest digest{};

  Site() {
    std::string bytes(kFileSize, '\0');
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      const std::uint64_t word = random();
      std::memcpy(bytes.data() + i, &word, 8);
    }
    digest = vantrell::update::sha256(bytes);
    vantrell::test::writeFile(root / "big.bin", bytes);
    server = std::make_unique<vantrell::test::HttpServer>(root.path());
  }
};

Site& site() {
  static Site s;
  return s;
}

struct NoView : vantrell::update::UpdateView {
  void showAddress(std::string_view) override {}
  void showInstalled(std::string_view, std::string_view) override {}
  void showPublished(std::string_view, std::string_view, std::string_view) override {}
  void transferBegins(std::int64_t) override {}
  void transferAdvanced(std::int64_t) override {}
};

template <typename Download>
void measure(benchmark::State& state, Download download, bool checked) {
  Site& s = site();
  const auto fetch = [&] { runCurl(s.server->url("big.bin"), s.root / "curl.part"); };
  try {
    for (auto _ : state) download();
    vantrell::bench::reportRatio(state, download, [&] {
      fetch();
      if (checked) hashFile(s.root / "curl.part");
      installDurably(s.root / "curl.part", s.root / "curl.bin");
    }, 3, 1);
    vantrell::bench::reportRatio(state, download, fetch, 3, 1, "x_curl", "curl_ns");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

void BM_Download200MB(benchmark::State& state) {
  vantrell::bench::application();
  Site& s = site();
  vantrell::test::ScriptedDesktop desktop;
  vantrell::TfrmUpdate window(vantrell::UpdateWindowEnvironment{s.program.path(), desktop});
  window.findChild<QTimer*>("Timer1")->stop();
  window.show();
  const QString url = QString::fromStdString(s.server->url());
  measure(state, [&] { window.DownloadFile(url, "big.bin"); }, false);
}
BENCHMARK(BM_Download200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with the published length and SHA-256 digest checked, as every
// file of a signed update is.
void BM_DownloadVerified200MB(benchmark::State& state) {
  Site& s = site();
  NoView view;
  vantrell::update::UpdateFlow flow({s.program.path(), std::chrono::seconds(60)}, view);
  const vantrell::update::ListedFile file{"big.bin", kFileSize, s.digest};
  measure(state, [&] { flow.downloadFile(s.server->url(), file); }, true);
}
BENCHMARK(BM_DownloadVerified200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
