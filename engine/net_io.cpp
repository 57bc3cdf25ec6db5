/*
 * Runs network I/O on one shared io_context, driven from the world's input phase or by hand
 * through PollUntil. Each round runs the handlers that are ready and then the deadline checks,
 * which stay registered as long as they return true. Asking for the context attaches polling to
 * the current world, so a new world is picked up at the next use. Address parsing yields the host,
 * port and target of a connection, and the TLS helpers supply a cached context, set up host
 * checking before the handshake and word its failure.
 */
#include "engine/net_io.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cctype>
#include <chrono>
#include <exception>
#include <map>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {

// The input-phase hook that polls the context, and its world: when the world goes, the hook
// goes with it and the next use of the context attaches to whatever world exists then.
struct PollHook {
  ScopedConnection hook;
  World* world = nullptr;  // compared only while the hook lives
};
PollHook& Hook() {
  static PollHook hook;
  return hook;
}
// The address alone is not enough: a new world may be created where the old one stood, and then
// only the dead hook tells them apart.
bool AttachedTo(const World& world) { return Hook().world == &world && Hook().hook.Connected(); }

// The checks are declared before the context so that they outlive it: handlers destroyed with
// the context may still look at them.
struct NetState {
  std::vector<std::function<bool()>> checks;
  boost::asio::io_context ctx;
};
NetState& State() {
  static NetState state;
  return state;
}

void RunChecks() {
  auto& checks = State().checks;
  if (checks.empty()) return;
  // Checks may add checks: run the ones present now, keep the survivors and the newcomers.
  std::vector<std::function<bool()>> current;
  // Emptying the list first lets a check call AddPollCheck without upsetting the loop. If A, B and
  // C are present, A adds D and B returns false, the list ends as A, C, D, and D first runs in the
  // next round.
  current.swap(checks);
  std::vector<std::function<bool()>> keep;
  keep.reserve(current.size());
  for (auto& c : current) {
    // Stays false when the check throws, so that check is dropped.
    bool again = false;
    try {
      again = c();
    } catch (const std::exception& e) {
      log::Error("[NetIO] a deadline check raised an error: {}", e.what());
    }
    if (again) keep.push_back(std::move(c));
  }
  for (auto& c : checks) keep.push_back(std::move(c));
  checks.swap(keep);
}

std::string& CaFileSetting() {
  static std::string path;
  return path;
}

// Returns false when a handler threw. That handler is used up, so another call goes on with the
// next one; such a round adds just 1 to ran.
bool RunGuarded(boost::asio::io_context& ctx, std::size_t& ran, bool blockBriefly) {
  try {
    // A context that ran out of work is stopped, and poll would return 0 at once until a restart.
    if (ctx.stopped()) ctx.restart();
    std::size_t n = ctx.poll();
    if (n == 0 && blockBriefly) {
      if (ctx.stopped()) ctx.restart();
      n = ctx.run_one_for(std::chrono::milliseconds(1));
    }
    ran += n;
    return true;
  } catch (const std::exception& e) {
    log::Error("[NetIO] a network handler raised an error: {}", e.what());
  } catch (...) {
    log::Error("[NetIO] a network handler raised an unknown error");
  }
  ++ran;
  return false;
}

}  // namespace

boost::asio::io_context& NetIO::Context() {
  NetState& state = State();
  // Without a world nothing polls by itself, and the caller has to use Poll or PollUntil.
  if (World::Exists()) {
    World& w = World::Current();
    if (!AttachedTo(w)) Attach(w);
  }
  return state.ctx;
}

void NetIO::AddPollCheck(std::function<bool()> check) {
  if (check) State().checks.push_back(std::move(check));
}

std::size_t NetIO::Poll() {
  boost::asio::io_context& ctx = Context();
  std::size_t ran = 0;
  // After a handler raised, go on with the handlers that are still ready.
  while (!RunGuarded(ctx, ran, false)) {
  }
  RunChecks();
  return ran;
}

void NetIO::Attach(World& world) {
  if (AttachedTo(world)) return;
  Hook().world = &world;
  Hook().hook = world.ConnectHook(Phase::Input, [] { NetIO::Poll(); });
}

// An iteration with nothing ready waits up to 1 ms, so 1000 idle iterations last about a second;
// busy ones do not wait.
bool NetIO::PollUntil(const std::function<bool()>& done, int maxIterations) {
  boost::asio::io_context& ctx = Context();
  for (int i = 0; i < maxIterations; ++i) {
    if (done()) return true;
    std::size_t ran = 0;
    RunGuarded(ctx, ran, true);
    RunChecks();
  }
  // The last iteration may have met the condition.
  return done();
}

void NetIO::SetCaFile(std::string path) { CaFileSetting() = std::move(path); }
const std::string& NetIO::CaFile() { return CaFileSetting(); }

const char* NetStageName(NetStage stage) {
  switch (stage) {
    case NetStage::Url: return "url";
    case NetStage::Resolve: return "resolve";
    case NetStage::Connect: return "connect";
    case NetStage::TlsHandshake: return "tls handshake";
    case NetStage::Handshake: return "websocket handshake";
    case NetStage::Write: return "write";
    case NetStage::Read: return "read";
    case NetStage::Close: return "close";
    case NetStage::Timeout: return "timeout";
    case NetStage::Limit: return "size limit";
  }
  return "unknown";
}

// ---- addresses ---------------------------------------------------------------------------

