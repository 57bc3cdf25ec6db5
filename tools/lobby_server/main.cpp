// varemo-test-server: the local lobby and slot game server, for use by hand. Point the client's
// lobby URL template at the printed address and play against the script.
#include <CLI/CLI.hpp>

#include <utility>

#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/net_io.h"
#include "tools/lobby_server/test_server.h"

// Builds the server from the command line and the script, then drives the network loop until
// SIGINT or SIGTERM. The options are settled before the server exists, because its constructor
// takes them together with the finished script. A script, TLS or listen failure prints its reason
// to stderr and exits with 2; a stop by signal exits with 0.
int main(int argc, char** argv) {
  CLI::App cli{"varemo-test-server: a scriptable local lobby and slot game server"};
  unsigned short port = 0;
  std::string scriptPath;
  std::string certPath;
  std::string keyPath;
  std::string host = "127.0.0.1";
  cli.add_option("--port", port, "port on 127.0.0.1 (0: any free port)");
  cli.add_option("--script", scriptPath, "script file (JSON; see tools/lobby_server/README.md)")
      ->check(CLI::ExistingFile);
  auto* cert =
      cli.add_option("--tls-cert", certPath, "server certificate chain (PEM): serve wss")->check(CLI::ExistingFile);
  auto* key = cli.add_option("--tls-key", keyPath, "private key of the certificate (PEM)")->check(CLI::ExistingFile);
  // Each option requires the other, so a certificate without its key is a usage error and the TLS
  // block below can test certPath alone.
  cert->needs(key);
  key->needs(cert);
  cli.add_option("--host", host, "host name put into the game addresses the server hands out");
  std::string machines = VAREMO_DEFAULT_MACHINES;
  cli.add_option("--machines", machines,
                 "folder of machine configurations (SlotGameConfig_<id>.json) each game connection draws its spins "
                 "from, unless the script says otherwise; empty: one plain table")
      ->capture_default_str();
  std::string packages = VAREMO_DEFAULT_PACKAGES;
  cli.add_option("--packages", packages,
                 "folder of content package files served at http://<host>:<port>/packages/<name>.pkg (the "
                 "client's --package-store); empty: none")
      ->capture_default_str();
  // Optional rather than a plain number, so that an explicit --seed 0 still overrides the script
  // while leaving the option out does not.
  std::optional<uint32_t> seed;
  cli.add_option("--seed", seed, "seed of the drawn spins, in place of the script's (\"slotSeed\", 1 by default)");
  // Returns from main here on a usage error or after --help, so nothing below runs with half-read
  // options.
  CLI11_PARSE(cli, argc, argv);

  varemo::testserver::Script script = varemo::testserver::Script::Default();
  if (!scriptPath.empty()) {
    std::string error;
    auto loaded = varemo::testserver::Script::FromFile(scriptPath, &error);
    if (!loaded) {
      std::cerr << "varemo-test-server: " << scriptPath << ": " << error << "\n";
      return 2;
    }
    script = std::move(*loaded);
  }
  // Has to follow the load, which replaces the whole script object. The script's own folder wins
  // over --machines, whereas --seed wins over the script.
  if (script.machineFolder.empty()) script.machineFolder = machines;
  if (seed) script.slotSeed = static_cast<int32_t>(*seed);

  varemo::testserver::TestServer::Options options;
  options.port = port;
  options.host = host;
  options.packageStore = packages;
  if (!certPath.empty()) {
    auto tls = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
    boost::system::error_code ec;
    tls->use_certificate_chain_file(certPath, ec);
    // Skipped when the chain failed to load, so that ec still holds the first error for the
    // message below.
    if (!ec) tls->use_private_key_file(keyPath, boost::asio::ssl::context::pem, ec);
    if (ec) {
      std::cerr << "varemo-test-server: TLS set-up: " << ec.message() << "\n";
      return 2;
    }
    options.tls = std::move(tls);
  }

  std::unique_ptr<varemo::testserver::TestServer> server;
  try {
    server = std::make_unique<varemo::testserver::TestServer>(options, std::move(script));
  } catch (const std::exception& e) {
    std::cerr << "varemo-test-server: cannot listen: " << e.what() << "\n";
    return 2;
  }
  std::cout << "lobby URL template: " << server->LobbyUrlTemplate() << std::endl;
  if (!packages.empty()) std::cout << "package store: " << server->PackageStoreUrl() << std::endl;

  bool stop = false;
  boost::asio::signal_set signals(engine::NetIO::Context(), SIGINT, SIGTERM);
  // Handles one signal, which is enough to end the loop below. The handler refers to stop, so stop
  // is declared before the signal set and outlives it.
  signals.async_wait([&stop](const boost::system::error_code&, int) { stop = true; });
  while (!stop) engine::NetIO::PollUntil([&stop] { return stop; }, 1000);
  engine::log::Info("[TestServer] stopped");
  return 0;
}
