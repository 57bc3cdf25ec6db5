// varemo-fish-server: the local fish game server, for use by hand. Point the fish connection at
// the printed address and play against the built-in answers.
#include <CLI/CLI.hpp>

#include <utility>

#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/net_io.h"
#include "tools/fish_server/fish_server.h"

// Turns the command line into a running local fish server and keeps it alive until SIGINT or
// SIGTERM. The options are parsed first, then the TLS context is built if a certificate was given,
// and only then is the server created, so a bad certificate is reported before anything listens.
// Server and signal handler share the engine's io_context, which moves only while the loop at the
// end polls it. The exit code is 2 when TLS set-up or listening fails and 0 after a signal.
int main(int argc, char** argv) {
  CLI::App cli{"varemo-fish-server: a local fish game server (text protocol over ws)"};
  unsigned short port = 0;
  double credit = 1000.0;
  cli.add_option("--port", port, "port on 127.0.0.1 (0: any free port)");
  cli.add_option("--credit", credit, "the player's starting credit");
  double wallet = 500.0;
  int robots = 0;
  uint32_t seed = 1;
  cli.add_option("--wallet", wallet, "the outside wallet's balance");
  cli.add_option("--robots", robots, "robots seated at every hall's table (from seat 4 down)")->check(CLI::Range(0, 4));
  cli.add_option("--seed", seed, "seed of the hits' drawn kills");
  std::string certPath;
  std::string keyPath;
  auto* cert =
      cli.add_option("--tls-cert", certPath, "server certificate chain (PEM): serve wss")->check(CLI::ExistingFile);
  auto* key = cli.add_option("--tls-key", keyPath, "private key of the certificate (PEM)")->check(CLI::ExistingFile);
  // Each option needs the other, so parsing fails when only one is given, and testing certPath
  // alone is enough below.
  cert->needs(key);
  key->needs(cert);
  CLI11_PARSE(cli, argc, argv);

  std::shared_ptr<boost::asio::ssl::context> tls;
  if (!certPath.empty()) {
    tls = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
    boost::system::error_code ec;
    tls->use_certificate_chain_file(certPath, ec);
    // The key is loaded only after the chain succeeded; otherwise the second call would overwrite
    // the first error in ec.
    if (!ec) tls->use_private_key_file(keyPath, boost::asio::ssl::context::pem, ec);
    if (ec) {
      std::cerr << "varemo-fish-server: TLS set-up: " << ec.message() << "\n";
      return 2;
    }
  }

  std::unique_ptr<varemo::fishserver::FishServer> server;
  try {
    server = std::make_unique<varemo::fishserver::FishServer>(port, tls);
  } catch (const std::exception& e) {
    std::cerr << "varemo-fish-server: cannot listen: " << e.what() << "\n";
    return 2;
  }
  // The constructor takes only the port and the TLS context, so the other options are assigned
  // here, before the loop first polls.
  server->credit = credit;
  server->wallet = wallet;
  server->robots = robots;
  server->seed = seed;
  // With port 0 this line is how the user learns the port that was picked; endl flushes it at
  // once, even into a pipe.
  std::cout << "fish server URL: " << server->Url() << std::endl;

  bool stop = false;
  boost::asio::signal_set signals(engine::NetIO::Context(), SIGINT, SIGTERM);
  // The handler runs inside PollUntil on this same thread, so a plain bool is enough for the flag.
  signals.async_wait([&stop](const boost::system::error_code&, int) { stop = true; });
  while (!stop) engine::NetIO::PollUntil([&stop] { return stop; }, 1000);
  engine::log::Info("[FishServer] stopped");
  return 0;
}