std::string NetUrl::HostPort() const {
  // An IPv6 host is kept without brackets and needs them back here, or its colons would run into
  // the port: "::1" and "443" give "[::1]:443".
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return h + ":" + port;
}

// After an https scheme, "host:0443?x=1#top" gives host "host", port "443" and target "/?x=1". The
// error texts are fixed strings that repeat nothing of the address.
std::optional<NetUrl> NetUrl::Parse(std::string_view url, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<NetUrl> {
    if (error) *error = why;
    return std::nullopt;
  };
  NetUrl out;
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos) return fail("no scheme");
  out.scheme.assign(url.substr(0, sep));
  std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string defaultPort;
  if (out.scheme == "ws" || out.scheme == "http") {
    defaultPort = "80";
  } else if (out.scheme == "wss" || out.scheme == "https") {
    defaultPort = "443";
    out.secure = true;
  } else {
    return fail("unsupported scheme");
  }
  std::string_view rest = url.substr(sep + 3);
  // The authority is split off first, so that a '@' or ':' in the path or query is not taken for
  // part of it.
  const size_t pathAt = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, pathAt);
  std::string_view target = pathAt == std::string_view::npos ? std::string_view{} : rest.substr(pathAt);
  if (const size_t hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
  if (authority.find('@') != std::string_view::npos) return fail("user information in the address is not supported");
  if (authority.empty()) return fail("no host");

  std::string_view portText;
  // Inside brackets the colons belong to the address. Without brackets the first colon ends the
  // host, so a bare "::1" fails with "no host".
  if (authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("unclosed IPv6 literal");
    out.host.assign(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("malformed host");
      portText = after.substr(1);
      if (portText.empty()) return fail("empty port");
    }
  } else {
    const size_t colon = authority.find(':');
    out.host.assign(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return fail("empty port");
    }
  }
  if (out.host.empty()) return fail("no host");
  for (char c : out.host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\') return fail("malformed host");

  if (!portText.empty()) {
    // At most five digits, so stoi below cannot overflow; the range check then turns down 0 and
    // 65536 to 99999.
    if (portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return fail("malformed port");
    const int port = std::stoi(std::string(portText));
    if (port < 1 || port > 65535) return fail("port out of range");
    out.port = std::to_string(port);
  } else {
    out.port = defaultPort;
  }
  if (target.empty()) out.target = "/";
  else if (target.front() == '?') out.target = "/" + std::string(target);
  else out.target.assign(target);
  // A blank or line break would end the target early in an HTTP request line. The cast keeps UTF-8
  // bytes from counting as negative and being refused.
  for (char c : out.target)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return fail("blank or control character in the path");
  return out;
}

// ---- TLS -------------------------------------------------------------------------------------

namespace netdetail {

bool IsIpLiteral(const std::string& host) {
  boost::system::error_code ec;
  boost::asio::ip::make_address(host, ec);
  return !ec;
}

namespace {
std::string OpenSslErrors() {
  std::string out;
  // Empties this thread's OpenSSL error queue, oldest error first.
  while (unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!out.empty()) out += "; ";
    out += buf;
  }
  return out.empty() ? "unknown OpenSSL error" : out;
}
}  // namespace

// Contexts are kept by CA path, so a file changed on disk is not read again. A failure is not
// kept, and the next call tries afresh. The map has no lock, so calls must not overlap.
std::shared_ptr<boost::asio::ssl::context> TlsContext(const std::string& caFile, std::string* error) {
  namespace ssl = boost::asio::ssl;
  static std::map<std::string, std::shared_ptr<ssl::context>> cache;
  if (auto it = cache.find(caFile); it != cache.end()) return it->second;

  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
  boost::system::error_code ec;
  ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                   ec);
  // Without verify_peer a client would complete the handshake even when the certificate fails its
  // checks.
  if (!ec) ctx->set_verify_mode(ssl::verify_peer, ec);
  if (!ec) {
    if (caFile.empty()) ctx->set_default_verify_paths(ec);
    else ctx->load_verify_file(caFile, ec);
  }
  if (ec) {
    // Errors left in the queue could be blamed on a later TLS call of this thread.
    ERR_clear_error();
    if (error) {
      *error = caFile.empty() ? "cannot load the system trust store: " + ec.message()
                              : "cannot load the CA file '" + caFile + "': " + ec.message();
    }
    return nullptr;
  }
  cache.emplace(caFile, ctx);
  return ctx;
}

// Call it before the handshake: the host is checked as part of the peer verification that
// TlsContext switches on.
bool PrepareTls(ssl_st* ssl, const std::string& host, std::string* error) {
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  bool ok;
  if (IsIpLiteral(host)) {
    // An address is matched against the certificate's IP entries. SNI carries names only, so none
    // is set here.
    ok = X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
  } else {
    // The first call sets the name to verify, the second the SNI name by which a server with
    // several sites picks its certificate.
    ok = X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1 &&
         SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
  }
  if (!ok) {
    if (error) *error = "cannot set up host verification: " + OpenSslErrors();
    ERR_clear_error();
  }
  return ok;
}

// The verification result tells why a certificate was refused, which a general handshake message
// may not. With a null ssl or a result of X509_V_OK, the given message is returned.
std::string TlsFailureText(ssl_st* ssl, const std::string& message) {
  const long verify = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
  if (verify != X509_V_OK) return std::string("bad certificate: ") + X509_verify_cert_error_string(verify);
  return message;
}

}  // namespace netdetail
}  // namespace engine
