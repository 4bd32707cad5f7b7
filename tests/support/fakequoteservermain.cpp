// SPDX-License-Identifier: GPL-3.0-or-later
// fake-quote-server: the test tree's stand-in for the quote service and the currency server, for
// trying tessaly-cli by hand. Serves built-in securities (MSFT, IBM, ^GSPC, $EURUSD) up to today, the
// fixtures of a folder, or many synthetic securities, on 127.0.0.1 until interrupted.
#include "core/datafile/calendar.h"
#include "support/fakequoteserver.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    int port = 8080;
    std::string fixtures;
    int securities = 0;
    // Options are read in order, so a repeated option keeps its last value. An option with no
    // value after it, or any other word, prints the usage. atoi gives 0 for text that is not a
    // number, so "--port x" asks for a free port and "--securities x" asks for none.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (argument == "--fixtures" && i + 1 < argc) {
            fixtures = argv[++i];
        } else if (argument == "--securities" && i + 1 < argc) {
            securities = std::atoi(argv[++i]);
        } else {
            std::cerr << "Usage: fake-quote-server [--port N] [--fixtures DIR | --securities N]\n"
                         "  --port N        the port on 127.0.0.1 (default 8080; 0 for a free one)\n"
                         "  --fixtures DIR  SYMBOL.csv, PAIR.txt, SYMBOL.quote, SYMBOL.html and SYMBOL.json "
                         "(chart) files\n"
                         "                  instead of the built-in securities\n"
                         "  --securities N  SYN01 to SYNnn, daily histories from 2015-01-02 to 2024-06-28 "
                         "that are\n"
                         "                  the same on every start, instead of the built-in securities\n";
            // Bad usage exits with 64, apart from the status 1 of the load and listen failures
            // below.
            return 64;
        }
    }
    // SIGINT and SIGTERM are blocked before the server exists, so any thread it starts inherits
    // the mask. The signals then stay pending for the sigwait below instead of ending the process
    // or landing on a server thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tessaly::test::FakeQuoteServer server;
    // --securities wins when both it and --fixtures are given.
    if (securities > 0) {
        server.LoadSyntheticSecurities(securities, std::chrono::year(2015) / 1 / 2,
                                       std::chrono::year(2024) / 6 / 28);
    } else if (fixtures.empty()) {
        server.LoadBuiltInFixtures(tessaly::Today());
    } else if (server.LoadFixtures(fixtures) + server.LoadChartFixtures(fixtures) == 0) {
        std::cerr << "fake-quote-server: no fixtures in " << fixtures << "\n";
        return 1;
    }
    if (!server.Start(port)) {
        std::cerr << "fake-quote-server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // std::endl flushes, so a script reading this line sees the URL at once, with the real port
    // even when 0 was asked for.
    std::cout << "Serving quotes on " << server.BaseUrl() << " (Ctrl+C stops)" << std::endl;
    int received = 0;
    // Blocks until one of the two blocked signals arrives.
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
